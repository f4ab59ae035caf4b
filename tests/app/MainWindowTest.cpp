/*
 * Tests the main window: creating the store at start, the side panel's picture pairs, its size
 * rules, and the slots that hold the screens opened in the client area. Each test sets up a
 * temporary executable folder and service doubles that record the errors and messages the window
 * shows. It then builds a TForm1 and drives it either by mouse clicks on picture pairs or by
 * calling its click handlers directly. The tests check that opening a screen destroys the one
 * shown before, using QPointer, which turns null once its widget is destroyed.
 */
#include "app/MainWindow.h"
#include "common/Base64.h"
#include "common/ExecutableFolder.h"
#include "controls/TreeNodes.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "intake/LoadingScreen.h"
#include "printing/PrintingScreen.h"
#include "settings/SettingsScreen.h"
#include "widgets/PicturePair.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"
#include "ui_Unit9.h"

#include "MarkTable.h"
#include "MicroinvestFixture.h"
#include "Mouse.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QLabel *picture(TForm1 &window, const char *name)
{
    return window.findChild<QLabel *>(name);
}

int framesIn(const TForm1 &window)
{
    int frames = 0;
    for (QObject *child : window.clientArea()->children())
        frames += child->inherits("TFrame9") || child->objectName().startsWith("TFrame");
    return frames;
}

// The tree data objects among the window's own children (the class has no meta object of
// its own, so they are told apart by their type).
QList<TTreeViewData *> treeDataOf(const TForm1 &window)
{
    QList<TTreeViewData *> data;
    // Only the window's direct children are searched; dynamic_cast returns null for every other
    // type, and those are left out.
    for (QObject *child : window.children())
        if (auto *item = dynamic_cast<TTreeViewData *>(child))
            data << item;
    return data;
}

} // namespace

TEST(MainWindow, StartsWithAnEmptyClientAreaAndCreatesTheStoreOnlyWhenMissing)
{
    TempExeFolder folder;
    ServiceDoubles services;
    {
        TForm1 window;
        // Building the window alone creates Marking.mdb in the executable folder, before any
        // screen opens.
        EXPECT_TRUE(QFileInfo::exists(folder.file("Marking.mdb")));
        EXPECT_TRUE(window.Frame91.isNull() && window.Frame81.isNull() && window.Frame71.isNull()
            && window.Frame111.isNull());
        EXPECT_EQ(framesIn(window), 0);
        EXPECT_EQ(window.windowTitle(), "Quillory");
        EXPECT_EQ(window.findChild<QLabel *>("Label2")->text(), "Ver. 1.15");
    }
    // An existing file, whatever it holds, is not touched.
    QFile::remove(folder.file("Marking.mdb"));
    // The second window starts over a file that is not a database. Reading the file back whole
    // shows the window neither rewrote nor replaced it, and no error box was recorded.
    folder.writeFile("Marking.mdb", "not a database");
    TForm1 window;
    QFile file(folder.file("Marking.mdb"));
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), "not a database");
    EXPECT_TRUE(services.errorsShown.isEmpty());
}

TEST(MainWindow, AFailedCreationShowsTheErrorBoxAndTheWindowOpens)
{
    TempExeFolder folder;
    ServiceDoubles services;
    // Pointing the executable folder at a path that does not exist makes creating the store fail.
    // The test expects exactly one error box and a window that still shows.
    common::setExecutableFolder(folder.file("no/such/folder"));
    TForm1 window;
    window.show();
    EXPECT_EQ(services.errorsShown.size(), 1);
    EXPECT_TRUE(window.isVisible());
}

TEST(MainWindow, EachOpeningBuildsAFreshScreenAndKeepsExactlyOne)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    window.show();
    mouse::clickPicture(picture(window, "Image1"), picture(window, "Image2"));
    QPointer<TFrame9> first = window.Frame91;
    ASSERT_FALSE(first.isNull());
    // The checked box marks this instance. Finding the box unchecked after the second opening
    // proves a new screen was built rather than the old one shown again.
    first->form().CheckBox1->setChecked(true);
    EXPECT_EQ(first->parentWidget(), window.clientArea());
    // The opener already sees the screen laid out over the client area.
    const widgets::StringGrid *grid = first->form().StringGrid1;
    EXPECT_EQ(grid->width(), window.clientArea()->width());
    // The second column gets the grid width less 64; a grid 1000 wide gives 936. Matching widths
    // here mean the layout already ran before the opener returned.
    EXPECT_EQ(grid->columnWidth(1), grid->width() - 64);

    mouse::clickPicture(picture(window, "Image1"), picture(window, "Image2"));
    // A second click on the same pair destroys the old screen instead of reusing it.
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(window.Frame91.isNull());
    EXPECT_FALSE(window.Frame91->form().CheckBox1->isChecked());
    EXPECT_EQ(window.clientArea()->findChildren<TFrame9 *>(Qt::FindDirectChildrenOnly).size(), 1);
    // Client alignment: the screen covers the client area and follows the window's size.
    window.resize(1400, 800);
    // processEvents lets the resize and the layout it triggers run before the geometries are
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(window.Frame91->geometry(), window.clientArea()->rect());
    // It shows in the window's colour over the MDI client area.
    const QImage shown = window.grab().toImage();
    // The spot lies 20 pixels in from the screen's right edge and 10 down, mapped into window
    // coordinates for the grabbed image.
    const QPoint bandSpot = window.Frame91->mapTo(&window, QPoint(window.Frame91->width() - 20, 10));
    EXPECT_EQ(shown.pixelColor(bandSpot), window.palette().color(QPalette::Window));
}

