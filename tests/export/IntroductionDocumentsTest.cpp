/*
 * Drives IntroductionDocuments end to end through the IntroductionTest fixture. Each test loads
 * marks into the Marking table and the grid, runs writeSingle or writeSplit on a request, and then
 * compares the outcome's end and message, the CSV files in the folder, and the flags in the store
 * and in the grid. Checks refuse a bad request before any file or flag, and a count that is not an
 * integer throws common::Error. documents() takes how many flags go in one committed group.
 * Failures are staged with an SQLite trigger, another connection's lock, /dev/full or a small
 * tmpfs to show where file and flags stop.
 */
#include "IntroductionFixture.h"

#include "common/Error.h"
#include "store/MarkRows.h"

#include "MarkTable.h"
#include "SmallDisk.h"
#include "UnprivilegedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <optional>

using exporting::IntroductionOutcome;
using End = exporting::IntroductionOutcome::End;
namespace Message = exporting::IntroductionMessage;

namespace {

// Its files are mark_7701234567.csv, or mark_7701234567_<n>.csv when split.
const QString Inn = QStringLiteral("7701234567");

// expected::document takes its lines as UTF-8 bytes, so codes are encoded here.
QList<QByteArray> bytesOf(const QStringList &fields)
{
    QList<QByteArray> result;
    for (const QString &field : fields)
        result << field.toUtf8();
    return result;
}

} // namespace

// --- One document -------------------------------------------------------------------------

TEST_F(IntroductionTest, OneDocumentHoldsEveryMarkWithItsFieldQuotedAndFlagsEachOne)
{
    const QString gs = QStringLiteral("\x1d");
    // The first code holds GS separators and runs past 31 characters, so it is cut after 93Zjqw.
    // The next six need quoting for a comma, quote, apostrophe, <, > or &, and the last two are
    // short or Cyrillic and pass as they are.
    const QStringList codes
        = { "0104650117240408215Qbag!" + gs + "93Zjqw" + gs + "9100", "0104650117240408215a,b",
              "0104650117240408215a\"b", "21a'b", "21a<b", "21a>b", "21a&b", "0104", "Обувь" };
    QList<StoredMark> marks;
    for (const QString &code : codes)
        marks.append({ code });
    load(marks);

    // request() with no arguments takes every model and this INN, so all nine marks are written.
    const IntroductionOutcome outcome = documents().writeSingle(request());

    EXPECT_EQ(outcome.end, End::Written);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_EQ(documentFiles(), QStringList { "mark_7701234567.csv" });
    const QByteArray bytes = fileBytes("mark_7701234567.csv");
    EXPECT_EQ(bytes,
        expected::document(Inn,
            { "0104650117240408215Qbag!\x1d"
              "93Zjqw",
                "\"0104650117240408215a,b\"", "\"0104650117240408215a\"\"b\"", "\"21a'b\"", "\"21a<b\"",
                "\"21a>b\"", "\"21a&b\"", "0104", "Обувь" }));
    // No UTF-8 byte order mark at the start and no line break after the last line.
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    // Read back through CSV parsing, each quoted field returns to its code; only the first
    // differs, cut to 31 characters.
    QStringList readBack = codes;
    readBack[0] = codes[0].left(31);
    EXPECT_EQ(csvRows("mark_7701234567.csv"), expected::rows(Inn, readBack));
    // Each written mark is flagged by running number in the store and the grid, and afterwards all
    // nine count as in circulation.
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(flaggedInGrid(), flaggedInStore());
    EXPECT_EQ(exporting::inCirculationCount(grid), 9);
}

TEST_F(IntroductionTest, OneDocumentTakesOnlyTheChosenModelAsWrittenAndTheMarksNotYetInCirculation)
{
    // The model must match exactly: a2 differs in case and a4 has a trailing space. a3 is already
    // in circulation, so it is not written but shows as flagged.
    load({ { "a1", "Мужская" }, { "a2", "мужская" }, { "a3", "Мужская", false, false, true },
        { "a4", "Мужская " }, { "a5", "Мужская" } });

    // The request's arguments are INN, count, filter and model, with "0" as the count of a single
    // document.
    EXPECT_EQ(documents().writeSingle(request(Inn, "0", "Всё", "Мужская")).end, End::Written);

    EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::document(Inn, { "a1", "a5" }));
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1, 3, 5 }));
    EXPECT_EQ(flaggedInGrid(), QList<int>({ 1, 3, 5 }));
}

