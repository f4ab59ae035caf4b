#include "app/MainWindow.h"
#include "exportscreen/ExportScreen.h"
#include "printing/PrintingScreen.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"
#include "ui_Unit8.h"

#include "AddressSpaceLimit.h"
#include "MarkTable.h"
#include "Mouse.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSemaphore>
#include <QTableView>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using store::MarkGridRow;

namespace {

// Far more marks than fit in the room left, a few that fit easily.
constexpr int ManyMarks = 100000;
constexpr int FewMarks = 5000;
constexpr qint64 Headroom = qint64(16) << 20;

struct GridScreen {
    const char *name;
    const char *picture;
    const char *twin;
    MarkGridRow::Variant variant;
    std::function<QWidget *(TForm1 &)> frame;
    std::function<widgets::StringGrid &(TForm1 &)> grid;
    // The model list and the counters, as the screen shows them.
    std::function<QStringList(TForm1 &)> listAndCounters;
    QStringList unfilled;
};

QStringList itemsOf(const QComboBox &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

void storeMarks(int count)
{
    marktable::exec(QStringLiteral("delete from Marking"));
    marktable::exec(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
            " goodid, goodname, goodcode, objectid) "
            "SELECT i, '010465011724040821' || (1000000 + i) || char(29) || '93AbCd', 'M' || (i % 7),"
            " '40', 'Нет', '4650117240408', '0', '0', '0', '0', '0', '0' FROM n"),
        { count });
}

// Every view of the grid knows the rows of its cells, the header row is whole, and the grid
// paints and scrolls.
void expectWholeGrid(widgets::StringGrid &grid, MarkGridRow::Variant variant)
{
    const QList<QTableView *> views = QList<QTableView *>({ &grid }) + grid.findChildren<QTableView *>();
    for (QTableView *view : views)
        EXPECT_EQ(view->verticalHeader()->count(), grid.rowCount());
    QStringList header;
    for (int c = 0; c < grid.columnCount(); ++c)
        header << grid.cell(c, 0);
    EXPECT_EQ(header, MarkGridRow::headers(variant));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.grab().isNull());
}

// Starts every thread of the pool the painter draws with and keeps them: a thread started
// under the cap finds no room for its stack, and the painter then waits for it for ever.
void startPainterThreads()
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    pool.setExpiryTimeout(-1);
    const int threads = pool.maxThreadCount();
    QSemaphore started;
    QSemaphore go;
    for (int i = 0; i < threads; ++i)
        pool.start([&] {
            started.release();
            go.acquire();
        });
    started.acquire(threads);
    go.release(threads);
    while (pool.activeThreadCount() > 0)
        QThread::yieldCurrentThread();
}

// In the child: the screen opened over more marks than the memory left holds, then over a few.
void openOutOfMemory(const GridScreen &screen)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    window.resize(1128, 600);
    window.show();
    const auto open = [&] {
        mouse::clickPicture(
            window.findChild<QLabel *>(screen.picture), window.findChild<QLabel *>(screen.twin));
        AddressSpaceLimit::releaseFreed();
        QCoreApplication::processEvents();
    };
    // Once over an empty table, painted whole: what every opening takes besides the grid (the
    // painter's threads among it) is taken before the cap.
    startPainterThreads();
    open();
    window.grab();
    storeMarks(ManyMarks);
    services.clear();
    {
        AddressSpaceLimit limit(Headroom);
        open();
        EXPECT_EQ(services.errorsShown, QStringList({ "Недостаточно памяти." }));
        EXPECT_TRUE(services.messagesShown.isEmpty()) << services.messagesShown.join(" | ").toStdString();
        ASSERT_NE(screen.frame(window), nullptr);
        widgets::StringGrid &grid = screen.grid(window);
        EXPECT_EQ(grid.rowCount(), 1);
        expectWholeGrid(grid, screen.variant);
        EXPECT_EQ(screen.listAndCounters(window), screen.unfilled);

        // The memory the failed read took is free again: the same cap holds a smaller table.
        storeMarks(FewMarks);
        services.clear();
        open();
        EXPECT_TRUE(services.shown.isEmpty()) << services.shown.join(" | ").toStdString();
        widgets::StringGrid &again = screen.grid(window);
        EXPECT_EQ(again.rowCount(), FewMarks + 1);
        EXPECT_EQ(again.cell(MarkGridRow::Namber, FewMarks), QString::number(FewMarks));
        expectWholeGrid(again, screen.variant);
    }
    // The parent shows what the child wrote to stderr.
    const ::testing::TestResult &result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i)
        std::fprintf(stderr, "%s\n", result.GetTestPartResult(i).message());
    std::fflush(stderr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

} // namespace

TEST(GridScreens, RunningOutOfMemoryWhileTheGridFillsShowsTheMessageAndLeavesTheHeaderRow)
{
    // The child starts afresh and alone, its address space capped; a signal fails the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const GridScreen screens[] = {
        { "printing", "Image3", "Image4", MarkGridRow::Variant::Printing,
            [](TForm1 &window) -> QWidget * { return window.Frame81.data(); },
            [](TForm1 &window) -> widgets::StringGrid & { return window.Frame81->grid(); },
            [](TForm1 &window) {
                Ui::TFrame8 &ui = window.Frame81->form();
                return itemsOf(*ui.ComboBox2) << ui.Label11->text() << ui.Label12->text();
            },
            { "Label11", "0" } },
        { "export", "Image7", "Image8", MarkGridRow::Variant::Export,
            [](TForm1 &window) -> QWidget * { return window.Frame111.data(); },
            [](TForm1 &window) -> widgets::StringGrid & {
                return qobject_cast<TFrame11 *>(window.Frame111.data())->grid();
            },
            [](TForm1 &window) {
                Ui::TFrame11 &ui = qobject_cast<TFrame11 *>(window.Frame111.data())->form();
                return itemsOf(*ui.ComboBox2)
                    << ui.Label13->text() << ui.Label16->text() << ui.Label17->text();
            },
            { "Все", "В обороте", "Label16", "Label17" } },
    };
    for (const GridScreen &screen : screens) {
        SCOPED_TRACE(screen.name);
        EXPECT_EXIT(openOutOfMemory(screen), ::testing::ExitedWithCode(0), "");
    }
}
