#pragma once

#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include <stdexcept>
#include <vector>

// The export grid as the screen's opener fills it: the header row, then one row per mark of
// Marking.mdb in stored order.
inline void loadExportGrid(common::StringGridModel &grid)
{
    using store::MarkGridRow;
    grid.setColumnCount(MarkGridRow::columnCount(MarkGridRow::Variant::Export));
    grid.setRowCount(1);
    std::vector<QStringList> rows;
    store::LocalConnection connection(QStringLiteral("test-export-grid"));
    connection.openOrThrow();
    {
        store::MarkStore store(connection);
        const bool read
            = store.readMarks(store::MarkOrder::AsStored, [&rows](const store::MarkRecord &record) {
                  rows.push_back(MarkGridRow::fromRecord(record, MarkGridRow::Variant::Export));
              });
        if (!read)
            throw std::runtime_error(store.lastError().toStdString());
    }
    connection.close();
    grid.appendRows(std::move(rows));
}