TEST_F(IntroductionTest, FiltersTakePrintedOrHandedOnMarks)
{
    struct Case {
        const char *filter;
        QList<QByteArray> fields;
        QList<int> flagged;
    };
    // The first filter takes all four marks. The two named filters take printed or handed-on
    // marks, and pu passes both. The last name, spelled without ё, matches none and writes no
    // line.
    const QList<Case> cases = { { "Всё", { "p", "u", "pu", "n" }, { 1, 2, 3, 4 } },
        { "Только напечатанные", { "p", "pu" }, { 1, 3 } }, { "Только выгруженные", { "u", "pu" }, { 2, 3 } },
        { "Все", {}, {} } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // Each case starts from an empty table, so flags left by the previous case cannot hide
        // marks.
        marktable::exec("delete from Marking");
        load({ { "p", "M", true, false }, { "u", "M", false, true }, { "pu", "M", true, true },
            { "n", "M" } });
        EXPECT_EQ(documents().writeSingle(request(Inn, "0", c.filter)).end, End::Written);
        EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::document(Inn, c.fields));
        EXPECT_EQ(flaggedInStore(), c.flagged);
        EXPECT_EQ(flaggedInGrid(), c.flagged);
    }
}

TEST_F(IntroductionTest, NothingPrintedOutstandingGivesHeaderOnlyFromOneDocumentAndNoFileWhenSplit)
{
    load({ { "a1" }, { "a2", "M", true, false, true } });

    // a1 is not printed and a2 is already in circulation, so the printed filter leaves nothing.
    // One document still gets its header; the split run below writes no file.
    EXPECT_EQ(documents().writeSingle(request(Inn, "0", "Только напечатанные")).end, End::Written);
    EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::header(Inn));
    EXPECT_EQ(csvRows("mark_7701234567.csv"), expected::rows(Inn, {}));
    // Removed so the split run can be checked against an empty folder.
    QFile::remove(folder.file("mark_7701234567.csv"));

    EXPECT_EQ(documents().writeSplit(request(Inn, "5", "Только напечатанные")).end, End::Written);
    EXPECT_TRUE(documentFiles().isEmpty());
    EXPECT_EQ(flaggedInStore(), QList<int>({ 2 }));
    EXPECT_EQ(flaggedInGrid(), QList<int>({ 2 }));
}

TEST_F(IntroductionTest, EverythingInCirculationIsRefusedByOneDocumentAndWritesNoFileWhenSplit)
{
    load({ { "a1", "M", false, false, true }, { "a2", "N", false, false, true } });

    // With every mark of model M in circulation, the single document is refused. The split run
    // over all models ends as Written, with no file and no ids handed to the flags.
    const IntroductionOutcome single = documents().writeSingle(request(Inn, "0", "Всё", "M"));
    EXPECT_EQ(single.end, End::Refused);
    EXPECT_EQ(single.message, Message::AllInCirculation);
    const IntroductionOutcome split = documents().writeSplit(request(Inn, "3"));
    EXPECT_EQ(split.end, End::Written);
    EXPECT_TRUE(documentFiles().isEmpty());
    EXPECT_EQ(flags->idsHanded, 0);
}

TEST_F(IntroductionTest, OutstandingMarkOfAnotherModelStillLetsTheDocumentBeWritten)
{
    load({ { "a1", "M", false, false, true }, { "b1", "N" } });

    // b1 of model N is still outstanding, so the run is not refused, though model M has no line
    // left; the file holds the header alone.
    EXPECT_EQ(documents().writeSingle(request(Inn, "0", "Всё", "M")).end, End::Written);

    EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::header(Inn));
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1 }));
}

TEST_F(IntroductionTest, SecondRunWritesOnlyWhatTheFirstLeftAndReplacesTheFile)
{
    load({ { "a1", "A" }, { "b1", "B" }, { "a2", "A" }, { "b2", "B" } });
    // A stale 5000-byte file of the same name must be replaced, not appended to.
    folder.writeFile("mark_7701234567.csv", QByteArray(5000, 'x'));

    EXPECT_EQ(documents().writeSingle(request(Inn, "0", "Всё", "A")).end, End::Written);
    EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::document(Inn, { "a1", "a2" }));
    // The second run takes every model; a1 and a2 are already flagged, so only b1 and b2 are
    // written.
    EXPECT_EQ(documents().writeSingle(request()).end, End::Written);

    EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::document(Inn, { "b1", "b2" }));
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1, 2, 3, 4 }));
    // Four ids over both runs: each mark is flagged once.
    EXPECT_EQ(flags->idsHanded, 4);
}

