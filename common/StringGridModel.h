#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace common {

// The cells of a string grid: every cell is a QString, row 0 is an ordinary row (the
// screens write their headers into it). One vector per row, no item per cell, so that
// 100 000 rows open quickly.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRowCount(int rows);
    void setColumnCount(int columns);
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    // Appends rows at the end; each row is cut or padded to the column count.
    void appendRows(std::vector<QStringList> rows);

private:
    std::vector<QStringList> m_rows;
    int m_columns = 0;
};

} // namespace common
