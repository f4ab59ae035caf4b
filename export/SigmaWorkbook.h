#pragma once

#include "export/ExportGridCells.h"
#include "store/MarkStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace workbook {
class ExcelApplication;
class Worksheet;
} // namespace workbook

namespace exporting {

// How a run that saved its workbook ended.
struct SigmaOutcome {
    enum class End {
        Flagged, // the hand-on flags are written and shown in the grid
        FlagWriteFailed, // the workbook is saved, but no flag changed
    };
    End end = End::Flagged;
    int handedOn = 0; // the grid's rows reading "Да" in column 8 after a flagged run
};

// The Sigma goods list "Сигма товары_<model> .xls" in the executable folder: one goods row
// per distinct model and barcode of Marking (every model for "Все"), then the hand-on flag
// of those marks in the store and in the export grid.
//
// A failure before the flags (no spreadsheet application, a database that cannot be opened,
// a failing query, both saves failing, more goods than a sheet holds, a model text that would
// lead the file out of the folder or cut its name short) throws, with no flag changed and the
// grid as it was.
class SigmaWorkbook {
public:
    using ApplicationFactory = std::function<std::unique_ptr<workbook::ExcelApplication>()>;

    // `connection` is opened here and closed before write() returns or throws.
    SigmaWorkbook(ExportGridCells &grid, store::LocalConnection &connection,
        ApplicationFactory startApplication = defaultApplication());

    SigmaOutcome write(const QString &model);

    // "Сигма товары_" + model + " .xls".
    static QString fileName(const QString &model);
    static ApplicationFactory defaultApplication();

private:
    static void writeHeaders(workbook::Worksheet &sheet);
    static void fillGoods(workbook::Worksheet &sheet, const QList<std::pair<QString, QString>> &pairs);
    void markHandedOn(const QString &model);
    int handedOnCount() const;

    ExportGridCells &m_grid;
    store::LocalConnection &m_connection;
    ApplicationFactory m_startApplication;
};

namespace SigmaMessage {
inline const QString FlagWriteFailed = QStringLiteral("Ошибка записи Флага выгрузки!");
inline const QString Failed = QStringLiteral("Ошибка выгрузки!");
inline const QString Done = QStringLiteral("Готово!");
} // namespace SigmaMessage

} // namespace exporting