TEST_F(IntroductionTest, AnyInnButAnEmptyOneGoesUnchangedIntoTheNameAndLineTwo)
{
    loadPlain(1);
    // Spaces, %1, a comma, quotes and three dots all go into the file name and line two unchanged.
    for (const QString inn : { " ", "77 01%1", "ИНН,\"x\"", "..." }) {
        SCOPED_TRACE(inn.toStdString());
        // Clears the flag, kept in the price column, in the table and the grid, so code1 is
        // outstanding again for the next INN.
        marktable::exec("update Marking set price='Нет'");
        grid.setCell(4, 1, "Нет");
        EXPECT_EQ(documents().writeSingle(request(inn)).end, End::Written);
        EXPECT_EQ(fileBytes("mark_" + inn + ".csv"), expected::document(inn, { "code1" }));
    }
}

// --- Checks -------------------------------------------------------------------------------

TEST_F(IntroductionTest, ChecksComeInOrderAndChangeNothing)
{
    // a2 is in circulation from the start; the grid still showing only 2 at the end proves no
    // refused run flagged anything.
    load({ { "a1" }, { "a2", "M", false, false, true } });
    struct Case {
        const char *name;
        exporting::IntroductionRequest request;
        QString single;
        QString split;
    };
    const QString unsafe = QStringLiteral("ИНН не может содержать символы / и \\");
    const QString control
        = QStringLiteral("ИНН не может содержать переводы строк, табуляцию и другие управляющие символы");
    const auto withCharacter
        = [](char16_t c) { return QStringLiteral("77") + QChar(c) + QStringLiteral("01"); };
    // Each request fails its earliest check: an empty filter is reported before the empty INN, and
    // INN checks come before the count. ZeroCount (" 0") passes every check of a single document,
    // so only the split run is expected to refuse it.
    const QList<Case> cases = {
        { "NoFilterFirst", request("", "abc", ""), Message::NoFilter, Message::NoFilter },
        { "NoInn", request("", "abc"), Message::NoInn, Message::NoInn },
        { "Slash", request("../x", "abc"), unsafe, unsafe },
        { "Backslash", request("a\\b", "abc"), unsafe, unsafe },
        { "Dot", request(".", "abc"), "ИНН не может быть \".\" или \"..\"",
            "ИНН не может быть \".\" или \"..\"" },
        { "TwoDots", request("..", "abc"), "ИНН не может быть \".\" или \"..\"",
            "ИНН не может быть \".\" или \"..\"" },
        // A NUL would cut the file name to "mark_77", a line break add lines to the document.
        { "Nul", request(withCharacter(0x00), "abc"), control, control },
        { "LineBreak", request(Inn + QStringLiteral("\r\nКИ,x"), "abc"), control, control },
        { "Tab", request(withCharacter(0x09), "abc"), control, control },
        { "UnitSeparator", request(withCharacter(0x1F), "abc"), control, control },
        { "Delete", request(withCharacter(0x7F), "abc"), control, control },
        { "ZeroCount", request(Inn, " 0"), "", Message::ZeroCount },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expected message means writeSingle would not refuse this request, so it is not
        // run.
        if (!c.single.isEmpty()) {
            const IntroductionOutcome single = documents().writeSingle(c.request);
            EXPECT_EQ(single.end, End::Refused);
            EXPECT_EQ(single.message, c.single);
        }
        const IntroductionOutcome split = documents().writeSplit(c.request);
        EXPECT_EQ(split.end, End::Refused);
        EXPECT_EQ(split.message, c.split);
    }
    // A refused run leaves no file, folder or flag behind.
    EXPECT_TRUE(QDir(folder.path()).entryList({ "*.csv" }, QDir::Files | QDir::Dirs).isEmpty());
    EXPECT_TRUE(documentFiles().isEmpty());
    EXPECT_TRUE(QDir(folder.path() + "..").entryList({ "mark_*" }).isEmpty());
    EXPECT_EQ(flags->idsHanded, 0);
    EXPECT_EQ(flaggedInGrid(), QList<int>({ 2 }));
}

