#pragma once

#include <QTreeWidgetItem>

#include <utility>
#include <vector>

// Visits every descendant of root in display order (a node, then its subtree), without
// recursion: trees read from a file can be thousands of levels deep.
template <typename Visit> void forEachDescendant(QTreeWidgetItem *root, Visit visit)
{
    std::vector<std::pair<QTreeWidgetItem *, int>> pending { { root, 0 } };
    while (!pending.empty()) {
        QTreeWidgetItem *parent = pending.back().first;
        const int row = pending.back().second++;
        if (row >= parent->childCount()) {
            pending.pop_back();
            continue;
        }
        QTreeWidgetItem *item = parent->child(row);
        visit(item);
        if (item->childCount() > 0)
            pending.emplace_back(item, 0);
    }
}
