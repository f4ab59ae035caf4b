/*
 * Checks the marking store against a real SQLite file in a temporary executable folder. The tests
 * cover creating the Marking table and its goods index, opening it through LocalConnection, and
 * the MarkStore gateway: reads into grids, inserts, flag updates, groups and commit batches. They
 * also check the wording given for file errors. Most tests create the file with store::creatBased
 * and then check results through MarkStore, through the marktable helpers that run SQL on the same
 * file, or both. The MarkStoreGateway fixture opens one connection after creation and closes it at
 * teardown. TableLock, ForeignWrite and UnprivilegedFileAccess hold the file from outside the
 * tested connection or restrict it.
 */
#include "store/MarkStore.h"

#include "common/Error.h"
#include "common/ExecutableFolder.h"
#include "common/StringGridModel.h"
#include "store/MarkRows.h"

#include "MarkTable.h"
#include "SmallDisk.h"
#include "TempExeFolder.h"
#include "UnprivilegedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

TEST(MarkStore, CreatesTheTableWithThirteenColumnsInOrderAndTheGoodsIndexOnly)
{
    TempExeFolder folder;
    // creatBased places Marking.mdb in the folder TempExeFolder sets up, which is why the path
    // comes from folder.file().
    store::creatBased();
    ASSERT_TRUE(QFileInfo::exists(folder.file("Marking.mdb")));

    QStringList columns, types;
    for (const QVariantList &c : marktable::rows("PRAGMA table_info(Marking)")) {
        columns << c[1].toString();
        types << c[2].toString();
    }
    EXPECT_EQ(columns,
        QStringList({ "id", "Namber", "Marking", "model", "size", "price", "barcode", "print", "unload",
            "goodid", "goodname", "goodcode", "objectid" }));
    // Only the first three declared types are pinned: the key as INTEGER, the number as REAL and
    // the code as TEXT.
    EXPECT_EQ(types.mid(0, 3), QStringList({ "INTEGER", "REAL", "TEXT" }));
    // Exactly one index is expected in sqlite_master, so the AUTOINCREMENT key must add no named
    // index of its own.
    EXPECT_EQ(marktable::rows("select name from sqlite_master where type='index'"),
        QList<QVariantList>({ { "MarkingGoods" } }));
    // The index columns come in seqno order, goodid before objectid, matching the goodid/objectid
    // pairs that attachedCount looks up.
    EXPECT_EQ(marktable::rows("select name from pragma_index_info('MarkingGoods') order by seqno"),
        QList<QVariantList>({ { "goodid" }, { "objectid" } }));
    // The index must not be unique, since several marks share one goods item and object (a count
    // of 2 below).
    EXPECT_EQ(marktable::rows("select \"unique\" from pragma_index_list('Marking')"),
        QList<QVariantList>({ { 0 } }));
    EXPECT_EQ(
        marktable::rows("select name from sqlite_master where type='table' and name='Marking'").size(), 1);
}

TEST(MarkStore, NumbersRowsItselfAndStoresNamberAsANumber)
{
    TempExeFolder folder;
    store::creatBased();
    // Namber is bound as text, yet the REAL column stores it as a real, as the typeof check shows.
    marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (?, ?)", { QStringLiteral("7"), "a" });
    marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (?, ?)", { QStringLiteral("8"), "a" });
    const auto rows = marktable::rows("select id, Namber, typeof(Namber) from Marking order by id");
    ASSERT_EQ(rows.size(), 2);
    // Only the id column is left out, so the engine numbers the rows and the two ids must differ.
    EXPECT_NE(rows[0][0], rows[1][0]);
    EXPECT_EQ(rows[0][1].toDouble(), 7.0);
    EXPECT_EQ(rows[0][2].toString(), "real");
    // max() keeps the real type, which is what highestNumber has to turn back into text.
    EXPECT_EQ(marktable::rows("select typeof(max(namber)) from Marking")[0][0].toString(), "real");
}

TEST(MarkStore, RefusesTextsLongerThan255Characters)
{
    TempExeFolder folder;
    store::creatBased();
    const QString nul(1, QChar(0));
    const QString latin200(200, u'a');
    const QString astral = QString::fromUcs4(U"\U0001F45F"); // one character, two UTF-16 units
    const auto repeated = [](const QString &text, int times) { return text.repeated(times); };
    // Every character counts, those past a NUL too, however many bytes each takes.
    const struct {
        const char *name;
        QString text;
        bool stored;
    } cases[] = {
        { "255 Latin", QString(255, u'x'), true },
        { "256 Latin", QString(256, u'x'), false },
        { "300 Latin", QString(300, u'x'), false },
        { "255 Cyrillic", QString(255, u'я'), true },
        { "256 Cyrillic", QString(256, u'я'), false },
        { "a NUL and 253 Latin", "a" + nul + QString(253, u'x'), true },
        { "a NUL and 254 Latin", "a" + nul + QString(254, u'x'), false },
        { "200 Latin, a NUL, 50 Cyrillic", latin200 + nul + QString(50, u'я'), true },
        { "200 Latin, a NUL, 54 Cyrillic", latin200 + nul + QString(54, u'я'), true },
        { "200 Latin, a NUL, 55 Cyrillic", latin200 + nul + QString(55, u'я'), false },
        { "255 NULs", QString(255, QChar(0)), true },
        { "256 NULs", QString(256, QChar(0)), false },
        { "a NUL and 254 astral", nul + repeated(astral, 254), true },
        { "a NUL and 255 astral", nul + repeated(astral, 255), false },
        { "a NUL and 10 000 Latin", nul + QString(10'000, u'x'), false },
    };
    // The same 255-character limit applies to the code, goods name and object columns alike.
    for (const char *column : { "Marking", "goodname", "objectid" }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(column) + ": " + c.name);
            // The table is emptied for each case, so the read-back finds exactly the one row just
            // inserted.
            marktable::exec("DELETE FROM Marking");
            const QString insert = QStringLiteral("INSERT INTO Marking (%1) VALUES (?)").arg(column);
            if (!c.stored) {
                // A refused text surfaces as std::runtime_error from marktable::exec, and nothing
                // is read back for it.
                EXPECT_THROW(marktable::exec(insert, { c.text }), std::runtime_error);
                continue;
            }
            EXPECT_NO_THROW(marktable::exec(insert, { c.text }));
            const QList<QVariantList> rows
                = marktable::rows(QStringLiteral("select %1 from Marking").arg(column));
            ASSERT_EQ(rows.size(), 1);
            // The whole text is compared, so a NUL and everything after it must survive the round
            // trip unchanged.
            EXPECT_EQ(rows[0][0].toString(), c.text);
        }
    }
}

TEST(MarkStore, ConnectionNeverCreatesAMissingFileAndRefusesAFileThatIsNoDatabase)
{
    TempExeFolder folder;
    {
        store::LocalConnection connection("test");
        // Opening must fail, not create the file, and must leave an error text; openOrThrow turns
        // the same failure into common::Error.
        EXPECT_FALSE(connection.open());
        EXPECT_FALSE(connection.lastError().isEmpty());
        EXPECT_THROW(connection.openOrThrow(), common::Error);
    }
    // The failed attempts leave no file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Marking.mdb")));

    // The file holds 3400 bytes of plain text (34 bytes repeated 100 times), so it exists but is
    // not a database.
    folder.writeFile("Marking.mdb", QByteArray("this is not a database, only text\n").repeated(100));
    store::LocalConnection connection("test");
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.isOpen());
}

