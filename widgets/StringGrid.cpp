#include "widgets/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

namespace widgets {

StringGrid::StringGrid(QWidget *parent) : QTableView(parent), m_model(new StringGridModel(this))
{
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
}

int StringGrid::row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : 0;
}

void StringGrid::setRow(int r)
{
    if (r < 0 || r >= rowCount())
        return;
    setCurrentIndex(m_model->index(r, std::max(currentIndex().column(), 0)));
}

void StringGrid::setTopRow(int r)
{
    if (r < 0 || r >= rowCount())
        return;
    scrollTo(m_model->index(r, 0), QAbstractItemView::PositionAtTop);
}

void StringGrid::selectCells(int r, int firstColumn, int lastColumn)
{
    if (r < 0 || r >= rowCount() || columnCount() == 0)
        return;
    lastColumn = std::min(lastColumn, columnCount() - 1);
    const QModelIndex first = m_model->index(r, firstColumn);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        QItemSelection(first, m_model->index(r, lastColumn)), QItemSelectionModel::ClearAndSelect);
}

void StringGrid::freezeFirstColumn()
{
    if (m_frozen)
        return;
    m_frozen = new QTableView(this);
    m_frozen->setModel(m_model);
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->horizontalHeader()->hide();
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(verticalScrollMode());
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setWordWrap(false);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->viewport()->installEventFilter(this);
    // Scrolling by pixels, so that no column hides half under the frozen one.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->stackUnder(m_frozen);
    showOnlyFirstColumn();
    connect(m_model, &QAbstractItemModel::modelReset, this, &StringGrid::showOnlyFirstColumn);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &StringGrid::showOnlyFirstColumn);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column == 0) {
            m_frozen->setColumnWidth(0, width);
            placeFrozenColumn();
        }
    });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);
    placeFrozenColumn();
    m_frozen->show();
}

void StringGrid::showOnlyFirstColumn()
{
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_frozen->setColumnHidden(column, true);
    m_frozen->setColumnWidth(0, columnWidth(0));
    placeFrozenColumn();
}

void StringGrid::placeFrozenColumn()
{
    m_frozen->setGeometry(viewport()->x(), viewport()->y(), columnWidth(0), viewport()->height());
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_frozen)
        placeFrozenColumn();
}

void StringGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid())
        return QTableView::scrollTo(index, hint);
    // The frozen column is always in view: it only scrolls rows. Any other cell must not
    // end up under it.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) {
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    const int hidden = columnWidth(0) - visualRect(index).left();
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The frozen column answers the mouse as the grid's own first column does.
    if (m_frozen && watched == m_frozen->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        case QEvent::MouseButtonDblClick:
            emit cellDoubleClicked();
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// The first column is fixed and the space below the last row holds no cell: a press there
// leaves the current cell as it was.
static bool selectsACell(const QModelIndex &at)
{
    return at.isValid() && at.column() > 0;
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    if (!selectsACell(indexAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a cell makes it current first; elsewhere the current row stays.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (selectsACell(at))
        setCurrentIndex(at);
    emit cellDoubleClicked();
}

} // namespace widgets
