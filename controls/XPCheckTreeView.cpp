#include "controls/XPCheckTreeView.h"

#include "controls/CheckImages.h"
#include "controls/CheckTreeStrings.h"
#include "controls/TreeWalk.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

int stateOf(QTreeWidgetItem *item)
{
    const TTreeNode *node = TTreeNode::from(item);
    return node ? node->stateIndex() : -1;
}

// The state of a parent recomputed from its children: partly checked as soon as a child is
// partly checked or both checked and unchecked children are met; otherwise checked when any
// child is. Children without a state (0 or -1) count as neither.
TCheckState stateFromChildren(QTreeWidgetItem *parent)
{
    int unchecked = 0;
    int checked = 0;
    for (int row = 0; row < parent->childCount(); ++row) {
        const int state = stateOf(parent->child(row));
        if (state == csUnchecked)
            ++unchecked;
        else if (state == csChecked)
            ++checked;
        if (state == csPartiallyChecked || (unchecked > 0 && checked > 0))
            return csPartiallyChecked;
    }
    return checked > 0 ? csChecked : csUnchecked;
}

QString absolutePath(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

} // namespace

// Lays a node out as the state image, the normal image and the text, left to right.
struct NodeLayout {
    QRect state;
    QRect image;
    QRect text;
};

class CheckTreeDelegate : public QStyledItemDelegate {
public:
    explicit CheckTreeDelegate(TCustomCheckTreeView &tree) : QStyledItemDelegate(&tree), m_tree(tree) { }

    // `font` is the one the text is drawn in.
    static NodeLayout layout(
        const TCustomCheckTreeView &tree, const TTreeNode &node, const QRect &cell, const QFont &font)
    {
        NodeLayout parts;
        int x = cell.left();
        if (node.stateIndex() >= 1) {
            const int height = tree.fCheckImages->height();
            parts.state = QRect(x, cell.top() + (cell.height() - height) / 2, tree.fBmpWidth, height);
            x += tree.fBmpWidth;
        }
        if (tree.m_images) {
            const int height = tree.m_images->height();
            parts.image = QRect(x, cell.top() + (cell.height() - height) / 2, tree.fImageWidth, height);
            x += tree.fImageWidth;
        }
        // The style lays the text out in fractions of a pixel and elides it when it exceeds its
        // rectangle by any fraction: the width is rounded up, never to the nearest pixel.
        const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
        const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(node.text(0)))) + 2 * margin;
        parts.text = QRect(x, cell.top(), width, cell.height());
        return parts;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TTreeNode *node = TTreeNode::from(m_tree.itemFromIndex(index));
        if (!node) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem text(option);
        initStyleOption(&text, index);
        const NodeLayout parts = layout(m_tree, *node, option.rect, text.font);
        const TImageList &boxes = *m_tree.fCheckImages;
        if (node->stateIndex() >= 1 && node->stateIndex() < boxes.count())
            painter->drawImage(parts.state.topLeft(), boxes.image(node->stateIndex()));
        if (m_tree.m_images && node->imageIndex() >= 0 && node->imageIndex() < m_tree.m_images->count())
            painter->drawImage(parts.image.topLeft(), m_tree.m_images->image(node->imageIndex()));

        text.features &= ~QStyleOptionViewItem::HasDecoration;
        text.icon = QIcon();
        text.rect = parts.text.intersected(option.rect);
        m_tree.style()->drawControl(QStyle::CE_ItemViewItem, &text, painter, &m_tree);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int imageHeight = m_tree.m_images ? m_tree.m_images->height() : 0;
        size.rwidth() += m_tree.fBmpWidth + m_tree.fImageWidth;
        size.setHeight(std::max({ size.height(), m_tree.fCheckImages->height(), imageHeight }));
        return size;
    }

private:
    TCustomCheckTreeView &m_tree;
};

TCustomCheckTreeView::TCustomCheckTreeView(QWidget *parent) : QTreeWidget(parent), m_items(*this)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setItemDelegate(new CheckTreeDelegate(*this));
    fCheckImages = new TImageList(16, 16, this);
    fCheckImages->setObjectName(QStringLiteral("CheckImages"));
    InitStateImages();
    fBmpWidth = fCheckImages->width();
    SetReadOnly(true);

    // Nodes added or removed through QTreeWidget itself renumber the list.
    const auto invalidate = [this] { m_items.invalidate(); };
    connect(model(), &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(model(), &QAbstractItemModel::rowsMoved, this, invalidate);
    connect(model(), &QAbstractItemModel::layoutChanged, this, invalidate);
    connect(model(), &QAbstractItemModel::modelReset, this, invalidate);
}

