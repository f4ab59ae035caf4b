/*
 * Picks the grid rows an introduction document writes and counts rows by their Price column,
 * reading data rows from 1 up. selectMarks applies three tests in turn (Price reads No, model
 * matches unless AllModels, filter passes) and keeps grid order.
 */
#include "export/IntroductionSelection.h"

#include "store/MarkRows.h"

#include <algorithm>

namespace exporting {
namespace {

using store::MarkGridRow;
namespace YesNoText = store::YesNoText;

bool passesFilter(const ExportGridCells &grid, int row, const QString &filter)
{
    if (filter == IntroductionFilter::Everything)
        return true;
    if (filter == IntroductionFilter::OnlyPrinted)
        return grid.cell(MarkGridRow::Print, row) == YesNoText::Yes;
    if (filter == IntroductionFilter::OnlyHandedOn)
        return grid.cell(MarkGridRow::Unload, row) == YesNoText::Yes;
    // The list offers only the three texts; anything else selects nothing.
    return false;
}

} // namespace

QList<SelectedMark> selectMarks(const ExportGridCells &grid, const QString &model, const QString &filter)
{
    QList<SelectedMark> marks;
    // The clamp keeps the reserve at zero for a grid with no rows, where rowCount() - 1 would be
    // -1.
    marks.reserve(std::max(grid.rowCount() - 1, 0));
    for (int row = 1; row < grid.rowCount(); ++row) {
        // Any Price text other than No, an empty cell included, leaves the row out.
        if (grid.cell(MarkGridRow::Price, row) != YesNoText::No)
            continue;
        if (model != AllModels && grid.cell(MarkGridRow::Model, row) != model)
            continue;
        if (!passesFilter(grid, row, filter))
            continue;
        marks.append(SelectedMark { row });
    }
    return marks;
}

bool anyOutOfCirculation(const ExportGridCells &grid)
{
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (grid.cell(MarkGridRow::Price, row) == YesNoText::No)
            return true;
    }
    return false;
}

int inCirculationCount(const ExportGridCells &grid)
{
    int count = 0;
    for (int row = 1; row < grid.rowCount(); ++row)
        count += grid.cell(MarkGridRow::Price, row) == YesNoText::Yes;
    return count;
}

} // namespace exporting
