#pragma once

#include "common/StringGridModel.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"

#include <stdexcept>

// The export grid as the screen's opener fills it: the header row, then one row per mark of
// Marking.mdb in stored order, through a connection of its own.
inline void loadExportGrid(common::StringGridModel &grid)
{
    using store::MarkGridRow;
    store::startGrid(grid, MarkGridRow::Variant::Export);
    store::LocalConnection connection(QStringLiteral("test-export-grid"));
    connection.openOrThrow();
    store::MarkStore marks(connection);
    if (!store::readGridRows(marks, store::MarkOrder::AsStored, MarkGridRow::Variant::Export, grid))
        throw std::runtime_error(marks.lastError().toStdString());
}
