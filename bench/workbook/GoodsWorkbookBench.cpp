// Writes the Sigma goods workbook of distinct model and barcode pairs through the program's
// own goods workbook, seven text cells a row, from the application's start to the saved file.
// An Excel 97-2003 sheet holds 65 536 rows: the header and 65 535 goods rows are the most one
// workbook can take. Budget: well under 2 s.
#include "export/SigmaWorkbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void WriteGoodsWorkbook(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    exporting::GoodsPairs pairs;
    for (int i = 0; i < count; ++i)
        pairs.append(
            { QStringLiteral("Кроссовки модель %1").arg(i / 10), QString::number(4600000000000LL + i) });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Сигма товары_Все .xls"));
    for (auto _ : state) {
        exporting::GoodsWorkbook goods;
        if (!goods.save(pairs, path)) {
            state.SkipWithError(goods.lastError().toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(WriteGoodsWorkbook)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(5);
