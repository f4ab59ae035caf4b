// The export screen as the operator waits for it, with the Microinvest exchange switched on and
// 20 000 goods groups in all-groups mode, over 100 000 and 1 000 000 marks: in a fresh process
// per iteration, the real main window shown, then timed from the click on the side panel's
// "Выгрузка" until the screen's grid and goods-group tree have been painted ("program_ms"): the
// settings, the lists, the grid read from Marking, the connection through the ODBC data source,
// the tree, the object list, the counters and the first paint.
//
// The tree's part is timed in the same run ("tree_ms"): from the screen's Microinvest step (its
// connection text set) to its object list filled, plus every event the tree itself handled
// outside that step (its layout and paint). Its floor ("tree_floor_ms"): the same groups and
// objects read through the same data source with plain QSqlQuery, and a QTreeWidget of the same
// nodes in the same shape, shown and painted. The whole floor ("floor_ms"): the marks' select
// through sqlite3 with each row's thirteen texts produced, plus that tree floor, also the first
// run of a fresh process. Targets: "ratio" at most 1.5; peak memory over the process before
// the click ("peak_MiB") at most 60 MiB for 100 000 marks, 400 MiB for 1 000 000.
#include "app/MainWindow.h"
#include "common/Base64.h"
#include "common/ExecutableFolder.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/GroupTreeBuilder.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "MicroinvestFixture.h"
#include "bench/support/FreshProcess.h"
#include "bench/support/ScreenMarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void writeSettings(const QString &folder, const microinvest::ConnectionFields &fields)
{
    QFile file(folder + QStringLiteral("/config.ini"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write config.ini");
    file.write("[settings]\r\nLableFromat2=1\r\nLableFromat4=" + common::EncodeBase64(fields.server).toUtf8()
        + "\r\nLableFromat5=" + common::EncodeBase64(fields.user).toUtf8() + "\r\nLableFromat7="
        + common::EncodeBase64(fields.database).toUtf8() + "\r\nLableFromat12=-\r\nLableFromat13=0\r\n");
}

// Processes events until `done` holds; throws after ten seconds.
void processEventsUntil(const std::function<bool()> &done, const char *what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (waited.elapsed() > 10000)
            throw std::runtime_error(std::string("never seen: ") + what);
    }
}

// Watches every event of the application: tells which widgets have been painted, and times
// the delivery of every event to one widget and its children (the tree), each nested delivery
// counted once.
class EventWatch final : public QObject {
public:
    EventWatch() { QApplication::instance()->installEventFilter(this); }
    ~EventWatch() override { QApplication::instance()->removeEventFilter(this); }

    void timeEventsOf(QWidget *widget) { m_timed = widget; }
    double timedMs() const { return m_timedMs; }
    // Delivery time from here on counts no longer (it is counted elsewhere) or again.
    void pauseTiming(bool paused) { m_paused = paused; }

    void forgetPaints() { m_painted.clear(); }
    bool painted(const QWidget *widget) const { return m_painted.contains(widget); }
    bool anyPainted() const { return !m_painted.isEmpty(); }

    // Called with each child widget added to any widget.
    std::function<void(QObject *)> onChildAdded;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.insert(watched);
        if (event->type() == QEvent::ChildAdded && onChildAdded)
            onChildAdded(static_cast<QChildEvent *>(event)->child());
        if (m_inside || m_paused || !m_timed || !watched->isWidgetType()
            || !(m_timed == watched || m_timed->isAncestorOf(static_cast<QWidget *>(watched))))
            return false;
        // Delivered here, inside the watch, to time it; then not delivered again.
        m_inside = true;
        const auto start = Clock::now();
        QCoreApplication::sendEvent(watched, event);
        m_timedMs += msBetween(start, Clock::now());
        m_inside = false;
        return true;
    }

private:
    QSet<const QObject *> m_painted;
    QPointer<QWidget> m_timed;
    double m_timedMs = 0;
    bool m_inside = false;
    bool m_paused = false;
};

