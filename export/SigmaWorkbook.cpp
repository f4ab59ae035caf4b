#include "export/SigmaWorkbook.h"

#include "common/MarkGrid.h"
#include "export/FileNamePart.h"
#include "export/IntroductionSelection.h"
#include "platform/Error.h"
#include "platform/ExecutableFolder.h"
#include "workbook/AutomationError.h"
#include "workbook/ExcelApplication.h"

#include <QScopeGuard>

namespace exporting {
namespace {

using common::MarkGridRow;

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

} // namespace

SigmaWorkbook::SigmaWorkbook(
    ExportGridCells &grid, store::LocalConnection &connection, ApplicationFactory startApplication)
    : m_grid(grid), m_connection(connection), m_startApplication(std::move(startApplication))
{
}

SigmaWorkbook::ApplicationFactory SigmaWorkbook::defaultApplication()
{
    return [] { return std::make_unique<workbook::ExcelApplication>(); };
}

QString SigmaWorkbook::fileName(const QString &model)
{
    return QStringLiteral("Сигма товары_") + model + QStringLiteral(" .xls");
}

SigmaOutcome SigmaWorkbook::write(const QString &model)
{
    // The model is part of the file name: a separator would lead it out of the folder, a NUL
    // would cut the name short.
    if (model.contains(QLatin1Char('/')) || model.contains(QLatin1Char('\\')) || holdsControlCharacter(model))
        throw platform::Error(QStringLiteral("Модель \"%1\" не годится для имени файла").arg(model));

    std::unique_ptr<workbook::ExcelApplication> excel = m_startApplication();
    excel->setVisible(false);
    excel->Workbooks().Add();
    workbook::Worksheet &sheet = excel->Workbooks(1).WorkSheets(1);
    writeHeaders(sheet);

    m_connection.openOrThrow();
    bool flagged = false;
    {
        // Closed also when a step fails: the file's -wal and -shm go with the last connection.
        const auto closeConnection = qScopeGuard([this] { m_connection.close(); });
        store::MarkStore store(m_connection);
        const auto pairs = store.modelBarcodePairs(storeModel(model));
        if (!pairs)
            throw platform::Error(store.lastError());
        fillGoods(sheet, *pairs);

        excel->setDisplayAlerts(false);
        const QString path = platform::executableFolder() + fileName(model);
        try {
            excel->Workbooks(1).saveas(path, workbook::ExcelApplication::xlExcel9795);
        } catch (const workbook::AutomationError &) {
            excel->Workbooks(1).saveas(path, workbook::ExcelApplication::xlExcel8);
        }
        excel->Quit();
        excel.reset();

        flagged = store.setUnloaded(storeModel(model));
    }
    if (!flagged)
        return { SigmaOutcome::End::FlagWriteFailed, 0 };
    markHandedOn(model);
    return { SigmaOutcome::End::Flagged, handedOnCount() };
}

void SigmaWorkbook::writeHeaders(workbook::Worksheet &sheet)
{
    for (int c = 0; c < GoodsHeaders.size(); ++c)
        sheet.cells(1, c + 1) = GoodsHeaders[c];
    sheet.Columns().Range(QStringLiteral("A:A")).setColumnWidth(35);
    sheet.Columns().Range(QStringLiteral("C:C")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("D:D")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("E:E")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("D:D")).setNumberFormat(QStringLiteral("0"));
}

void SigmaWorkbook::fillGoods(workbook::Worksheet &sheet, const QList<std::pair<QString, QString>> &pairs)
{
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

void SigmaWorkbook::markHandedOn(const QString &model)
{
    const bool every = model == AllModels;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (every || m_grid.cell(MarkGridRow::Model, row) == model)
            m_grid.setCell(MarkGridRow::Unload, row, common::YesNoText::Yes);
    }
}

int SigmaWorkbook::handedOnCount() const
{
    int count = 0;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (m_grid.cell(MarkGridRow::Unload, row) == common::YesNoText::Yes)
            ++count;
    }
    return count;
}

} // namespace exporting