TCustomCheckTreeView::~TCustomCheckTreeView()
{
    // The base class deletes the nodes after the node list is gone.
    disconnect(model(), nullptr, this, nullptr);
}

void TCustomCheckTreeView::InitStateImages()
{
    fillCheckImages(*fCheckImages, palette());
}

void TCustomCheckTreeView::SetShowCheckImage(bool value)
{
    if (value == fShowCheckImage)
        return;
    fShowCheckImage = value;
    if (value)
        return;
    for (int index = 0, count = m_items.count(); index < count; ++index)
        m_items.node(index)->m_stateIndex = -1;
    viewport()->update();
}

TCheckState TCustomCheckTreeView::ItemState(int absoluteIndex) const
{
    return TCheckState(quint8(m_items.node(absoluteIndex)->stateIndex()));
}

void TCustomCheckTreeView::SetItemState(int absoluteIndex, TCheckState value)
{
    TTreeNode *node = m_items.node(absoluteIndex);
    if (quint8(node->stateIndex()) != value)
        ChangeNodeCheckState(node, value);
}

bool TCustomCheckTreeView::ReadOnly() const
{
    return editTriggers() == NoEditTriggers;
}

void TCustomCheckTreeView::SetReadOnly(bool value)
{
    setEditTriggers(value ? NoEditTriggers : EditTriggers(SelectedClicked | EditKeyPressed));
}

void TCustomCheckTreeView::SetImages(TImageList *images)
{
    m_images = images;
    UpdateImageWidth();
    viewport()->update();
}

void TCustomCheckTreeView::UpdateImageWidth()
{
    fImageWidth = m_images ? m_images->width() : 0;
}

bool TCustomCheckTreeView::CanChangeState(TTreeNode *Node, TCheckState newValue)
{
    if (fSilentStateChanges || !OnStateChanging)
        return true;
    bool allowChange = true;
    OnStateChanging(this, Node, newValue, allowChange);
    return allowChange;
}

void TCustomCheckTreeView::StateChange(TTreeNode *Node, TCheckState newValue)
{
    if (OnStateChange)
        OnStateChange(this, Node, newValue);
}

// The old state is not compared: setting a node to the state it has still asks and tells.
void TCustomCheckTreeView::SetNodeCheckState(TTreeNode *Node, TCheckState newValue)
{
    if (!CanChangeState(Node, newValue))
        return;
    Node->setStateIndex(newValue);
    if (!fSilentStateChanges)
        StateChange(Node, newValue);
}

void TCustomCheckTreeView::ToggleCheckState(TTreeNode *Node)
{
    if (!fShowCheckImage || !Node)
        return;
    fChangingState = false;
    if (Node->stateIndex() == csUnknown)
        return;
    SetNodeCheckState(Node, Node->stateIndex() == csChecked ? csUnchecked : csChecked);
    cascadeFrom(Node);
}

void TCustomCheckTreeView::ChangeNodeCheckState(TTreeNode *Node, TCheckState newValue)
{
    if (!Node)
        return;
    fChangingState = false;
    if (Node->stateIndex() != newValue)
        SetNodeCheckState(Node, newValue);
    cascadeFrom(Node);
}

// Reads the node's state as it ended: after a veto the kept state spreads; any end state
// but checked unchecks every descendant.
void TCustomCheckTreeView::cascadeFrom(TTreeNode *Node)
{
    if (!fCascadeChecks)
        return;
    const bool checked = Node->stateIndex() == csChecked;
    UpdateChildren(Node, checked);
    UpdateParents(Node, checked);
}

void TCustomCheckTreeView::ForceCheckState(TTreeNode *Node, TCheckState newValue)
{
    if (!Node || Node->stateIndex() == newValue)
        return;
    Node->setStateIndex(newValue);
    if (!fSilentStateChanges)
        StateChange(Node, newValue);
}

void TCustomCheckTreeView::SetAllNodes(TCheckState newValue)
{
    m_items.node(0); // an empty tree has no node 0
    for (int index = 0, count = m_items.count(); index < count; ++index)
        m_items.node(index)->m_stateIndex = newValue;
    viewport()->update();
}

void TCustomCheckTreeView::UpdateChildren(TTreeNode *Node, bool newValue)
{
    const bool suspended = fSuspendCascades;
    fSuspendCascades = true;
    {
        auto restore = qScopeGuard([this, suspended] { fSuspendCascades = suspended; });
        const TCheckState state = newValue ? csChecked : csUnchecked;
        forEachDescendant(Node, [this, state](QTreeWidgetItem *item) {
            if (TTreeNode *child = TTreeNode::from(item))
                SetNodeCheckState(child, state);
        });
    }
    if (OnUpdateChildren)
        OnUpdateChildren(this);
}

