/*
 * Drives the TFrame9 marks-loading screen through clicks on its pictures. Choosing a file fills a
 * two-column grid with numbered lines. Writing stores each line in the Marking table with a
 * running number, model text built from the two combo boxes, and a barcode cut out of the code.
 * The fixture creates the store, opens the screen, and routes file dialogs and message boxes
 * through ServiceDoubles. Tests queue file names and then read messagesShown or errorsShown. Other
 * tests break the store, cap file size or address space, or feed huge and garbage files, then
 * check the message shown and what the table and grid keep.
 */
#include "intake/LoadingScreen.h"

#include "ui_Unit9.h"

#include "AddressSpaceLimit.h"
#include "FileSizeLimit.h"
#include "MarkTable.h"
#include "Mouse.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

bool screenConnectionOpen()
{
    // Asks marktable whether the database connection named after TFrame9 is still open.
    return marktable::screenConnectionOpen("TFrame9");
}

class LoadingScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is created before the screen opens, so the Marking table exists in every test.
        store::creatBased();
        screen.resize(900, 500);
        screen.open();
    }

    Ui::TFrame9 &ui() { return screen.form(); }
    widgets::StringGrid &grid() { return *ui().StringGrid1; }

    void choose(const QByteArray &content)
    {
        // The file is written, its path is queued as the next dialog answer, and the load picture
        // is clicked. Each call replaces the grid's contents.
        folder.writeFile("marks.txt", content);
        services.fileNames.push_back(folder.file("marks.txt"));
        mouse::clickPicture(ui().Image1, ui().Image2);
    }
    void write()
    {
        // Earlier messages are cleared first, so checks see only what this write showed.
        services.clear();
        mouse::clickPicture(ui().Image3, ui().Image4);
    }
    QStringList gridCodes()
    {
        QStringList codes;
        // Row 0 is the header, and column 1 holds the codes.
        for (int r = 1; r < grid().rowCount(); ++r)
            codes << grid().cell(1, r);
        return codes;
    }
    QList<QVariantList> stored()
    {
        // Selects the twelve stored columns in insertion order, for comparison with the expected
        // rows.
        return marktable::rows("select Namber, Marking, model, size, price, barcode, print, unload, goodid,"
                               " goodname, goodcode, objectid from Marking order by id");
    }

    TempExeFolder folder;
    ServiceDoubles services;
    TFrame9 screen;
};

} // namespace

TEST_F(LoadingScreen, OpensWithHeadersAndTheTwoListsUnchosen)
{
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().cell(0, 0), "№");
    EXPECT_EQ(grid().cell(1, 0), "Марка");
    EXPECT_EQ(grid().columnWidth(0), 64);
    // Column 1 takes whatever width is left after the 64-pixel number column.
    EXPECT_EQ(grid().columnWidth(1), grid().width() - 64);
    QStringList kinds, ways;
    for (int i = 0; i < ui().ComboBox1->count(); ++i)
        kinds << ui().ComboBox1->itemText(i);
    for (int i = 0; i < ui().ComboBox2->count(); ++i)
        ways << ui().ComboBox2->itemText(i);
    EXPECT_EQ(kinds, QStringList({ "Мужская", "Женская", "Детская", "Унисекс" }));
    EXPECT_EQ(ways, QStringList({ "Ввезен в РФ", "Произведен в РФ" }));
    EXPECT_EQ(ui().ComboBox1->currentText(), "");
    EXPECT_EQ(ui().ComboBox2->currentText(), "");
    EXPECT_FALSE(ui().CheckBox1->isChecked());
}

TEST_F(LoadingScreen, ReadsLinesNumberedFromOneWhateverTheEncoding)
{
    // The group separator control character must pass through every encoding unchanged inside a
    // code.
    const QString gs = QStringLiteral("\x1d");
    const QStringList expected = { "0104650117240408215Y'abc" + gs + "91EE06", "", "Код №2" };
    // CRLF endings with a trailing one still give exactly three lines, and the empty middle line
    // is kept.
    const QByteArray utf8 = expected.join("\r\n").toUtf8() + "\r\n";
    // A byte-order mark is followed by each character as its low byte then its high byte, with
    // bare LF endings and no final one.
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : expected.join("\n"))
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // Bare CR endings are used, with "\r\r" giving the empty middle line and no final ending. The
    // last line is written in that single-byte encoding, so reading it back as "Код №2" depends on
    // the encoding being detected.
    const QByteArray cp1251 = QByteArray("0104650117240408215Y'abc\x1d"
                                         "91EE06\r\rКод №2")
                                  .replace("Код №2", "\xca\xee\xe4 \xb9\x32");

    for (const QByteArray &content : { utf8, "\xEF\xBB\xBF" + utf8, utf16le, cp1251 }) {
        choose(content);
        EXPECT_EQ(gridCodes(), expected);
        // Four rows means the header plus three lines. A trailing line ending adds no empty row.
        ASSERT_EQ(grid().rowCount(), 4);
        EXPECT_EQ(grid().cell(0, 1), "1");
        EXPECT_EQ(grid().cell(0, 3), "3");
    }
}