void send(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// In a fresh process: the main window shown over the folder of args[0], then the click on
// "Выгрузка" timed until the grid's rows and the tree have been painted.
const benchsupport::FreshMeasurement openThroughWindow("open-export-screen", [](const QStringList &args) {
    common::setExecutableFolder(args.at(0));
    const int marks = args.at(1).toInt();
    const int groups = args.at(2).toInt();
    EventWatch watch;
    TForm1 window;
    window.show();
    processEventsUntil([&] { return watch.anyPainted(); }, "the main window painted");
    QApplication::processEvents();
    auto *plain = window.findChild<QLabel *>(QStringLiteral("Image7"));
    auto *twin = window.findChild<QLabel *>(QStringLiteral("Image8"));
    send(plain, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(twin, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();

    // The screen's Microinvest step runs from its connection text to its object list.
    Clock::time_point microinvestStart;
    Clock::time_point microinvestEnd;
    watch.onChildAdded = [&](QObject *child) {
        auto *screen = qobject_cast<TFrame11 *>(child);
        if (!screen)
            return;
        watch.timeEventsOf(screen->form().CHGGTV);
        QObject::connect(screen->form().Edit1, &QLineEdit::textChanged, [&] {
            microinvestStart = Clock::now();
            watch.pauseTiming(true);
        });
        QObject::connect(screen->form().ComboBox4->model(), &QAbstractItemModel::rowsInserted, [&] {
            microinvestEnd = Clock::now();
            watch.pauseTiming(false);
        });
    };

    watch.forgetPaints();
    const benchsupport::PeakOverStart memory;
    const auto start = Clock::now();
    send(twin, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(twin, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    const auto opened = Clock::now();
    auto *screen = qobject_cast<TFrame11 *>(window.Frame111.data());
    if (!screen)
        throw std::runtime_error("the export screen did not open");
    TXPCheckTreeView *tree = screen->form().CHGGTV;
    processEventsUntil(
        [&] { return watch.painted(screen->grid().viewport()) && watch.painted(tree->viewport()); },
        "the grid and the tree painted");
    const auto end = Clock::now();
    const double peak = memory.now();

    if (screen->grid().rowCount() != marks + 1 || tree->Items().count() != groups
        || screen->form().ComboBox4->count() != 10)
        throw std::runtime_error("the screen is not filled");
    if (microinvestStart == Clock::time_point() || microinvestEnd < microinvestStart)
        throw std::runtime_error("the screen's Microinvest step was not seen");
    return benchsupport::Figures { { "program_ms", msBetween(start, end) },
        { "open_ms", msBetween(start, opened) },
        { "tree_ms", msBetween(microinvestStart, microinvestEnd) + watch.timedMs() }, { "peak_MiB", peak } };
});

// The tree's floor: the groups read through the data source and put into a plain QTreeWidget,
// each node under the latest node one level up, as the screen's tree has them.
void fillPlainTree(QTreeWidget &tree, const QString &dataSource)
{
    const QString connection = QStringLiteral("floor");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection);
        db.setDatabaseName(dataSource);
        if (!db.open())
            throw std::runtime_error("the floor cannot connect");
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT cast(id as text),name,code from GoodsGroups order by code")))
            throw std::runtime_error("the floor's group query failed");
        QList<QTreeWidgetItem *> topLevel;
        std::vector<QTreeWidgetItem *> latestAtLevel(exportscreen::GroupTreeBuilder::Levels + 1, nullptr);
        while (query.next()) {
            const QString code = query.value(2).toString();
            const int level = exportscreen::codeLevel(code);
            QTreeWidgetItem *parent = level >= 2 ? latestAtLevel[std::size_t(level - 1)] : nullptr;
            auto *item = new QTreeWidgetItem(parent, QStringList { query.value(1).toString() });
            item->setData(0, Qt::UserRole, query.value(0).toInt());
            item->setData(0, Qt::UserRole + 1, code);
            if (!parent)
                topLevel << item;
            latestAtLevel[std::size_t(level)] = item;
        }
        tree.addTopLevelItems(topLevel);
        QSqlQuery objects(db);
        QStringList names;
        if (!objects.exec(QStringLiteral("SELECT id,name from objects order by name")))
            throw std::runtime_error("the floor's object query failed");
        while (objects.next())
            names << objects.value(1).toString();
        benchmark::DoNotOptimize(names);
    }
    QSqlDatabase::removeDatabase(connection);
}

const benchsupport::FreshMeasurement floorInFreshProcess("export-floor", [](const QStringList &args) {
    const QString folder = args.at(0);
    const QString dataSource = args.at(1);
    EventWatch watch;
    QWidget window;
    auto *tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    tree->setFixedWidth(185);
    (new QHBoxLayout(&window))->addWidget(tree);
    window.resize(1128, 600);
    window.show();
    processEventsUntil([&] { return watch.painted(tree->viewport()); }, "the empty tree painted");
    QApplication::processEvents();
    watch.forgetPaints();

    const auto start = Clock::now();
    const benchsupport::SqliteFile file(folder + QStringLiteral("/Marking.mdb"));
    benchmark::DoNotOptimize(benchsupport::readRowTexts(file, "select * from marking", 13));
    const auto marksRead = Clock::now();
    fillPlainTree(*tree, dataSource);
    processEventsUntil([&] { return watch.painted(tree->viewport()); }, "the tree painted");
    const auto end = Clock::now();
    return benchsupport::Figures { { "floor_ms", msBetween(start, end) },
        { "tree_floor_ms", msBetween(marksRead, end) } };
});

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
    const QStringList programArgs { folder, QString::number(marks), QString::number(groups) };

    benchsupport::FloorComparison compare(state);
    std::vector<double> tree;
    std::vector<double> open;
    std::vector<double> treeFloor;
    std::vector<double> treeRatios;
    double peak = 0;
    for (auto _ : state) {
        const benchsupport::Figures program = openThroughWindow.run(programArgs);
        const benchsupport::Figures floor = floorInFreshProcess.run({ folder, microinvest.dataSource() });
        compare.programSeconds(program.at("program_ms") / 1000);
        compare.floorSeconds(floor.at("floor_ms") / 1000);
        tree.push_back(program.at("tree_ms"));
        open.push_back(program.at("open_ms"));
        treeFloor.push_back(floor.at("tree_floor_ms"));
        treeRatios.push_back(tree.back() / treeFloor.back());
        peak = std::max(peak, program.at("peak_MiB"));
    }
    compare.report();
    state.counters["tree_ms"] = median(tree);
    state.counters["open_ms"] = median(open);
    state.counters["tree_floor_ms"] = median(treeFloor);
    state.counters["tree_ratio"] = median(treeRatios);
    state.counters["peak_MiB"] = peak;
    state.counters["marks"] = marks;
    state.counters["groups"] = groups;
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(OpenExportScreen)
    ->Args({ 100000, 20000 })
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenExportScreen)
    ->Args({ 1000000, 20000 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
