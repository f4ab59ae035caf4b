#include "common/StringGridModel.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace common {

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.column(), index.row());
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QGuiApplication::palette().button();
    return {};
}

void StringGridModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int old = rowCount();
    if (rows == old)
        return;
    if (rows < old) {
        beginRemoveRows({}, rows, old - 1);
        m_rows.resize(static_cast<size_t>(rows));
        endRemoveRows();
    } else {
        beginInsertRows({}, old, rows - 1);
        m_rows.resize(static_cast<size_t>(rows));
        endInsertRows();
    }
}

void StringGridModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    beginResetModel();
    m_columns = columns;
    for (QStringList &r : m_rows) {
        if (r.size() > columns)
            r.resize(columns);
    }
    endResetModel();
}

QString StringGridModel::cell(int column, int row) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const QStringList &r = m_rows[static_cast<size_t>(row)];
    return column < r.size() ? r.at(column) : QString();
}

void StringGridModel::setCell(int column, int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return;
    QStringList &r = m_rows[static_cast<size_t>(row)];
    if (r.size() <= column)
        r.resize(column + 1);
    r[column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, { Qt::DisplayRole });
}

void StringGridModel::appendRows(std::vector<QStringList> rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (QStringList &r : rows) {
        if (r.size() > m_columns)
            r.resize(m_columns);
        m_rows.push_back(std::move(r));
    }
    endInsertRows();
}

} // namespace common