TEST(MainWindow, UnloadingOpensTheExportScreenWhoseTreeDataStaysWithTheWindow)
{
    TempExeFolder folder;
    ServiceDoubles services;
    MicroinvestFixture database;
    database.addGroup(1, "Обувь", "001");
    database.addGroup(2, "Ботинки", "001001");
    database.addObject(1, "Магазин 1");
    const microinvest::ConnectionFields fields = database.fields();
    // The server and database names are written Base64-encoded under their keys, so the export
    // screen reaches the fixture's database.
    folder.writeFile("config.ini",
        "[settings]\r\nLableFromat2=1\r\nLableFromat4=" + common::EncodeBase64(fields.server).toUtf8()
            + "\r\nLableFromat7=" + common::EncodeBase64(fields.database).toUtf8() + "\r\n");
    TForm1 window;
    window.show();
    // The single mark is inserted after the window exists, so the export screen later counts 0 of
    // 1.
    marktable::insertMark(1, "010460123400001021A");

    mouse::clickPicture(picture(window, "Image1"), picture(window, "Image2"));
    ASSERT_FALSE(window.Frame91.isNull());
    mouse::clickPicture(picture(window, "Image7"), picture(window, "Image8"));
    EXPECT_TRUE(window.Frame91.isNull());
    QPointer<TFrame11> screen = qobject_cast<TFrame11 *>(window.Frame111.data());
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen->parentWidget(), window.clientArea());
    EXPECT_EQ(screen->geometry(), window.clientArea()->rect());
    EXPECT_TRUE(services.shown.isEmpty());
    EXPECT_EQ(screen->form().ComboBox4->count(), 1);
    EXPECT_EQ(screen->form().Label13->text(), "В обороте 0 из 1");
    // Opened over the laid-out client area: the tree stands left of the grid.
    const widgets::StringGrid *grid = screen->form().StringGrid1;
    // The tree takes 185 pixels to the left of the grid, and the second column gets the grid width
    // less 725.
    EXPECT_EQ(grid->width(), window.clientArea()->width() - 185);
    EXPECT_EQ(grid->columnWidth(1), grid->width() - 725);
    // The fixture's two groups give two tree items.
    ASSERT_EQ(screen->form().CHGGTV->Items().count(), 2);

    // The data objects belong to the window and stay when the screen goes.
    mouse::clickPicture(picture(window, "Image3"), picture(window, "Image4"));
    EXPECT_TRUE(screen.isNull());
    // Opening printing destroys the export screen. Its two tree data objects are children of the
    // window and remain; the second holds the child group's code.
    const QList<TTreeViewData *> data = treeDataOf(window);
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[1]->TGOS, "001001");
    // Each visit builds afresh.
    window.Image8Click();
    ASSERT_FALSE(window.Frame111.isNull());
    // Opening export again adds two more data objects beside the old ones, which makes four.
    EXPECT_EQ(treeDataOf(window).size(), 4);
}

TEST(MainWindow, AScreenThatFreesItselfEmptiesItsSlotAtOnce)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    window.Image2Click();
    QPointer<TFrame9> frame = window.Frame91;
    // releaseScreen empties the slot at once, but the frame lives until deferred deletes are
    // delivered. Because the slot is already null, Image2Click can open a new screen straight
    // away.
    window.releaseScreen(frame);
    EXPECT_TRUE(window.Frame91.isNull());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    window.Image2Click();
    EXPECT_FALSE(window.Frame91.isNull());
}

