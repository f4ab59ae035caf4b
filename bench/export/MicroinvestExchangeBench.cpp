// The Microinvest exchange for 10 000 marks dealt over 2 000 goods records at one object,
// through the ODBC data source on the SQLite driver: the goods query, the count per record,
// 10 000 inserts into EGAISExcise, then the write-back of the 10 000 rows into a real
// Marking.mdb. Budget: under 3 s.
// BM_AttachedCounts measures the counts alone.
#include "common/ExecutableFolder.h"
#include "export/MicroinvestExchange.h"
#include "microinvest/MicroinvestDatabase.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "bench/support/StoredMarks.h"

#include "MicroinvestFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using store::MarkGridRow;

constexpr int Marks = 10000;
constexpr int GoodsRecords = 2000;
constexpr int StockPerRecord = Marks / GoodsRecords;

// Marking.mdb with the marks, none handed on, the export grid read from it, and the
// Microinvest database with the goods in stock at one shop.
class Exchange {
public:
    Exchange()
    {
        common::setExecutableFolder(m_folder.path());
        store::creatBased();
        benchsupport::storeMarks(Marks, [](int i) {
            return benchsupport::StoredMark { benchsupport::markCode(i), QStringLiteral("M"),
                QStringLiteral("4650117240408") };
        });
        benchsupport::readExportGrid(m_grid);
        fillMicroinvest();
    }
    ~Exchange() { common::setExecutableFolder(QString()); }

    // Nothing attached or handed on, in the grid, in Marking and in EGAISExcise.
    void reset()
    {
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            m_grid.setCell(MarkGridRow::Unload, r, store::YesNoText::No);
            for (int c = MarkGridRow::GoodId; c <= MarkGridRow::ObjectId; ++c)
                m_grid.setCell(c, r, QStringLiteral("0"));
        }
        benchsupport::execOnMarking(QStringLiteral(
            "update Marking set unload='0', goodid='0', goodname='0', goodcode='0', objectid='0'"));
        m_microinvest.exec(QStringLiteral("delete from EGAISExcise"));
    }

    common::StringGridModel &grid() { return m_grid; }
    microinvest::ConnectionFields fields() const { return m_microinvest.fields(); }

private:
    void fillMicroinvest()
    {
        m_microinvest.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
        m_microinvest.addObject(1, QStringLiteral("Магазин"));
        const QString numbers
            = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                             " WHERE i < %1) ")
                  .arg(GoodsRecords);
        m_microinvest.exec(numbers
            + QStringLiteral("INSERT INTO goods (ID, Name2, Code, GroupID, Deleted)"
                             " SELECT 1000 + i, 'Ботинки ' || i, 'B-' || i, 1, 0 FROM n"));
        m_microinvest.exec(numbers
            + QStringLiteral("INSERT INTO Store (GoodID, ObjectID, Qtty) SELECT 1000 + i, 1, %1 FROM n")
                  .arg(StockPerRecord));
        microinvest::MicroinvestDatabase gateway(m_microinvest.fields());
        if (!gateway.connect() || !gateway.createExcise())
            throw std::runtime_error(gateway.lastError().toStdString());
    }

    QTemporaryDir m_folder;
    common::StringGridModel m_grid;
    MicroinvestFixture m_microinvest;
};

void BM_MicroinvestExchange(benchmark::State &state)
{
    Exchange exchange;
    exporting::GridCellsOf cells(exchange.grid());
    const exporting::MicroinvestRequest request { QStringLiteral("Магазин"), QStringLiteral("Все"), { 1 } };
    // The two halves, for telling where the time goes.
    double attachMs = 0;
    double writeBackMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        exchange.reset();
        state.ResumeTiming();
        microinvest::MicroinvestDatabase gateway(exchange.fields());
        store::LocalConnection local(QStringLiteral("bench-exchange"));
        exporting::MicroinvestExchange run(cells, gateway, local);
        QElapsedTimer clock;
        clock.start();
        const exporting::AttachOutcome attached = run.attachMarks(request);
        attachMs += clock.restart();
        const exporting::WriteBackOutcome written = run.writeBack();
        writeBackMs += clock.elapsed();
        if (!attached.message.isEmpty() || attached.attached != Marks || written.handedOn != Marks) {
            state.SkipWithError("not every mark was attached and written back");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Marks);
    state.counters["attach_ms"] = benchmark::Counter(attachMs, benchmark::Counter::kAvgIterations);
    state.counters["writeback_ms"] = benchmark::Counter(writeBackMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MicroinvestExchange)->Unit(benchmark::kMillisecond)->Iterations(3);

// The share of the counts alone: one count of attached marks per goods record, each a scan
// of Marking, which has no index on the goods columns.
void BM_AttachedCounts(benchmark::State &state)
{
    Exchange exchange;
    store::LocalConnection local(QStringLiteral("bench-counts"));
    local.openOrThrow();
    store::MarkStore marks(local);
    for (auto _ : state) {
        for (int i = 1; i <= GoodsRecords; ++i) {
            if (!marks.attachedCount(QString::number(1000 + i), QStringLiteral("1"))) {
                state.SkipWithError("a count failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * GoodsRecords);
}
BENCHMARK(BM_AttachedCounts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