// newValue does not enter: each ancestor is recomputed from its children, vetoed or not.
void TCustomCheckTreeView::UpdateParents(TTreeNode *Node, bool /*newValue*/)
{
    for (TTreeNode *parent = Node->parentNode(); parent; parent = parent->parentNode())
        SetNodeCheckState(parent, stateFromChildren(parent));
}

void TCustomCheckTreeView::UpdateCascadingStates(TTreeNode *Node)
{
    if (!fCascadeChecks || !Node)
        return;
    const int state = Node->stateIndex();
    if (state != csUnchecked && state != csChecked)
        return;
    UpdateChildren(Node, state == csChecked);
    UpdateParents(Node, state == csChecked);
}

void TCustomCheckTreeView::UpdateChildrenCascadingStates(TTreeNode *ParentNode)
{
    if (!ParentNode || !fCascadeChecks)
        return;
    if (ParentNode->childCount() == 0) {
        UpdateCascadingStates(ParentNode);
        return;
    }
    forEachDescendant(ParentNode, [this](QTreeWidgetItem *item) {
        if (item->childCount() == 0)
            UpdateCascadingStates(TTreeNode::from(item));
    });
}

void TCustomCheckTreeView::SaveToStream(QIODevice &stream)
{
    TCheckTreeStrings(m_items).SaveTreeToStream(stream);
}

void TCustomCheckTreeView::LoadFromStream(QIODevice &stream)
{
    TCheckTreeStrings(m_items).LoadTreeFromStream(stream);
}

void TCustomCheckTreeView::SaveToFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EStreamError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(absolutePath(fileName), file.errorString()));
    SaveToStream(file);
}

void TCustomCheckTreeView::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(absolutePath(fileName), file.errorString()));
    LoadFromStream(file);
}

QRect TCustomCheckTreeView::textRect(const TTreeNode *node) const
{
    const QRect cell = visualItemRect(node);
    return cell.isValid() ? CheckTreeDelegate::layout(*this, *node, cell, font()).text : QRect();
}

QRect TCustomCheckTreeView::stateImageRect(const TTreeNode *node) const
{
    const QRect cell = visualItemRect(node);
    return cell.isValid() ? CheckTreeDelegate::layout(*this, *node, cell, font()).state : QRect();
}

TTreeNode *TCustomCheckTreeView::selectedNode() const
{
    return TTreeNode::from(currentItem());
}

// The zone is the state image's column, left of the normal image that stands left of the
// text. The tree view has already selected the node under the pointer. The bottom bound is
// the row just past the text, so a press right below the last node still counts.
void TCustomCheckTreeView::armIfOnBox(QMouseEvent *event)
{
    TTreeNode *node = selectedNode();
    if (!node || event->button() != Qt::LeftButton)
        return;
    const QRect R = textRect(node);
    const QPoint at = event->position().toPoint();
    if (R.left() - fBmpWidth - fImageWidth < at.x() && at.x() <= R.left() - fImageWidth && R.top() <= at.y()
        && at.y() <= R.top() + R.height()) {
        fChangingState = true;
        fSelectedItem = node->absoluteIndex();
    }
}

void TCustomCheckTreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    armIfOnBox(event);
}

void TCustomCheckTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    armIfOnBox(event);
}

// The release need not be on the box: anywhere in the client area, the same node selected.
void TCustomCheckTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    auto passOn = qScopeGuard([this, event] { QTreeWidget::mouseReleaseEvent(event); });
    TTreeNode *node = selectedNode();
    if (event->button() == Qt::LeftButton && fChangingState && node && node->absoluteIndex() == fSelectedItem
        && viewport()->rect().contains(event->position().toPoint()))
        ToggleCheckState(node);
}

// The Space character is swallowed; the toggle comes with the key's release.
void TCustomCheckTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->text() == QStringLiteral(" ")) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TCustomCheckTreeView::keyReleaseEvent(QKeyEvent *event)
{
    auto passOn = qScopeGuard([this, event] { QTreeWidget::keyReleaseEvent(event); });
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || state() == EditingState)
        return;
    if (TTreeNode *node = selectedNode())
        ToggleCheckState(node);
}

void TCustomCheckTreeView::paintEvent(QPaintEvent *event)
{
    giveBoxesToNewNodes();
    QTreeWidget::paintEvent(event);
}

// Nodes without a state yet get an empty box from their first paint on.
void TCustomCheckTreeView::giveBoxesToNewNodes()
{
    if (!fShowCheckImage)
        return;
    for (int index = 0, count = m_items.count(); index < count; ++index) {
        TTreeNode *node = m_items.node(index);
        if (node->m_stateIndex == -1)
            node->m_stateIndex = csUnchecked;
    }
}