TEST_F(IntroductionTest, CountThatIsNotAWholeNumberThrowsBeforeAnyFile)
{
    loadPlain(3);
    for (const QString count : { "", "abc", "1.5", "2x" }) {
        SCOPED_TRACE(count.toStdString());
        try {
            documents().writeSplit(request(Inn, count));
            ADD_FAILURE() << "no error";
        } catch (const common::Error &error) {
            // The message quotes the count exactly as given.
            EXPECT_EQ(error.message(), "'" + count + "' is not a valid integer value");
        }
    }
    // The throw comes before any file is written or flag set.
    EXPECT_TRUE(documentFiles().isEmpty());
    EXPECT_TRUE(flaggedInStore().isEmpty());
    EXPECT_TRUE(flaggedInGrid().isEmpty());
}

// --- Split documents ----------------------------------------------------------------------

TEST_F(IntroductionTest, SplitDocumentsHoldCountMarksEachAndTheRestInTheLast)
{
    struct Case {
        const char *name;
        int marks;
        QString count;
        QList<int> perFile;
    };
    // Seven marks at 3 per file give 3, 3 and 1. A negative count or no marks writes no file but
    // still ends as Written.
    const QList<Case> cases = { { "TwiceTheCount", 6, "3", { 3, 3 } },
        { "TwiceTheCountAndOne", 7, "3", { 3, 3, 1 } }, { "CountAboveTheMarks", 4, "10", { 4 } },
        { "CountOfOne", 3, "1", { 1, 1, 1 } }, { "NegativeCount", 4, "-2", {} }, { "NoMarks", 0, "3", {} } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        marktable::exec("delete from Marking");
        // The previous case's files are removed so documentFiles lists only this run's.
        for (const QString &name : documentFiles())
            QFile::remove(folder.file(name));
        loadPlain(c.marks);

        EXPECT_EQ(documents().writeSplit(request(Inn, c.count)).end, End::Written);

        QStringList names;
        QList<int> flagged;
        // File k holds codes first to first + perFile[k-1] - 1; for 3, 3, 1 that is code1–3,
        // code4–6 and code7, and the same running numbers must be flagged.
        int first = 1;
        for (int k = 1; k <= c.perFile.size(); ++k) {
            const QString name = QStringLiteral("mark_7701234567_%1.csv").arg(k);
            names << name;
            const QStringList codes = expected::codes(first, first + c.perFile[k - 1] - 1);
            EXPECT_EQ(fileBytes(name), expected::document(Inn, bytesOf(codes))) << name.toStdString();
            EXPECT_EQ(csvRows(name), expected::rows(Inn, codes)) << name.toStdString();
            for (int i = first; i < first + c.perFile[k - 1]; ++i)
                flagged << i;
            first += c.perFile[k - 1];
        }
        EXPECT_EQ(documentFiles(), names);
        EXPECT_EQ(flaggedInStore(), flagged);
        EXPECT_EQ(flaggedInGrid(), flagged);
    }
}

TEST_F(IntroductionTest, SplitRunTwiceWritesTheRestAndReplacesFilesOfTheSameName)
{
    load({ { "a1", "A" }, { "b1", "B" }, { "a2", "A" }, { "b2", "B" }, { "b3", "B" } });

    EXPECT_EQ(documents().writeSplit(request(Inn, "2", "Всё", "A")).end, End::Written);
    EXPECT_EQ(fileBytes("mark_7701234567_1.csv"), expected::document(Inn, { "a1", "a2" }));
    // The second run takes all models. a1 and a2 are flagged, so b1 and b2 fill file 1 again,
    // replacing it, and b3 goes to file 2.
    EXPECT_EQ(documents().writeSplit(request(Inn, "2")).end, End::Written);

    EXPECT_EQ(fileBytes("mark_7701234567_1.csv"), expected::document(Inn, { "b1", "b2" }));
    EXPECT_EQ(fileBytes("mark_7701234567_2.csv"), expected::document(Inn, { "b3" }));
    EXPECT_EQ(documentFiles().size(), 2);
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1, 2, 3, 4, 5 }));
}

