// Opens the printing screen over 100 000 marks: the grid read from Marking, the model list,
// the settings and the counter. Budget: under 1 s.
#include "common/ExecutableFolder.h"
#include "labelfill/ReportComponents.h"
#include "printing/PrintingScreen.h"
#include "report/Report.h"
#include "store/MarkStore.h"
#include "widgets/ScreenHost.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void fillMarks(int count)
{
    const QString name = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(store::databasePath());
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload, goodid,"
            " goodname, goodcode, objectid) VALUES (?, ?, ?, '-', 'Нет', ?, ?, '0', '0', '0', '0', '0')"));
        for (int i = 1; i <= count; ++i) {
            const QString code = QStringLiteral("0104601234%1").arg(i % 1000000, 6, 10, QLatin1Char('0'))
                + QStringLiteral("21SER%1").arg(i, 10, 10, QLatin1Char('0')) + QChar(0x1d)
                + QStringLiteral("91EE06") + QChar(0x1d) + QStringLiteral("92")
                + QString(44, QLatin1Char('A'));
            insert.addBindValue(double(i));
            insert.addBindValue(code);
            insert.addBindValue(QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ %1").arg(i % 7));
            insert.addBindValue(code.mid(3, 13));
            insert.addBindValue(i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The screen's host; the benchmark never closes a screen.
class NoHost final : public widgets::ScreenHost {
public:
    void releaseScreen(QWidget *) override { }
    void closeProgram() override { }
};

void OpenPrintingScreen(benchmark::State &state)
{
    report::TfrxReport frxReport1;
    report::TfrxUserDataSet frxUserDataSet1(QStringLiteral("frxUserDataSet1"));
    labelfill::A4Data a4;
    const labelfill::ReportPair pair { frxReport1, frxUserDataSet1, a4 };
    labelfill::placeReportComponents(pair);
    NoHost host;
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    common::setExecutableFolder(folder.path());
    store::creatBased();
    fillMarks(count);
    for (auto _ : state) {
        auto screen = std::make_unique<TFrame8>(pair, host);
        screen->resize(1128, 600);
        screen->open();
        if (screen->grid().rowCount() != count + 1)
            state.SkipWithError("the grid does not hold every mark");
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(OpenPrintingScreen)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
