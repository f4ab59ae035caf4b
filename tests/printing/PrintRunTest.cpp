#include "PrintingFixture.h"

#include "labelfill/A4Sheet.h"
#include "printing/PrintRun.h"
#include "report/Report.h"

#include <QFile>

using namespace printingtest;
using printing::PrintType::ByCount;
using printing::PrintType::Interval;
using printing::PrintType::NotPrinted;

namespace {

const QString Done = QStringLiteral("Готово!");
const QString PrintFailed = QStringLiteral("Ошибка печати!");
const QString FlagFailed = QStringLiteral("Ошибка записи Флага печати!");
const QString RollMessage = QStringLiteral("Контроль рулона! Проверьте рулон");

struct RunCase {
    const char *name = "";
    QString marks = {};
    QString type = {};
    QString edit1 = {};
    QString edit2 = {};
    QString model = {};
    bool handedOnOnly = false;
    bool reprint = false;
    SavedSettings settings = {};
    int failAtJob = 0;

    QList<int> labels = {};
    QStringList messages = {};
    QList<int> flagged = {};
    QList<int> pausesAfterLabels = {};
    qint64 pauseMs = 0;
    int errors = 0;
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}

SavedSettings roll(const QString &perRoll, const QString &pause)
{
    SavedSettings settings;
    settings.rollControl = QStringLiteral("1");
    settings.labelsPerRoll = perRoll;
    settings.pauseMinutes = pause;
    return settings;
}

const RunCase RunCases[] = {
    { .name = "NotPrintedPrintsTheRowsStillUnprinted",
        .marks = ".x.x.",
        .type = NotPrinted,
        .labels = { 1, 3, 5 },
        .messages = { Done },
        .flagged = { 1, 2, 3, 4, 5 } },
    { .name = "ReprintPrintsPrintedRowsAgainAndKeepsTheirFlags",
        .marks = "xxx",
        .type = NotPrinted,
        .reprint = true,
        .labels = { 1, 2, 3 },
        .messages = { Done },
        .flagged = { 1, 2, 3 } },
    { .name = "OnlyHandedOnRows",
        .marks = ".h.Hh",
        .type = NotPrinted,
        .handedOnOnly = true,
        .labels = { 2, 5 },
        .messages = { Done },
        .flagged = { 2, 4, 5 } },
    // The start check counts unprinted rows whatever the other conditions.
    { .name = "NoUnprintedRowHandedOnPrintsNothingAndEndsNormally",
        .marks = "..H",
        .type = NotPrinted,
        .handedOnOnly = true,
        .labels = {},
        .messages = { Done },
        .flagged = { 3 } },
    { .name = "ModelFilterPrintsOnlyThatModel",
        .marks = ".b.b",
        .type = NotPrinted,
        .model = "B",
        .labels = { 2, 4 },
        .messages = { Done },
        .flagged = { 2, 4 } },
    { .name = "IntervalIncludesBothBounds",
        .marks = "..........",
        .type = Interval,
        .edit1 = "5",
        .edit2 = "7",
        .labels = { 5, 6, 7 },
        .messages = { Done },
        .flagged = { 5, 6, 7 } },
    { .name = "IntervalSkipsPrintedRowsWithoutReprint",
        .marks = "..x..",
        .type = Interval,
        .edit1 = "2",
        .edit2 = "4",
        .labels = { 2, 4 },
        .messages = { Done },
        .flagged = { 2, 3, 4 } },
    { .name = "IntervalFromAboveItsEndPrintsNothing",
        .marks = "..........",
        .type = Interval,
        .edit1 = "7",
        .edit2 = "5",
        .labels = {},
        .messages = { Done },
        .flagged = {} },
    { .name = "IntervalBoundNotAWholeNumber",
        .marks = "...",
        .type = Interval,
        .edit1 = "1,5",
        .edit2 = "3",
        .labels = {},
        .messages = {},
        .flagged = {},
        .errors = 1 },
    { .name = "CountStopsSilentlyAtTheNextQualifyingRow",
        .marks = "..........",
        .type = ByCount,
        .edit1 = "3",
        .labels = { 1, 2, 3 },
        .messages = {},
        .flagged = { 1, 2, 3 } },
    { .name = "CountOfExactlyTheRowsEndsNormally",
        .marks = "...",
        .type = ByCount,
        .edit1 = "3",
        .labels = { 1, 2, 3 },
        .messages = { Done },
        .flagged = { 1, 2, 3 } },
    { .name = "CountSkipsPrintedRows",
        .marks = "x.x..",
        .type = ByCount,
        .edit1 = "2",
        .labels = { 2, 4 },
        .messages = {},
        .flagged = { 1, 2, 3, 4 } },
    // Rows of another model use up the count without a label.
    { .name = "CountWithModelFilter",
        .marks = ".b..",
        .type = ByCount,
        .edit1 = "2",
        .model = "A",
        .labels = { 1 },
        .messages = {},
        .flagged = { 1 } },
    { .name = "CountZeroPrintsNothing",
        .marks = "...",
        .type = ByCount,
        .edit1 = "0",
        .labels = {},
        .messages = {},
        .flagged = {} },
    { .name = "CountNotAWholeNumber",
        .marks = "...",
        .type = ByCount,
        .edit1 = "3 labels",
        .labels = {},
        .messages = {},
        .flagged = {},
        .errors = 1 },
    { .name = "RollControlPausesBetweenBatchesAndStopsAtTheRollSize",
        .marks = ".........................",
        .type = ByCount,
        .edit1 = "3",
        .settings = roll("10", "0"),
        .labels = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 },
        .messages = { RollMessage },
        .flagged = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 },
        .pausesAfterLabels = { 3, 6, 9 } },
    { .name = "RollControlWithCountZeroPausesOnceFirst",
        .marks = ".....",
        .type = ByCount,
        .edit1 = "0",
        .settings = roll("2", "0"),
        .labels = { 1, 2 },
        .messages = { RollMessage },
        .flagged = { 1, 2 },
        .pausesAfterLabels = { 0 } },
    { .name = "RollControlEndsNormallyWhenTheRowsRunOut",
        .marks = "....",
        .type = ByCount,
        .edit1 = "2",
        .settings = roll("100", "2"),
        .labels = { 1, 2, 3, 4 },
        .messages = { Done },
        .flagged = { 1, 2, 3, 4 },
        .pausesAfterLabels = { 2 },
        .pauseMs = 120000 },
    // A full roll is told before the batch pause that would come at the same row.
    { .name = "RollCheckComesBeforeTheBatchCheck",
        .marks = "........",
        .type = ByCount,
        .edit1 = "3",
        .settings = roll("6", "0"),
        .labels = { 1, 2, 3, 4, 5, 6 },
        .messages = { RollMessage },
        .flagged = { 1, 2, 3, 4, 5, 6 },
        .pausesAfterLabels = { 3 } },
    // The batch counts rows of other models too, between pauses as well.
    { .name = "RollControlWithModelFilter",
        .marks = ".b..b..",
        .type = ByCount,
        .edit1 = "2",
        .model = "A",
        .settings = roll("10", "0"),
        .labels = { 1, 3, 4, 6, 7 },
        .messages = { Done },
        .flagged = { 1, 3, 4, 6, 7 },
        .pausesAfterLabels = { 1, 3, 4 } },
    { .name = "PauseNotAWholeNumberEndsTheRunAtTheFirstPause",
        .marks = ".....",
        .type = ByCount,
        .edit1 = "2",
        .settings = roll("10", "half"),
        .labels = { 1, 2 },
        .messages = {},
        .flagged = { 1, 2 },
        .errors = 1 },
    { .name = "RollSizeNotSavedEndsTheRunAtTheFirstRow",
        .marks = "...",
        .type = ByCount,
        .edit1 = "2",
        .settings = roll("", "0"),
        .labels = {},
        .messages = {},
        .flagged = {},
        .errors = 1 },
    { .name = "FailureOfTheThirdOfFiveLabels",
        .marks = ".....",
        .type = NotPrinted,
        .failAtJob = 3,
        .labels = { 1, 2 },
        .messages = { PrintFailed },
        .flagged = { 1, 2 } },
};