TEST(MarkStore, ConnectionOpensAndClosesTheExistingFile)
{
    TempExeFolder folder;
    store::creatBased();
    store::LocalConnection connection("test");
    ASSERT_TRUE(connection.open()) << connection.lastError().toStdString();
    // An empty table reads as "0" rather than nullopt; nullopt is kept for a failed statement, as
    // a later test shows.
    EXPECT_EQ(store::MarkStore(connection).highestNumber(), std::optional<QString>("0"));
    connection.close();
    EXPECT_FALSE(connection.isOpen());
}

namespace {

// True when sqlite_master lists the MarkingGoods index, whichever connection made it.
bool hasGoodsIndex()
{
    return !marktable::rows("select name from sqlite_master where type='index' and name='MarkingGoods'")
                .isEmpty();
}

// The count of attached marks, and whether the engine finds it through the goods index.
struct CountCase {
    const char *goodId;
    const char *objectId;
    qint64 count;
};
// Matches are exact text: "05", "017", a trailing space and a different letter case each count 0.
// The text with quotes also counts 0 because the values are bound, not spliced. The counts fit the
// five rows the index test inserts: two for 17/5 and one each for 17/6, Товар/Склад and 0/0.
const CountCase CountCases[] = {
    { "17", "5", 2 },
    { "17", "6", 1 },
    { "17", "05", 0 },
    { "017", "5", 0 },
    { "17 ", "5", 0 },
    { "Товар", "Склад", 1 },
    { "товар", "Склад", 0 },
    { "0", "0", 1 },
    { "17' or '1'='1", "5", 0 },
};

// Runs every CountCases pair through attachedCount and names the pair when a count differs.
void expectCounts(const store::LocalConnection &connection)
{
    store::MarkStore marks(connection);
    for (const CountCase &c : CountCases)
        EXPECT_EQ(marks.attachedCount(c.goodId, c.objectId), std::optional<qint64>(c.count))
            << c.goodId << " / " << c.objectId;
}

// Builds the query plan of a count grouped by goodid and objectid. The fourth column of each
// EXPLAIN QUERY PLAN row is its detail text, and the result is true only when that text names
// MarkingGoods.
bool countUsesTheIndex()
{
    QString plan;
    for (const QVariantList &row : marktable::rows("EXPLAIN QUERY PLAN SELECT count (id) FROM Marking where "
                                                   "goodid='17' and objectid='5' group by goodid,objectid"))
        plan += row.value(3).toString() + "\n";
    return plan.contains("INDEX MarkingGoods");
}

} // namespace

TEST(MarkStore, AFileOfAnOlderBuildGetsTheGoodsIndexWhenOpenedAndCountsTheSame)
{
    TempExeFolder folder;
    store::creatBased();
    for (const QStringList &goods : QList<QStringList> {
             { "17", "5" }, { "17", "5" }, { "17", "6" }, { "Товар", "Склад" }, { "0", "0" } })
        marktable::exec("INSERT INTO Marking (Namber, Marking, goodid, objectid) VALUES (1, 'c', ?, ?)",
            { goods[0], goods[1] });
    // Dropping the index makes a file without it, and the plan check confirms that counting now
    // scans the table.
    marktable::exec("DROP INDEX MarkingGoods");
    ASSERT_FALSE(countUsesTheIndex());

    {
        // Another program writes meanwhile: the file is used as it is, without waiting.
        const TableLock lock(TableLock::Kind::Write);
        store::LocalConnection connection("older-file-held");
        ASSERT_TRUE(connection.open()) << connection.lastError().toStdString();
        // While the other writer holds the file, the open still succeeds but leaves the index
        // unmade. The counts must then come out the same without it.
        EXPECT_FALSE(hasGoodsIndex());
        expectCounts(connection);
    }

    // A fresh open without the lock adds the index, and the plan now uses it.
    store::LocalConnection connection("older-file");
    ASSERT_TRUE(connection.open()) << connection.lastError().toStdString();
    EXPECT_TRUE(hasGoodsIndex());
    EXPECT_TRUE(countUsesTheIndex());
    expectCounts(connection);
    store::MarkStore marks(connection);
    // writeBack takes the row id, goods id, goods name, goods code and object id. It moves row 1
    // from goods 17 to 18 in object 5, so the 17/5 count drops from 2 to 1.
    EXPECT_TRUE(marks.writeBack("1", "18", "Туфли", "K1", "5"));
    EXPECT_EQ(marks.attachedCount("18", "5"), std::optional<qint64>(1));
    EXPECT_EQ(marks.attachedCount("17", "5"), std::optional<qint64>(1));
}

TEST(MarkStore, AFileWhoseTableLacksTheGoodsColumnsOpensWithoutTheIndex)
{
    TempExeFolder folder;
    store::creatBased();
    // A creation that stopped after the first columns.
    marktable::exec("DROP TABLE Marking");
    // Only the key, number and code columns remain, so a goods lookup has no column to run on.
    marktable::exec("CREATE TABLE Marking (id INTEGER PRIMARY KEY AUTOINCREMENT, Namber REAL, Marking TEXT)");
    marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (1, 'c')");

    store::LocalConnection connection("short-table");
    ASSERT_TRUE(connection.open()) << connection.lastError().toStdString();
    EXPECT_FALSE(hasGoodsIndex());
    store::MarkStore marks(connection);
    // highestNumber still works on the short table and reads the stored 1 as "1".
    EXPECT_EQ(marks.highestNumber(), std::optional<QString>("1"));
    // The count statement fails on the missing goodid column and gives nullopt rather than 0.
    EXPECT_EQ(marks.attachedCount("17", "5"), std::nullopt);
}

namespace {

// A created store with a gateway on an open connection.
class MarkStoreGateway : public ::testing::Test {
protected:
    // The file must exist before openOrThrow, because a connection never creates it; a failure to
    // open throws and fails the test at setup.
    MarkStoreGateway()
    {
        store::creatBased();
        connection.openOrThrow();
    }
    ~MarkStoreGateway() override { connection.close(); }

    // Marks given as model and barcode; ids are 1, 2, ... in that order.
    void insertModels(const QList<std::pair<QString, QString>> &marks)
    {
        // Namber counts up from 1 with each mark; the ids match because the table starts empty.
        int number = 1;
        for (const auto &[model, barcode] : marks)
            marktable::exec(
                "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
                " goodid, goodname, goodcode, objectid) VALUES (?,?,?,'-','Нет',?,'0','0','0','0','0','0')",
                { number++, "code", model, barcode });
    }
    // Returns one column's values as text in id order. The name is spliced into the statement, so
    // an expression such as length(...) can be passed in its place.
    QStringList column(const QString &name)
    {
        QStringList values;
        for (const QVariantList &row : marktable::rows("select " + name + " from Marking order by id"))
            values << row[0].toString();
        return values;
    }

    TempExeFolder folder;
    // Declared after folder, so the connection is made once the temporary folder is in place and
    // closed before that folder goes away.
    store::LocalConnection connection { "gateway-test" };
};

} // namespace

