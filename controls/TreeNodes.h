#pragma once

#include <QObject>
#include <QString>
#include <QTreeWidgetItem>

#include <vector>

class TCustomCheckTreeView;
class TTreeNodes;

// The object hung on a goods-group node. A node never owns it: whoever creates it keeps it
// alive at least as long as the node, e.g. by giving it a Qt parent (the main window, or the
// screen) or by holding it in a std::unique_ptr. Clearing or reloading a tree drops only
// the pointers.
class TTreeViewData : public QObject {
public:
    explicit TTreeViewData(QObject *owner = nullptr) : QObject(owner) { }

    int TGOI = 0; // group id
    int TGOI1 = 0;
    QString TGOS; // group code
};

// A node of the check tree. Made only through TTreeNodes.
class TTreeNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    // The check state: -1 none yet, 0 unknown, 1 unchecked, 2 checked, 3 partially checked;
    // any other value shows no box. Setting it writes the value directly (no events, no
    // cascade) and repaints the box.
    int stateIndex() const { return m_stateIndex; }
    void setStateIndex(int value);

    TTreeViewData *treeData() const { return m_data; }
    void setTreeData(TTreeViewData *data) { m_data = data; }

    // Index into the tree's normal image list (Images); drawn only when one is set.
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int value);

    // 0 for a top-level node.
    int level() const;
    TTreeNode *parentNode() const;
    // Position in display order: a node, then its whole subtree, then its next sibling; -1
    // once the node is out of its tree.
    int absoluteIndex() const;

    // The item as a node; null for null or for an item not made by TTreeNodes.
    static TTreeNode *from(QTreeWidgetItem *item);

private:
    friend class TTreeNodes;
    friend class TCustomCheckTreeView;
    TTreeNode(const QString &text, TTreeViewData *data, TTreeNodes &nodes);

    TTreeNodes *m_nodes;
    int m_stateIndex = -1;
    int m_imageIndex = 0;
    int m_absoluteIndex = -1; // kept by TTreeNodes
    TTreeViewData *m_data = nullptr;
};

// The node list of a check tree: the nodes by absolute index (display order).
// Lookups by index are cheap; adding a node that ends up last in display order (the usual
// way trees are filled, top to bottom) keeps them cheap. Between beginUpdate and endUpdate
// such nodes are held back from the tree widget, each top-level node with its subtree, and
// the tree takes them all in one insertion at the end: it is told of one change and lays
// itself out once, however many nodes came. The list reads the same meanwhile.
class TTreeNodes {
public:
    explicit TTreeNodes(TCustomCheckTreeView &tree);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes &) = delete;
    TTreeNodes &operator=(const TTreeNodes &) = delete;

    int count() const;
    // Throws ETreeViewError "Invalid index" outside 0 .. count() - 1.
    TTreeNode *node(int absoluteIndex) const;
    // The last node in display order; null when there are none.
    TTreeNode *lastNode() const;

    // A new last top-level node.
    TTreeNode *addRoot(const QString &text, TTreeViewData *data = nullptr);
    // A new last child of parent; a new last top-level node when parent is null.
    TTreeNode *addChild(TTreeNode *parent, const QString &text, TTreeViewData *data = nullptr);
    // A new node placed just before sibling, under the same parent.
    TTreeNode *insertBefore(TTreeNode *sibling, const QString &text, TTreeViewData *data = nullptr);
    // Removes the node with its subtree (data objects are not freed).
    void remove(TTreeNode *node);
    // Removes every node (data objects are not freed).
    void clear();

    // Between begin and end the tree does not redraw; the end hands it the nodes held back
    // and repaints it. Nests.
    void beginUpdate();
    void endUpdate();

    // Called when the tree's structure changed behind the list's back.
    void invalidate();

private:
    friend class TTreeNode;
    void ensureOrder() const;
    bool endsDisplayOrder(const QTreeWidgetItem *parent) const;
    void appendToOrder(TTreeNode *node);
    TTreeNode *place(TTreeNode *parent, int row, const QString &text, TTreeViewData *data);
    // Whether a new node at that place, last in display order, waits for the update's end.
    bool holdsBack(const TTreeNode *parent, int row) const;
    bool isHeldBack(const QTreeWidgetItem *item) const;
    // Hands the held-back top-level nodes, with their subtrees, to the tree in one insertion.
    void attachHeldBack();

    TCustomCheckTreeView &m_tree;
    // Top-level nodes not in the tree widget yet; they and their subtrees end the display order.
    QList<QTreeWidgetItem *> m_heldBack;
    mutable std::vector<TTreeNode *> m_order;
    mutable bool m_orderValid = true;
    bool m_editing = false;
    int m_updateDepth = 0;
};