template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case> &test)
{
    return test.param.name;
}

class PrintRunCase : public PrintingScreenTest, public ::testing::WithParamInterface<RunCase> { };

} // namespace

TEST_P(PrintRunCase, PrintsTheSelectedRowsAndFlagsThem)
{
    const RunCase &c = GetParam();
    insertMarks(c.marks);
    writeConfig(c.settings);
    printer.failAtJob = c.failAtJob;
    PauseLog pauses(printer);
    openScreen();
    chooseType(c.type);
    ui().Edit1->setText(c.edit1);
    ui().Edit2->setText(c.edit2);
    ui().ComboBox2->setCurrentText(c.model);
    ui().CheckBox2->setChecked(c.handedOnOnly);
    ui().CheckBox3->setChecked(c.reprint);
    const QList<int> printedBefore = gridPrintedNumbers();

    clickPrint();

    EXPECT_EQ(printedNumbers(), c.labels);
    EXPECT_EQ(services.messagesShown, c.messages);
    EXPECT_EQ(services.errorsShown.size(), c.errors) << services.errorsShown.join('\n').toStdString();
    EXPECT_EQ(flaggedNumbers(), c.flagged);
    EXPECT_EQ(pauses.labelsBefore, c.pausesAfterLabels);
    for (qint64 ms : pauses.milliseconds)
        EXPECT_EQ(ms, c.pauseMs);
    // Only the normal end disconnects; every other end leaves the connection open.
    EXPECT_EQ(screenConnectionOpen(), !c.messages.contains(Done));
    // The grid shows the rows printed before and those printed now, nothing else.
    QList<int> gridExpected = printedBefore + c.labels;
    std::sort(gridExpected.begin(), gridExpected.end());
    gridExpected.erase(std::unique(gridExpected.begin(), gridExpected.end()), gridExpected.end());
    EXPECT_EQ(gridPrintedNumbers(), gridExpected);
    for (const report::RecordedJob &job : printer.jobs)
        EXPECT_EQ(job.printerName, "Label printer");
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintRunCase, ::testing::ValuesIn(RunCases), caseName<RunCase>);