// --- Failures -----------------------------------------------------------------------------

namespace {

// Makes the flag statement of one running number fail inside SQLite itself.
void failFlagOf(int number)
{
    // The trigger aborts the price UPDATE of the row whose Namber equals number, so only that
    // mark's flag fails; cases drop it by the name refuse.
    marktable::exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF price ON Marking WHEN old.Namber = %1"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(number));
}

} // namespace

// The header and the lines of code1 to code<last>; the last keeps its line break unless it
// ends the file.
QByteArray documentUpTo(int last, bool lastEndsFile)
{
    const QByteArray bytes = expected::document(Inn, bytesOf(expected::codes(1, last)));
    return lastEndsFile ? bytes : bytes + "\r\n";
}

// Running numbers 1 to last; empty when last is below 1.
QList<int> oneTo(int last)
{
    QList<int> numbers;
    for (int i = 1; i <= last; ++i)
        numbers << i;
    return numbers;
}

TEST_F(IntroductionTest, FailedFlagWriteKeepsTheFlagsBeforeItAndEndsTheFileWithTheFailingMark)
{
    struct Case {
        const char *name;
        int failing;
        int flagsPerCommit;
    };
    // Whatever the group size, the store keeps every flag before the failing mark, even within its
    // own group (mark 3 with groups of 2 and failure at 4). The grid also shows the failing mark
    // flagged, and the file ends with its line.
    const QList<Case> cases
        = { { "MidwayInOneGroup", 3, 1000 }, { "SecondOfAGroup", 4, 2 }, { "FirstOfAGroup", 3, 2 },
              { "FirstMark", 1, 1000 }, { "LastMark", 5, 1000 }, { "LastMarkAlone", 5, 2 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the previous trigger and rows first.
        marktable::exec("DROP TRIGGER IF EXISTS refuse");
        marktable::exec("delete from Marking");
        loadPlain(5);
        failFlagOf(c.failing);

        // documents(n) commits flags in groups of n marks.
        const IntroductionOutcome outcome = documents(c.flagsPerCommit).writeSingle(request());

        EXPECT_EQ(outcome.end, End::FlagWriteFailed);
        EXPECT_EQ(outcome.message, "Ошибка записи Флага печати!");
        EXPECT_EQ(fileBytes("mark_7701234567.csv"), documentUpTo(c.failing, c.failing == 5));
        EXPECT_EQ(csvRows("mark_7701234567.csv"), expected::rows(Inn, expected::codes(1, c.failing)));
        EXPECT_EQ(flaggedInStore(), oneTo(c.failing - 1));
        EXPECT_EQ(flaggedInGrid(), oneTo(c.failing));
    }
}

TEST_F(IntroductionTest, EachCommittedGroupReachesTheGridsViewsAsOneChange)
{
    loadPlain(5);
    // Records every dataChanged the grid's model sends during the run.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_EQ(documents(2).writeSingle(request()).end, End::Written);

    QList<std::pair<int, int>> heard;
    for (const QList<QVariant> &signal : changed) {
        const QModelIndex first = signal[0].toModelIndex();
        const QModelIndex last = signal[1].toModelIndex();
        EXPECT_EQ(first.column(), store::MarkGridRow::Price);
        EXPECT_EQ(last.column(), store::MarkGridRow::Price);
        heard.append({ first.row(), last.row() });
    }
    // Five marks in groups of 2 give three signals, each over the Price column only: rows 1–2, 3–4
    // and 5 alone.
    EXPECT_EQ(heard, (QList<std::pair<int, int>> { { 1, 2 }, { 3, 4 }, { 5, 5 } }));
    EXPECT_EQ(flaggedInGrid(), oneTo(5));
}

TEST_F(IntroductionTest, TheScreensFlagsWrittenManyAtOnceStopAtTheSameFailingMark)
{
    // The screen's own flags, which write a group's flags in few statements; groups of 1000
    // marks, each more than one statement.
    struct Case {
        const char *name;
        int failing; // 0: none
    };
    // 1203 marks make a group of 1000 and one of 203; 1001 and 1203 fall in the second group.
    const QList<Case> cases = { { "None", 0 }, { "FirstMark", 1 }, { "InsideTheFirstGroup", 777 },
        { "FirstOfTheSecondGroup", 1001 }, { "LastMark", 1203 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's flag double is dropped and its connection closed before the table changes;
        // StorePriceFlags is then built on that connection.
        flags.reset();
        connection.close();
        marktable::exec("DROP TRIGGER IF EXISTS refuse");
        marktable::exec("delete from Marking");
        loadPlain(1203);
        if (c.failing != 0)
            failFlagOf(c.failing);
        exporting::StorePriceFlags storeFlags(connection);

        const IntroductionOutcome outcome
            = exporting::IntroductionDocuments(grid, storeFlags).writeSingle(request());

        // last is the file's final line: mark 1203 on success, otherwise the failing mark, whose
        // line keeps its line break unless it is 1203.
        const int last = c.failing == 0 ? 1203 : c.failing;
        EXPECT_EQ(outcome.end, c.failing == 0 ? End::Written : End::FlagWriteFailed);
        EXPECT_EQ(fileBytes("mark_7701234567.csv"), documentUpTo(last, last == 1203));
        EXPECT_EQ(flaggedInStore(), oneTo(c.failing == 0 ? 1203 : c.failing - 1));
        EXPECT_EQ(flaggedInGrid(), oneTo(last));
    }
}

TEST_F(IntroductionTest, AnotherConnectionsLockAfterTheFirstGroupStopsTheRunAtTheSecondGroupsFirstMark)
{
    struct Case {
        const char *name;
        const char *journal;
        TableLock::Kind lock;
    };
    const Case cases[] = {
        // The next mark's flag statement waits for the writer and fails.
        { "WriterLocksTheTable", "WAL", TableLock::Kind::Write },
        // With a rollback journal a reader keeps the group's commit from going through: the
        // group's first mark counts as the failing one and the lines after it are cut.
        { "ReaderHoldsTheCommit", "DELETE", TableLock::Kind::Read },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        flags.reset();
        connection.close();
        marktable::exec("delete from Marking");
        // The journal mode decides how the other connection's lock interferes; it is set for each
        // case before the rows are loaded.
        marktable::exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(c.journal)));
        loadPlain(5);
        std::unique_ptr<TableLock> lock;
        // The lock is taken once the first group (marks 1 and 2) has committed, so the second
        // group's flags cannot go through.
        flags->afterCommit = [&lock, &c](int commits) {
            if (commits == 1)
                lock = std::make_unique<TableLock>(c.lock);
        };

        const IntroductionOutcome outcome = documents(2).writeSingle(request());

        EXPECT_EQ(outcome.end, End::FlagWriteFailed);
        // The file ends with mark 3's line and its CR LF; the store keeps 1 and 2, and the grid
        // shows 1 to 3.
        EXPECT_EQ(fileBytes("mark_7701234567.csv"), documentUpTo(3, false));
        lock.reset();
        EXPECT_EQ(flaggedInStore(), QList<int>({ 1, 2 }));
        EXPECT_EQ(flaggedInGrid(), QList<int>({ 1, 2, 3 }));
    }
}