TEST_F(MarkStoreGateway, InsertsBoundValuesAndNumbersOnFromTheHighest)
{
    {
        store::MarkStore marks(connection);
        // On an empty table the highest number is "0", so numbering starts after it.
        EXPECT_EQ(marks.highestNumber(), std::optional<QString>("0"));
        ASSERT_TRUE(marks.prepareInsert());
        // Quotes and statement text in the values are bound, not spliced, and are stored
        // literally; the table survives.
        ASSERT_TRUE(marks.insert("41", "01'x", "M'; drop table Marking; --", "'x"));
        // Null QStrings are stored as empty texts, not as NULL, which the two checks on row 2 pin
        // down.
        ASSERT_TRUE(marks.insert("42", QString(), QString(), QString()));
        // The highest number follows the largest Namber inserted, 42.
        EXPECT_EQ(marks.highestNumber(), std::optional<QString>("42"));
    }
    const auto rows
        = marktable::rows("select Namber, Marking, model, size, price, barcode, print, unload, goodid,"
                          " goodname, goodcode, objectid from Marking order by id");
    ASSERT_EQ(rows.size(), 2);
    // The columns insert does not take get fixed values: size "-", price "Нет", and "0" for print,
    // unload and the four goods columns. Namber comes back as the real 41.0.
    EXPECT_EQ(rows[0],
        QVariantList(
            { 41.0, "01'x", "M'; drop table Marking; --", "-", "Нет", "'x", "0", "0", "0", "0", "0", "0" }));
    EXPECT_EQ(rows[1][1].toString(), "");
    EXPECT_FALSE(rows[1][1].isNull());
}

TEST_F(MarkStoreGateway, StoresEveryTextAsGivenWhetherItRepeatsOrChangesRowByRow)
{
    // One model object on every row, then texts made afresh for each row at the same length
    // (the same memory may come back), of every kind: ASCII, Cyrillic, an astral character
    // (a surrogate pair) and a lone surrogate.
    const QString model = QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ");
    const QString kinds[] = { QStringLiteral("code%1"), QStringLiteral("Код%1"),
        QString::fromUtf8("\xF0\x9D\x84\x9E%1"), QString(QChar(0xD800)) + QStringLiteral("%1") };
    QStringList codes;
    {
        store::MarkStore marks(connection);
        ASSERT_TRUE(marks.prepareInsert());
        for (int i = 0; i < 40; ++i) {
            // The code is kinds[i % 4] filled with i % 10, so the pattern repeats every 20 rows
            // and each code appears twice. For example, i = 5 gives "Код5" and i = 25 gives "Код5"
            // again.
            const QString code = kinds[i % 4].arg(i % 10);
            codes << code;
            // Rows 0 to 29 share one model object, and rows 30 to 39 each get a fresh text such as
            // "Код30".
            ASSERT_TRUE(marks.insert(QString::number(i + 1), code, i < 30 ? model : kinds[1].arg(i), code));
        }
    }
    // A lone surrogate is stored as the engine converts it when the driver binds it.
    for (int i = 3; i < 40; i += 4)
        marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (0, ?)", { codes[i] });
    const auto rows
        = marktable::rows("select Marking, model, barcode, hex(Marking) from Marking order by id");
    // 40 rows through insert plus 10 copies of the lone-surrogate codes make 50.
    ASSERT_EQ(rows.size(), 50);
    for (int i = 0; i < 40; ++i) {
        if (i % 4 == 3) {
            // A lone-surrogate row is compared by hex bytes with its copy, for example row 3 with
            // row 40 and row 39 with row 49.
            EXPECT_EQ(rows[i][3].toString(), rows[40 + i / 4][3].toString()) << i;
            continue;
        }
        EXPECT_EQ(rows[i][0].toString(), codes[i]) << i;
        EXPECT_EQ(rows[i][1].toString(), i < 30 ? model : kinds[1].arg(i)) << i;
        EXPECT_EQ(rows[i][2].toString(), codes[i]) << i;
    }
}

namespace {

// The grid rows the export grid shows for the marks of Marking, in table order.
QList<QStringList> exportRows(store::MarkStore &marks, bool &read)
{
    common::StringGridModel grid;
    // The marks start at grid row 1; row 0 is not returned.
    store::startGrid(grid, store::MarkGridRow::Variant::Export);
    read = store::readGridRows(marks, store::MarkOrder::AsStored, store::MarkGridRow::Variant::Export, grid);
    QList<QStringList> rows;
    for (int r = 1; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << grid.cell(c, r);
        rows << cells;
    }
    return rows;
}

} // namespace

TEST_F(MarkStoreGateway, AStoredRealReadsInTheGridAndAsTheHighestNumberAsTheDriverGivesIt)
{
    // A whole number within 2^53 reads as its digits ("100000", not the driver's "1e+05");
    // any other value as Qt's own SQLite driver gives it through QSqlQuery.
    enum class Reads { Digits, AsTheDriver };
    // 2^53 is the largest range in which every whole number fits a double exactly; 2^53 + 2 and
    // 1e16 already fall outside it.
    constexpr double TwoTo53 = 9007199254740992.0;
    const struct {
        const char *name;
        double stored;
        Reads reads;
    } cases[] = {
        { "whole", 41.0, Reads::Digits },
        { "beyond 32 bits", 2147483647.0, Reads::Digits },
        { "the driver's 1e+05", 100000.0, Reads::Digits },
        { "1e15", 1e15, Reads::Digits },
        { "2^53", TwoTo53, Reads::Digits },
        { "-2^53", -TwoTo53, Reads::Digits },
        { "fifteen nines", 999999999999999.0, Reads::Digits },
        { "fraction", 41.5, Reads::AsTheDriver },
        { "beyond 2^53", 1e300, Reads::AsTheDriver },
        { "2^53 + 2", TwoTo53 + 2, Reads::AsTheDriver },
        { "1e16", 1e16, Reads::AsTheDriver },
        { "-1e16", -1e16, Reads::AsTheDriver },
        { "eighteen digits", 123456789012345678.0, Reads::AsTheDriver },
        { "1e20", 1e20, Reads::AsTheDriver },
        { "-1e300", -1e300, Reads::AsTheDriver },
        { "largest", std::numeric_limits<double>::max(), Reads::AsTheDriver },
        { "infinite", std::numeric_limits<double>::infinity(), Reads::AsTheDriver },
        { "minus infinite", -std::numeric_limits<double>::infinity(), Reads::AsTheDriver },
        { "eight digits", 1.2345678, Reads::AsTheDriver },
        { "a tenth", 0.1, Reads::AsTheDriver },
        { "a third", 1.0 / 3, Reads::AsTheDriver },
        { "minus two thirds", -2.0 / 3, Reads::AsTheDriver },
        { "1e-7", 1e-7, Reads::AsTheDriver },
        { "twelve digits", 123456.789012, Reads::AsTheDriver },
        { "half past 2^52", 4503599627370495.5, Reads::AsTheDriver },
        { "smallest", std::numeric_limits<double>::denorm_min(), Reads::AsTheDriver },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        marktable::exec("delete from Marking");
        marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (?, 'c')", { c.stored });
        const QList<QVariantList> stored = marktable::rows("select Namber from Marking");
        ASSERT_EQ(stored.size(), 1);
        const QVariant &driver = stored[0][0];
        // The value must come back from the driver as a double; otherwise the expected text would
        // rest on some other conversion.
        ASSERT_EQ(driver.typeId(), QMetaType::Double);
        const QString text
            = c.reads == Reads::Digits ? QString::number(driver.toLongLong()) : driver.toString();

        // highestNumber and the grid's Namber cell must give the same text for the one stored
        // value.
        store::MarkStore marks(connection);
        EXPECT_EQ(marks.highestNumber(), std::optional<QString>(text)) << text.toStdString();
        bool read = false;
        const QList<QStringList> rows = exportRows(marks, read);
        ASSERT_TRUE(read);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][store::MarkGridRow::Namber].toStdString(), text.toStdString());
    }
}

