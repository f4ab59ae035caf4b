#pragma once

#include "store/MarkRows.h"

namespace widgets {

class StringGrid;

// The printing grid's and the export grid's look: one row and the variant's columns, headers
// in row 0, and the column widths.
void layOutMarkGrid(StringGrid &grid, store::MarkGridRow::Variant variant);

// The grid's width less this is the width of the code column.
inline constexpr int CodeColumnMargin = 725;
// The code column takes the grid's width less the margin (again after every resize).
void fitCodeColumn(StringGrid &grid);

} // namespace widgets
