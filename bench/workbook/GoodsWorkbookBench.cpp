// Writes a goods workbook of distinct model and barcode pairs, seven text cells a row, from
// the first cell to the saved file. An Excel 97-2003 sheet holds 65 536 rows: the header
// and 65 535 goods rows are the most one workbook can take. Budget: well under 2 s.
#include "workbook/ExcelApplication.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void WriteGoodsWorkbook(benchmark::State &state)
{
    using workbook::ExcelApplication;
    const int count = static_cast<int>(state.range(0));
    QStringList models, barcodes;
    for (int i = 0; i < count; ++i) {
        models << QStringLiteral("Кроссовки модель %1").arg(i / 10);
        barcodes << QString::number(4600000000000LL + i);
    }
    const QStringList headers = { QStringLiteral("Наименование"), QStringLiteral("Артикул"),
        QStringLiteral("Единица измерения"), QStringLiteral("Штрихкод"), QStringLiteral("Категория"),
        QStringLiteral("НДС"), QStringLiteral("Цена") };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Сигма товары_Все .xls"));
    for (auto _ : state) {
        ExcelApplication excel;
        excel.setVisible(false);
        excel.Workbooks().Add();
        workbook::Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
        for (int c = 0; c < headers.size(); ++c)
            sheet.cells(1, c + 1) = headers[c];
        sheet.Columns().Range(QStringLiteral("A:A")).setColumnWidth(35);
        sheet.Columns().Range(QStringLiteral("C:C")).setColumnWidth(20);
        sheet.Columns().Range(QStringLiteral("D:D")).setColumnWidth(20);
        sheet.Columns().Range(QStringLiteral("E:E")).setColumnWidth(20);
        sheet.Columns().Range(QStringLiteral("D:D")).setNumberFormat(QStringLiteral("0"));
        for (int i = 0; i < count; ++i) {
            const int row = i + 2;
            sheet.cells(row, 1) = models.at(i);
            sheet.cells(row, 2) = QString();
            sheet.cells(row, 3) = QStringLiteral("штука");
            sheet.cells(row, 4) = barcodes.at(i);
            sheet.cells(row, 5) = QStringLiteral("Главный экран");
            sheet.cells(row, 6) = QStringLiteral("Без НДС");
            sheet.cells(row, 7) = QStringLiteral("0");
        }
        excel.setDisplayAlerts(false);
        excel.Workbooks(1).saveas(path, ExcelApplication::xlExcel9795);
        excel.Quit();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(WriteGoodsWorkbook)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(5);
