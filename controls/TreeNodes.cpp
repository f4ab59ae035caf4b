/*
 * Keeps a tree widget's nodes in display order, each with its absolute index. The order is rebuilt
 * only when asked for and found stale. During a batch update, top-level nodes added at the end are
 * held back outside the widget, so its model hears nothing of them, or of their children, until
 * they are attached. m_order and each node's m_absoluteIndex hold while m_orderValid is set:
 * appends at the end extend them, and other edits mark them stale for ensureOrder. Held-back nodes
 * are attached by the outermost endUpdate and by any edit that is not such an append.
 */
#include "controls/TreeNodes.h"

#include "controls/TreeViewErrors.h"
#include "controls/TreeWalk.h"
#include "controls/XPCheckTreeView.h"

#include <QScopeGuard>

#include <utility>

TTreeNode::TTreeNode(const QString &text, TTreeViewData *data, TTreeNodes &nodes)
    : QTreeWidgetItem(NodeType), m_nodes(&nodes), m_data(data)
{
    setText(0, text);
    setFlags(flags() | Qt::ItemIsEditable);
}

TTreeNode *TTreeNode::from(QTreeWidgetItem *item)
{
    // Only items created with NodeType are cast; any other item, or null, yields null.
    return item && item->type() == NodeType ? static_cast<TTreeNode *>(item) : nullptr;
}

// A node held back during an update is repainted with the whole tree at the update's end.
void TTreeNode::setStateIndex(int value)
{
    m_stateIndex = value;
    if (QTreeWidget *widget = treeWidget())
        widget->viewport()->update();
}

void TTreeNode::setImageIndex(int value)
{
    m_imageIndex = value;
    if (QTreeWidget *widget = treeWidget())
        widget->viewport()->update();
}

int TTreeNode::level() const
{
    // Counts ancestors, so a top-level node is level 0. A held-back top has no parent either, so
    // its subtree gets the same levels.
    int level = 0;
    for (const QTreeWidgetItem *item = parent(); item; item = item->parent())
        ++level;
    return level;
}

TTreeNode *TTreeNode::parentNode() const
{
    return from(parent());
}

int TTreeNode::absoluteIndex() const
{
    // A node neither in the widget nor held back has no index.
    if (!treeWidget() && !m_nodes->isHeldBack(this))
        return -1;
    m_nodes->ensureOrder();
    return m_absoluteIndex;
}

TTreeNodes::TTreeNodes(TCustomCheckTreeView &tree) : m_tree(tree) { }

TTreeNodes::~TTreeNodes()
{
    qDeleteAll(m_heldBack);
}

int TTreeNodes::count() const
{
    ensureOrder();
    return int(m_order.size());
}

TTreeNode *TTreeNodes::node(int absoluteIndex) const
{
    ensureOrder();
    if (absoluteIndex < 0 || absoluteIndex >= int(m_order.size()))
        throw ETreeViewError(QStringLiteral("Invalid index"));
    return m_order[std::size_t(absoluteIndex)];
}

TTreeNode *TTreeNodes::lastNode() const
{
    ensureOrder();
    return m_order.empty() ? nullptr : m_order.back();
}

TTreeNode *TTreeNodes::addRoot(const QString &text, TTreeViewData *data)
{
    return addChild(nullptr, text, data);
}

TTreeNode *TTreeNodes::addChild(TTreeNode *parent, const QString &text, TTreeViewData *data)
{
    // Held-back nodes count after the widget's top-level items, since they will be attached there.
    const int row = parent ? parent->childCount() : m_tree.topLevelItemCount() + int(m_heldBack.size());
    return place(parent, row, text, data);
}

TTreeNode *TTreeNodes::insertBefore(TTreeNode *sibling, const QString &text, TTreeViewData *data)
{
    // Attaches first, so a held-back sibling has a row in the widget.
    attachHeldBack();
    TTreeNode *parent = sibling->parentNode();
    const int row = parent ? parent->indexOfChild(sibling) : m_tree.indexOfTopLevelItem(sibling);
    return place(parent, row, text, data);
}

