// Opens the printing screen over 100 000 and 1 000 000 marks, the first open in the process
// included: the grid read from Marking, the model list, the settings and the counter. The floor
// is the same select through sqlite3 with each row's twelve texts produced. Targets: at most
// 1.5 times the floor; peak memory over the process before the open at most 60 MiB for
// 100 000 marks and 400 MiB for 1 000 000 ("peak_MiB").
#include "labelfill/ReportComponents.h"
#include "printing/PrintingScreen.h"
#include "report/Report.h"
#include "widgets/ScreenHost.h"
#include "widgets/StringGrid.h"

#include "bench/support/ScreenMarks.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// The screen's host; the benchmark never closes a screen.
class NoHost final : public widgets::ScreenHost {
public:
    void releaseScreen(QWidget *) override { }
    void closeProgram() override { }
};

void OpenPrintingScreen(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    benchsupport::useScreenMarks(count);
    report::TfrxReport frxReport1;
    report::TfrxUserDataSet frxUserDataSet1(QStringLiteral("frxUserDataSet1"));
    labelfill::A4Data a4;
    const labelfill::ReportPair pair { frxReport1, frxUserDataSet1, a4 };
    labelfill::placeReportComponents(pair);
    NoHost host;
    const benchsupport::SqliteFile file(store::databasePath());
    benchsupport::FloorComparison compare(state);
    double peak = 0;
    for (auto _ : state) {
        std::unique_ptr<TFrame8> screen;
        const benchsupport::PeakOverStart memory;
        compare.program([&] {
            screen = std::make_unique<TFrame8>(pair, host);
            screen->resize(1128, 600);
            screen->open();
        });
        peak = std::max(peak, memory.now());
        if (screen->grid().rowCount() != count + 1)
            state.SkipWithError("the grid does not hold every mark");
        screen.reset();
        compare.floor([&] {
            benchmark::DoNotOptimize(
                benchsupport::readRowTexts(file, "select * from marking order by namber", 12));
        });
    }
    compare.report();
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * count);
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(OpenPrintingScreen)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPrintingScreen)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
