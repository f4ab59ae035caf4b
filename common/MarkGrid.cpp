#include "common/MarkGrid.h"

#include "common/StringGrid.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace common {
namespace {

// Widths of columns 2 to 8; column 0 keeps the grid's default, 9 onwards are hidden.
constexpr int FixedWidths[] = { 250, 50, 75, 100, 75, 0, 100 };

// Field position of each grid column in "select * from marking".
constexpr int FieldOf[] = { 1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11, 12 };

} // namespace

int MarkGridRow::columnCount(Variant variant)
{
    return variant == Variant::Printing ? 12 : 13;
}

QStringList MarkGridRow::headers(Variant variant)
{
    QStringList headers = { QStringLiteral("№"), QStringLiteral("Марка"), QStringLiteral("Модель"),
        QStringLiteral("Размер"), QStringLiteral("В обороте"), QStringLiteral("Штрих Код"),
        QStringLiteral("Напечатано"), QStringLiteral("id"), QStringLiteral("Выгружено") };
    if (variant == Variant::Printing)
        headers << QStringLiteral("Выгружено") << QStringLiteral("Выгружено") << QStringLiteral("Выгружено");
    else
        headers << QStringLiteral("goodid") << QStringLiteral("Наименование") << QStringLiteral("Код")
                << QStringLiteral("objectid");
    return headers;
}

void MarkGridRow::layOut(StringGrid &grid, Variant variant)
{
    const int columns = columnCount(variant);
    grid.setRowCount(1);
    grid.setColumnCount(columns);
    const QStringList titles = headers(variant);
    for (int c = 0; c < columns; ++c)
        grid.setCell(c, 0, titles.at(c));
    fitCodeColumn(grid);
    int column = Model;
    for (int width : FixedWidths)
        grid.setColumnWidth(column++, width);
    for (; column < columns; ++column)
        grid.setColumnWidth(column, 0);
}

void MarkGridRow::fitCodeColumn(StringGrid &grid)
{
    grid.setColumnWidth(Marking, std::max(grid.width() - CodeColumnMargin, 0));
}

QString MarkGridRow::fieldText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(static_cast<qlonglong>(number));
        return QString::number(number, 'g', 15);
    }
    return value.toString();
}

QStringList MarkGridRow::fromRecord(const QSqlQuery &query, Variant variant)
{
    const int columns = columnCount(variant);
    QStringList cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const QString text = fieldText(query.value(FieldOf[c]));
        cells << ((c == Print || c == Unload) ? YesNoText::of(text) : text);
    }
    return cells;
}

} // namespace common
