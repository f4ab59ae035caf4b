#pragma once

#include "store/MarkStore.h"

#include <QString>
#include <QStringList>

namespace common {

class StringGrid;

// The flag texts of the grids and of the price column.
namespace YesNoText {
inline const QString Yes = QStringLiteral("Да");
inline const QString No = QStringLiteral("Нет");
// A stored print or unload flag as the grids show it: "0" is "Нет", anything else "Да".
inline QString of(const QString &flag)
{
    return flag == QLatin1String("0") ? No : Yes;
}
} // namespace YesNoText

// The column layout of the printing grid and the export grid: one data row per mark,
// row 0 holding the headers.
struct MarkGridRow {
    enum Column {
        Namber = 0,
        Marking = 1,
        Model = 2,
        Size = 3,
        Price = 4,
        Barcode = 5,
        Print = 6,
        Id = 7,
        Unload = 8,
        GoodId = 9,
        GoodName = 10,
        GoodCode = 11,
        ObjectId = 12,
    };
    // The printing grid ends at goodcode and heads columns 9 to 11 "Выгружено"; the export
    // grid has objectid too and names the goods columns.
    enum class Variant { Printing, Export };

    // The grid's width less this is the width of the code column.
    static constexpr int CodeColumnMargin = 725;

    static int columnCount(Variant variant);
    static QStringList headers(Variant variant);

    // One row and the variant's columns, headers in row 0, and the column widths.
    static void layOut(StringGrid &grid, Variant variant);
    // The code column takes the grid's width less the margin (again after every resize).
    static void fitCodeColumn(StringGrid &grid);

    // The cells of a stored mark; the flag columns as YesNoText.
    static QStringList fromRecord(const store::MarkRecord &record, Variant variant);
    // A stored field as text; a whole running number reads "100000", not "1e+05".
    static QString fieldText(const QVariant &value);
};

} // namespace common