TEST_F(LoadingScreen, CancelledOrUnreadableFileLeavesTheHeaderRowOnly)
{
    choose("a\nb\n");
    ASSERT_EQ(grid().rowCount(), 3);
    mouse::clickPicture(ui().Image1, ui().Image2); // no file name queued: cancelled
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_TRUE(services.messagesShown.isEmpty());

    // Missing, a folder, and a file that opens but fails when read.
    for (const QString &path :
        { folder.file("missing.txt"), folder.path(), QStringLiteral("/proc/self/mem") }) {
        choose("a\nb\n");
        // The grid holds two lines at this point. A failed load must reset it to the header row
        // and show the load error.
        services.clear();
        services.fileNames.push_back(path);
        mouse::clickPicture(ui().Image1, ui().Image2);
        EXPECT_EQ(grid().rowCount(), 1) << path.toStdString();
        EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка загрузки файла" })) << path.toStdString();
    }
}

TEST_F(LoadingScreen, WritesEveryRowAsTheStoreKeepsIt)
{
    choose("0104650117240408215Y'abc\n\nabcdefghij\nabc\n");
    // Index 1 is "Женская" and index 0 is "Ввезен в РФ", which gives the model text below.
    // Unchosen lists leave those two parts empty.
    ui().ComboBox1->setCurrentIndex(1);
    ui().ComboBox2->setCurrentIndex(0);
    write();
    EXPECT_EQ(services.messagesShown, QStringList({ "Готово!" }));
    const QString model = "Остатки. Обувь. Женская. Ввезен в РФ";
    // The barcode is up to 13 characters from position 3 of the code. For example, "abcdefghij"
    // gives "defghij", and codes of three characters or fewer give "".
    const QList<QVariantList> expected = {
        { 1.0, "0104650117240408215Y'abc", model, "-", "Нет", "4650117240408", "0", "0", "0", "0", "0", "0" },
        { 2.0, "", model, "-", "Нет", "", "0", "0", "0", "0", "0", "0" },
        { 3.0, "abcdefghij", model, "-", "Нет", "defghij", "0", "0", "0", "0", "0", "0" },
        { 4.0, "abc", model, "-", "Нет", "", "0", "0", "0", "0", "0", "0" },
    };
    const auto rows = stored();
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Namber is compared as a number. Every other column must be a non-null string, including
        // the fixed "-", "Нет" and "0" values.
        EXPECT_EQ(rows[i][0].toDouble(), expected[i][0].toDouble());
        for (int c = 1; c < 12; ++c) {
            EXPECT_EQ(rows[i][c].toString(), expected[i][c].toString()) << "row " << i << " column " << c;
            EXPECT_FALSE(rows[i][c].isNull()) << "row " << i << " column " << c;
        }
    }
}

TEST_F(LoadingScreen, ApostropheAmongTheBarcodeCharactersIsStoredWhole)
{
    // The apostrophe falls at position 3, so it becomes the first barcode character, and both
    // fields must store it unchanged.
    choose("010'650117240408215abc\n");
    write();
    EXPECT_EQ(services.messagesShown, QStringList({ "Готово!" }));
    EXPECT_EQ(marktable::rows("select Marking, barcode from Marking")[0],
        QVariantList({ "010'650117240408215abc", "'650117240408" }));
}

TEST_F(LoadingScreen, NumbersOnFromTheHighestStoredAndWritesTwiceWhenAskedTwice)
{
    marktable::insertMark(41, "old");
    choose("a\nb\n");
    write();
    // Numbering continues from the highest stored Namber plus one. 41 is followed by 42 and 43,
    // and the repeat write adds 44 and 45 rather than skipping.
    write();
    QStringList numbers;
    for (const QVariantList &r : marktable::rows("select Namber from Marking order by id"))
        numbers << r[0].toString();
    EXPECT_EQ(numbers, QStringList({ "41", "42", "43", "44", "45" }));
    EXPECT_EQ(marktable::rows("select model from Marking where id = (select max(id) from Marking)")[0][0]
                  .toString(),
        "Остатки. Обувь. . ");
}