TEST_F(MarkStoreGateway, ClearsAndReportsAFailedStatement)
{
    insertModels({ { "A", "1" }, { "B", "2" } });
    store::MarkStore marks(connection);
    EXPECT_TRUE(marks.clear());
    EXPECT_EQ(marktable::count(), 0);
    // With the table gone, every call must report failure, either false or nullopt, and leave an
    // error text.
    marktable::exec("DROP TABLE Marking");
    EXPECT_FALSE(marks.clear());
    EXPECT_FALSE(marks.lastError().isEmpty());
    EXPECT_EQ(marks.highestNumber(), std::nullopt);
    EXPECT_FALSE(marks.prepareInsert());
    EXPECT_FALSE(marks.setPrinted("1"));
    EXPECT_EQ(marks.models(), std::nullopt);
}

TEST_F(MarkStoreGateway, ReadsEveryFieldIntoGridRowsInEitherOrder)
{
    marktable::exec(
        "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload, goodid,"
        " goodname, goodcode, objectid) VALUES (2,'c2','m','s','p','b','1','0','g','n','k','o')");
    // The second row sets only Namber and Marking, so its other columns are NULL.
    marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (1,'c1')");
    store::MarkStore marks(connection);
    using store::MarkGridRow;
    const auto codes = [](const common::StringGridModel &grid) {
        QStringList column;
        for (int r = 1; r < grid.rowCount(); ++r)
            column << grid.cell(MarkGridRow::Marking, r);
        return column;
    };
    common::StringGridModel stored;
    store::startGrid(stored, MarkGridRow::Variant::Export);
    ASSERT_TRUE(store::readGridRows(marks, store::MarkOrder::AsStored, MarkGridRow::Variant::Export, stored));
    common::StringGridModel byNumber;
    store::startGrid(byNumber, MarkGridRow::Variant::Printing);
    ASSERT_TRUE(
        store::readGridRows(marks, store::MarkOrder::ByNumber, MarkGridRow::Variant::Printing, byNumber));
    // AsStored keeps insert order, so c2 comes first; ByNumber sorts on Namber, so c1 comes first.
    EXPECT_EQ(codes(stored), QStringList({ "c2", "c1" }));
    EXPECT_EQ(codes(byNumber), QStringList({ "c1", "c2" }));
    QStringList first;
    for (int c = 0; c < stored.columnCount(); ++c)
        first << stored.cell(c, 1);
    // Grid order: number, code, model, size, price, barcode, print, id, unload, goods columns.
    EXPECT_EQ(first, QStringList({ "2", "c2", "m", "s", "p", "b", "Да", "1", "Нет", "g", "n", "k", "o" }));
    // The Printing grid has 12 columns against the Export grid's 13.
    EXPECT_EQ(byNumber.columnCount(), 12);
}

TEST_F(MarkStoreGateway, ListsModelsAndModelBarcodePairs)
{
    insertModels({ { "B", "2" }, { "A", "1" }, { "B", "2" }, { "B", "3" }, { "A'x", "9" } });
    store::MarkStore marks(connection);
    // models() gives each distinct model once, sorted; "A'x" falls between "A" and "B".
    EXPECT_EQ(marks.models(), std::optional<QStringList>({ "A", "A'x", "B" }));
    using Pair = std::pair<QString, QString>;
    using Pairs = QList<Pair>;
    // Pairs are distinct and sorted, so ("B","2"), inserted twice, appears once.
    EXPECT_EQ(marks.modelBarcodePairs(std::nullopt),
        std::optional<Pairs>(Pairs { Pair("A", "1"), Pair("A'x", "9"), Pair("B", "2"), Pair("B", "3") }));
    EXPECT_EQ(marks.modelBarcodePairs("B"), std::optional<Pairs>(Pairs { Pair("B", "2"), Pair("B", "3") }));
    EXPECT_EQ(marks.modelBarcodePairs("A'x"), std::optional<Pairs>(Pairs { Pair("A'x", "9") }));
    // The model filter matches case exactly; "b" finds nothing and gives an empty list, not
    // nullopt.
    EXPECT_EQ(marks.modelBarcodePairs("b"), std::optional<Pairs>(Pairs {}));
}

TEST_F(MarkStoreGateway, SetsTheFlagsOfOneRowOrOfAModel)
{
    insertModels({ { "A", "1" }, { "B", "2" }, { "A'x", "3" }, { "A", "4" } });
    store::MarkStore marks(connection);
    EXPECT_TRUE(marks.setPrinted("2"));
    EXPECT_TRUE(marks.setPrinted("4"));
    // True for id 99, which matches no row: success means the statement ran, not that a row
    // changed.
    EXPECT_TRUE(marks.setPrinted("99"));
    EXPECT_EQ(column("print"), QStringList({ "0", "1", "0", "1" }));
    // setIntroduced marks its row through the price column, as the "Да" in row 3 shows.
    EXPECT_TRUE(marks.setIntroduced("3"));
    EXPECT_EQ(column("price"), QStringList({ "Нет", "Нет", "Да", "Нет" }));
    // A model matches exactly, so "A'x" leaves the two "A" rows alone, and "A" then leaves "A'x"
    // unchanged.
    EXPECT_TRUE(marks.setUnloaded("A'x"));
    EXPECT_EQ(column("unload"), QStringList({ "0", "0", "1", "0" }));
    EXPECT_TRUE(marks.setUnloaded("A"));
    EXPECT_EQ(column("unload"), QStringList({ "1", "0", "1", "1" }));
    // nullopt applies to every row whatever its model.
    EXPECT_TRUE(marks.setUnloaded(std::nullopt));
    EXPECT_EQ(column("unload"), QStringList({ "1", "1", "1", "1" }));
}

TEST_F(MarkStoreGateway, CountsAttachedMarksAndWritesTheGoodsItemBack)
{
    insertModels({ { "A", "1" }, { "A", "2" }, { "A", "3" } });
    store::MarkStore marks(connection);
    EXPECT_EQ(marks.attachedCount("17", "5"), std::optional<qint64>(0));
    EXPECT_TRUE(marks.writeBack("1", "17", "Туфли 'Лето'", "K1", "5"));
    EXPECT_TRUE(marks.writeBack("3", "17", "Туфли 'Лето'", "K1", "5"));
    EXPECT_TRUE(marks.writeBack("2", "17", "Туфли", "K1", "6"));
    EXPECT_EQ(marks.attachedCount("17", "5"), std::optional<qint64>(2));
    EXPECT_EQ(marks.attachedCount("17", "6"), std::optional<qint64>(1));
    // A quoted text that would widen the match if spliced in counts nothing.
    EXPECT_EQ(marks.attachedCount("17' or '1'='1", "5"), std::optional<qint64>(0));
    EXPECT_EQ(
        marktable::rows("select unload, goodid, goodname, goodcode, objectid from Marking where id=1")[0],
        QVariantList({ "1", "17", "Туфли 'Лето'", "K1", "5" }));
}

TEST_F(MarkStoreGateway, AGroupLastsWhenCommittedAndNotWhenRolledBack)
{
    insertModels({ { "A", "1" }, { "A", "2" }, { "A", "3" } });
    store::MarkStore marks(connection);
    ASSERT_TRUE(marks.beginGroup());
    EXPECT_TRUE(marks.setIntroduced("1"));
    // A rolled-back group leaves no change behind.
    marks.rollbackGroup();
    EXPECT_EQ(column("price"), QStringList({ "Нет", "Нет", "Нет" }));

    ASSERT_TRUE(marks.beginGroup());
    EXPECT_TRUE(marks.setIntroduced("1"));
    EXPECT_TRUE(marks.setIntroduced("3"));
    // column() reads through marktable, which does not see the group's change until the commit.
    EXPECT_EQ(column("price"), QStringList({ "Нет", "Нет", "Нет" })) << "not visible before the commit";
    EXPECT_TRUE(marks.commitGroup());
    EXPECT_EQ(column("price"), QStringList({ "Да", "Нет", "Да" }));
}

