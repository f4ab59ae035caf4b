// The Sigma goods workbook at its largest: 65 535 distinct model and barcode pairs, the most
// an Excel 97-2003 sheet holds below its header row, from a real Marking.mdb, with the hand-on
// flag statement and the grid. Budget: under 2 s.
#include "common/ExecutableFolder.h"
#include "export/SigmaWorkbook.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"
#include "workbook/Worksheet.h"

#include "bench/support/StoredMarks.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using store::MarkGridRow;

// Sets up the data for one workbook run. A temporary folder becomes the executable folder, the
// Marking base is created there and filled with `pairs` stored marks, and the export grid is read
// back from it.
class FullSheetOfGoods {
public:
    explicit FullSheetOfGoods(int pairs)
    {
        common::setExecutableFolder(m_folder.path());
        store::creatBased();
        // Each index gives its own code (zero-padded to 7 digits) and its own barcode
        // (4600000000000 + i). Model names repeat every 500, so i = 1 and i = 501 share "Модель 1"
        // but still form distinct pairs.
        benchsupport::storeMarks(pairs, [](int i) {
            return benchsupport::StoredMark {
                QStringLiteral("010460000%1215abcdefghijklm").arg(i, 7, 10, QLatin1Char('0')),
                QStringLiteral("Остатки. Обувь. Ботинки. Модель %1").arg(i % 500),
                QString::number(4600000000000LL + i)
            };
        });
        benchsupport::readExportGrid(m_grid);
    }
    // The executable folder is cleared because the QTemporaryDir, and the folder with it, is
    // removed when the object goes.
    ~FullSheetOfGoods() { common::setExecutableFolder(QString()); }

    common::StringGridModel &grid() { return m_grid; }

private:
    QTemporaryDir m_folder;
    common::StringGridModel m_grid;
};

void GoodsWorkbookWithFlags(benchmark::State &state)
{
    // The registration passes workbook::MaxRows - 1, the rows left under the header.
    const int pairs = static_cast<int>(state.range(0));
    FullSheetOfGoods goods(pairs);
    exporting::GridCellsOf cells(goods.grid());
    store::LocalConnection connection(QStringLiteral("bench-sigma"));
    const QString all = QStringLiteral("Все");
    for (auto _ : state) {
        const std::optional<exporting::SigmaOutcome> outcome
            = exporting::SigmaWorkbook(cells, connection).write(all);
        // A run counts only if the workbook ended with the flags set and handed on exactly `pairs`
        // marks; any other outcome marks the benchmark skipped.
        if (!outcome || outcome->end != exporting::SigmaOutcome::End::Flagged || outcome->handedOn != pairs)
            state.SkipWithError("not every mark was handed on");
    }
    // This is the size of the workbook file from the last iteration, found in the executable
    // folder under the name the workbook gives for "Все".
    state.counters["bytes"] = static_cast<double>(
        QFileInfo(common::executableFolder() + exporting::SigmaWorkbook::fileName(all)).size());
    state.SetItemsProcessed(state.iterations() * pairs);
}

} // namespace

BENCHMARK(GoodsWorkbookWithFlags)->Arg(workbook::MaxRows - 1)->Unit(benchmark::kMillisecond)->Iterations(3);
