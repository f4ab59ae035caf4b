// Opens the export screen over 100 000 marks with the Microinvest exchange switched on and
// 20 000 goods groups in all-groups mode: the settings, the lists, the grid read from
// Marking, the model list, the connection through the ODBC data source, the goods-group
// tree, the object list and the counters. Budget: under 1 s.
#include "common/Base64.h"
#include "common/ExecutableFolder.h"
#include "controls/TreeNodes.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "MicroinvestFixture.h"
#include "bench/support/StoredMarks.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Marks as the loading screen stores them.
void storeMarks(int count)
{
    benchsupport::storeMarks(count, [](int i) {
        const QString code = QStringLiteral("0104601234%1").arg(i % 1000000, 6, 10, QLatin1Char('0'))
            + QStringLiteral("21SER%1").arg(i, 10, 10, QLatin1Char('0')) + QChar(0x1d)
            + QStringLiteral("91EE06") + QChar(0x1d) + QStringLiteral("92") + QString(44, QLatin1Char('A'));
        return benchsupport::StoredMark { code,
            QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ %1").arg(i % 7), code.mid(3, 13) };
    });
}

void writeSettings(const QString &folder, const microinvest::ConnectionFields &fields)
{
    QFile file(folder + QStringLiteral("/config.ini"));
    file.open(QIODevice::WriteOnly);
    file.write("[settings]\r\nLableFromat2=1\r\nLableFromat4=" + common::EncodeBase64(fields.server).toUtf8()
        + "\r\nLableFromat5=" + common::EncodeBase64(fields.user).toUtf8() + "\r\nLableFromat7="
        + common::EncodeBase64(fields.database).toUtf8() + "\r\nLableFromat12=-\r\nLableFromat13=0\r\n");
}

void OpenExportScreen(benchmark::State &state)
{
    const int marks = static_cast<int>(state.range(0));
    const int groups = static_cast<int>(state.range(1));
    QTemporaryDir folder;
    common::setExecutableFolder(folder.path());
    store::creatBased();
    storeMarks(marks);
    MicroinvestFixture microinvest;
    microinvest.addGroups(groups, 40);
    for (int id = 1; id <= 10; ++id)
        microinvest.addObject(id, QStringLiteral("Магазин %1").arg(id));
    writeSettings(folder.path(), microinvest.fields());

    for (auto _ : state) {
        auto owner = std::make_unique<QObject>();
        auto screen = std::make_unique<TFrame11>();
        screen->resize(1128, 600);
        screen->show();
        screen->open(*owner);
        if (screen->grid().rowCount() != marks + 1 || screen->form().CHGGTV->Items().count() != groups
            || screen->form().ComboBox4->count() != 10)
            state.SkipWithError("the screen is not filled");
        state.PauseTiming();
        screen.reset();
        owner.reset();
        state.ResumeTiming();
    }
    state.counters["marks"] = marks;
    state.counters["groups"] = groups;
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(OpenExportScreen)->Args({ 100000, 20000 })->Unit(benchmark::kMillisecond)->Iterations(5);
