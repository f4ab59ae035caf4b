#pragma once

#include "RecordingPrintTarget.h"
#include "app/MainWindow.h"
#include "printing/PrintingScreen.h"
#include "widgets/StringGrid.h"

#include "ui_Unit8.h"

#include "MarkTable.h"
#include "Mouse.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace printingtest {

// A GS1 mark code with group separators, different for every running number.
QString codeOf(int number);

// What the settings screen saves, as the printing screen reads it back.
struct SavedSettings {
    std::optional<QString> format = QStringLiteral("3");
    std::optional<QString> printer = QStringLiteral("Label printer");
    std::optional<QString> rollControl = QStringLiteral("0");
    std::optional<QString> labelsPerRoll = QStringLiteral("10");
    std::optional<QString> pauseMinutes = QStringLiteral("0");
    std::optional<QString> microinvest = QStringLiteral("0");
    std::optional<QString> modelBeforeNumber = QStringLiteral("0");
};

// Marks in a short notation, one character per row numbered from 1:
// '.' not printed, 'x' printed, 'h' handed on, 'H' printed and handed on (model "A");
// 'b' not printed and 'B' printed, of model "B".
void insertMarks(const QString &rows);

// The sleep service of a run, recording how many labels were printed before each pause.
class PauseLog final : public platform::SleepService {
public:
    explicit PauseLog(const report::RecordingPrintTarget &printer);
    ~PauseLog() override;
    void sleepMs(qint64 milliseconds) override;

    QList<int> labelsBefore;
    QList<qint64> milliseconds;
    // Runs during each pause.
    std::function<void()> onPause;

private:
    const report::RecordingPrintTarget &m_printer;
    platform::Services m_previous;
};

// A main window over a temporary executable folder with the shipped templates, a recording
// printer and doubles of every service; the printing screen is opened through the side panel.
class PrintingScreenTest : public ::testing::Test {
protected:
    PrintingScreenTest();
    ~PrintingScreenTest() override;

    void writeConfig(const SavedSettings &settings) const;
    TFrame8 &openScreen();
    TFrame8 &screen() { return *window->Frame81; }
    Ui::TFrame8 &ui() { return screen().form(); }
    widgets::StringGrid &grid() { return screen().grid(); }

    void clickPrint() { mouse::clickPicture(ui().Image2, ui().Image5); }
    void clickPreview() { mouse::clickPicture(ui().Image1, ui().Image6); }
    void chooseType(const QString &type) { ui().ComboBox1->setCurrentText(type); }

    // Running numbers of the labels printed, in order (read from the label's number text).
    QList<int> printedNumbers() const;
    // Running numbers whose print flag is "1" in Marking.
    QList<int> flaggedNumbers() const;
    // Running numbers whose printed cell reads "Да".
    QList<int> gridPrintedNumbers();
    QStringList column(int column);
    // Whether the printing screen's own connection to Marking.mdb is open.
    bool screenConnectionOpen() const;
    // Gives the template of the format a name of its own, which is the print job's title, and
    // returns it: it keeps the test's PDFs apart from every other job on the CUPS queue.
    QString giveTemplateAUniqueTitle(int formatIndex) const;

    TempExeFolder folder;
    ServiceDoubles services;
    report::RecordingPrintTarget printer;
    std::unique_ptr<TForm1> window;
};

} // namespace printingtest