namespace {

struct RefusalCase {
    const char *name;
    QString marks;
    QString type;
    QString edit1;
    QString edit2;
    SavedSettings settings;
    bool writeSettings = true;
    QString message;
    // The checks of the print type come after the connection and the template load.
    bool connected = false;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

SavedSettings with(std::optional<QString> format, std::optional<QString> printer)
{
    SavedSettings settings;
    settings.format = std::move(format);
    settings.printer = std::move(printer);
    return settings;
}

const RefusalCase RefusalCases[] = {
    // The empty list is told first, before any other check.
    { "EmptyList", "", "", "", "", with("-1", "-1"), true, "Список пуст! Загрузите файл с марками" },
    { "EmptyListBeforeTheIntervalFields", "", Interval, "", "", with("-1", "-1"), true,
        "Список пуст! Загрузите файл с марками" },
    { "IntervalWithoutItsEnd", "..", Interval, "1", "", with("-1", "-1"), true, "Заполните поля интервала" },
    { "IntervalWithoutItsStart", "..", Interval, "", "2", {}, true, "Заполните поля интервала" },
    { "NoPrintType", "..", "", "", "", with("-1", "-1"), true, "Выберите тип печати" },
    { "NoSettingsFile", "..", NotPrinted, "", "", {}, false, "Выберите в настройках принтер для печати!" },
    { "NoPrinterChosen", "..", NotPrinted, "", "", with("-1", "-1"), true,
        "Выберите в настройках принтер для печати!" },
    { "NoFormatChosen", "..", NotPrinted, "", "", with("-1", "Label printer"), true,
        "Выберите в настройках формат этикетки!" },
    { "CountWithoutACount", "..", ByCount, "", "", {}, true, "Укажите кол-во позиций", true },
    { "EverythingPrinted", "xxx", NotPrinted, "", "", {}, true, "Все этикетки распечатаны", true },
};

class PrintRunRefusal : public PrintingScreenTest, public ::testing::WithParamInterface<RefusalCase> { };

} // namespace

TEST_P(PrintRunRefusal, ShowsItsMessageAndPrintsNothing)
{
    const RefusalCase &c = GetParam();
    insertMarks(c.marks);
    if (c.writeSettings)
        writeConfig(c.settings);
    openScreen();
    chooseType(c.type);
    ui().Edit1->setText(c.edit1);
    ui().Edit2->setText(c.edit2);
    const QList<int> flaggedBefore = flaggedNumbers();
    const QList<int> printedBefore = gridPrintedNumbers();
    window->a4.arr.assign(7, {});
    window->a4.len = 5;

    clickPrint();

    EXPECT_EQ(services.messagesShown, QStringList { c.message });
    EXPECT_TRUE(printer.jobs.isEmpty());
    EXPECT_EQ(flaggedNumbers(), flaggedBefore);
    EXPECT_EQ(gridPrintedNumbers(), printedBefore);
    // The run has started afresh before any check.
    EXPECT_EQ(ui().Label13->text(), "0");
    EXPECT_EQ(window->a4.arr.size(), size_t(c.marks.size()));
    EXPECT_EQ(window->a4.len, 0);
    EXPECT_EQ(screenConnectionOpen(), c.connected);
    // The main window's report still holds its default page unless the saved template was loaded.
    ASSERT_EQ(window->frxReport1->pages.size(), 1u);
    EXPECT_EQ(window->frxReport1->pages[0]->paperSizeMm, c.connected ? QSizeF(58, 40) : QSizeF(30, 20));
}

INSTANTIATE_TEST_SUITE_P(Checks, PrintRunRefusal, ::testing::ValuesIn(RefusalCases), caseName<RefusalCase>);

namespace {

using PrintRun = PrintingScreenTest;

QStringList sheetCodes(const report::TfrxReport &report)
{
    QStringList codes;
    for (const report::PreparedPage &page : report.preparedPages())
        for (const report::TfrxView *view : page.objectsNamed(QStringLiteral("Barcode2D1")))
            codes << static_cast<const report::TfrxBarcode2DView *>(view)->text();
    return codes;
}

} // namespace

TEST_F(PrintRun, CountersFollowTheLabelsAndTheRollCounterStartsAgainEachRun)
{
    insertMarks("x..");
    writeConfig(roll("10", "0"));
    openScreen();
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 1 из 3");
    chooseType(NotPrinted);
    ui().CheckBox3->setChecked(true);

    clickPrint();
    EXPECT_EQ(ui().Label13->text(), "3");
    EXPECT_EQ(ui().Label12->text(), "4");
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 4 из 3");

    clickPrint();
    EXPECT_EQ(ui().Label13->text(), "3");
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 7 из 3");
}

TEST_F(PrintRun, WithoutRollControlTheRollCounterOnlyResets)
{
    insertMarks("..");
    writeConfig({});
    openScreen();
    EXPECT_EQ(ui().Label13->text(), "Label13");
    chooseType(NotPrinted);
    clickPrint();
    EXPECT_EQ(ui().Label13->text(), "0");
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 2 из 2");
}

TEST_F(PrintRun, TheNormalEndWritesEveryPrintedRowAgainAnEarlyEndDoesNot)
{
    insertMarks("x...");
    writeConfig({});
    openScreen();
    // Another program clears a flag that the screen still shows as printed.
    marktable::exec("update Marking set print = '0' where Namber = 1");
    chooseType(ByCount);
    ui().Edit1->setText("1");
    clickPrint();
    EXPECT_EQ(printedNumbers(), QList<int>({ 2 }));
    EXPECT_EQ(flaggedNumbers(), QList<int>({ 2 }));

    chooseType(NotPrinted);
    clickPrint();
    EXPECT_EQ(printedNumbers(), QList<int>({ 2, 3, 4 }));
    EXPECT_EQ(flaggedNumbers(), QList<int>({ 1, 2, 3, 4 }));
    EXPECT_EQ(services.messagesShown, QStringList { Done });
}

TEST_F(PrintRun, AFailedFlagStatementEndsTheRunAndDisconnects)
{
    struct Failure {
        const char *name;
        QString marks;
        QStringList statements;
        QList<int> labels;
        QList<int> gridPrinted;
        std::optional<QList<int>> flagged; // none: the table is gone
    };
    const Failure failures[] = {
        // The flags of this run stand already; the rewrite at the end stops at row 3, and
        // row 1, whose stored flag another program had cleared, keeps its rewritten flag.
        { "rewrite refused at the normal end", "x.x..",
            { "create trigger refuse before update on Marking when old.Namber = 3"
              " begin select raise(abort, 'refused'); end",
                "update Marking set print = '0' where Namber = 1" },
            { 2, 4, 5 }, { 1, 2, 3, 4, 5 }, QList<int> { 1, 2, 3, 4, 5 } },
        // The label is out and the grid says so; only its stored flag is missing.
        { "table gone at the first label", "...", { "drop trigger refuse", "drop table Marking" }, { 1 },
            { 1 }, std::nullopt },
    };
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        marktable::exec("delete from Marking");
        insertMarks(failure.marks);
        writeConfig({});
        openScreen();
        services.clear();
        printer.jobs.clear();
        for (const QString &statement : failure.statements)
            marktable::exec(statement);
        chooseType(NotPrinted);
        clickPrint();
        EXPECT_EQ(printedNumbers(), failure.labels);
        EXPECT_EQ(gridPrintedNumbers(), failure.gridPrinted);
        if (failure.flagged) {
            EXPECT_EQ(flaggedNumbers(), *failure.flagged);
        }
        EXPECT_EQ(services.messagesShown, QStringList { FlagFailed });
        EXPECT_TRUE(services.errorsShown.isEmpty());
        EXPECT_FALSE(screenConnectionOpen());
    }
}