TEST_F(IntroductionTest, FailedFlagWriteInASplitRunWritesNoFurtherFile)
{
    loadPlain(7);
    // Mark 4 opens the second file. File 1 is complete with flags 1–3, file 2 holds code4 with its
    // line break, and no third file is started.
    failFlagOf(4);

    const IntroductionOutcome outcome = documents().writeSplit(request(Inn, "3"));

    EXPECT_EQ(outcome.end, End::FlagWriteFailed);
    EXPECT_EQ(documentFiles(), QStringList({ "mark_7701234567_1.csv", "mark_7701234567_2.csv" }));
    EXPECT_EQ(fileBytes("mark_7701234567_1.csv"), expected::document(Inn, { "code1", "code2", "code3" }));
    EXPECT_EQ(fileBytes("mark_7701234567_2.csv"), expected::document(Inn, { "code4" }) + "\r\n");
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1, 2, 3 }));
    EXPECT_EQ(flaggedInGrid(), QList<int>({ 1, 2, 3, 4 }));
}

// The message of a run that ended at a document it could not create or write; empty when
// it ended otherwise.
QString fileFailure(const IntroductionOutcome &outcome)
{
    return outcome.end == End::FileFailed ? outcome.message : QString();
}

TEST_F(IntroductionTest, FileThatCannotBeCreatedEndsTheRunWithItsCauseAndFlagsNothing)
{
    loadPlain(2);
    struct Case {
        const char *name;
        QString inn;
        bool unprivileged;
        QString cause;
    };
    const QList<Case> cases = {
        { "FolderInItsPlace", Inn, false, "на месте файла находится папка" },
        { "NameTooLong", QString(300, QLatin1Char('7')), false, "слишком длинное имя файла" },
        { "FolderWithoutWritePermission", "7701234568", true, "нет прав доступа" },
    };
    // A folder stands where the first case's file would go.
    QDir().mkdir(folder.file("mark_7701234567.csv"));
    const auto writable = QFile::permissions(folder.path());
    // Others may enter the folder but not write in it.
    QFile::setPermissions(folder.path(), writable | QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file("mark_" + c.inn + ".csv");
        // The third case runs as an unprivileged user, who may enter the folder but not write in
        // it.
        std::optional<UnprivilegedFileAccess> asNobody;
        if (c.unprivileged)
            asNobody.emplace();
        // Each message names the full path and the cause; the 300-character INN makes a name too
        // long for the file system.
        EXPECT_EQ(fileFailure(documents().writeSingle(request(c.inn))),
            "Не удалось создать файл \"" + path + "\": " + c.cause + ".");
    }
    // Permissions and the blocking folder are restored before checking that nothing was written or
    // flagged.
    QFile::setPermissions(folder.path(), writable);
    QDir().rmdir(folder.file("mark_7701234567.csv"));
    EXPECT_TRUE(documentFiles().isEmpty());
    EXPECT_TRUE(flaggedInStore().isEmpty());
    EXPECT_TRUE(flaggedInGrid().isEmpty());
    EXPECT_EQ(flags->idsHanded, 0);
}

