/*
 * Opens each screen of the main window in turn and checks that no caption or list entry is
 * clipped, both in the test font and in 8-point Tahoma. The main window is checked first. Clicking
 * side-panel picture pairs then builds the loading, printing and settings screens in their slots,
 * and the printing screen is checked once per print type because each type shows its own fields.
 * The export screen is built on its own at a fixed size with the introduction target chosen. A
 * temporary executable folder, a config.ini and the service doubles are set up before the window
 * is built.
 */
#include "app/MainWindow.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/ExportTargets.h"
#include "intake/LoadingScreen.h"
#include "printing/PrintRun.h"
#include "printing/PrintingScreen.h"
#include "settings/SettingsScreen.h"
#include "store/MarkStore.h"

#include "ui_Unit11.h"
#include "ui_Unit7.h"
#include "ui_Unit8.h"

#include "CaptionFit.h"
#include "Mouse.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

QLabel *picture(const TForm1 &window, const char *name)
{
    return window.findChild<QLabel *>(name);
}

// Whether the captions fit in the tests' font and in the program's (Tahoma, with whatever
// stands in for it here); the clipped ones are printed.
bool fitsWhole(QWidget &root)
{
    const QFont before = root.font();
    QStringList clipped;
    // Each font is set on the root in turn, and the clipped captions found under both are
    // gathered, so a single report names all of them.
    for (const QFont &font : { QApplication::font(), QFont(QStringLiteral("Tahoma"), 8) }) {
        root.setFont(font);
        clipped += clippedCaptions(root);
    }
    // The font is put back so that later checks on the same widget start from what it had.
    root.setFont(before);
    if (!clipped.isEmpty())
        std::cerr << "clipped: " << clipped.join(QStringLiteral(" | ")).toStdString() << '\n';
    return clipped.isEmpty();
}

} // namespace

TEST(CaptionFit, EveryScreenShowsItsCaptionsAndListEntriesWhole)
{
    TempExeFolder folder;
    store::creatBased();
    folder.writeFile("config.ini", "[settings]\r\nLableFromat2=1\r\nLableFromat8=1\r\nLableFromat13=1\r\n");
    ServiceDoubles services;
    TForm1 window;
    window.show();

    EXPECT_TRUE(fitsWhole(window)) << "main window";

    // clickPicture takes the plain picture and its twin. The ASSERT stops the test if the slot
    // stayed empty, since the next check dereferences it.
    mouse::clickPicture(picture(window, "Image1"), picture(window, "Image2"));
    ASSERT_FALSE(window.Frame91.isNull());
    EXPECT_TRUE(fitsWhole(*window.Frame91)) << "loading";

    mouse::clickPicture(picture(window, "Image3"), picture(window, "Image4"));
    ASSERT_FALSE(window.Frame81.isNull());
    // Every print type, with the fields each one shows.
    Ui::TFrame8 &printing = window.Frame81->form();
    for (const QString &type :
        { printing::PrintType::NotPrinted, printing::PrintType::ByCount, printing::PrintType::Interval }) {
        printing.ComboBox1->setCurrentText(type);
        EXPECT_TRUE(fitsWhole(*window.Frame81)) << "printing, " << type.toStdString();
    }

    mouse::clickPicture(picture(window, "Image9"), picture(window, "Image10"));
    ASSERT_FALSE(window.Frame71.isNull());
    EXPECT_TRUE(fitsWhole(*window.Frame71)) << "settings";

    // The export screen with the introduction's fields shown.
    TFrame11 exportScreen;
    // This screen is not opened through the window, so it gets a size of its own before it is
    // shown and measured.
    exportScreen.resize(992, 545);
    exportScreen.show();
    exportScreen.form().ComboBox1->setCurrentText(exportscreen::Target::Introduction);
    EXPECT_TRUE(fitsWhole(exportScreen)) << "export";
}