TEST(MainWindow, FramecloseFreesEverySlotInItsOrder)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    // The slots never hold more than one screen in use; filled all at once they show the order.
    window.Frame111 = new QWidget(window.clientArea());
    window.Frame81 = new TFrame8(window.reportPair(), window, window.clientArea());
    window.Frame71 = new TFrame7(window.reportPair(), window, window.clientArea());
    window.Frame91 = new TFrame9(window.clientArea());
    QStringList freed;
    const std::pair<QWidget *, QString> frames[] = {
        { window.Frame111, "Frame111" },
        { window.Frame81, "Frame81" },
        { window.Frame71, "Frame71" },
        { window.Frame91, "Frame91" },
    };
    for (const auto &[frame, slot] : frames)
        QObject::connect(frame, &QObject::destroyed, [&freed, name = slot] { freed << name; });
    window.frameclose();
    EXPECT_EQ(freed, QStringList({ "Frame91", "Frame71", "Frame81", "Frame111" }));
    EXPECT_TRUE(window.Frame91.isNull() && window.Frame81.isNull() && window.Frame71.isNull()
        && window.Frame111.isNull());
    // A second call finds every slot null, so no further destroyed signal adds to the list.
    window.frameclose(); // empty slots: nothing to free
    EXPECT_EQ(freed.size(), 4);
}

TEST(MainWindow, PicturePairsFollowTheHoverRuleAndTheDisabledOneDoesNothing)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    window.show();
    QLabel *plain = picture(window, "Image3");
    QLabel *twin = picture(window, "Image4");
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(twin->isVisible());
    // Hovering the plain picture swaps in its twin. The tooltip is set only once the mouse moves
    // over the twin, and it is kept after the mouse leaves.
    mouse::move(plain);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_TRUE(twin->isVisible());
    EXPECT_TRUE(twin->toolTip().isEmpty());
    mouse::move(twin);
    EXPECT_EQ(twin->toolTip(), "Печать");
    mouse::leave(twin);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(twin->isVisible());
    EXPECT_EQ(twin->toolTip(), "Печать"); // stays on
    EXPECT_EQ(twin->cursor().shape(), Qt::PointingHandCursor);

    QLabel *edit = picture(window, "Image6");
    // Image6 is disabled: clicking its pair opens no screen and sets no tooltip, and the twin
    // stays shown until the mouse leaves it.
    EXPECT_FALSE(edit->isEnabled());
    mouse::clickPicture(picture(window, "Image5"), edit);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->toolTip().isEmpty());
    EXPECT_EQ(framesIn(window), 0);
    mouse::leave(edit);
    EXPECT_TRUE(picture(window, "Image5")->isVisible());

    const char *hints[]
        = { "Загрузить файл с марками", "Печать", "Редакция", "Выгрузка", "Настройки", "Выход" };
    // The pairs stand 65 pixels apart. The exit pair at 390 leaves the step at 325 empty.
    const int tops[] = { 0, 65, 130, 195, 260, 390 };
    for (int i = 0; i < 6; ++i) {
        const widgets::PicturePair *pair = window.sidePanelButton(i);
        EXPECT_EQ(pair->plain()->geometry(), QRect(0, tops[i], 100, 65)) << hints[i];
        EXPECT_EQ(pair->twin()->geometry(), pair->plain()->geometry()) << hints[i];
        mouse::move(pair->plain());
        mouse::move(pair->twin());
        // Index 2 is the disabled pair, which never gets a tooltip, so its hint is not compared.
        if (i != 2) {
            EXPECT_EQ(pair->twin()->toolTip(), QString::fromUtf8(hints[i]));
        }
    }
}

TEST(MainWindow, KeepsItsSizeRulesAndTheVersionAtThePanelBottom)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    // Before show, the size is the designed client size.
    EXPECT_EQ(window.size(), QSize(1128, 600)); // client area, as designed
    window.show();
    QApplication::processEvents();
    QWidget *panel = window.findChild<QWidget *>("SplitView1");
    EXPECT_EQ(panel->width(), 100);
    window.resize(500, 300);
    // A resize below the limit is held at no less than 980 by 620 for the frame geometry, which
    // includes the window decorations.
    EXPECT_GE(window.frameGeometry().width(), 980);
    EXPECT_GE(window.frameGeometry().height(), 620);
    window.resize(1300, 900);
    QApplication::processEvents();
    QLabel *version = window.findChild<QLabel *>("Label2");
    // After the window grows, the version label stays 32 pixels above the panel's bottom and 16
    // from its left.
    EXPECT_EQ(version->y(), panel->height() - 32);
    EXPECT_EQ(version->x(), 16);
}

TEST(MainWindow, ExitFreesTheScreenAndClosesWithoutAQuestion)
{
    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
    window.show();
    window.Image2Click();
    QPointer<TFrame9> frame = window.Frame91;
    // Exit destroys the open screen and hides the window. No message is recorded, so no
    // confirmation was asked.
    mouse::clickPicture(picture(window, "Image13"), picture(window, "Image14"));
    EXPECT_TRUE(frame.isNull());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(services.shown.isEmpty());
}
