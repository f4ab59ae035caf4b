// Opens the export screen over 100 000 and 1 000 000 marks with the Microinvest exchange
// switched on and 20 000 goods groups in all-groups mode, the first open in the process
// included: the settings, the lists, the grid read from Marking, the model list, the
// connection through the ODBC data source, the goods-group tree, the object list and the
// counters. The floor is the same select through sqlite3 with each row's thirteen texts
// produced. The tree's own part (connection, tree, object list) is timed on its own in the
// same run ("tree_ms"): the target is at most 1.5 times the floor plus that
// ("ratio_without_tree" at most 1.5). Peak memory over the process before the open
// ("peak_MiB"): at most 60 MiB for 100 000 marks, 400 MiB for 1 000 000.
#include "common/Base64.h"
#include "controls/TreeNodes.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/GatewayGroupSource.h"
#include "microinvest/MicroinvestDatabase.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "MicroinvestFixture.h"
#include "bench/support/ScreenMarks.h"

#include <QFile>
#include <QLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void writeSettings(const QString &folder, const microinvest::ConnectionFields &fields)
{
    QFile file(folder + QStringLiteral("/config.ini"));
    file.open(QIODevice::WriteOnly);
    file.write("[settings]\r\nLableFromat2=1\r\nLableFromat4=" + common::EncodeBase64(fields.server).toUtf8()
        + "\r\nLableFromat5=" + common::EncodeBase64(fields.user).toUtf8() + "\r\nLableFromat7="
        + common::EncodeBase64(fields.database).toUtf8() + "\r\nLableFromat12=-\r\nLableFromat13=0\r\n");
}

// The screen's Microinvest part alone, into a shown screen of its own with its tree shown, as
// the opener has it: connection, tree, objects.
double treeSeconds(const microinvest::ConnectionFields &fields, int groups)
{
    TFrame11 screen;
    QObject owner;
    screen.resize(1128, 600);
    screen.show();
    screen.form().CHGGTV->show();
    screen.layout()->activate();
    // From the same start as the screen's open: memory freed before handed back.
    const benchsupport::PeakOverStart sameStart;
    const auto start = std::chrono::steady_clock::now();
    microinvest::MicroinvestDatabase gateway(fields);
    exportscreen::GatewayGroupSource source(gateway);
    QStringList objects;
    const bool done = gateway.connect()
        && screen.FillGroupTree({ QStringLiteral("0"), QStringLiteral("-") }, source, owner)
        && gateway.objectNames(objects);
    screen.form().ComboBox4->addItems(objects);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done || screen.form().CHGGTV->Items().count() != groups)
        throw std::runtime_error("the tree was not built");
    return seconds;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void OpenExportScreen(benchmark::State &state)
{
    const int marks = static_cast<int>(state.range(0));
    const int groups = static_cast<int>(state.range(1));
    const QString folder = benchsupport::useScreenMarks(marks);
    MicroinvestFixture microinvest;
    microinvest.addGroups(groups, 40);
    for (int id = 1; id <= 10; ++id)
        microinvest.addObject(id, QStringLiteral("Магазин %1").arg(id));
    writeSettings(folder, microinvest.fields());

    const benchsupport::SqliteFile file(store::databasePath());
    benchsupport::FloorComparison compare(state);
    std::vector<double> tree;
    double peak = 0;
    for (auto _ : state) {
        auto owner = std::make_unique<QObject>();
        std::unique_ptr<TFrame11> screen;
        const benchsupport::PeakOverStart memory;
        compare.program([&] {
            screen = std::make_unique<TFrame11>();
            screen->resize(1128, 600);
            screen->show();
            screen->open(*owner);
        });
        peak = std::max(peak, memory.now());
        if (screen->grid().rowCount() != marks + 1 || screen->form().CHGGTV->Items().count() != groups
            || screen->form().ComboBox4->count() != 10)
            state.SkipWithError("the screen is not filled");
        screen.reset();
        owner.reset();
        compare.floor(
            [&] { benchmark::DoNotOptimize(benchsupport::readRowTexts(file, "select * from marking", 13)); });
        tree.push_back(treeSeconds(microinvest.fields(), groups));
    }
    compare.report();
    const double treeMs = median(tree) * 1000;
    state.counters["tree_ms"] = treeMs;
    state.counters["ratio_without_tree"]
        = (state.counters["program_ms"].value - treeMs) / state.counters["floor_ms"].value;
    state.counters["peak_MiB"] = peak;
    state.counters["marks"] = marks;
    state.counters["groups"] = groups;
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(OpenExportScreen)
    ->Args({ 100000, 20000 })
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenExportScreen)
    ->Args({ 1000000, 20000 })
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
