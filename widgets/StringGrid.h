#pragma once

#include "common/StringGridModel.h"

#include <QTableView>

namespace widgets {

using common::StringGridModel;

// A string grid on a table view: the designer's StringGrid with cells addressed as
// (column, row), a fixed-looking first column, not editable, no header bars.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);

    static constexpr int DefaultColumnWidth = 64;

    StringGridModel &cells() { return *m_model; }
    const StringGridModel &cells() const { return *m_model; }

    int rowCount() const { return m_model->rowCount(); }
    void setRowCount(int rows) { m_model->setRowCount(rows); }
    int columnCount() const { return m_model->columnCount(); }
    void setColumnCount(int columns) { m_model->setColumnCount(columns); }
    QString cell(int column, int row) const { return m_model->cell(column, row); }
    void setCell(int column, int row, const QString &text) { m_model->setCell(column, row, text); }

    // The current row (Row of the designer's grid); 0 when the grid has only row 0.
    int row() const;
    void setRow(int row);
    // Scrolls so that the row is the top visible one.
    void setTopRow(int row);
    // Selects the cells of columns first..last in one row and makes it current.
    void selectCells(int row, int firstColumn, int lastColumn);
    // Keeps the first column in view when the grid scrolls sideways.
    void freezeFirstColumn();
    bool firstColumnFrozen() const { return m_frozen != nullptr; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void cellDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOnlyFirstColumn();
    void placeFrozenColumn();

    StringGridModel *m_model;
    // A view of the first column only, laid over the grid's left edge.
    QTableView *m_frozen = nullptr;
};

} // namespace widgets
