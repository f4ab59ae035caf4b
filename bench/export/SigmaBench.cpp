// The Sigma goods workbook at its largest: 65 535 distinct model and barcode pairs, the most
// an Excel 97-2003 sheet holds below its header row, from a real Marking.mdb, with the hand-on
// flag statement and the grid. Budget: under 2 s.
#include "common/MarkGrid.h"
#include "common/StringGrid.h"
#include "export/SigmaWorkbook.h"
#include "platform/ExecutableFolder.h"
#include "store/MarkStore.h"
#include "workbook/Worksheet.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using common::MarkGridRow;

class FullSheetOfGoods {
public:
    explicit FullSheetOfGoods(int pairs)
    {
        platform::setExecutableFolder(m_folder.path());
        store::creatBased();
        store::LocalConnection connection(QStringLiteral("bench-sigma-fill"));
        connection.openOrThrow();
        QSqlDatabase db = connection.database();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print,"
                           " unload, goodid, goodname, goodcode, objectid)"
                           " VALUES (?, ?, ?, '-', 'Нет', ?, '0', '0', '0', '0', '0', '0')"));
        for (int i = 1; i <= pairs; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(
                QStringLiteral("010460000%1215abcdefghijklm").arg(i, 7, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("Остатки. Обувь. Ботинки. Модель %1").arg(i % 500));
            insert.addBindValue(QString::number(4600000000000LL + i));
            insert.exec();
        }
        db.commit();
        insert = QSqlQuery();
        m_grid.setColumnCount(MarkGridRow::columnCount(MarkGridRow::Variant::Export));
        m_grid.setRowCount(1);
        std::vector<QStringList> rows;
        store::MarkStore(connection)
            .readMarks(store::MarkOrder::AsStored, [&rows](const store::MarkRecord &record) {
                rows.push_back(MarkGridRow::fromRecord(record, MarkGridRow::Variant::Export));
            });
        m_grid.appendRows(std::move(rows));
    }
    ~FullSheetOfGoods() { platform::setExecutableFolder(QString()); }

    common::StringGridModel &grid() { return m_grid; }

private:
    QTemporaryDir m_folder;
    common::StringGridModel m_grid;
};

void GoodsWorkbookWithFlags(benchmark::State &state)
{
    const int pairs = static_cast<int>(state.range(0));
    FullSheetOfGoods goods(pairs);
    exporting::GridCellsOf cells(goods.grid());
    store::LocalConnection connection(QStringLiteral("bench-sigma"));
    const QString all = QStringLiteral("Все");
    for (auto _ : state) {
        const exporting::SigmaOutcome outcome = exporting::SigmaWorkbook(cells, connection).write(all);
        if (outcome.end != exporting::SigmaOutcome::End::Flagged || outcome.handedOn != pairs)
            state.SkipWithError("not every mark was handed on");
    }
    state.counters["bytes"] = static_cast<double>(
        QFileInfo(platform::executableFolder() + exporting::SigmaWorkbook::fileName(all)).size());
    state.SetItemsProcessed(state.iterations() * pairs);
}

} // namespace

BENCHMARK(GoodsWorkbookWithFlags)->Arg(workbook::MaxRows - 1)->Unit(benchmark::kMillisecond)->Iterations(3);