TEST_F(IntroductionTest, FileThatCannotBeWrittenEndsTheRunWithItsCauseAndKeepsOnlyTheEarlierDocumentsFlags)
{
    loadPlain(3);
    // The second document lands on a device that is always full.
    ASSERT_TRUE(QFile::link("/dev/full", folder.file("mark_7701234567_2.csv")));

    // With one mark per file, file 1 and its flag complete, then file 2 fails on writing and the
    // run stops before a third.
    EXPECT_EQ(fileFailure(documents().writeSplit(request(Inn, "1"))),
        "Не удалось записать файл \"" + folder.file("mark_7701234567_2.csv") + "\": нет места на диске.");

    EXPECT_EQ(fileBytes("mark_7701234567_1.csv"), expected::document(Inn, { "code1" }));
    EXPECT_FALSE(QFileInfo::exists(folder.file("mark_7701234567_3.csv")));
    EXPECT_EQ(flaggedInStore(), QList<int>({ 1 }));
    EXPECT_EQ(flaggedInGrid(), QList<int>({ 1 }));
}

TEST_F(IntroductionTest, DiskRunningFullCutsTheFileBackToTheLastCommittedGroup)
{
    // One page of room: the header and two groups of 40 lines of 40 bytes fit, the third
    // group's lines only in part, the last of them cut.
    SmallDisk disk(4096);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted (the test needs root)";
    QList<StoredMark> marks;
    for (int i = 1; i <= 150; ++i)
        marks.append({ QStringLiteral("01046501172404082150%1").arg(i, 11, 10, QLatin1Char('0')) });
    load(marks);
    // The document's path is a link into the small disk, so writing it fills the disk.
    ASSERT_TRUE(QFile::link(disk.file("document.csv"), folder.file("mark_7701234567.csv")));

    EXPECT_EQ(fileFailure(documents(40).writeSingle(request())),
        "Не удалось записать файл \"" + folder.file("mark_7701234567.csv") + "\": нет места на диске.");

    // Only the first two groups of 40, 80 marks, are kept; the file is cut back to them and keeps
    // the last kept line's CR LF.
    QList<QByteArray> committed;
    for (int i = 0; i < 80; ++i)
        committed << marks[i].code.toUtf8();
    EXPECT_EQ(fileBytes("mark_7701234567.csv"), expected::document(Inn, committed) + "\r\n");
    EXPECT_EQ(flaggedInStore(), oneTo(80));
    EXPECT_EQ(flaggedInGrid(), oneTo(80));
}
