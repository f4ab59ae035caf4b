#include "widgets/MarkGridLayout.h"

#include "widgets/StringGrid.h"

#include <algorithm>

namespace widgets {
namespace {

using store::MarkGridRow;

// Widths of columns 2 to 8; column 0 keeps the grid's default, 9 onwards are hidden.
constexpr int FixedWidths[] = { 250, 50, 75, 100, 75, 0, 100 };

} // namespace

void layOutMarkGrid(StringGrid &grid, MarkGridRow::Variant variant)
{
    store::startGrid(grid.cells(), variant);
    const int columns = MarkGridRow::columnCount(variant);
    fitCodeColumn(grid);
    int column = MarkGridRow::Model;
    for (int width : FixedWidths)
        grid.setColumnWidth(column++, width);
    for (; column < columns; ++column)
        grid.setColumnWidth(column, 0);
}

void fitCodeColumn(StringGrid &grid)
{
    grid.setColumnWidth(MarkGridRow::Marking, std::max(grid.width() - CodeColumnMargin, 0));
}

} // namespace widgets
