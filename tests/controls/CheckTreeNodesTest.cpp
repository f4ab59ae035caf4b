/*
 * Tests TTreeNodes, the node list behind TXPCheckTreeView. Absolute indexes follow display order
 * whatever the order of adding, and out-of-range indexes throw ETreeViewError. Clearing leaves
 * attached data objects with their QObject owner, and the widget's own clear() empties the list
 * too. beginUpdate and endUpdate nest, keep widget updates off until the outermost end, and
 * meanwhile the list must read as it would without an update; widgetShape reads the QTreeWidget's
 * items so the list and the widget can be compared.
 */
#include "CheckTreeFixture.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace checktree;

namespace {

TEST(CheckTreeNodes, AbsoluteIndexFollowsDisplayOrderWhateverTheOrderOfAdding)
{
    TXPCheckTreeView tree;
    TTreeNode *a = tree.Items().addRoot("A");
    TTreeNode *b = tree.Items().addRoot("B");
    tree.Items().addChild(b, "B1");
    tree.Items().addChild(a, "A1"); // lands in the middle of the display order
    // After the previous line the order is A, A1, B, B1, so node(1) is A1 and A1x goes under it.
    tree.Items().addChild(tree.Items().node(1), "A1x");
    // A new top-level node before A shifts every index by one.
    tree.Items().insertBefore(a, "First");

    ASSERT_EQ(tree.Items().count(), 6);
    EXPECT_EQ(describe(tree), "First- A- .A1- ..A1x- B- .B1-");
    for (int index = 0; index < tree.Items().count(); ++index)
        EXPECT_EQ(tree.Items().node(index)->absoluteIndex(), index);
    // lastNode is the last node in display order, not the last one added.
    EXPECT_EQ(tree.Items().lastNode()->text(0), "B1");

    // Removing A also removes A1 and A1x, and B's index drops to 1.
    tree.Items().remove(a);
    EXPECT_EQ(describe(tree), "First- B- .B1-");
    EXPECT_EQ(b->absoluteIndex(), 1);
}

TEST(CheckTreeNodes, IndexesOutsideTheListFailWithInvalidIndex)
{
    TXPCheckTreeView tree;
    // Even index 0 is invalid on an empty list.
    EXPECT_EQ(errorOf<ETreeViewError>([&] { tree.Items().node(0); }), "Invalid index");
    build(tree, "A- .B-");
    EXPECT_EQ(errorOf<ETreeViewError>([&] { tree.Items().node(-1); }), "Invalid index");
    EXPECT_EQ(errorOf<ETreeViewError>([&] { tree.Items().node(2); }), "Invalid index");
    EXPECT_EQ(tree.Items().node(1)->text(0), "B");
}

// The export screen finds each parent by its running number while it fills the tree.
TEST(CheckTreeNodes, FillingByRunningNumberFindsEachParent)
{
    TXPCheckTreeView tree;
    // Each level takes three characters, so size()/3 gives level 1 for "001" and 2 for "001001".
    const QStringList codes { "001", "001001", "001001001", "001002", "002", "002001" };
    // Running number of the newest node at each level; slot 0 is unused and 3 is the deepest level
    // here.
    int latestAtLevel[4] = {};
    for (int running = 0; running < codes.size(); ++running) {
        const int level = int(codes[running].size() / 3);
        latestAtLevel[level] = running;
        if (level == 1)
            tree.Items().addRoot(codes[running]);
        else
            tree.Items().addChild(tree.Items().node(latestAtLevel[level - 1]), codes[running]);
    }
    EXPECT_EQ(describe(tree), "001- .001001- ..001001001- .001002- 002- .002001-");
}

TEST(CheckTreeNodes, DataObjectsStayWithTheirOwnerWhenTheTreeIsCleared)
{
    QWidget owner;
    TXPCheckTreeView tree;
    // QPointer becomes null if the data is deleted, so a live pointer after clear() shows the list
    // didn't delete it.
    QPointer<TTreeViewData> data = new TTreeViewData(&owner);
    data->TGOI = 17;
    data->TGOS = "001";
    TTreeNode *node = tree.Items().addRoot("group", data);
    EXPECT_EQ(node->treeData()->TGOI, 17);
    EXPECT_EQ(tree.Items().node(0)->treeData()->TGOS, "001");

    tree.Items().clear();
    EXPECT_EQ(tree.Items().count(), 0);
    EXPECT_FALSE(data.isNull());
}

TEST(CheckTreeNodes, ClearingThroughTheTreeWidgetAlsoEmptiesTheList)
{
    TXPCheckTreeView tree;
    build(tree, "A- .B- C-");
    // QTreeWidget::clear goes around Items(), yet the list still follows.
    tree.clear();
    EXPECT_EQ(tree.Items().count(), 0);
    tree.Items().addRoot("D");
    EXPECT_EQ(describe(tree), "D-");
}

// The tree widget's own items, written like describe().
QString widgetShape(const QTreeWidget &tree)
{
    QStringList tokens;
    std::function<void(const QTreeWidgetItem *, int)> visit = [&](const QTreeWidgetItem *item, int level) {
        // Maps each widget item back to its TTreeNode to read its state.
        const int state = TTreeNode::from(const_cast<QTreeWidgetItem *>(item))->stateIndex();
        tokens << QString(level, u'.') + item->text(0)
                + (state == -1 ? QStringLiteral("-") : QString::number(state));
        for (int row = 0; row < item->childCount(); ++row)
            visit(item->child(row), level + 1);
    };
    for (int row = 0; row < tree.topLevelItemCount(); ++row)
        visit(tree.topLevelItem(row), 0);
    return tokens.join(u' ');
}

bool indexesFollowDisplayOrder(const TCustomCheckTreeView &tree)
{
    for (int index = 0; index < tree.Items().count(); ++index)
        if (tree.Items().node(index)->absoluteIndex() != index)
            return false;
    return true;
}

// Nodes added in display order during an update reach the tree widget in one insertion at its
// end; meanwhile the node list reads as without the update, whatever else is done to it.
TEST(CheckTreeNodes, AnUpdateReadsLikeNoUpdateAndHandsTheTreeItsNodesAtOnce)
{
    const struct {
        const char *name;
        std::function<void(TTreeNodes &)> fill;
        bool oneInsertion; // all nodes reach the tree widget at the update's end
    } cases[] = {
        { "appended in display order",
            [](TTreeNodes &nodes) {
                TTreeNode *a = nodes.addRoot("A");
                // Sets a state on a held-back node so the widget comparison also covers states.
                nodes.addChild(nodes.addChild(a, "A1"), "A1a")->setStateIndex(2);
                nodes.addChild(nodes.addRoot("B"), "B1");
            },
            true },
        { "a child under an earlier node",
            [](TTreeNodes &nodes) {
                TTreeNode *a = nodes.addRoot("A");
                TTreeNode *b = nodes.addRoot("B");
                // A1 lands between A and B, which already exist, so the nodes can't reach the
                // widget as one block at its end.
                nodes.addChild(a, "A1");
                nodes.addChild(b, "B1");
            },
            false },
        { "inserted before a node held back",
            [](TTreeNodes &nodes) {
                nodes.addRoot("A");
                TTreeNode *b = nodes.addRoot("B");
                // X goes before B, which is still held back.
                nodes.insertBefore(b, "X");
                nodes.addChild(b, "B1");
            },
            false },
        { "a node held back removed",
            [](TTreeNodes &nodes) {
                TTreeNode *a = nodes.addRoot("A");
                nodes.addChild(a, "A1");
                nodes.addRoot("B");
                // Removes a held-back node together with its child.
                nodes.remove(a);
                nodes.addRoot("C");
            },
            false },
        { "cleared midway",
            [](TTreeNodes &nodes) {
                nodes.addRoot("A");
                // Clearing drops everything so far, and what follows is again in display order,
                // hence one insertion.
                nodes.clear();
                nodes.addChild(nodes.addRoot("B"), "B1");
            },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TXPCheckTreeView plain;
        // The same fill without an update gives the expected shape.
        c.fill(plain.Items());
        const QString expected = describe(plain);

        TXPCheckTreeView tree;
        int insertions = 0;
        // Counts the widget model's row insertions during the update.
        QObject::connect(tree.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
        tree.Items().beginUpdate();
        c.fill(tree.Items());
        // Before endUpdate, the list already reads in its final order with correct indexes.
        EXPECT_EQ(describe(tree), expected);
        EXPECT_TRUE(indexesFollowDisplayOrder(tree));
        tree.Items().endUpdate();
        // Only fills made purely in display order promise a single insertion; the other cases are
        // checked for their shape only.
        if (c.oneInsertion) {
            EXPECT_EQ(insertions, 1);
        }
        EXPECT_EQ(describe(tree), expected);
        // After the update, the widget's own items must match the list.
        EXPECT_EQ(widgetShape(tree), expected);
        EXPECT_TRUE(indexesFollowDisplayOrder(tree));
    }
    // A tree that goes while nodes are held back frees them (the sanitizers' leak check).
    TXPCheckTreeView tree;
    tree.Items().beginUpdate();
    tree.Items().addChild(tree.Items().addRoot("A"), "A1");
}

TEST(CheckTreeNodes, UpdatesStayOffUntilTheOutermostEnd)
{
    TXPCheckTreeView tree;
    tree.Items().beginUpdate();
    tree.Items().beginUpdate();
    // Nested begins keep widget updates off until the count returns to zero.
    EXPECT_FALSE(tree.updatesEnabled());
    tree.Items().endUpdate();
    EXPECT_FALSE(tree.updatesEnabled());
    tree.Items().endUpdate();
    EXPECT_TRUE(tree.updatesEnabled());
}

TEST(CheckTreeNodes, DefaultsOfTheControl)
{
    TXPCheckTreeView tree;
    EXPECT_TRUE(tree.CascadeChecks());
    EXPECT_TRUE(tree.ShowCheckImage());
    EXPECT_FALSE(tree.SilentCheckChanges());
    EXPECT_TRUE(tree.ReadOnly());
    EXPECT_EQ(tree.Images(), nullptr);
    // ReadOnly by default means no edit triggers; clearing ReadOnly turns some on.
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    tree.SetReadOnly(false);
    EXPECT_NE(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
}

} // namespace