TEST_F(PrintRun, EachSavedFormatPrintsOnItsOwnTemplate)
{
    const QSizeF papers[]
        = { { 30, 20 }, { 40, 25 }, { 40, 30 }, { 58, 40 }, { 58, 60 }, { 58, 100 }, { 58, 30 } };
    insertMarks(".");
    for (int format = 0; format <= 7; ++format) {
        SCOPED_TRACE(format);
        marktable::exec("update Marking set print = '0'");
        SavedSettings settings;
        settings.format = QString::number(format);
        writeConfig(settings);
        openScreen();
        services.clear();
        printer.jobs.clear();
        QStringList sheet;
        services.onModal = [&](QDialog &) { sheet = sheetCodes(*window->frxReport1); };
        chooseType(NotPrinted);
        clickPrint();
        EXPECT_EQ(services.messagesShown, QStringList { Done });
        EXPECT_EQ(flaggedNumbers(), QList<int> { 1 });
        if (format == 7) {
            EXPECT_TRUE(printer.jobs.isEmpty());
            EXPECT_EQ(sheet, QStringList { codeOf(1) });
            continue;
        }
        ASSERT_EQ(printer.jobs.size(), 1);
        ASSERT_EQ(printer.jobs[0].pages.size(), 1);
        EXPECT_EQ(printer.jobs[0].pages[0].paperSizeMm, papers[format]);
        EXPECT_EQ(printer.jobs[0].pages[0].text("Barcode2D1"), codeOf(1));
        EXPECT_EQ(services.modalShown, 0);
    }
}

