#pragma once

#include "export/ExportChoices.h"
#include "export/ExportGridCells.h"

#include <QList>
#include <QString>

namespace exporting {

// A grid row chosen for an introduction document. Its code and id are read from the grid
// when its line is written (a run changes only column 4), not held for every mark at once.
struct SelectedMark {
    int row = 0;
};

} // namespace exporting

Q_DECLARE_TYPEINFO(exporting::SelectedMark, Q_RELOCATABLE_TYPE);

namespace exporting {

// The rows not yet in circulation (column 4 "Нет") of the chosen model, or of every model
// for "Все", that pass the filter, in grid order. All comparisons are exact.
QList<SelectedMark> selectMarks(const ExportGridCells &grid, const QString &model, const QString &filter);

// Whether any data row, of whatever model, reads "Нет" in column 4.
bool anyOutOfCirculation(const ExportGridCells &grid);

// The data rows whose column 4 reads "Да".
int inCirculationCount(const ExportGridCells &grid);

} // namespace exporting
