#pragma once

#include "controls/ImageList.h"
#include "controls/TreeNodes.h"
#include "controls/TreeViewErrors.h"

#include <QIODevice>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

// How a screen uses the tree (placed in a .ui form as a promoted QTreeWidget named CHGGTV,
// header "controls/XPCheckTreeView.h"):
//
//   tree->Items().clear();
//   TTreeNode *group = tree->Items().addRoot(name, new TTreeViewData(owner));
//   tree->Items().addChild(group, subName, subData);
//   group->setStateIndex(STATE_CHECKED);            // directly: no events, no cascade
//   for (int i = 0; i < tree->Items().count(); ++i)  // display order, from 0
//       if (tree->Items().node(i)->stateIndex() == STATE_CHECKED) ...
//       ... tree->Items().node(i)->treeData()->TGOI ...
//   tree->show(); tree->hide();
//
// Nodes start with state index -1 and get an empty box (1) at the tree's next paint.
// node(i) outside 0 .. count() - 1 throws ETreeViewError "Invalid index".
// The tree never owns the TTreeViewData objects: give each a Qt parent that outlives its
// node (the main window for the export tree, the screen for the settings tree) or keep it in
// a std::unique_ptr. Clearing the tree drops only the pointers.

// A node's check state, as kept in its state index.
enum TCheckState : quint8 {
    csUnknown = 0,
    csUnchecked = 1,
    csChecked = 2,
    csPartiallyChecked = 3,
};
constexpr int STATE_UNCHECKED = 1;
constexpr int STATE_CHECKED = 2;
constexpr int STATE_PARTCHECKED = 3;

class TCustomCheckTreeView;

// Asked before a change; a handler vetoes it by setting AllowChange to false.
using TCheckTreeChangingEvent = std::function<void(
    TCustomCheckTreeView *Sender, TTreeNode *Node, TCheckState NewState, bool &AllowChange)>;
// Told after a change.
using TCheckTreeChangeEvent
    = std::function<void(TCustomCheckTreeView *Sender, TTreeNode *Node, TCheckState NewState)>;
using TNotifyEvent = std::function<void(TCustomCheckTreeView *Sender)>;

// A tree whose nodes carry a three-state check box, toggled by the left mouse button on the
// box or by Space, cascading down to the descendants and up to the ancestors.
class TCustomCheckTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCustomCheckTreeView(QWidget *parent = nullptr);
    ~TCustomCheckTreeView() override;

    // The node list. Add and clear nodes only through it.
    TTreeNodes &Items() { return m_items; }
    const TTreeNodes &Items() const { return m_items; }

    // Toggles and explicit changes cascade to descendants and ancestors (default true).
    bool CascadeChecks() const { return fCascadeChecks; }
    void SetCascadeChecks(bool value) { fCascadeChecks = value; }
    // False forgets every node's state (-1); true lets the next paint give boxes back.
    bool ShowCheckImage() const { return fShowCheckImage; }
    void SetShowCheckImage(bool value);
    // No OnStateChanging / OnStateChange while on (default false).
    bool SilentCheckChanges() const { return fSilentStateChanges; }
    void SetSilentCheckChanges(bool value) { fSilentStateChanges = value; }
    // The state of the node at that absolute index, as one byte (-1 reads as 255).
    TCheckState ItemState(int absoluteIndex) const;
    void SetItemState(int absoluteIndex, TCheckState value);
    // In-place editing of node texts off (default true).
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    // The normal node images (not owned); none by default.
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    // The state image list: image n is the box of state index n.
    TImageList *CheckImages() const { return fCheckImages; }

    TCheckTreeChangingEvent OnStateChanging;
    TCheckTreeChangeEvent OnStateChange;
    TNotifyEvent OnUpdateChildren;

    void ToggleCheckState(TTreeNode *Node);
    void ChangeNodeCheckState(TTreeNode *Node, TCheckState newValue);
    void ForceCheckState(TTreeNode *Node, TCheckState newValue);
    // Throws ETreeViewError "Invalid index" on an empty tree.
    void SetAllNodes(TCheckState newValue);
    void UpdateCascadingStates(TTreeNode *Node);
    void UpdateChildrenCascadingStates(TTreeNode *ParentNode);

    // The text form: one line per node, a TAB per level, the state digit, the text, CR LF.
    void SaveToStream(QIODevice &stream);
    void LoadFromStream(QIODevice &stream);
    void SaveToFile(const QString &fileName);
    void LoadFromFile(const QString &fileName);

    // The rectangle of the node's text as shown, in viewport coordinates.
    QRect textRect(const TTreeNode *node) const;
    // Where the node's state image is drawn (empty when it shows none).
    QRect stateImageRect(const TTreeNode *node) const;

protected:
    virtual void InitStateImages();
    virtual void UpdateChildren(TTreeNode *Node, bool newValue);
    virtual void UpdateImageWidth();
    virtual void UpdateParents(TTreeNode *Node, bool newValue);
    virtual bool CanChangeState(TTreeNode *Node, TCheckState newValue);
    virtual void StateChange(TTreeNode *Node, TCheckState newValue);
    void SetNodeCheckState(TTreeNode *Node, TCheckState newValue);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TTreeNodes;
    friend class TTreeNode;
    friend class CheckTreeDelegate;
    void cascadeFrom(TTreeNode *Node);
    void armIfOnBox(QMouseEvent *event);
    TTreeNode *selectedNode() const;
    void giveBoxesToNewNodes();

    int fBmpWidth = 0;
    bool fCascadeChecks = true;
    bool fChangingState = false;
    TImageList *fCheckImages = nullptr;
    int fImageWidth = 0;
    int fSelectedItem = 0;
    bool fShowCheckImage = true;
    bool fSilentStateChanges = false;
    bool fSuspendCascades = false;
    QPointer<TImageList> m_images;
    TTreeNodes m_items;
};

// The component the forms place.
class TXPCheckTreeView : public TCustomCheckTreeView {
    Q_OBJECT
public:
    explicit TXPCheckTreeView(QWidget *parent = nullptr) : TCustomCheckTreeView(parent) { }
};