TEST_F(PrintRun, AStoreThatCannotBeOpenedPrintsNothing)
{
    insertMarks("..");
    writeConfig({});
    openScreen();
    ASSERT_TRUE(QFile::remove(folder.file("Marking.mdb")));
    chooseType(NotPrinted);
    clickPrint();
    EXPECT_EQ(services.messagesShown, QStringList { "Ошибка связи с базой!" });
    EXPECT_TRUE(printer.jobs.isEmpty());
    EXPECT_TRUE(gridPrintedNumbers().isEmpty());
}

TEST_F(PrintRun, AfterAListThatCouldNotBeReadTheRunSaysSoNotThatTheListIsEmpty)
{
    const struct {
        const char *name;
        std::function<void()> breakStore;
        QStringList openerMessages;
        int openerErrors;
    } cases[] = {
        { "query failed", [] { marktable::exec("DROP TABLE Marking"); }, { "Ошибка запроса!" }, 0 },
        { "no database",
            [this] {
                QFile::remove(folder.file("Marking.mdb"));
                folder.writeFile("Marking.mdb", "not a database");
            },
            {}, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.file("Marking.mdb"));
        store::creatBased();
        insertMarks("..");
        writeConfig({});
        c.breakStore();
        services.clear();
        openScreen();
        EXPECT_EQ(services.messagesShown, c.openerMessages);
        EXPECT_EQ(services.errorsShown.size(), c.openerErrors);
        chooseType(NotPrinted);
        services.clear();
        clickPrint();
        EXPECT_EQ(services.messagesShown,
            QStringList { "Не удалось прочитать список марок из базы! Откройте экран печати заново" });
        EXPECT_TRUE(printer.jobs.isEmpty());
        mouse::clickPicture(ui().Image3, ui().Image4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PrintRun, FailingLabelsShowOneMessageAndLeaveTheirRowsUnprinted)
{
    struct Failure {
        const char *name;
        std::function<void()> arrange;
        QList<int> labels;
    };
    const Failure failures[] = {
        { "missing template", [this] { QFile::remove(folder.file("label/Barcodelable58x40.fr3")); }, {} },
        { "printer not installed", [this] { printer.installedPrinters = { "Another printer" }; }, {} },
        { "code that cannot be encoded",
            [] {
                marktable::exec("update Marking set Marking = 'no application identifier' where Namber = 3");
            },
            { 1, 2 } },
    };
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        marktable::exec("delete from Marking");
        insertMarks(".....");
        writeConfig({});
        failure.arrange();
        openScreen();
        services.clear();
        printer.jobs.clear();
        chooseType(NotPrinted);
        clickPrint();
        EXPECT_EQ(printedNumbers(), failure.labels);
        EXPECT_EQ(flaggedNumbers(), failure.labels);
        EXPECT_EQ(gridPrintedNumbers(), failure.labels);
        EXPECT_EQ(services.messagesShown, QStringList { PrintFailed });
        printer.installedPrinters.clear();
        folder.copyLabelTemplates();
    }
}

TEST_F(PrintRun, ARunningNumberThatIsNotWholeEndsAnIntervalRunAfterTheRowsBefore)
{
    marktable::insertMark(1, codeOf(1));
    marktable::insertMark(2.5, codeOf(2));
    marktable::insertMark(3, codeOf(3));
    writeConfig({});
    openScreen();
    chooseType(Interval);
    ui().Edit1->setText("1");
    ui().Edit2->setText("3");
    clickPrint();
    EXPECT_EQ(printedNumbers(), QList<int>({ 1 }));
    EXPECT_EQ(flaggedNumbers(), QList<int>({ 1 }));
    ASSERT_EQ(services.errorsShown.size(), 1);
    EXPECT_TRUE(services.errorsShown[0].contains("2.5"));
    EXPECT_TRUE(services.messagesShown.isEmpty());
}

TEST_F(PrintRun, TheA4SheetShowsTheCollectedLabelsAfterTheFlagsAreWritten)
{
    insertMarks("x...");
    SavedSettings a4;
    a4.format = "7";
    writeConfig(a4);
    openScreen();
    QStringList shownOnSheet;
    QList<int> flaggedWhileShown;
    services.onModal = [&](QDialog &) {
        shownOnSheet = sheetCodes(*window->frxReport1);
        flaggedWhileShown = flaggedNumbers();
    };
    chooseType(NotPrinted);
    clickPrint();
    EXPECT_TRUE(printer.jobs.isEmpty());
    EXPECT_EQ(shownOnSheet, QStringList({ codeOf(2), codeOf(3), codeOf(4) }));
    EXPECT_EQ(flaggedWhileShown, QList<int>({ 1, 2, 3, 4 }));
    EXPECT_EQ(services.shown, QStringList({ "modal", "message: Готово!" }));
    EXPECT_EQ(gridPrintedNumbers(), QList<int>({ 1, 2, 3, 4 }));
}

TEST_F(PrintRun, AnA4RunThatStopsEarlyStillShowsTheLabelsItFlagged)
{
    insertMarks(".....");
    SavedSettings a4 = roll("3", "0");
    a4.format = "7";
    writeConfig(a4);
    openScreen();
    QStringList shownOnSheet;
    services.onModal = [&](QDialog &) { shownOnSheet = sheetCodes(*window->frxReport1); };
    chooseType(ByCount);
    ui().Edit1->setText("10");
    clickPrint();
    EXPECT_EQ(shownOnSheet, QStringList({ codeOf(1), codeOf(2), codeOf(3) }));
    EXPECT_EQ(flaggedNumbers(), QList<int>({ 1, 2, 3 }));
    EXPECT_EQ(services.shown, QStringList({ "message: " + RollMessage, "modal" }));
}

TEST_F(PrintRun, AnA4SheetThatCannotBeShownEndsWithoutDoneAfterTheFlags)
{
    insertMarks("...");
    SavedSettings a4;
    a4.format = "7";
    writeConfig(a4);
    // A sheet template without Memo4: the value handler fails while the sheet is prepared.
    QFile sheet(folder.file("label/BarcodelableA4.fr3"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = sheet.readAll().split('\n');
    sheet.close();
    lines.removeIf([](const QByteArray &line) { return line.contains("name=\"Memo4\""); });
    folder.writeFile("label/BarcodelableA4.fr3", lines.join('\n'));
    openScreen();
    chooseType(NotPrinted);
    clickPrint();
    EXPECT_EQ(services.messagesShown, QStringList { PrintFailed });
    EXPECT_EQ(services.modalShown, 0);
    EXPECT_EQ(flaggedNumbers(), QList<int>({ 1, 2, 3 }));
    EXPECT_TRUE(services.errorsShown.isEmpty());
}

TEST_F(PrintRun, AnA4SheetWithMoreColumnsThanAnIntHoldsIsNotReadAndFlagsNothing)
{
    insertMarks("...");
    SavedSettings a4;
    a4.format = "7";
    writeConfig(a4);
    // Columns times rows overflow an int.
    QFile sheet(folder.file("label/BarcodelableA4.fr3"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QByteArray damaged = sheet.readAll().replace("columns=\"3\"", "columns=\"536870912\"");
    sheet.close();
    folder.writeFile("label/BarcodelableA4.fr3", damaged);
    openScreen();
    chooseType(NotPrinted);
    clickPrint();
    ASSERT_EQ(services.errorsShown.size(), 1);
    EXPECT_TRUE(services.errorsShown[0].contains(QStringLiteral("не прочитан")))
        << services.errorsShown[0].toStdString();
    EXPECT_TRUE(flaggedNumbers().isEmpty());
    EXPECT_EQ(services.modalShown, 0);
}

TEST_F(PrintRun, AStoreGoneBeforeTheRewriteAtTheEndGoesToTheErrorBox)
{
    insertMarks("....");
    writeConfig(roll("100", "0"));
    PauseLog pauses(printer);
    // The open connection keeps writing; only the reconnection at the end finds no file.
    pauses.onPause = [this] { QFile::remove(folder.file("Marking.mdb")); };
    openScreen();
    chooseType(ByCount);
    ui().Edit1->setText("2");
    clickPrint();
    EXPECT_EQ(printedNumbers(), QList<int>({ 1, 2, 3, 4 }));
    EXPECT_TRUE(services.messagesShown.isEmpty());
    EXPECT_EQ(services.errorsShown.size(), 1);
}
