#pragma once

#include "store/MarkStore.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace common {
class StringGridModel;
}

namespace store {

// The flag texts of the grids and of the price column.
namespace YesNoText {
inline const QString Yes = QStringLiteral("Да");
inline const QString No = QStringLiteral("Нет");
} // namespace YesNoText

// The rows of the printing grid and of the export grid: one row of texts per mark, in this
// column order, row 0 of a grid holding the headers.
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

    static int columnCount(Variant variant);
    static QStringList headers(Variant variant);
};

// The grid as a screen starts it: one row, the variant's columns, the headers in row 0.
void startGrid(common::StringGridModel &grid, MarkGridRow::Variant variant);

// Appends every mark of Marking to the grid as the variant's rows, in the given order, in one
// insertion: the view lays out once, however many marks there are. Each cell reads as the
// stored field's text (a whole running number "100000", not "1e+05", any other REAL as
// common::realText; a missing or NULL field empty), the flag columns as YesNoText. False when
// the read fails, with the rows read before the failure appended.
//
// With `models`, a read that succeeds also gives what "SELECT model FROM Marking group by
// model" returns when its own values tell it: every model a text of the table's model column,
// compared byte by byte. Otherwise `models` stays empty, for the caller to ask the store.
bool readGridRows(MarkStore &marks, MarkOrder order, MarkGridRow::Variant variant,
    common::StringGridModel &grid, std::optional<QStringList> *models = nullptr);

} // namespace store
