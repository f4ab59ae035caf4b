#pragma once

#include <QString>

#include <span>

namespace exporting {

// The export grid's cells, addressed as (column, row) in the MarkGridRow layout; row 0
// holds the headers, rows 1 to rowCount() - 1 the marks.
class ExportGridCells {
public:
    virtual ~ExportGridCells() = default;
    virtual int rowCount() const = 0;
    virtual QString cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const QString &text) = 0;
    // The same text into one column of many rows; cell by cell unless the grid knows a
    // quicker way.
    virtual void setCells(int column, std::span<const int> rows, const QString &text)
    {
        for (const int row : rows)
            setCell(column, row, text);
    }
};

// Any grid model with rowCount(), cell(column, row) and setCell(column, row, text), such
// as the screens' StringGridModel.
template <typename Model> class GridCellsOf final : public ExportGridCells {
public:
    explicit GridCellsOf(Model &model) : m_model(model) { }
    int rowCount() const override { return m_model.rowCount(); }
    QString cell(int column, int row) const override { return m_model.cell(column, row); }
    void setCell(int column, int row, const QString &text) override { m_model.setCell(column, row, text); }
    void setCells(int column, std::span<const int> rows, const QString &text) override
    {
        if constexpr (requires { m_model.setCells(column, rows, text); })
            m_model.setCells(column, rows, text);
        else
            ExportGridCells::setCells(column, rows, text);
    }

private:
    Model &m_model;
};

} // namespace exporting
