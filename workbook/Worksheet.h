#pragma once

#include "workbook/SharedStrings.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace workbook {

// The limits of an Excel 97-2003 sheet: what lies beyond cannot be saved in that format.
inline constexpr int MaxRows = 65536;
inline constexpr int MaxColumns = 256;
inline constexpr int MaxTextLength = 32767;
inline constexpr double MaxColumnWidth = 255;

class Worksheet;

// sheet.cells(row, column) = text
class Cell {
public:
    Cell(Worksheet &sheet, int row, int column) : m_sheet(sheet), m_row(row), m_column(column) { }
    // An empty text leaves the cell empty, as the spreadsheet program does.
    Cell &operator=(const QString &text);

private:
    Worksheet &m_sheet;
    int m_row;
    int m_column;
};

// sheet.Columns().Range("D:D"): whole columns, first to last.
class ColumnRange {
public:
    ColumnRange(Worksheet &sheet, int first, int last) : m_sheet(sheet), m_first(first), m_last(last) { }
    // Width in characters of the default font's digit, 0 to 255.
    void setColumnWidth(double characters);
    // A number format code such as "0"; "General" or an empty text is the default.
    void setNumberFormat(const QString &format);

private:
    Worksheet &m_sheet;
    int m_first;
    int m_last;
};

class ColumnCollection {
public:
    explicit ColumnCollection(Worksheet &sheet) : m_sheet(sheet) { }
    // Column letters "A:A", "C:E"; anything else raises AutomationError.
    ColumnRange Range(const QString &columns);

private:
    Worksheet &m_sheet;
};

// One sheet of cell texts, held until the workbook is saved. Rows and columns count from 1.
class Worksheet {
public:
    struct Entry {
        quint16 column; // 0-based
        quint32 text; // index into the workbook's shared strings
    };
    struct ColumnFormat {
        std::optional<double> width; // characters; none: the sheet's default width
        QString numberFormat; // empty: General
    };

    Worksheet(QString name, SharedStrings &strings);
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    Cell cells(int row, int column);
    ColumnCollection Columns() { return ColumnCollection(*this); }

    const QString &name() const { return m_name; }
    // Row i holds the cells of row i + 1, ordered by column.
    const std::vector<std::vector<Entry>> &rows() const { return m_rows; }
    const std::array<ColumnFormat, MaxColumns> &columnFormats() const { return m_columns; }
    const SharedStrings &strings() const { return m_strings; }

private:
    friend class Cell;
    friend class ColumnRange;

    void setText(int row, int column, const QString &text);

    QString m_name;
    SharedStrings &m_strings;
    std::vector<std::vector<Entry>> m_rows;
    std::array<ColumnFormat, MaxColumns> m_columns;
};

} // namespace workbook