TEST_F(MarkStoreGateway, AFailedCommitDropsTheGroupAndTheNextOneWorks)
{
    insertModels({ { "A", "1" }, { "A", "2" } });
    // Without the write-ahead log a reader keeps a writer from committing.
    connection.close();
    // The journal mode is set on the file while the fixture's connection is closed, and the reopen
    // then picks it up.
    marktable::exec("PRAGMA journal_mode=DELETE");
    connection.openOrThrow();
    store::MarkStore marks(connection);
    ASSERT_TRUE(marks.beginGroup());
    EXPECT_TRUE(marks.setIntroduced("1"));
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "gateway-reader");
        reader.setDatabaseName(store::databasePath());
        ASSERT_TRUE(reader.open());
        QSqlQuery read(reader);
        // BEGIN and a read that has produced a row keep the reader's shared lock until its
        // ROLLBACK, so the writer cannot commit meanwhile.
        ASSERT_TRUE(read.exec("BEGIN") && read.exec("SELECT count(*) FROM Marking") && read.next());
        // The commit fails while the reader holds the file and leaves an error text.
        EXPECT_FALSE(marks.commitGroup());
        EXPECT_FALSE(marks.lastError().isEmpty());
        read.exec("ROLLBACK");
        // The query is released before close() so that the named connection can close, and
        // removeDatabase runs after the handle leaves scope.
        read = QSqlQuery();
        reader.close();
    }
    QSqlDatabase::removeDatabase("gateway-reader");
    // The failed commit dropped the group's change, and the next group below starts cleanly.
    EXPECT_EQ(column("price"), QStringList({ "Нет", "Нет" }));

    ASSERT_TRUE(marks.beginGroup());
    EXPECT_TRUE(marks.setIntroduced("2"));
    EXPECT_TRUE(marks.commitGroup());
    EXPECT_EQ(column("price"), QStringList({ "Нет", "Да" }));
}

TEST_F(MarkStoreGateway, ABatchCommitsEveryGivenRowsAndCountsOnlyTheRowsThatLast)
{
    insertModels({ { "A", "1" }, { "A", "2" }, { "A", "3" }, { "A", "4" }, { "A", "5" } });
    // Without the write-ahead log a reader keeps a writer from committing.
    connection.close();
    marktable::exec("PRAGMA journal_mode=DELETE");
    connection.openOrThrow();
    store::MarkStore marks(connection);
    {
        // The batch commits after every 2 rows that rowDone counts.
        store::CommitBatch batch(marks, 2);
        const auto flag = [&](const char *id) { return marks.setIntroduced(id) && batch.rowDone(); };
        EXPECT_TRUE(flag("1"));
        // After one row nothing is committed yet, so the outside read still sees "Нет" everywhere.
        EXPECT_EQ(column("price"), QStringList({ "Нет", "Нет", "Нет", "Нет", "Нет" }));
        EXPECT_TRUE(flag("2"));
        EXPECT_EQ(batch.committedRows(), 2);
        {
            const TableLock reader(TableLock::Kind::Read);
            // Row 3 joins the second batch while the reader holds the file; row 4 completes it,
            // and that commit fails.
            EXPECT_TRUE(flag("3"));
            EXPECT_FALSE(flag("4")) << "the second batch's commit fails";
        }
        // The failed batch adds nothing, so rows 3 and 4 are lost and the count stays at 2.
        EXPECT_EQ(batch.committedRows(), 2);
        EXPECT_TRUE(flag("5"));
        EXPECT_TRUE(batch.finish());
        // Row 5 starts a new batch, and finish() commits it: 2 + 1 = 3 rows lasted, which are ids
        // 1, 2 and 5.
        EXPECT_EQ(batch.committedRows(), 3);
    }
    EXPECT_EQ(column("price"), QStringList({ "Да", "Да", "Нет", "Нет", "Да" }));
}

