// The settings screen's connection test against 20 000 goods groups, 6 000 of them top-level,
// through the ODBC data source on the SQLite driver: connect, find EGAISExcise, count, read
// the top-level groups by name and fill the tree. Budget: under 0.5 s.
#include "MicroinvestFixture.h"
#include "controls/XPCheckTreeView.h"
#include "labelfill/A4Sheet.h"
#include "microinvest/MicroinvestDatabase.h"
#include "platform/Services.h"
#include "report/Report.h"
#include "settings/SettingsScreen.h"
#include "widgets/ScreenHost.h"

#include "ui_Unit7.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Groups = 20000;
constexpr int TopLevelGroups = 6000;

// Messages are counted instead of shown, so that nothing waits for the operator.
class CountedMessages final : public platform::MessageService {
public:
    void showMessage(const QString &text) override { last = text; }
    bool askYesCancel(const QString &) override { return true; }
    void showError(const QString &text) override { last = text; }
    QString last;
};

MicroinvestFixture &database()
{
    static MicroinvestFixture fixture;
    static bool filled = false;
    if (!filled) {
        fixture.addGroups(Groups, TopLevelGroups);
        filled = true;
    }
    return fixture;
}

// The settings screen frees nothing and closes nothing while measured.
class NoHost final : public widgets::ScreenHost {
public:
    void releaseScreen(QWidget *) override { }
    void closeProgram() override { }
};

void BM_SettingsConnectionTest(benchmark::State &state)
{
    CountedMessages messages;
    platform::Services services;
    services.messages = &messages;
    const platform::Services previous = platform::installServices(services);
    const microinvest::ConnectionFields fields = database().fields();
    report::TfrxReport frxReport1;
    report::TfrxUserDataSet frxUserDataSet1(QStringLiteral("frxUserDataSet1"));
    labelfill::A4Data a4;
    const labelfill::ReportPair pair { frxReport1, frxUserDataSet1, a4 };
    NoHost host;
    TFrame7 screen(pair, host);
    screen.form().Edit1->setText(fields.server);
    screen.form().Edit2->setText(fields.user);
    screen.form().Edit3->setText(fields.password);
    screen.form().Edit4->setText(fields.database);
    screen.show();
    screen.Button4Click(); // creates EGAISExcise; later runs find it
    for (auto _ : state)
        screen.Button4Click();
    if (messages.last != QStringLiteral("Тест пройден успешно")
        || screen.form().CHGGTV->Items().count() != TopLevelGroups)
        state.SkipWithError("the connection test did not fill the tree");
    state.counters["nodes"] = screen.form().CHGGTV->Items().count();
    platform::installServices(previous);
}
BENCHMARK(BM_SettingsConnectionTest)->Unit(benchmark::kMillisecond);

// The database half alone: connect, probe, count and read the top-level groups.
void BM_GatewayTopLevelGroups(benchmark::State &state)
{
    const microinvest::ConnectionFields fields = database().fields();
    for (auto _ : state) {
        microinvest::MicroinvestDatabase gateway(fields);
        int count = 0;
        microinvest::GroupList groups;
        if (!gateway.connect() || !gateway.countGroups(count) || !gateway.topLevelGroups(groups)
            || groups.rows.size() != TopLevelGroups) {
            state.SkipWithError("the gateway did not read the groups");
            break;
        }
        gateway.excisePresent();
    }
}
BENCHMARK(BM_GatewayTopLevelGroups)->Unit(benchmark::kMillisecond);

} // namespace
