#include "workbook/Worksheet.h"

#include "workbook/AutomationError.h"

#include <QRegularExpression>
#include <algorithm>

namespace workbook {

namespace {

// "A" -> 1, "IV" -> 256; 0 when the letters name no column of the sheet.
int columnNumber(const QString &letters)
{
    int number = 0;
    for (const QChar c : letters) {
        number = number * 26 + (c.toUpper().unicode() - 'A' + 1);
        if (number > MaxColumns)
            return 0;
    }
    return number;
}

} // namespace

Cell &Cell::operator=(const QString &text)
{
    m_sheet.setText(m_row, m_column, text);
    return *this;
}

void ColumnRange::setColumnWidth(double characters)
{
    if (!(characters >= 0 && characters <= MaxColumnWidth))
        throw AutomationError(QStringLiteral("Ширина столбца %1 вне пределов 0–255").arg(characters));
    for (int c = m_first; c <= m_last; ++c)
        m_sheet.m_columns[c - 1].width = characters;
}

void ColumnRange::setNumberFormat(const QString &format)
{
    if (format.size() > 255)
        throw AutomationError(QStringLiteral("Недопустимый числовой формат \"%1\"").arg(format));
    const QString stored
        = format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? QString() : format;
    for (int c = m_first; c <= m_last; ++c)
        m_sheet.m_columns[c - 1].numberFormat = stored;
}

ColumnRange ColumnCollection::Range(const QString &columns)
{
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z]{1,3}):([A-Za-z]{1,3})$"));
    const auto match = shape.match(columns);
    const int first = match.hasMatch() ? columnNumber(match.captured(1)) : 0;
    const int last = match.hasMatch() ? columnNumber(match.captured(2)) : 0;
    if (first == 0 || last == 0)
        throw AutomationError(QStringLiteral("Недопустимый диапазон столбцов \"%1\"").arg(columns));
    return ColumnRange(m_sheet, std::min(first, last), std::max(first, last));
}

Worksheet::Worksheet(QString name, SharedStrings &strings) : m_name(std::move(name)), m_strings(strings) { }

Cell Worksheet::cells(int row, int column)
{
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw AutomationError(
            QStringLiteral("Ячейка (%1, %2) вне листа Excel 97–2003 (%3 строк, %4 столбцов)")
                .arg(row)
                .arg(column)
                .arg(MaxRows)
                .arg(MaxColumns));
    return Cell(*this, row, column);
}

void Worksheet::setText(int row, int column, const QString &text)
{
    if (text.size() > MaxTextLength)
        throw AutomationError(QStringLiteral("Текст ячейки длиннее %1 знаков").arg(MaxTextLength));
    if (static_cast<size_t>(row) > m_rows.size()) {
        if (text.isEmpty())
            return;
        m_rows.resize(row);
    }
    auto &cells = m_rows[row - 1];
    const auto col = static_cast<quint16>(column - 1);
    // Rows are mostly filled left to right: look at the end first.
    auto at = (cells.empty() || cells.back().column < col)
        ? cells.end()
        : std::lower_bound(
            cells.begin(), cells.end(), col, [](const Entry &e, quint16 c) { return e.column < c; });
    const bool present = at != cells.end() && at->column == col;
    if (text.isEmpty()) {
        if (present)
            cells.erase(at);
        return;
    }
    const quint32 index = m_strings.indexOf(text);
    if (present)
        at->text = index;
    else
        cells.insert(at, Entry { col, index });
}

} // namespace workbook