TEST_F(LoadingScreen, ClearingFirstEmptiesTheTableAndNumbersFromOne)
{
    marktable::insertMark(41, "old");
    ui().CheckBox1->setChecked(true);
    // With the box checked, an empty grid still clears the table and reports success.
    write(); // empty list
    EXPECT_EQ(services.messagesShown, QStringList({ "Готово!" }));
    EXPECT_EQ(marktable::count(), 0);
    choose("a\n");
    write();
    EXPECT_EQ(marktable::rows("select Namber from Marking")[0][0].toDouble(), 1.0);
}

TEST_F(LoadingScreen, ARowTheStoreRefusesStopsTheWriteKeepingEarlierRows)
{
    // The 10,000-character line is refused by the store. "first" stays stored, and "third" is
    // never written.
    choose("first\n" + QByteArray(10000, 'x') + "\nthird\n");
    EXPECT_EQ(grid().cell(1, 2).size(), 10000);
    write();
    EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка записи!" }));
    EXPECT_EQ(marktable::rows("select Marking from Marking"), QList<QVariantList>({ { "first" } }));
}

TEST_F(LoadingScreen, ACodeLongPastANulIsRefusedLikeAnyOverLongCode)
{
    // The cell keeps all 2 + 1 + 10,000,000 = 10,000,003 characters. The NUL does not cut the code
    // short, so the store refuses it as overlong.
    choose("first\n01" + QByteArray(1, '\0') + QByteArray(10'000'000, 'x') + "\nthird\n");
    ASSERT_EQ(grid().cell(1, 2).size(), 10'000'003);
    write();
    EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка записи!" }));
    EXPECT_EQ(marktable::rows("select Marking from Marking"), QList<QVariantList>({ { "first" } }));
}

TEST_F(LoadingScreen, EachEndShowsItsMessageWithTheConnectionClosedOnlyAfterAFailure)
{
    const struct {
        const char *name;
        bool clearFirst;
        QByteArray file;
        std::function<void()> breakStore;
        QString message;
        bool openWhileShown;
    } cases[] = {
        { "done", false, "a\n", [] {}, "Готово!", false },
        { "clearing fails", true, "a\n", [] { marktable::exec("DROP TABLE Marking"); },
            "Ошибка очистки базы!", true },
        { "maximum fails", false, "a\n", [] { marktable::exec("DROP TABLE Marking"); }, "Ошибка записи!",
            true },
        { "row refused", false, "a\n" + QByteArray(300, 'x') + "\n", [] {}, "Ошибка записи!", true },
        { "no rows", false, "", [] {}, "Готово!", false },
        { "no rows, insert cannot be prepared", false, "",
            [] {
                marktable::exec("DROP TABLE Marking");
                marktable::exec(
                    "CREATE TABLE Marking (id INTEGER PRIMARY KEY AUTOINCREMENT, Namber REAL, Marking TEXT)");
            },
            "Ошибка записи!", true },
    };
    for (const auto &c : cases) {
        // A fresh store file is needed per case, because earlier cases drop or reshape the table.
        QFile::remove(folder.file("Marking.mdb"));
        store::creatBased();
        choose(c.file);
        ui().CheckBox1->setChecked(c.clearFirst);
        c.breakStore();
        // The flag starts at the opposite of the expected value, so if no message is shown the
        // check fails.
        bool openWhileShown = !c.openWhileShown;
        services.onMessage = [&](const QString &) { openWhileShown = screenConnectionOpen(); };
        write();
        services.onMessage = nullptr;
        EXPECT_EQ(services.messagesShown, QStringList({ c.message })) << c.name;
        EXPECT_EQ(openWhileShown, c.openWhileShown) << c.name;
        EXPECT_FALSE(screenConnectionOpen()) << c.name;
    }
}

