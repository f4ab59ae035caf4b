#include "export/SigmaWorkbook.h"

#include "common/ExecutableFolder.h"
#include "export/FileNamePart.h"
#include "export/IntroductionSelection.h"
#include "store/MarkRows.h"
#include "workbook/ExcelApplication.h"

#include <QScopeGuard>

namespace exporting {
namespace {

using store::MarkGridRow;

const QStringList GoodsHeaders = {
    QStringLiteral("Наименование"),
    QStringLiteral("Артикул"),
    QStringLiteral("Единица измерения"),
    QStringLiteral("Штрихкод"),
    QStringLiteral("Категория"),
    QStringLiteral("НДС"),
    QStringLiteral("Цена"),
};

// The store's statements take no model for "Все".
std::optional<QString> storeModel(const QString &model)
{
    if (model == AllModels)
        return std::nullopt;
    return model;
}

// Why the model cannot be part of the file name; empty when it can. A separator would lead
// the file out of the folder, a NUL would cut its name short.
QString modelProblem(const QString &model)
{
    if (model.contains(QLatin1Char('/')) || model.contains(QLatin1Char('\\')) || holdsControlCharacter(model))
        return QStringLiteral("Модель \"%1\" не годится для имени файла").arg(model);
    return {};
}

} // namespace

GoodsWorkbook::GoodsWorkbook(ApplicationFactory startApplication)
    : m_startApplication(std::move(startApplication))
{
}

GoodsWorkbook::ApplicationFactory GoodsWorkbook::defaultApplication()
{
    return [] { return std::make_unique<workbook::ExcelApplication>(); };
}

bool GoodsWorkbook::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

bool GoodsWorkbook::save(const GoodsPairs &pairs, const QString &path)
{
    m_error.clear();
    // Row 1 holds the headers.
    if (pairs.size() > workbook::MaxRows - 1)
        return fail(QStringLiteral("Товаров %1, а лист Excel 97–2003 вмещает %2")
                        .arg(pairs.size())
                        .arg(workbook::MaxRows - 1));
    std::unique_ptr<workbook::ExcelApplication> excel = m_startApplication();
    if (!excel)
        return fail(QStringLiteral("Приложение для книги Excel не запустилось"));
    excel->setVisible(false);
    excel->Workbooks().Add();
    fillSheet(excel->Workbooks(1).WorkSheets(1), pairs);
    excel->setDisplayAlerts(false);
    workbook::Workbook &book = excel->Workbooks(1);
    if (!book.saveas(path, workbook::ExcelApplication::xlExcel9795)
        && !book.saveas(path, workbook::ExcelApplication::xlExcel8))
        return fail(excel->lastError());
    excel->Quit();
    return true;
}

void GoodsWorkbook::fillSheet(workbook::Worksheet &sheet, const GoodsPairs &pairs)
{
    for (int c = 0; c < GoodsHeaders.size(); ++c)
        sheet.cells(1, c + 1) = GoodsHeaders[c];
    sheet.Columns().Range(QStringLiteral("A:A")).setColumnWidth(35);
    sheet.Columns().Range(QStringLiteral("C:C")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("D:D")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("E:E")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("D:D")).setNumberFormat(QStringLiteral("0"));
    int row = 2;
    for (const auto &[model, barcode] : pairs) {
        sheet.cells(row, 1) = model;
        sheet.cells(row, 2) = QString();
        sheet.cells(row, 3) = QStringLiteral("штука");
        sheet.cells(row, 4) = barcode;
        sheet.cells(row, 5) = QStringLiteral("Главный экран");
        sheet.cells(row, 6) = QStringLiteral("Без НДС");
        sheet.cells(row, 7) = QStringLiteral("0");
        ++row;
    }
}

SigmaWorkbook::SigmaWorkbook(ExportGridCells &grid, store::LocalConnection &connection,
    GoodsWorkbook::ApplicationFactory startApplication)
    : m_grid(grid), m_connection(connection), m_startApplication(std::move(startApplication))
{
}

QString SigmaWorkbook::fileName(const QString &model)
{
    return QStringLiteral("Сигма товары_") + model + QStringLiteral(" .xls");
}

std::nullopt_t SigmaWorkbook::fail(const QString &reason)
{
    m_error = reason;
    return std::nullopt;
}

std::optional<SigmaOutcome> SigmaWorkbook::write(const QString &model)
{
    m_error.clear();
    if (const QString problem = modelProblem(model); !problem.isEmpty())
        return fail(problem);
    if (!m_connection.open())
        return fail(m_connection.lastError());
    // Closed also when a step fails: the file's -wal and -shm go with the last connection.
    const auto closeConnection = qScopeGuard([this] { m_connection.close(); });
    store::MarkStore store(m_connection);
    const std::optional<GoodsPairs> pairs = store.modelBarcodePairs(storeModel(model));
    if (!pairs)
        return fail(store.lastError());
    GoodsWorkbook goods(m_startApplication);
    if (!goods.save(*pairs, common::executableFolder() + fileName(model)))
        return fail(goods.lastError());
    if (!store.setUnloaded(storeModel(model)))
        return SigmaOutcome { SigmaOutcome::End::FlagWriteFailed, 0 };
    markHandedOn(model);
    return SigmaOutcome { SigmaOutcome::End::Flagged, handedOnCount() };
}

void SigmaWorkbook::markHandedOn(const QString &model)
{
    const bool every = model == AllModels;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (every || m_grid.cell(MarkGridRow::Model, row) == model)
            m_grid.setCell(MarkGridRow::Unload, row, store::YesNoText::Yes);
    }
}

int SigmaWorkbook::handedOnCount() const
{
    int count = 0;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (m_grid.cell(MarkGridRow::Unload, row) == store::YesNoText::Yes)
            ++count;
    }
    return count;
}

} // namespace exporting