TTreeNode *TTreeNodes::place(TTreeNode *parent, int row, const QString &text, TTreeViewData *data)
{
    if (holdsBack(parent, row)) {
        auto *node = new TTreeNode(text, data, *this);
        if (parent)
            parent->addChild(node); // not in the tree widget: its model hears nothing
        else
            m_heldBack.append(node);
        appendToOrder(node);
        return node;
    }
    attachHeldBack();
    QTreeWidgetItem *under = parent ? static_cast<QTreeWidgetItem *>(parent) : m_tree.invisibleRootItem();
    // Worked out before the insert, while childCount is still the old count. The node is appended
    // only when the order is valid and it lands after every node of its parent's subtree, with
    // that subtree ending the order.
    const bool appends = m_orderValid && row == under->childCount() && endsDisplayOrder(parent);
    auto *node = new TTreeNode(text, data, *this);
    {
        // invalidate leaves the order alone while m_editing is set, so the widget's notice of this
        // insert does not undo the appendToOrder below.
        m_editing = true;
        auto done = qScopeGuard([this] { m_editing = false; });
        under->insertChild(row, node);
    }
    if (appends)
        appendToOrder(node);
    else
        m_orderValid = false;
    return node;
}

void TTreeNodes::remove(TTreeNode *node)
{
    attachHeldBack();
    delete node; // the model tells the tree, which invalidates the order
    m_orderValid = false;
}

void TTreeNodes::clear()
{
    // Held-back nodes are not in the widget, so they are deleted here.
    qDeleteAll(std::exchange(m_heldBack, {}));
    m_tree.clear();
    m_order.clear();
    m_orderValid = true;
}

void TTreeNodes::beginUpdate()
{
    // Only the outermost call stops painting.
    if (m_updateDepth++ == 0)
        m_tree.setUpdatesEnabled(false);
}

void TTreeNodes::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored. Only the outermost one attaches and
    // repaints.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    attachHeldBack();
    m_tree.setUpdatesEnabled(true);
    m_tree.viewport()->update();
}

void TTreeNodes::invalidate()
{
    if (!m_editing)
        m_orderValid = false;
}

// A new last child of parent ends the display order when the current last node lies in
// parent's subtree (or parent is the invisible root).
bool TTreeNodes::endsDisplayOrder(const QTreeWidgetItem *parent) const
{
    // A new last top-level node always ends the display order.
    if (!parent)
        return true;
    // Climbs from the current last node. Example: last is a grandchild of A, so a new last child
    // of A comes after it, but a new last child of A's earlier sibling B does not.
    for (const QTreeWidgetItem *item = m_order.empty() ? nullptr : m_order.back(); item;
         item = item->parent())
        if (item == parent)
            return true;
    return false;
}

bool TTreeNodes::holdsBack(const TTreeNode *parent, int row) const
{
    // Nodes are held back only inside an update, with a valid order, and only when they would end
    // it.
    if (m_updateDepth == 0 || !m_orderValid || !endsDisplayOrder(parent))
        return false;
    if (!parent)
        return row == m_tree.topLevelItemCount() + int(m_heldBack.size());
    // The parent ends the display order: it is held back when the last node is.
    return row == parent->childCount() && !m_heldBack.isEmpty();
}

bool TTreeNodes::isHeldBack(const QTreeWidgetItem *item) const
{
    // An item in a widget is not held back. Otherwise its top is looked for among the held-back
    // nodes.
    if (m_heldBack.isEmpty() || item->treeWidget())
        return false;
    while (item->parent())
        item = item->parent();
    return m_heldBack.contains(item);
}

void TTreeNodes::attachHeldBack()
{
    if (m_heldBack.isEmpty())
        return;
    m_editing = true;
    auto done = qScopeGuard([this] { m_editing = false; });
    // They are added after the widget's existing top-level items, the same place ensureOrder
    // numbers them, so the order stays valid.
    m_tree.addTopLevelItems(std::exchange(m_heldBack, {}));
}

void TTreeNodes::appendToOrder(TTreeNode *node)
{
    // The new node's index is the count before it.
    node->m_absoluteIndex = int(m_order.size());
    m_order.push_back(node);
}

void TTreeNodes::ensureOrder() const
{
    if (m_orderValid)
        return;
    m_order.clear();
    const auto number = [this](QTreeWidgetItem *item) {
        if (TTreeNode *node = TTreeNode::from(item)) {
            node->m_absoluteIndex = int(m_order.size());
            m_order.push_back(node);
        }
    };
    // Numbers the widget's nodes first, then each held-back top and its subtree, the order they
    // will have once attached.
    forEachDescendant(m_tree.invisibleRootItem(), number);
    for (QTreeWidgetItem *top : m_heldBack) {
        number(top);
        forEachDescendant(top, number);
    }
    m_orderValid = true;
}
