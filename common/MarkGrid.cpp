#include "common/MarkGrid.h"

#include "common/StringGrid.h"

#include "common/WholeNumber.h"

#include <QVariant>

#include <algorithm>

namespace common {
namespace {

// Widths of columns 2 to 8; column 0 keeps the grid's default, 9 onwards are hidden.
constexpr int FixedWidths[] = { 250, 50, 75, 100, 75, 0, 100 };

// The stored field each grid column shows.
using store::Field;
constexpr Field FieldOf[]
    = { Field::Namber, Field::Marking, Field::Model, Field::Size, Field::Price, Field::Barcode, Field::Print,
          Field::Id, Field::Unload, Field::GoodId, Field::GoodName, Field::GoodCode, Field::ObjectId };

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
        return common::wholeNumberText(number).value_or(QString::number(number, 'g', 15));
    }
    return value.toString();
}

QStringList MarkGridRow::fromRecord(const store::MarkRecord &record, Variant variant)
{
    const int columns = columnCount(variant);
    QStringList cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const QString text = fieldText(record.value(FieldOf[c]));
        cells << ((c == Print || c == Unload) ? YesNoText::of(text) : text);
    }
    return cells;
}

} // namespace common
