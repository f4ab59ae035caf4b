// The Microinvest exchange for 10 000 marks dealt over 2 000 goods records at one object,
// through the ODBC data source on the SQLite driver: the goods query, the count per record,
// 10 000 inserts into EGAISExcise, then the write-back of the 10 000 rows into a real
// Marking.mdb. Its floor is the same work done set-based on the same two files through the
// sqlite3 library: the goods query, one grouped count, the inserts in one transaction and
// the write-back in one transaction. Target: at most 3 times the floor.
// BM_AttachedCounts measures the counts alone, each found through the goods index.
#include "common/ExecutableFolder.h"
#include "export/MicroinvestExchange.h"
#include "microinvest/MicroinvestDatabase.h"
#include "microinvest/Statements.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "bench/support/Floor.h"
#include "bench/support/StoredMarks.h"

#include "MicroinvestFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    QString microinvestFile() const { return m_microinvest.databaseFile(); }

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

// A mark of the grid as the floor takes it: its id and code.
struct GridMark {
    std::string id;
    std::string code;
};

std::vector<GridMark> gridMarks(const common::StringGridModel &grid)
{
    std::vector<GridMark> marks;
    for (int r = 1; r < grid.rowCount(); ++r)
        marks.push_back({ grid.cell(MarkGridRow::Id, r).toStdString(),
            grid.cell(MarkGridRow::Marking, r).toStdString() });
    return marks;
}

std::string columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

void bindText(sqlite3_stmt *statement, int parameter, const std::string &text)
{
    sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void stepDone(const benchsupport::SqliteFile &file, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(file.handle()));
    sqlite3_reset(statement);
}

// The exchange set-based on the same files through sqlite3 itself, with the durability the
// program's connections have: the goods query, one grouped count of the marks attached
// before, the marks dealt out in grid order, then the inserts into EGAISExcise in one
// transaction and the write-back of Marking in one transaction. Returns the marks dealt.
size_t floorExchange(const QString &microinvestFile, const std::vector<GridMark> &marks)
{
    struct Record {
        std::string id, name2, code, objectId;
        sqlite3_int64 stock;
    };
    benchsupport::SqliteFile microinvest(microinvestFile);
    microinvest.exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY");
    std::vector<Record> records;
    {
        const QByteArray query
            = microinvest::statementText(microinvest::Statement::GoodsInStock, microinvest::Dialect::Sqlite)
                  .arg(1)
                  .toUtf8();
        const benchsupport::SqliteFile::Statement goods(microinvest, query.constData());
        bindText(*goods, 1, "Магазин");
        while (sqlite3_step(*goods) == SQLITE_ROW)
            records.push_back({ columnText(*goods, 0), columnText(*goods, 1), columnText(*goods, 2),
                columnText(*goods, 4), sqlite3_column_int64(*goods, 3) });
    }

    benchsupport::SqliteFile marking(store::databasePath());
    marking.exec("PRAGMA synchronous=NORMAL");
    std::map<std::pair<std::string, std::string>, sqlite3_int64> attached;
    {
        const benchsupport::SqliteFile::Statement counts(
            marking, "SELECT goodid, objectid, count(id) FROM Marking GROUP BY goodid, objectid");
        while (sqlite3_step(*counts) == SQLITE_ROW)
            attached[{ columnText(*counts, 0), columnText(*counts, 1) }] = sqlite3_column_int64(*counts, 2);
    }
    std::vector<std::pair<const GridMark *, const Record *>> dealt;
    for (const Record &record : records) {
        const auto found = attached.find({ record.id, record.objectId });
        sqlite3_int64 left = record.stock - (found == attached.end() ? 0 : found->second);
        for (; left > 0 && dealt.size() < marks.size(); --left)
            dealt.emplace_back(&marks[dealt.size()], &record);
    }

    microinvest.exec("BEGIN");
    {
        const benchsupport::SqliteFile::Statement insert(
            microinvest, "insert into EGAISExcise (goodid,ObjectID,Status,Excise) VALUES (?,?,0,?)");
        for (const auto &[mark, record] : dealt) {
            bindText(*insert, 1, record->id);
            bindText(*insert, 2, record->objectId);
            bindText(*insert, 3, mark->code);
            stepDone(microinvest, *insert);
        }
    }
    microinvest.exec("COMMIT");

    marking.exec("BEGIN");
    {
        const benchsupport::SqliteFile::Statement update(
            marking, "Update Marking set unload=1,goodid=?, goodname=?,goodcode=?,objectid=? where id=?");
        for (const auto &[mark, record] : dealt) {
            bindText(*update, 1, record->id);
            bindText(*update, 2, record->name2);
            bindText(*update, 3, record->code);
            bindText(*update, 4, record->objectId);
            bindText(*update, 5, mark->id);
            stepDone(marking, *update);
        }
    }
    marking.exec("COMMIT");
    return dealt.size();
}

void BM_MicroinvestExchange(benchmark::State &state)
{
    Exchange exchange;
    exporting::GridCellsOf cells(exchange.grid());
    const exporting::MicroinvestRequest request { QStringLiteral("Магазин"), QStringLiteral("Все"), { 1 } };
    const std::vector<GridMark> marks = gridMarks(exchange.grid());
    benchsupport::FloorComparison compare(state);
    // The two halves of the program, for telling where the time goes.
    double attachMs = 0;
    double writeBackMs = 0;
    for (auto _ : state) {
        exchange.reset();
        bool complete = false;
        compare.program([&] {
            microinvest::MicroinvestDatabase gateway(exchange.fields());
            store::LocalConnection local(QStringLiteral("bench-exchange"));
            exporting::MicroinvestExchange run(cells, gateway, local);
            QElapsedTimer clock;
            clock.start();
            const exporting::AttachOutcome attached = run.attachMarks(request);
            attachMs += static_cast<double>(clock.restart());
            const exporting::WriteBackOutcome written = run.writeBack();
            writeBackMs += static_cast<double>(clock.elapsed());
            complete = attached.message.isEmpty() && attached.attached == Marks && written.handedOn == Marks;
        });
        if (!complete) {
            state.SkipWithError("not every mark was attached and written back");
            break;
        }
        exchange.reset();
        size_t dealt = 0;
        compare.floor([&] { dealt = floorExchange(exchange.microinvestFile(), marks); });
        if (dealt != Marks) {
            state.SkipWithError("the floor did not deal out every mark");
            break;
        }
    }
    compare.report();
    state.SetItemsProcessed(state.iterations() * Marks);
    state.counters["attach_ms"] = benchmark::Counter(attachMs, benchmark::Counter::kAvgIterations);
    state.counters["writeback_ms"] = benchmark::Counter(writeBackMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MicroinvestExchange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The share of the counts alone: one count of attached marks per goods record, each found
// through the goods index of Marking.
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
