#pragma once

#include "export/ExportGridCells.h"
#include "store/MarkStore.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace workbook {
class ExcelApplication;
class Worksheet;
} // namespace workbook

namespace exporting {

// The goods of the Sigma list: one model and barcode pair a row.
using GoodsPairs = QList<std::pair<QString, QString>>;

// The Sigma goods list as an Excel 97-2003 workbook, made through the spreadsheet calls.
class GoodsWorkbook {
public:
    // Starts the spreadsheet application; null when there is none.
    using ApplicationFactory = std::function<std::unique_ptr<workbook::ExcelApplication>()>;

    explicit GoodsWorkbook(ApplicationFactory startApplication = defaultApplication());

    // Saves the list of `pairs` at `path`, replacing a file of that name: in the format 43,
    // or 56 when that save fails; the application then quits. False, with the reason in
    // lastError() and no file written, when no application starts, when the pairs do not fit
    // on a sheet below its header row, or when both saves fail.
    bool save(const GoodsPairs &pairs, const QString &path);
    QString lastError() const { return m_error; }

    // The list in `sheet`: the headers in row 1, the widths of A, C, D and E, the number
    // format "0" of D, then one row per pair from row 2. The sheet must hold the pairs.
    static void fillSheet(workbook::Worksheet &sheet, const GoodsPairs &pairs);
    static ApplicationFactory defaultApplication();

private:
    bool fail(const QString &reason);

    ApplicationFactory m_startApplication;
    QString m_error;
};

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
class SigmaWorkbook {
public:
    // `connection` is opened here and closed before write() returns.
    SigmaWorkbook(ExportGridCells &grid, store::LocalConnection &connection,
        GoodsWorkbook::ApplicationFactory startApplication = GoodsWorkbook::defaultApplication());

    // Nothing, with the reason in lastError(), when the workbook is not saved: a model text
    // that would lead the file out of the folder or cut its name short, a database that
    // cannot be opened, a failing query, no spreadsheet application, more goods than a sheet
    // holds, both saves failing. No flag has changed then, and the grid is as it was.
    std::optional<SigmaOutcome> write(const QString &model);
    QString lastError() const { return m_error; }

    // "Сигма товары_" + model + " .xls".
    static QString fileName(const QString &model);

private:
    std::nullopt_t fail(const QString &reason);
    void markHandedOn(const QString &model);
    int handedOnCount() const;

    ExportGridCells &m_grid;
    store::LocalConnection &m_connection;
    GoodsWorkbook::ApplicationFactory m_startApplication;
    QString m_error;
};

namespace SigmaMessage {
inline const QString FlagWriteFailed = QStringLiteral("Ошибка записи Флага выгрузки!");
inline const QString Failed = QStringLiteral("Ошибка выгрузки!");
inline const QString Done = QStringLiteral("Готово!");
} // namespace SigmaMessage

} // namespace exporting