TEST_F(LoadingScreen, ACommitTheDiskCannotHoldIsAWriteError)
{
    QByteArray codes;
    // Each code is its index plus 200 "x" characters and a newline, about 80 KB in all. That
    // exceeds the 40,000-byte cap below.
    for (int i = 0; i < 400; ++i)
        codes += QByteArray::number(i) + QByteArray(200, 'x') + "\n";
    choose(codes);
    {
        // The cap is scoped, so it is lifted before the assertions run.
        FileSizeLimit fullDisk(40'000);
        write();
    }
    EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка записи!" }));
    // The failed commit leaves no rows at all, not just the rows written before the disk filled.
    EXPECT_EQ(marktable::count(), 0);
}

TEST_F(LoadingScreen, ABrokenStoreShowsTheErrorBoxAndWritesNothing)
{
    choose("a\n");
    marktable::exec("DROP TABLE Marking");
    write();
    EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка записи!" }));

    QFile::remove(folder.file("Marking.mdb"));
    // A file that is not a database shows no message box. Instead it shows exactly one error box
    // with some text.
    folder.writeFile("Marking.mdb", "not a database");
    write();
    EXPECT_TRUE(services.messagesShown.isEmpty());
    ASSERT_EQ(services.errorsShown.size(), 1);
    EXPECT_FALSE(services.errorsShown[0].isEmpty());
}

TEST_F(LoadingScreen, AStoredMaximumThatIsNoWholeNumberStopsBeforeAnyRow)
{
    marktable::insertMark(41.5, "odd");
    choose("a\n");
    write();
    EXPECT_EQ(services.errorsShown, QStringList({ "'41.5' is not a valid integer value" }));
    // The odd maximum stops the write before any insert, so only the seeded row remains.
    EXPECT_EQ(marktable::count(), 1);
}

TEST_F(LoadingScreen, RunningNumbersGoOnPast32BitsAndAMaximumOutOfRangeStopsBeforeAnyRow)
{
    marktable::insertMark(2147483647, "highest");
    choose("a\nb\n");
    write();
    EXPECT_EQ(services.messagesShown, QStringList({ "Готово!" }));
    QStringList numbers;
    for (const QVariantList &r : marktable::rows("select Namber from Marking order by id"))
        numbers << QString::number(r[0].toLongLong());
    // Numbers past the 32-bit maximum continue without wrapping, which is why they are read back
    // as long long.
    EXPECT_EQ(numbers, QStringList({ "2147483647", "2147483648", "2147483649" }));

    const struct {
        double stored;
        QString error;
    } outOfRange[] = {
        { 1e300, "'1e+300' is not a valid integer value" },
        { std::numeric_limits<double>::infinity(), "'inf' is not a valid integer value" },
        { 1e18, "'1e+18' is not a valid integer value" },
    };
    for (const auto &c : outOfRange) {
        // The table is emptied so the seeded value alone is the maximum.
        marktable::exec("delete from Marking");
        marktable::insertMark(c.stored, "highest");
        write();
        EXPECT_EQ(services.errorsShown, QStringList({ c.error }));
        EXPECT_EQ(marktable::count(), 1);
    }
}

TEST_F(LoadingScreen, AMillionLinesAndBinaryGarbageLoadWithoutHarm)
{
    QByteArray big;
    big.reserve(12'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        big += "01046501172404082" + QByteArray::number(i) + "\n";
    choose(big);
    // A million lines give a million rows plus the header, and the last row is numbered 1000000.
    EXPECT_EQ(grid().rowCount(), 1'000'001);
    EXPECT_EQ(grid().cell(0, 1'000'000), "1000000");

    QByteArray garbage;
    // Bytes computed from their index fill all 256 values in no textual pattern. Loading them must
    // still give at least one row and no message.
    for (int i = 0; i < 65536; ++i)
        garbage.append(char((i * 2654435761u) >> 24));
    choose(garbage);
    EXPECT_GT(grid().rowCount(), 1);
    EXPECT_TRUE(services.messagesShown.isEmpty());
}

TEST_F(LoadingScreen, AFileLargerThanTheMemoryLeftGivesTheLoadError)
{
    QFile big(folder.file("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(512) << 20)); // sparse: no room on disk needed
    big.close();
    // The file is queued directly, so the click below loads it under the address-space cap.
    services.fileNames.push_back(big.fileName());
    {
        AddressSpaceLimit limit(qint64(128) << 20); // little room above what the process uses
        mouse::clickPicture(ui().Image1, ui().Image2);
    }
    EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка загрузки файла" }));
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(LoadingScreen, AFileWhoseRowsOutgrowTheMemoryLeftShowsNoneOfThem)
{
    // Reads in 16 MiB, but its eight million rows take more than ten times that in the grid.
    folder.writeFile("short.txt", QByteArray(8 << 20, '\n').replace('\n', "a\n"));
    services.fileNames.push_back(folder.file("short.txt"));
    {
        AddressSpaceLimit limit(qint64(96) << 20);
        mouse::clickPicture(ui().Image1, ui().Image2);
    }
    EXPECT_EQ(services.messagesShown, QStringList({ "Ошибка загрузки файла" }));
    EXPECT_EQ(grid().rowCount(), 1);
    // The header row survives the failed load.
    EXPECT_EQ(grid().cell(1, 0), "Марка");
    // The screen still loads normally after running out of memory.
    choose("a\nb\n");
    EXPECT_EQ(gridCodes(), QStringList({ "a", "b" }));
}
