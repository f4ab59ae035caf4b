// Writes the introduction documents for 100 000 marks, with the flag of every mark written
// into a real Marking.mdb: into one file, and into files of 1 000 marks. Budget: under 2 s each.
#include "common/ExecutableFolder.h"
#include "export/IntroductionDocuments.h"
#include "export/StorePriceFlags.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "bench/support/StoredMarks.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using store::MarkGridRow;

// Marking.mdb with `count` marks not yet in circulation, and the export grid read from it.
class HundredThousandMarks {
public:
    explicit HundredThousandMarks(int count)
    {
        common::setExecutableFolder(m_folder.path());
        store::creatBased();
        benchsupport::storeMarks(count, [](int i) {
            return benchsupport::StoredMark { benchsupport::markCode(i), QStringLiteral("M"), QString() };
        });
        benchsupport::readExportGrid(m_grid);
    }
    ~HundredThousandMarks() { common::setExecutableFolder(QString()); }

    common::StringGridModel &grid() { return m_grid; }

    // Every mark out of circulation again, in the grid and in the store.
    void reset()
    {
        for (int r = 1; r < m_grid.rowCount(); ++r)
            m_grid.setCell(MarkGridRow::Price, r, store::YesNoText::No);
        benchsupport::execOnMarking(QStringLiteral("update Marking set price='Нет'"));
    }

private:
    QTemporaryDir m_folder;
    common::StringGridModel m_grid;
};

void writeDocuments(benchmark::State &state, const QString &perFile)
{
    const int count = static_cast<int>(state.range(0));
    HundredThousandMarks marks(count);
    exporting::GridCellsOf cells(marks.grid());
    const exporting::IntroductionRequest request { QStringLiteral("Все"), QStringLiteral("Всё"),
        QStringLiteral("7701234567"), perFile };
    for (auto _ : state) {
        state.PauseTiming();
        marks.reset();
        state.ResumeTiming();
        // The screen's path: the flags through the store on an open local connection.
        store::LocalConnection connection(QStringLiteral("bench-introduction"));
        connection.openOrThrow();
        exporting::StorePriceFlags flags(connection);
        exporting::IntroductionDocuments documents(cells, flags);
        const auto outcome
            = perFile.isEmpty() ? documents.writeSingle(request) : documents.writeSplit(request);
        if (outcome.end != exporting::IntroductionOutcome::End::Written
            || exporting::inCirculationCount(cells) != count)
            state.SkipWithError("not every mark was written");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void OneDocument(benchmark::State &state)
{
    writeDocuments(state, QString());
}
void DocumentsOfAThousand(benchmark::State &state)
{
    writeDocuments(state, QStringLiteral("1000"));
}

} // namespace

BENCHMARK(OneDocument)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DocumentsOfAThousand)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