TEST_F(MarkStoreGateway, FlagsManyIdsInTurnAsFarAsTheFirstThatFails)
{
    // More ids than one statement takes: three statements, the last of them short.
    constexpr int Rows = 1203;
    QList<QVariantList> rows;
    for (int i = 1; i <= Rows; ++i)
        rows.append({ i, QStringLiteral("code%1").arg(i) });
    marktable::execRows("INSERT INTO Marking (Namber, Marking, price) VALUES (?, ?, 'Нет')", rows);
    QStringList ascending;
    for (int id = 1; id <= Rows; ++id)
        ascending << QString::number(id);
    QStringList descending(ascending.rbegin(), ascending.rend());
    struct Case {
        const char *name;
        QStringList ids;
        // The trigger aborts the update of this id only, so every id before it in the given order
        // still gets flagged.
        int failingId; // 0: none
        qsizetype flagged;
    };
    const QList<Case> cases = {
        { "All", ascending, 0, Rows },
        { "SomeOfThem", { "7", "1100", "3" }, 0, 3 },
        { "FirstId", ascending, 1, 0 },
        { "InsideTheSecondStatement", ascending, 777, 776 },
        { "LastIdOfTheShortStatement", ascending, Rows, Rows - 1 },
        { "InTheGivenOrder", descending, 1000, Rows - 1000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from all prices reset and at most one trigger.
        marktable::exec("DROP TRIGGER IF EXISTS refuse");
        marktable::exec("update Marking set price='Нет'");
        if (c.failingId != 0)
            marktable::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF price ON Marking"
                                           " WHEN old.id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                .arg(c.failingId));
        store::MarkStore marks(connection);
        ASSERT_TRUE(marks.beginGroup());
        // The return value is how many ids were flagged before the first failure.
        EXPECT_EQ(marks.setIntroduced(c.ids), c.flagged);
        // An error text is left exactly when a trigger refused an id.
        EXPECT_EQ(marks.lastError().isEmpty(), c.failingId == 0);
        // The commit still succeeds, so the rows flagged before the failure are kept in the group.
        EXPECT_TRUE(marks.commitGroup());
        QStringList expected;
        for (qsizetype i = 0; i < c.flagged; ++i)
            expected << c.ids[i];
        // Rows are read back in id order, so the expected ids are sorted numerically too.
        std::sort(expected.begin(), expected.end(),
            [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QStringList flagged;
        for (const QVariantList &row : marktable::rows("select id from Marking where price='Да' order by id"))
            flagged << row[0].toString();
        EXPECT_EQ(flagged, expected);
    }
}

TEST_F(MarkStoreGateway, ManyIdsFlagTheRowsEachIdAloneFlags)
{
    // Ids as the key reads them, plain or not, in runs or not: the list binds some as numbers
    // and takes a run as its range, the single statement binds every one as text.
    QList<QVariantList> rows;
    for (int i = 1; i <= 16; ++i)
        rows.append({ i, QStringLiteral("code%1").arg(i) });
    marktable::execRows("INSERT INTO Marking (Namber, Marking, price) VALUES (?, ?, 'Нет')", rows);
    // The key's ends: one past the highest is no neighbour of the lowest.
    marktable::execRows("INSERT INTO Marking (id, Namber, Marking, price) VALUES (?, 0, 'x', 'Нет')",
        { { Q_INT64_C(9223372036854775807) }, { std::numeric_limits<qint64>::min() } });
    const QList<QStringList> lists = {
        { "3", "010", "0x0c", "1e1", "+5", " 6", "7.0", "-0", "15abc", "16", "-2", "99999999999999999999" },
        { "4", "5", "6", "7" },
        { "5", "7", "7" },
        { "8", "9", "11" },
        { "9", "010", "11" },
        { "12", "11", "10" },
        { "9223372036854775807", "-9223372036854775808" },
    };
    // Returns the flagged ids in order and then resets every price, so each call starts the next
    // check afresh.
    const auto flagged = [&] {
        QStringList all;
        for (const QVariantList &row : marktable::rows("select id from Marking where price='Да' order by id"))
            all << row[0].toString();
        marktable::exec("update Marking set price='Нет'");
        return all;
    };
    store::MarkStore marks(connection);
    for (const QStringList &ids : lists) {
        SCOPED_TRACE(ids.join(' ').toStdString());
        for (const QString &id : ids)
            EXPECT_TRUE(marks.setIntroduced(id)) << id.toStdString();
        const QStringList alone = flagged();
        // Every list must flag at least one row when its ids are used one by one; otherwise the
        // comparison would prove nothing.
        EXPECT_FALSE(alone.isEmpty());
        // The list form returns the number of ids given, duplicates included, so "5", "7", "7"
        // gives 3. The rows it flags must then match those flagged one by one.
        EXPECT_EQ(marks.setIntroduced(ids), ids.size());
        EXPECT_EQ(flagged(), alone);
    }
}

TEST_F(MarkStoreGateway, ManyIdsMeetAnotherConnectionsLockAtTheFirst)
{
    insertModels({ { "A", "1" }, { "A", "2" } });
    store::MarkStore marks(connection);
    {
        const TableLock writer(TableLock::Kind::Write);
        ASSERT_TRUE(marks.beginGroup());
        // Under another connection's write lock the first id already fails, so nothing is flagged,
        // and the busy message is given.
        EXPECT_EQ(marks.setIntroduced(QStringList { "1", "2" }), 0);
        EXPECT_EQ(marks.lastError(), "Файл Marking.mdb занят другой программой. Закройте её и повторите.");
        marks.rollbackGroup();
    }
    // The rolled-back group leaves both prices unchanged.
    EXPECT_EQ(column("price"), QStringList({ "Нет", "Нет" }));
}

TEST_F(MarkStoreGateway, CountsEveryCharacterPastANulAlsoInAFileOfAnOlderBuild)
{
    const QString nul(1, QChar(0));
    const QString longPastNul = "01" + nul + QString(10'000, 'x');
    const QString astral = QString::fromUcs4(U"\U0001F45F"); // one character, two UTF-16 units
    QString limitWithAstral;
    for (int i = 0; i < 255; ++i)
        limitWithAstral += astral;

    // An older build's table counted with length() alone, which stops at a NUL.
    QString olderTable = "CREATE TABLE Marking (id INTEGER PRIMARY KEY AUTOINCREMENT, Namber REAL";
    for (const char *column : { "Marking", "model", "size", "price", "barcode", "print", "unload", "goodid",
             "goodname", "goodcode", "objectid" })
        olderTable += QStringLiteral(", %1 TEXT CHECK (length(%1) <= 255)").arg(QLatin1String(column));
    olderTable += ")";

    // The same checks run first on the table creatBased made and then on the one built above,
    // through the same connection.
    for (const bool older : { false, true }) {
        SCOPED_TRACE(older ? "older file" : "new file");
        if (older) {
            marktable::exec("DROP TABLE Marking");
            marktable::exec(olderTable);
        }
        store::MarkStore marks(connection);
        ASSERT_TRUE(marks.prepareInsert());
        // 10 003 characters, most of them past the NUL, are refused with the length message.
        EXPECT_FALSE(marks.insert("1", longPastNul, "M", "1"));
        EXPECT_EQ(marks.lastError(), "Значение длиннее 255 символов");
        EXPECT_FALSE(marks.insert("1", "c", longPastNul, "1"));
        EXPECT_FALSE(marks.insert("1", "c", "M", longPastNul));
        // "a", a NUL and 253 letters make 255 characters and are stored.
        EXPECT_TRUE(marks.insert("1", "a" + nul + QString(253, 'x'), "M", "1"));
        // 255 astral characters are 510 UTF-16 units but count as 255 and pass; one more character
        // is refused.
        EXPECT_TRUE(marks.insert("2", limitWithAstral, "M", "2"));
        EXPECT_FALSE(marks.insert("3", limitWithAstral + "x", "M", "3"));
        // writeBack refuses an overlong goods name or goods id too.
        EXPECT_FALSE(marks.writeBack("1", "17", longPastNul, "K1", "5"));
        EXPECT_FALSE(marks.writeBack("1", nul + QString(255, 'x'), "Туфли", "K1", "5"));
        // A trailing NUL is kept, so the stored name is six characters with the NUL last.
        EXPECT_TRUE(marks.writeBack("1", "17", "Туфли" + nul, "K1", "5"));
        // 251 characters in 301 bytes.
        const QString pastNul = QString(200, u'a') + nul + QString(50, u'я');
        EXPECT_TRUE(marks.writeBack("2", "17", pastNul, pastNul, "5")) << marks.lastError().toStdString();
        EXPECT_EQ(column("goodname"), QStringList({ "Туфли" + nul, pastNul }));
        EXPECT_EQ(column("Namber"), QStringList({ "1", "2" }));
        // The first code is 255 one-byte characters; the second is 255 astral characters of 4
        // bytes each, 1020 bytes.
        EXPECT_EQ(column("length(CAST(Marking AS BLOB))"), QStringList({ "255", QString::number(255 * 4) }));
    }
}

namespace {

// Another program writing to Marking.mdb: a write transaction held on a thread of its own,
// with a connection of its own, for `hold`.
class ForeignWrite {
public:
    explicit ForeignWrite(std::chrono::milliseconds hold)
    {
        std::promise<void> taken;
        std::future<void> lockTaken = taken.get_future();
        // The lambda takes the promise by reference; this holds because the constructor waits
        // until set_value before the promise goes out of scope.
        m_thread = std::thread([path = store::databasePath(), hold, &taken] {
            const QString name = QStringLiteral("foreign-write");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                db.open();
                QSqlQuery query(db);
                // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
                query.exec("BEGIN IMMEDIATE");
                query.exec("INSERT INTO Marking (Marking) VALUES ('held')");
                // Signalled only after the insert, so the caller's statements meet a held write
                // lock.
                taken.set_value();
                std::this_thread::sleep_for(hold);
                query.exec("COMMIT");
                // The query is released before close(), and removeDatabase runs only once the db
                // handle has left scope.
                query = QSqlQuery();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        // The constructor returns only when the lock is held.
        lockTaken.wait();
    }
    // Joining waits until the commit is done and the other connection has been removed.
    ~ForeignWrite() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace

TEST(MarkStore, AStatementWaitsForAnotherProgramsShortWrite)
{
    using namespace std::chrono_literals;
    TempExeFolder folder;
    store::creatBased();
    store::LocalConnection connection("busy-test");
    ASSERT_TRUE(connection.open());
    {
        // The other write holds for 300 ms, and clear() must wait it out rather than fail.
        ForeignWrite shortWrite(300ms);
        store::MarkStore marks(connection);
        EXPECT_TRUE(marks.clear()) << marks.lastError().toStdString();
    }
    connection.close();
    EXPECT_EQ(marktable::count(), 0); // the clear came after the other program's row
}

TEST(MarkStore, AFileThatIsBusyOrCannotBeWrittenIsSaidInWords)
{
    using namespace std::chrono_literals;
    TempExeFolder folder;
    store::creatBased();
    const QString busy = "Файл Marking.mdb занят другой программой. Закройте её и повторите.";
    const QString readOnly
        = "Файл Marking.mdb открыт только для чтения: нет права записи в файл или в его папку.";
    {
        // The engine's own error for a write that finds the file taken, at once.
        QSqlDatabase impatient = QSqlDatabase::addDatabase("QSQLITE", "impatient");
        // A busy timeout of 0 makes the engine report busy at once instead of waiting for the
        // other write.
        impatient.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        impatient.setDatabaseName(store::databasePath());
        ASSERT_TRUE(impatient.open());
        {
            ForeignWrite write(200ms);
            QSqlQuery query(impatient);
            ASSERT_FALSE(query.exec("delete from Marking"));
            EXPECT_EQ(store::errorText(query.lastError()), busy) << query.lastError().text().toStdString();
            // A missing table maps to its own message, distinct from busy.
            ASSERT_FALSE(query.exec("select * from NoSuchTable"));
            EXPECT_EQ(store::errorText(query.lastError()),
                "Ошибка работы с файлом Marking.mdb: в базе нет нужной таблицы или столбца.");
        }
        impatient.close();
    }
    QSqlDatabase::removeDatabase("impatient");

    // The engine cannot make the file's journal beside it: the folder takes no new file.
    store::LocalConnection connection("read-only-test");
    const auto writable = QFile::permissions(folder.path());
    // Others get read and search rights on the folder but no write, so the file can be reached
    // while no file can be created beside it.
    QFile::setPermissions(folder.path(), writable | QFileDevice::ReadOther | QFileDevice::ExeOther);
    {
        const QString noPermission
            = "Ошибка работы с файлом Marking.mdb: нет прав доступа к файлу или его папке.";
        UnprivilegedFileAccess asNobody;
        // Within this scope both open() and openOrThrow() must give the permission message.
        EXPECT_FALSE(connection.open());
        EXPECT_EQ(connection.lastError(), noPermission);
        try {
            connection.openOrThrow();
            FAIL() << "no error";
        } catch (const common::Error &e) {
            EXPECT_EQ(e.message(), noPermission);
        }
    }
    // The folder's rights are restored so that the later steps and cleanup can write.
    QFile::setPermissions(folder.path(), writable);

    // A folder stands in the journal's place.
    ASSERT_TRUE(QDir().mkdir(folder.file("Marking.mdb-wal")));
    EXPECT_FALSE(connection.open());
    EXPECT_EQ(connection.lastError(), "Ошибка работы с файлом Marking.mdb: на месте файла находится папка.");
    ASSERT_TRUE(QDir().rmdir(folder.file("Marking.mdb-wal")));

    // Nor its shared-memory file: the file reads but takes no write.
    ASSERT_TRUE(QDir().mkdir(folder.file("Marking.mdb-shm")));
    // A folder at the -shm path still lets the file open for reading, but clear() fails with the
    // read-only message.
    ASSERT_TRUE(connection.open()) << connection.lastError().toStdString();
    {
        store::MarkStore marks(connection);
        EXPECT_FALSE(marks.clear());
        EXPECT_EQ(marks.lastError(), readOnly);
    }
    connection.close();
}

TEST(MarkStore, AFullDiskIsSaidInWordsAtOpeningAndAtCreation)
{
    // 256 KiB of tmpfs; mounting needs root, so the test skips elsewhere.
    SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs could be mounted (the test needs root)";
    common::setExecutableFolder(disk.file(QString()));
    // The executable folder is reset on every exit path, skipped or failed included.
    const auto restoreFolder = qScopeGuard([] { common::setExecutableFolder(QString()); });
    store::creatBased();
    marktable::insertMark(1, "code1");
    // Once the disk is full, the open cannot make its side files and reports no space.
    ASSERT_TRUE(disk.fill());

    // Opening needs room for the shared memory beside the file.
    store::LocalConnection connection("full-disk-test");
    EXPECT_FALSE(connection.open());
    EXPECT_EQ(connection.lastError(), "Ошибка работы с файлом Marking.mdb: нет места на диске.");

    // The file and its side files are removed so that creation starts from nothing on the full
    // disk.
    QFile::remove(store::databasePath());
    QFile::remove(store::databasePath() + "-wal");
    QFile::remove(store::databasePath() + "-shm");
    try {
        store::creatBased();
        FAIL() << "no error";
    } catch (const common::Error &e) {
        EXPECT_EQ(e.message(), "Ошибка работы с файлом Marking.mdb: нет места на диске.");
    }
}

TEST(MarkStore, CreationInAFolderThatCannotHoldTheFileRaisesWithTheCause)
{
    TempExeFolder folder;
    // A folder at the file's path makes creation throw with the folder message.
    QDir().mkpath(folder.file("Marking.mdb")); // a folder in the file's place
    try {
        store::creatBased();
        FAIL() << "no error";
    } catch (const common::Error &e) {
        EXPECT_EQ(e.message(), "Ошибка работы с файлом Marking.mdb: на месте файла находится папка.");
    }
    QDir().rmdir(folder.file("Marking.mdb"));

    const auto writable = QFile::permissions(folder.path());
    // Others may read and enter the folder but not write, so creation is expected to throw the
    // permission message.
    QFile::setPermissions(folder.path(), writable | QFileDevice::ReadOther | QFileDevice::ExeOther);
    {
        UnprivilegedFileAccess asNobody;
        try {
            store::creatBased();
            FAIL() << "no error";
        } catch (const common::Error &e) {
            EXPECT_EQ(
                e.message(), "Ошибка работы с файлом Marking.mdb: нет прав доступа к файлу или его папке.");
        }
    }
    QFile::setPermissions(folder.path(), writable);
    // No failed creation leaves a file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Marking.mdb")));
}

TEST_F(MarkStoreGateway, GridRowsShowEachStoredValueAsItsText)
{
    // A table of an older build, without declared types: any value keeps its own type.
    marktable::exec("drop table Marking");
    marktable::exec("create table Marking (id integer primary key, Namber, Marking, model, size, price,"
                    " barcode, print, unload, goodid, goodname, goodcode, objectid)");
    struct Case {
        const char *name;
        const char *values; // Namber to objectid
        // For print and unload, the text "0", integer 0, real 0.0 and blob x'30' show as "Нет",
        // while NULL and '00' show as "Да". Other values show as their text, for example 100000.0
        // as "100000", -0.0 as "0" and x'31' as "1".
        QStringList cells; // the grid's 13 columns, id left out (column 7)
    };
    const Case cases[] = {
        { "as loaded", "100000.0, 'c', 'Остатки', '-', 'Нет', 'b', '0', '1', '0', '0', '0', '0'",
            { "100000", "c", "Остатки", "-", "Нет", "b", "Нет", "Да", "0", "0", "0", "0" } },
        { "numbers", "-0.0, 1.5, 1e20, 7, -3, 2.0, 0, 0.0, 9007199254740993, 12.25, 1e-7, 2",
            { "0", "1.5", "1e+20", "7", "-3", "2", "Нет", "Нет", "9007199254740993", "12.25", "1e-07",
                "2" } },
        { "no values", "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
            { "", "", "", "", "", "", "Да", "Да", "", "", "", "" } },
        { "blobs and odd texts",
            "x'31', x'd0af', 'a' || char(0) || 'b', '', ' 0', 'Ёж', x'30', '00', x'', "
            "'𝄞', '0 ', '«»'",
            { "1", "Я", QString("a") + QChar(0) + "b", "", " 0", "Ёж", "Нет", "Да", "", "𝄞", "0 ", "«»" } },
    };
    // The values are spliced as SQL literals, so each keeps the storage type written in its case.
    for (const Case &c : cases)
        marktable::exec(QStringLiteral("insert into Marking (Namber, Marking, model, size, price, barcode,"
                                       " print, unload, goodid, goodname, goodcode, objectid) values (")
            + c.values + ")");
    store::MarkStore marks(connection);
    bool read = false;
    const QList<QStringList> rows = exportRows(marks, read);
    ASSERT_TRUE(read);
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QStringList expected = cases[i].cells;
        // The id is put back at grid column 7; the integer primary key numbers the rows 1, 2, … in
        // insert order.
        expected.insert(store::MarkGridRow::Id, QString::number(i + 1));
        EXPECT_EQ(rows[i], expected);
    }
}

TEST_F(MarkStoreGateway, GridRowsKeepRepeatedAndChangingTextsApart)
{
    // Texts that repeat in a column, in runs or now and then, among texts that do not; ASCII,
    // Latin-1 and wider.
    QList<QVariantList> marks;
    // model repeats every 11 rows and size changes every 7 rows. price alternates in a 2-to-1
    // pattern, and goodid repeats every 23 rows. Code and barcode differ on every row.
    for (int i = 1; i <= 300; ++i)
        marks << QVariantList { i, QStringLiteral("code%1").arg(i), QStringLiteral("Модель %1").arg(i % 11),
            QStringLiteral("é%1").arg(i / 7), i % 3 ? QStringLiteral("Нет") : QStringLiteral("Да"),
            QStringLiteral("Ш%1").arg(i), i % 2 ? "0" : "1", QStringLiteral("%1").arg(i % 23) };
    marktable::execRows("INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
                        " goodid, goodname, goodcode, objectid) VALUES (?,?,?,?,?,?,?,'0',?,'0','0','0')",
        marks);
    store::MarkStore store(connection);
    bool read = false;
    const QList<QStringList> rows = exportRows(store, read);
    ASSERT_TRUE(read);
    ASSERT_EQ(rows.size(), marks.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &mark = marks[i];
        // print "0" shows as "Нет" and "1" as "Да". unload was inserted as '0' on every row, so it
        // always shows "Нет".
        EXPECT_EQ(rows[i],
            QStringList({ mark[0].toString(), mark[1].toString(), mark[2].toString(), mark[3].toString(),
                mark[4].toString(), mark[5].toString(), mark[6] == "0" ? "Нет" : "Да", QString::number(i + 1),
                "Нет", mark[7].toString(), "0", "0", "0" }))
            << i;
    }
}

TEST_F(MarkStoreGateway, AGridReadThatFailsMidwayKeepsTheRowsBefore)
{
    // Marking as a view whose third row cannot be computed (abs() of the least integer).
    for (int i = 1; i <= 4; ++i)
        marktable::insertMark(i, QStringLiteral("c%1").arg(i));
    // The real table is renamed so that a view can take the Marking name.
    marktable::exec("alter table Marking rename to Stored");
    // abs() of the least 64-bit integer raises an overflow error, so the rows with Namber 3 and 4
    // cannot be read.
    marktable::exec("create view Marking as select id, Namber, case when Namber < 3 then Marking"
                    " else abs(-9223372036854775808) end as Marking, model, size, price, barcode, print,"
                    " unload, goodid, goodname, goodcode, objectid from Stored");
    store::MarkStore marks(connection);
    bool read = true;
    const QList<QStringList> rows = exportRows(marks, read);
    EXPECT_FALSE(read);
    EXPECT_FALSE(marks.lastError().isEmpty());
    // The read fails at the third row but keeps the two rows read before it.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(0, 2), QStringList({ "1", "c1" }));
    EXPECT_EQ(rows[1].mid(0, 2), QStringList({ "2", "c2" }));
}

TEST_F(MarkStoreGateway, AGridReadGivesTheModelListOnlyWhereItsValuesTellIt)
{
    // Models whose byte order differs from their order as UTF-16 (a surrogate pair against a
    // high character), prefixes, an empty text, a NUL inside a text.
    const QStringList models = { "B", "A", "a", "", "AB", "A", "Я", "É", "\xef\xbc\x81", "😀", "B", "Ab" };
    auto fill = [&] {
        for (int number = 1; number <= models.size(); ++number)
            marktable::insertMark(number, QStringLiteral("c%1").arg(number), models[number - 1]);
        // The NUL inside the model adds one more distinct model, making 11: 10 distinct among the
        // twelve above plus this one.
        marktable::exec(
            "INSERT INTO Marking (Namber, Marking, model) VALUES (99, 'c', 'x' || char(0) || 'y')");
    };
    auto read = [&](store::MarkOrder order) {
        store::MarkStore marks(connection);
        common::StringGridModel grid;
        store::startGrid(grid, store::MarkGridRow::Variant::Printing);
        std::optional<QStringList> list;
        // Passing a list pointer lets the grid read also fill the model list.
        EXPECT_TRUE(store::readGridRows(marks, order, store::MarkGridRow::Variant::Printing, grid, &list));
        return list;
    };

    fill();
    store::MarkStore marks(connection);
    const std::optional<QStringList> grouped = marks.models();
    ASSERT_TRUE(grouped);
    ASSERT_EQ(grouped->size(), 11);
    // In both orders the list from the grid read equals the one models() gives.
    EXPECT_EQ(read(store::MarkOrder::AsStored), grouped);
    EXPECT_EQ(read(store::MarkOrder::ByNumber), grouped);

    // Where the read cannot tell, the list is left to the model query.
    struct Case {
        const char *name;
        QStringList statements;
    };
    const Case cases[] = {
        { "an empty table", { "delete from Marking" } },
        { "a model that is no text", { "update Marking set model = NULL where Namber = 2" } },
        { "a model column that ignores case",
            { "alter table Marking rename to Stored",
                "create table Marking (id integer primary key, Namber real, Marking text,"
                " model text collate nocase, size, price, barcode, print, unload, goodid, goodname, goodcode,"
                " objectid)",
                "insert into Marking select * from Stored" } },
        { "Marking a view",
            { "alter table Marking rename to Stored", "create view Marking as select * from Stored" } },
        { "no model column in its place",
            { "alter table Marking rename to Stored",
                "create table Marking (id integer primary key, Namber real, Marking text, size text, model "
                "text)",
                "insert into Marking select id, Namber, Marking, size, model from Stored" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Views sort before tables, so a view on Stored is dropped before the table it reads.
        for (const QVariantList &made :
            marktable::rows("select type, name from sqlite_master"
                            " where type in ('view', 'table') and name <> 'sqlite_sequence'"
                            " order by type = 'table'"))
            marktable::exec("drop " + made[0].toString() + " " + made[1].toString());
        // Each case starts from a freshly created file with the same marks before its statements
        // change it.
        store::creatBased();
        fill();
        for (const QString &statement : c.statements)
            marktable::exec(statement);
        // In each of these cases the read still succeeds but leaves the list empty, so the caller
        // falls back to models().
        EXPECT_EQ(read(store::MarkOrder::AsStored), std::nullopt);
    }
}
