#include "store/MarkRows.h"

#include "common/StringGridModel.h"
#include "common/WholeNumber.h"

#include <QVariant>

namespace store {
namespace {

// The stored field each grid column shows.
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

QString MarkGridRow::fieldText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        return common::wholeNumberText(number).value_or(QString::number(number, 'g', 15));
    }
    return value.toString();
}

QStringList MarkGridRow::fromRecord(const MarkRecord &record, Variant variant)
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

void startGrid(common::StringGridModel &grid, MarkGridRow::Variant variant)
{
    const int columns = MarkGridRow::columnCount(variant);
    grid.setRowCount(1);
    grid.setColumnCount(columns);
    const QStringList titles = MarkGridRow::headers(variant);
    for (int c = 0; c < columns; ++c)
        grid.setCell(c, 0, titles.at(c));
}

bool readGridRows(
    MarkStore &marks, MarkOrder order, MarkGridRow::Variant variant, common::StringGridModel &grid)
{
    std::vector<QStringList> rows;
    const bool read = marks.readMarks(order, [&rows, variant](const MarkRecord &record) {
        rows.push_back(MarkGridRow::fromRecord(record, variant));
    });
    grid.appendRows(std::move(rows));
    return read;
}

} // namespace store
