/*
 * Drives the export screen's Microinvest exchange against a real Marking.mdb and a Microinvest
 * database prepared by MicroinvestFixture, which holds group 1, object 1 and goods 10. Each test
 * stores marks, adds stock, chooses the target, model and object, checks group nodes and clicks
 * Button1. It then compares the messages shown, the EGAISExcise rows, Marking's hand-on columns,
 * the grid cells and the two counter labels. Parameterized suites cover dealing marks to goods,
 * inserts that fail at once or only at their commit, and gateways that misreport transaction
 * results. Other tests cover failed write-backs and the reruns after them, the exchange lock
 * shared between processes, and wholeStock's reading of the driver's numbers.
 */
#include "export/MicroinvestExchange.h"
#include "common/Error.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/ExportTargets.h"
#include "microinvest/MicroinvestDatabase.h"
#include "store/ExchangeLock.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "ExportGridFromStore.h"
#include "MarkTable.h"
#include "MicroinvestFixture.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using store::MarkGridRow;

namespace {

// Shown below when no group is checked, when the server cannot be reached, when a stock is not a
// number and when Marking is missing.
const QString QueryFailed = QStringLiteral("Ошибка запроса груп товаров из Microinvest!");
const QString Done = QStringLiteral("готово");
// SetUp names object 1 with this text and choose() selects by name, so a second object of the same
// name takes marks too.
const QString Shop = QStringLiteral("Магазин");

// One row of Marking before the run.
struct Mark {
    QString code;
    QString model = QStringLiteral("M");
    // Stored in Marking's unload column as "1" or "0".
    bool handedOn = false;
    // goodid, goodname, goodcode, objectid as stored.
    QStringList goods = { "0", "0", "0", "0" };
};

// A mark's hand-on state in Marking: unload, goodid, goodname, goodcode, objectid.
using Stored = QStringList;
// A row as load() stores a mark that is not handed on: unload and all four goods fields are "0".
Stored notHandedOn()
{
    return { "0", "0", "0", "0", "0" };
}
Stored handedOnTo(const QString &goodId, const QString &name, const QString &code, const QString &objectId)
{
    return { "1", goodId, name, code, objectId };
}
// Goods 10 from SetUp at object 1; most dealt rows end up this way.
const Stored Boots10AtShop1 = handedOnTo("10", "Ботинки", "B-10", "1");

// An EGAISExcise row: goodid, ObjectID, Status, Excise.
using Excise = QStringList;

// The export screen over a real Marking.mdb and the Microinvest database behind its ODBC
// data source, with the target "ПО Microinvest" chosen.
class MicroinvestExchangeTest : public ::testing::Test {
protected:
    // EGAISExcise is created through the gateway, and the ASSERT stops the test when that fails.
    // Group 1 gets code "001", under which the nested group codes in later tests sit. No stock is
    // added here: each test adds its own.
    void SetUp() override
    {
        store::creatBased();
        microinvest::MicroinvestDatabase gateway(database.fields());
        ASSERT_TRUE(gateway.connect() && gateway.createExcise()) << gateway.lastError().toStdString();
        database.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
        database.addObject(1, Shop);
        database.addGoods(10, QStringLiteral("Ботинки"), QStringLiteral("B-10"), 1);
        screen.setMicroinvestFields(database.fields());
    }

    Ui::TFrame11 &ui() { return screen.form(); }

    // Stores the marks (running numbers from 1) and reads the grid as the opener does.
    void load(const QList<Mark> &marks)
    {
        // Namber is i + 1; size, price, barcode and print are fixed by the statement below.
        QList<QVariantList> rows;
        for (int i = 0; i < marks.size(); ++i) {
            const Mark &mark = marks[i];
            rows.append({ i + 1, mark.code, mark.model, mark.handedOn ? "1" : "0", mark.goods[0],
                mark.goods[1], mark.goods[2], mark.goods[3] });
        }
        marktable::execRows(
            "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
            " goodid, goodname, goodcode, objectid) VALUES (?, ?, ?, '-', 'Нет', '', '0', ?, "
            "?, ?, ?, ?)",
            rows);
        // The grid is read from Marking after the insert, as the screen's opener reads it.
        loadExportGrid(screen.grid().cells());
    }
    // The grid read anew from Marking, as when the operator opens the screen again.
    void reopen() { loadExportGrid(screen.grid().cells()); }
    // n marks "code<i>" of the model M, none handed on.
    void loadPlain(int n)
    {
        QList<Mark> marks;
        for (int i = 1; i <= n; ++i)
            marks.append({ QStringLiteral("code%1").arg(i) });
        load(marks);
    }

    void choose(const QString &model = QStringLiteral("Все"), const QString &object = Shop)
    {
        // The target is added before it is selected. ComboBox2 always holds "Все" and also the
        // model, so "Все" appears twice when the model is "Все".
        ui().ComboBox1->addItem(exportscreen::Target::Microinvest);
        ui().ComboBox1->setCurrentText(exportscreen::Target::Microinvest);
        ui().ComboBox2->addItems({ QStringLiteral("Все"), model });
        ui().ComboBox2->setCurrentText(model);
        ui().ComboBox4->show();
        ui().ComboBox4->addItem(object);
        ui().ComboBox4->setCurrentText(object);
    }
    TTreeNode *addGroupNode(TTreeNode *parent, int id, int state = STATE_CHECKED)
    {
        // The data objects are parented to dataOwner, which deletes them with the fixture; TGOI
        // carries the group id.
        auto *data = new TTreeViewData(&dataOwner);
        data->TGOI = id;
        TTreeNodes &nodes = ui().CHGGTV->Items();
        TTreeNode *node = parent ? nodes.addChild(parent, QString::number(id), data)
                                 : nodes.addRoot(QString::number(id), data);
        // The state index gives the node its check state: checked, partly checked or unchecked.
        node->setStateIndex(state);
        return node;
    }
    // Target, model "Все", the shop and group 1 checked.
    void chooseShoes()
    {
        choose();
        addGroupNode(nullptr, 1);
    }

    QList<Excise> excise()
    {
        QList<Excise> result;
        // Ordered by ID, so the rows come in insert order. Every value is read as text, so
        // expected rows use strings such as "10".
        for (const QVariantList &row :
            database.rows("select goodid, ObjectID, Status, Excise from EGAISExcise order by ID")) {
            Excise texts;
            for (const QVariant &value : row)
                texts << value.toString();
            result << texts;
        }
        return result;
    }
    static QList<Stored> stored()
    {
        QList<Stored> result;
        // Ordered by Namber, so entry i is the mark stored at place i.
        for (const QVariantList &row : marktable::rows(
                 "select unload, goodid, goodname, goodcode, objectid from Marking order by Namber")) {
            Stored texts;
            for (const QVariant &value : row)
                texts << value.toString();
            result << texts;
        }
        return result;
    }
    QStringList handOnCells()
    {
        QStringList cells;
        // Row 0 is skipped; row r is the mark with running number r.
        for (int row = 1; row < screen.grid().rowCount(); ++row)
            cells << screen.grid().cell(MarkGridRow::Unload, row);
        return cells;
    }
    // Where a case expects "0 | Label17", Label17 still shows the text "Label17".
    QString counter() { return ui().Label15->text() + " | " + ui().Label17->text(); }
    void runWithoutWriteBack();

    // Members are built top to bottom and destroyed in reverse, so the screen goes first and the
    // folder last.
    TempExeFolder folder;
    ServiceDoubles services;
    MicroinvestFixture database;
    QObject dataOwner;
    TFrame11 screen;
};

// Runs that deal marks out and write every handed-on row back.
struct DealingCase {
    const char *name;
    QList<Mark> marks;
    // Adds the Store rows, and any extra goods, objects or EGAISExcise rows, before the click.
    std::function<void(MicroinvestFixture &)> stock;
    QString model;
    QList<Excise> excise;
    QList<Stored> stored;
    // Expected text of the counter(): Label15, " | ", Label17.
    QString counter;
};

// gtest prints a failing case by its name alone, not by its lists and function.
void PrintTo(const DealingCase &c, std::ostream *os)
{
    *os << c.name;
}

class Dealing : public MicroinvestExchangeTest, public ::testing::WithParamInterface<DealingCase> { };

// Already handed on to goods 10 at object 1, so it counts against that stock.
const Mark AttachedBefore { "old1", "M", true, { "10", "Ботинки", "B-10", "1" } };

// First case: stock 2.9 counts as 2 whole units and old1 already holds one, so only "a" is taken
// and the counter reads 2 of 4. Second case: stock 1 is below the two marks attached before, so
// nothing is inserted.
const DealingCase DealingCases[] = {
    { "StockOfTwoPointNineWithOneAttachedTakesOneMore", { AttachedBefore, { "a" }, { "b" }, { "c" } },
        [](MicroinvestFixture &db) { db.addStock(10, 1, 2.9); }, "Все", { { "10", "1", "0", "a" } },
        { Boots10AtShop1, Boots10AtShop1, notHandedOn(), notHandedOn() }, "2 | Выгруженно 2 из 4" },
    { "StockBelowTheAttachedCountTakesNone", { AttachedBefore, AttachedBefore, { "a" } },
        [](MicroinvestFixture &db) { db.addStock(10, 1, 1); }, "Все", {},
        { Boots10AtShop1, Boots10AtShop1, notHandedOn() }, "2 | Выгруженно 2 из 3" },
    { "TwoObjectsOfOneNameBothTakeMarks", { { "a" }, { "b" }, { "c" }, { "d" } },
        [](MicroinvestFixture &db) {
            // Object 2 shares the name Shop and object 3 does not. With stocks 1 and 2, "a" goes
            // to object 1, "b" and "c" go to object 2, and "d" stays, though Склад has stock 5.
            db.addObject(2, Shop);
            db.addObject(3, "Склад");
            db.addStock(10, 1, 1);
            db.addStock(10, 2, 2);
            db.addStock(10, 3, 5);
        },
        "Все", { { "10", "1", "0", "a" }, { "10", "2", "0", "b" }, { "10", "2", "0", "c" } },
        { Boots10AtShop1, handedOnTo("10", "Ботинки", "B-10", "2"), handedOnTo("10", "Ботинки", "B-10", "2"),
            notHandedOn() },
        "3 | Выгруженно 3 из 4" },
    { "MoreStockThanCandidatesLeavesTheLaterGoodsWithout", { { "a" }, { "b" } },
        [](MicroinvestFixture &db) {
            // Stock 5 each for goods 10 and 11, but only two marks: both go to goods 10, and goods
            // 11 gets none.
            db.addGoods(11, "Туфли", "T-11", 1);
            db.addStock(10, 1, 5);
            db.addStock(11, 1, 5);
        },
        "Все", { { "10", "1", "0", "a" }, { "10", "1", "0", "b" } }, { Boots10AtShop1, Boots10AtShop1 },
        "2 | Выгруженно 2 из 2" },
    { "MarksGoInGridOrderToGoodsInServerOrder", { { "a" }, { "b" }, { "c" } },
        [](MicroinvestFixture &db) {
            // Goods 10 with stock 1 takes "a", and goods 11 with stock 2 takes "b" and "c".
            db.addGoods(11, "Туфли", "T-11", 1);
            db.addStock(10, 1, 1);
            db.addStock(11, 1, 2);
        },
        "Все", { { "10", "1", "0", "a" }, { "11", "1", "0", "b" }, { "11", "1", "0", "c" } },
        { Boots10AtShop1, handedOnTo("11", "Туфли", "T-11", "1"), handedOnTo("11", "Туфли", "T-11", "1") },
        "3 | Выгруженно 3 из 3" },
    { "AnApostropheInAMarkCodeIsKept",
        { { "01'04\x1d"
            "91'EE" } },
        [](MicroinvestFixture &db) { db.addStock(10, 1, 1); }, "Все",
        { { "10", "1", "0",
            "01'04\x1d"
            "91'EE" } },
        { Boots10AtShop1 }, "1 | Выгруженно 1 из 1" },
    { "AModelDifferingOnlyInCaseIsNoCandidate",
        { { "a", "Ботинки" }, { "b", "ботинки" }, { "c", "БОТИНКИ" }, { "d", "Ботинки" } },
        [](MicroinvestFixture &db) { db.addStock(10, 1, 5); }, "Ботинки",
        { { "10", "1", "0", "a" }, { "10", "1", "0", "d" } },
        { Boots10AtShop1, notHandedOn(), notHandedOn(), Boots10AtShop1 }, "2 | Выгруженно 2 из 4" },
    { "ACodeHeldUnderOtherGoodsGoesToThemAndSpendsTheirStock", { { "a" }, { "b" } },
        [](MicroinvestFixture &db) {
            // "a" already stands in EGAISExcise under goods 11 at object 1. It is handed on to
            // goods 11 with no new insert and uses up goods 11's one unit, so "b" takes goods 10.
            db.addGoods(11, "Туфли", "T-11", 1);
            db.addStock(10, 1, 1);
            db.addStock(11, 1, 1);
            db.exec("insert into EGAISExcise (goodid, ObjectID, Status, Excise) values (11, 1, 0, 'a')");
        },
        "Все", { { "11", "1", "0", "a" }, { "10", "1", "0", "b" } },
        { handedOnTo("11", "Туфли", "T-11", "1"), Boots10AtShop1 }, "2 | Выгруженно 2 из 2" },
    { "ACodeHeldAtAnotherObjectStaysThere", { { "a" }, { "b" } },
        [](MicroinvestFixture &db) {
            // "a" is held under goods 10 at object 2, which is not the chosen name. Its row is
            // handed on to object 2, and "b" takes the stock at object 1.
            db.addObject(2, "Склад");
            db.addStock(10, 1, 1);
            db.exec("insert into EGAISExcise (goodid, ObjectID, Status, Excise) values (10, 2, 0, 'a')");
        },
        "Все", { { "10", "2", "0", "a" }, { "10", "1", "0", "b" } },
        { handedOnTo("10", "Ботинки", "B-10", "2"), Boots10AtShop1 }, "2 | Выгруженно 2 из 2" },
    { "AHeldCodeCountsAgainstItsOwnObjectOfTheChosenName", { { "a" }, { "b" }, { "c" } },
        [](MicroinvestFixture &db) {
            // Both objects are named Shop and hold one unit each. "a", held at object 2, uses
            // object 2's unit, "b" takes object 1's, and "c" gets none.
            db.addObject(2, Shop);
            db.addStock(10, 1, 1);
            db.addStock(10, 2, 1);
            db.exec("insert into EGAISExcise (goodid, ObjectID, Status, Excise) values (10, 2, 0, 'a')");
        },
        "Все", { { "10", "2", "0", "a" }, { "10", "1", "0", "b" } },
        { handedOnTo("10", "Ботинки", "B-10", "2"), Boots10AtShop1, notHandedOn() },
        "2 | Выгруженно 2 из 3" },
    { "AHeldCodeOfGoodsOutOfStockTakesTheirTextsFromTheGoodsTable", { { "a" }, { "b" } },
        [](MicroinvestFixture &db) {
            // Goods 12 has no stock but holds "a"; its row gets goods 12's name and code from the
            // goods table.
            db.addGoods(12, "Сапоги", "S-12", 1);
            db.addStock(10, 1, 1);
            db.exec("insert into EGAISExcise (goodid, ObjectID, Status, Excise) values (12, 1, 0, 'a')");
        },
        "Все", { { "12", "1", "0", "a" }, { "10", "1", "0", "b" } },
        { handedOnTo("12", "Сапоги", "S-12", "1"), Boots10AtShop1 }, "2 | Выгруженно 2 из 2" },
    { "ACodeOnTwoRowsIsInsertedOnceAndBothRowsGoWithIt", { { "c" }, { "c" }, { "d" } },
        [](MicroinvestFixture &db) {
            // "c" stands on two rows: one EGAISExcise row covers both, using goods 10's single
            // unit, and "d" goes to goods 11.
            db.addGoods(11, "Туфли", "T-11", 1);
            db.addStock(10, 1, 1);
            db.addStock(11, 1, 1);
        },
        "Все", { { "10", "1", "0", "c" }, { "11", "1", "0", "d" } },
        { Boots10AtShop1, Boots10AtShop1, handedOnTo("11", "Туфли", "T-11", "1") }, "3 | Выгруженно 3 из 3" },
    { "DeletedGoodsAndNoStockTakeNothing", { { "a" } },
        [](MicroinvestFixture &db) {
            // Goods 11 is added with -1 as its last argument and stock 5, and goods 10 has stock
            // 0. Nothing is inserted or handed on, and Label17 keeps its text.
            db.addGoods(11, "Туфли", "T-11", 1, -1);
            db.addStock(11, 1, 5);
            db.addStock(10, 1, 0);
        },
        "Все", {}, { notHandedOn() }, "0 | Label17" },
};

TEST_P(Dealing, AttachesInsertsAndWritesBack)
{
    const DealingCase &c = GetParam();
    load(c.marks);
    c.stock(database);
    choose(c.model);
    // Group 1 is checked as a root node, as chooseShoes does.
    addGroupNode(nullptr, 1);

    // The click runs the whole exchange: lock, attach, inserts and the write-back into Marking.
    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, QStringList { Done });
    EXPECT_EQ(excise(), c.excise);
    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(counter(), c.counter);
}

// Each instance is named after its case, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(MicroinvestExchange, Dealing, ::testing::ValuesIn(DealingCases),
    [](const ::testing::TestParamInfo<DealingCase> &param) { return std::string(param.param.name); });

TEST_F(MicroinvestExchangeTest, GridShowsTheGoodsOfEveryAttachedMark)
{
    load({ { "a" }, { "b" } });
    database.addStock(10, 1, 1);
    chooseShoes();

    // Goods 10 has one unit, so only row 1 is dealt.
    screen.Button1Click();

    const widgets::StringGrid &grid = screen.grid();
    const QStringList first = { grid.cell(MarkGridRow::Unload, 1), grid.cell(MarkGridRow::GoodId, 1),
        grid.cell(MarkGridRow::GoodName, 1), grid.cell(MarkGridRow::GoodCode, 1),
        grid.cell(MarkGridRow::ObjectId, 1) };
    // The grid shows the hand-on state as "Да" or "Нет", not the "1" or "0" stored in Marking.
    EXPECT_EQ(first, (QStringList { "Да", "10", "Ботинки", "B-10", "1" }));
    EXPECT_EQ(grid.cell(MarkGridRow::Unload, 2), "Нет");
    EXPECT_EQ(grid.cell(MarkGridRow::GoodId, 2), "0");
}

TEST_F(MicroinvestExchangeTest, RowsHandedOnBeforeAreWrittenBackWithTheirGridValues)
{
    // Handed on for Sigma: no goods of Microinvest.
    load({ { "sigma", "M", true, { "0", "0", "0", "0" } }, { "a" } });
    // Changed behind the screen's back: the write-back restores what the grid holds.
    marktable::exec("update Marking set unload='0', goodname='изменено' where Namber=1");
    database.addStock(10, 1, 1);
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(excise(), (QList<Excise> { { "10", "1", "0", "a" } }));
    // Row 1 is written back as the grid holds it, unload "1" with goods "0", and the counter
    // counts it among the two handed on.
    EXPECT_EQ(stored(), (QList<Stored> { handedOnTo("0", "0", "0", "0"), Boots10AtShop1 }));
    EXPECT_EQ(counter(), "2 | Выгруженно 2 из 2");
}

TEST_F(MicroinvestExchangeTest, OnlyFullyCheckedGroupsAreChosenEachNodeBeforeItsChildren)
{
    // Groups 2, 3 and 4 nest under group 1 by their codes; goods 11, 12 and 13 sit in groups 3, 4
    // and 2.
    database.addGroup(2, "Детская", "001001");
    database.addGroup(3, "Зимняя", "001001001");
    database.addGroup(4, "Летняя", "001001002");
    database.addGoods(11, "Валенки", "V-11", 3);
    database.addGoods(12, "Сандалии", "S-12", 4);
    database.addGoods(13, "Пинетки", "P-13", 2);
    for (int goods : { 10, 11, 12, 13 })
        database.addStock(goods, 1, 1);
    loadPlain(4);
    choose();
    // Shoes partially checked, its child unchecked, the grandchildren checked and not.
    TTreeNode *shoes = addGroupNode(nullptr, 1, STATE_PARTCHECKED);
    TTreeNode *children = addGroupNode(shoes, 2, STATE_UNCHECKED);
    addGroupNode(children, 3, STATE_CHECKED);
    // Group 4 gets state index 0, which is neither of the check constants used above.
    addGroupNode(children, 4, 0);

    screen.Button1Click();

    // Only group 3 is fully checked, so only goods 11 is chosen, and its one unit takes code1.
    EXPECT_EQ(excise(), (QList<Excise> { { "11", "1", "0", "code1" } }));
}

TEST_F(MicroinvestExchangeTest, NoGroupCheckedSendsNothingAndStillWritesBack)
{
    load({ { "old", "M", true, { "10", "Ботинки", "B-10", "1" } }, { "a" } });
    database.addStock(10, 1, 5);
    choose();
    // With group 1 unchecked there is nothing to query. Old is still written back, and the counter
    // counts it: 1 of 2.
    addGroupNode(nullptr, 1, STATE_UNCHECKED);

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { QueryFailed, Done }));
    EXPECT_EQ(excise(), QList<Excise> {});
    EXPECT_EQ(stored(), (QList<Stored> { Boots10AtShop1, notHandedOn() }));
    EXPECT_EQ(counter(), "1 | Выгруженно 1 из 2");
}

TEST_F(MicroinvestExchangeTest, UnreachableServerStillWritesBack)
{
    load({ { "old", "M", true, { "10", "Ботинки", "B-10", "1" } }, { "a" } });
    database.addStock(10, 1, 5);
    chooseShoes();
    microinvest::ConnectionFields fields = database.fields();
    // Points the server at a closed local port, so connecting fails and the run ends as with no
    // group checked.
    fields.server = QStringLiteral("127.0.0.1,%1").arg(MicroinvestFixture::closedLocalPort());
    screen.setMicroinvestFields(fields);

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { QueryFailed, Done }));
    EXPECT_EQ(excise(), QList<Excise> {});
    EXPECT_EQ(stored(), (QList<Stored> { Boots10AtShop1, notHandedOn() }));
    EXPECT_EQ(counter(), "1 | Выгруженно 1 из 2");
}

TEST_F(MicroinvestExchangeTest, StockThatIsNoNumberEndsTheDealingAndKeepsWhatWasAttached)
{
    database.addGoods(11, "Туфли", "T-11", 1);
    database.addGoods(12, "Сапоги", "S-12", 1);
    // A stock column of text: the driver then hands the text on as it is.
    database.exec("DROP TABLE Store");
    database.exec("CREATE TABLE Store (GoodID int, ObjectID int, Qtty varchar(20))");
    database.addStock(10, 1, 1);
    database.exec("INSERT INTO Store (GoodID, ObjectID, Qtty) VALUES (11, 1, 'много')");
    database.addStock(12, 1, 1);
    loadPlain(3);
    chooseShoes();

    screen.Button1Click();

    // Goods are dealt in server order: code1 takes goods 10, then goods 11's stock ends the
    // dealing, so goods 12 gets nothing. The row already attached is still inserted and written
    // back.
    EXPECT_EQ(services.messagesShown, (QStringList { QueryFailed, Done }));
    EXPECT_EQ(excise(), (QList<Excise> { { "10", "1", "0", "code1" } }));
    EXPECT_EQ(stored(), (QList<Stored> { Boots10AtShop1, notHandedOn(), notHandedOn() }));
    EXPECT_EQ(counter(), "1 | Выгруженно 1 из 3");
}

TEST_F(MicroinvestExchangeTest, MissingExciseTableEndsTheRunWithoutWriteBack)
{
    load({ { "old", "M", true, { "10", "Ботинки", "B-10", "1" } }, { "a" }, { "b" } });
    // Only Marking changes: the grid read by load still shows row 1 as handed on, so a skipped
    // write-back shows as unload "0" in stored().
    marktable::exec("update Marking set unload='0' where Namber=1");
    database.addStock(10, 1, 5);
    database.exec("DROP TABLE EGAISExcise");
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { "Ошибка записи!", Done }));
    EXPECT_FALSE(database.hasTable("EGAISExcise"));
    // The first candidate got its goods, but is not handed on; Marking is left alone.
    EXPECT_EQ(handOnCells(), (QStringList { "Да", "Нет", "Нет" }));
    EXPECT_EQ(screen.grid().cell(MarkGridRow::GoodId, 2), "10");
    EXPECT_EQ(
        stored(), (QList<Stored> { { "0", "10", "Ботинки", "B-10", "1" }, notHandedOn(), notHandedOn() }));
    EXPECT_EQ(counter(), "0 | Label17");
}

TEST_F(MicroinvestExchangeTest, InsertFailingMidwayKeepsTheEarlierInsertsAndLeavesMarkingAlone)
{
    loadPlain(4);
    database.addStock(10, 1, 5);
    // The trigger refuses only code3, so the inserts of code1 and code2 come before the failure.
    database.exec("CREATE TRIGGER refuse BEFORE INSERT ON EGAISExcise WHEN new.Excise = 'code3' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { "Ошибка записи!", Done }));
    // code1 and code2 stay in EGAISExcise, and their grid rows show "Да", while Marking and the
    // counter are left as they were.
    EXPECT_EQ(excise(), (QList<Excise> { { "10", "1", "0", "code1" }, { "10", "1", "0", "code2" } }));
    EXPECT_EQ(handOnCells(), (QStringList { "Да", "Да", "Нет", "Нет" }));
    EXPECT_EQ(stored(), QList<Stored>(4, notHandedOn()));
    EXPECT_EQ(counter(), "0 | Label17");
}

// An insert into EGAISExcise that cannot last, past the first commit of inserts: at once, or
// only when its group is committed (a deferred foreign key that fails at the commit).
struct LastingCase {
    const char *name;
    QStringList refusal; // %1: the refused code
};

class InsertThatCannotLast : public MicroinvestExchangeTest,
                             public ::testing::WithParamInterface<LastingCase> { };

void PrintTo(const LastingCase &c, std::ostream *os)
{
    *os << c.name;
}

// The first case aborts the insert at once. The second inserts a Checked row that refers to a
// missing Allowed row, and the deferred foreign key fails only at the commit.
const LastingCase LastingCases[] = {
    { "RefusedAtOnce",
        { "CREATE TRIGGER refuse BEFORE INSERT ON EGAISExcise WHEN new.Excise = '%1' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END" } },
    { "RefusedAtTheCommit",
        { "CREATE TABLE Allowed (Excise varchar(150) PRIMARY KEY)",
            "CREATE TABLE Checked (Excise varchar(150) REFERENCES Allowed (Excise) DEFERRABLE INITIALLY "
            "DEFERRED)",
            "CREATE TRIGGER refuse AFTER INSERT ON EGAISExcise WHEN new.Excise = '%1' "
            "BEGIN INSERT INTO Checked VALUES (new.Excise); END" } },
};

TEST_P(InsertThatCannotLast, EndsTheRunWithEveryRowBeforeItHandedOnAndTheLaterRowsUntouched)
{
    // Two full groups of inserts plus ten, with the refused code MarksPerCommit + 7, past the
    // first commit of inserts.
    const int marks = exporting::MicroinvestExchange::MarksPerCommit * 2 + 10;
    const int refused = exporting::MicroinvestExchange::MarksPerCommit + 7;
    loadPlain(marks);
    database.addStock(10, 1, marks);
    for (const QString &statement : GetParam().refusal)
        database.exec(statement.arg(QStringLiteral("code%1").arg(refused)));
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { "Ошибка записи!", Done }));
    QList<Excise> inserted;
    QStringList handedOn;
    // Every code before the refused one is expected to last and be handed on in the grid.
    for (int i = 1; i < refused; ++i) {
        inserted.append({ "10", "1", "0", QStringLiteral("code%1").arg(i) });
        handedOn << "Да";
    }
    EXPECT_EQ(excise(), inserted);
    // The refused row and every row after it: marks - refused + 1 cells.
    QStringList notHandedOnCells(marks - refused + 1, "Нет");
    EXPECT_EQ(handOnCells(), handedOn + notHandedOnCells);
    // The refused row shows its goods, as a failed insert leaves it; the rows after it were never dealt.
    const widgets::StringGrid &grid = screen.grid();
    EXPECT_EQ(grid.cell(MarkGridRow::GoodId, refused - 1), "10");
    EXPECT_EQ(grid.cell(MarkGridRow::GoodId, refused), "10");
    EXPECT_EQ(grid.cell(MarkGridRow::GoodName, refused), "Ботинки");
    for (int row : { refused + 1, refused + 2, marks }) {
        const QStringList goods
            = { grid.cell(MarkGridRow::GoodId, row), grid.cell(MarkGridRow::GoodName, row),
                  grid.cell(MarkGridRow::GoodCode, row), grid.cell(MarkGridRow::ObjectId, row) };
        EXPECT_EQ(goods, QStringList(4, "0")) << row;
    }
    // The write-back never runs, so Marking keeps all rows as stored.
    EXPECT_EQ(stored(), QList<Stored>(marks, notHandedOn()));
    EXPECT_EQ(counter(), "0 | Label17");
}

INSTANTIATE_TEST_SUITE_P(MicroinvestExchange, InsertThatCannotLast, ::testing::ValuesIn(LastingCases),
    [](const ::testing::TestParamInfo<LastingCase> &param) { return std::string(param.param.name); });

TEST_F(MicroinvestExchangeTest, FailingUpdateStopsTheWriteBackAfterTheRowsBeforeIt)
{
    loadPlain(4);
    database.addStock(10, 1, 5);
    // The trigger refuses the update of row 3, so rows 1 and 2 are written first.
    marktable::exec("CREATE TRIGGER refuse BEFORE UPDATE ON Marking WHEN old.Namber = 3 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { "Ошибка записи Флага печати!", Done }));
    // All four codes were inserted before the write-back began.
    EXPECT_EQ(excise().size(), 4);
    EXPECT_EQ(stored(), (QList<Stored> { Boots10AtShop1, Boots10AtShop1, notHandedOn(), notHandedOn() }));
    EXPECT_EQ(counter(), "2 | Выгруженно 2 из 4");
}

TEST_F(MicroinvestExchangeTest, FailingUpdateBeyondOneCommitKeepsEveryEarlierRow)
{
    // Enough rows for two full write-back groups plus ten; the refused row lies in the second
    // group.
    const int marks = exporting::MicroinvestExchange::RowsPerCommit * 2 + 10;
    const int refused = exporting::MicroinvestExchange::RowsPerCommit + 7;
    loadPlain(marks);
    database.addStock(10, 1, marks);
    marktable::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Marking WHEN old.Namber = %1 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(refused));
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { "Ошибка записи Флага печати!", Done }));
    const QList<QVariantList> written = marktable::rows("select Namber from Marking where unload='1'");
    // Every row before the refused one lasts, the earlier rows of its own group included: refused
    // - 1 rows, the last being refused - 1.
    EXPECT_EQ(written.size(), refused - 1);
    EXPECT_EQ(written.last().value(0).toInt(), refused - 1);
    EXPECT_EQ(counter(), QStringLiteral("%1 | Выгруженно %1 из %2").arg(refused - 1).arg(marks));
}

TEST_F(MicroinvestExchangeTest, GoodsWhoseTextsMarkingCannotHoldTakeNoMarkAndTheRunSaysSo)
{
    // Goods 10 with a name the write-back would refuse comes first, goods 12 with such a code
    // last; goods 11 fits.
    database.exec("update goods set Name2=? where ID=10", { QString(300, u'Б') });
    database.addGoods(11, "Туфли", "T-11", 1);
    // A 256-character code, past the 255 named in the message.
    database.addGoods(12, "Сапоги", QString(256, u'S'), 1);
    database.addStock(10, 1, 3);
    database.addStock(11, 1, 3);
    database.addStock(12, 1, 3);
    loadPlain(4);
    chooseShoes();
    const QString notStorable
        = QStringLiteral("Марки не привязаны к товарам с названием или кодом длиннее 255 символов: 2");
    const Stored shoes11 = handedOnTo("11", "Туфли", "T-11", "1");

    // Each click on the screen opened anew from Marking, as the operator would.
    for (int click = 1; click <= 3; ++click) {
        SCOPED_TRACE(click);
        services.messagesShown.clear();
        if (click > 1)
            reopen();
        screen.Button1Click();
        // Goods 10 and 12 are refused, hence the count 2, and goods 11's three units take code1 to
        // code3 while code4 stays. Each click gives the same messages and rows, with nothing
        // inserted twice.
        EXPECT_EQ(services.messagesShown, (QStringList { notStorable, Done }));
        EXPECT_EQ(excise(),
            (QList<Excise> {
                { "11", "1", "0", "code1" }, { "11", "1", "0", "code2" }, { "11", "1", "0", "code3" } }));
        EXPECT_EQ(stored(), (QList<Stored> { shoes11, shoes11, shoes11, notHandedOn() }));
    }
}

TEST_F(MicroinvestExchangeTest, GoodsWithoutMarksToTakeAreNotCountedAsUnstorable)
{
    // Stock already covered by the marks attached before: the long name would take nothing.
    database.exec("update goods set Name2=? where ID=10", { QString(300, u'Б') });
    database.addStock(10, 1, 1);
    // Old already covers goods 10's single unit, so the long name would take no mark and is not
    // counted.
    load({ { "old", "M", true, { "10", "Ботинки", "B-10", "1" } }, { "a" } });
    chooseShoes();

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, QStringList { Done });
    EXPECT_EQ(excise(), QList<Excise> {});
}

TEST_F(MicroinvestExchangeTest, ARunAfterAFailedWriteBackTakesTheInsertedMarksAsHandedOn)
{
    loadPlain(3);
    database.addStock(10, 1, 5);
    chooseShoes();
    const QList<Excise> inserted
        = { { "10", "1", "0", "code1" }, { "10", "1", "0", "code2" }, { "10", "1", "0", "code3" } };
    {
        // Another program holds Marking.mdb past the busy timeout during the write-back.
        const TableLock lock(TableLock::Kind::Write);

        screen.Button1Click();

        EXPECT_EQ(services.messagesShown, (QStringList { "Ошибка записи Флага печати!", Done }));
        // The inserts are in EGAISExcise, but the lock made the write-back fail.
        EXPECT_EQ(excise(), inserted);
    }
    ASSERT_EQ(stored(), QList<Stored>(3, notHandedOn()));

    services.messagesShown.clear();
    reopen();
    // After the reopen the three codes are found in EGAISExcise. Nothing is inserted again, and
    // Marking now takes them as handed on.
    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, QStringList { Done });
    EXPECT_EQ(excise(), inserted);
    EXPECT_EQ(stored(), QList<Stored>(3, Boots10AtShop1));
    EXPECT_EQ(counter(), "3 | Выгруженно 3 из 3");
}

// A run whose write-back fails, as when another program holds Marking.mdb past the busy
// timeout: EGAISExcise keeps the inserts, Marking knows nothing of them.
void MicroinvestExchangeTest::runWithoutWriteBack()
{
    // The lock is held for the whole click and released when the function returns.
    const TableLock lock(TableLock::Kind::Write);
    screen.Button1Click();
    EXPECT_TRUE(services.messagesShown.contains("Ошибка записи Флага печати!"))
        << services.messagesShown.join(" | ").toStdString();
    // Cleared so the next run's messages can be compared on their own.
    services.messagesShown.clear();
}

TEST_F(MicroinvestExchangeTest, ARerunAfterASaleHandsOnEachCodeWithTheGoodsItIsHeldUnder)
{
    database.addGoods(11, "Туфли", "T-11", 1);
    database.addStock(10, 1, 2);
    database.addStock(11, 1, 2);
    loadPlain(4);
    chooseShoes();
    runWithoutWriteBack();
    const QList<Excise> inserted = { { "10", "1", "0", "code1" }, { "10", "1", "0", "code2" },
        { "11", "1", "0", "code3" }, { "11", "1", "0", "code4" } };
    ASSERT_EQ(excise(), inserted);
    // Stands for a sale: goods 10 drops to one unit, yet both of its codes stay under it.
    database.exec("update Store set Qtty = 1 where GoodID = 10");

    reopen();
    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, QStringList { Done });
    EXPECT_EQ(excise(), inserted);
    const Stored shoes11 = handedOnTo("11", "Туфли", "T-11", "1");
    // Each row follows the goods its code is held under in EGAISExcise, not the stock left.
    EXPECT_EQ(stored(), (QList<Stored> { Boots10AtShop1, Boots10AtShop1, shoes11, shoes11 }));
    EXPECT_EQ(counter(), "4 | Выгруженно 4 из 4");
}

TEST_F(MicroinvestExchangeTest, ARerunForAnotherObjectHandsOnTheCodesWhereTheyAreHeld)
{
    database.addObject(2, "Склад");
    database.addStock(10, 1, 5);
    database.addStock(10, 2, 5);
    loadPlain(3);
    chooseShoes();
    runWithoutWriteBack();

    reopen();
    // The rerun chooses Склад, yet the codes held at object 1 are handed on there.
    ui().ComboBox4->addItem("Склад");
    ui().ComboBox4->setCurrentText("Склад");
    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, QStringList { Done });
    EXPECT_EQ(excise(),
        (QList<Excise> {
            { "10", "1", "0", "code1" }, { "10", "1", "0", "code2" }, { "10", "1", "0", "code3" } }));
    EXPECT_EQ(stored(), QList<Stored>(3, Boots10AtShop1));
}

TEST_F(MicroinvestExchangeTest, ACodeEGAISExciseCannotHoldWholeTakesNoGoodsAndTheRunSaysSo)
{
    const QString withNul = QStringLiteral("a") + QChar(QChar::Null) + QStringLiteral("b");
    // A NUL, 151 characters, exactly 150 characters and a plain code: the first two are refused,
    // and 150 fits.
    load({ { withNul }, { QString(151, u'x') }, { QString(150, u'y') }, { "a" } });
    database.addStock(10, 1, 5);
    chooseShoes();
    const QString notCarried
        = QStringLiteral("Марки не привязаны к товарам: код длиннее 150 символов или содержит символ NUL: 2");

    // The second click after a failed write-back finds nothing new to insert.
    runWithoutWriteBack();
    reopen();
    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, (QStringList { notCarried, Done }));
    EXPECT_EQ(excise(), (QList<Excise> { { "10", "1", "0", QString(150, u'y') }, { "10", "1", "0", "a" } }));
    EXPECT_EQ(stored(), (QList<Stored> { notHandedOn(), notHandedOn(), Boots10AtShop1, Boots10AtShop1 }));
    // The refused rows take no goods in the grid either.
    EXPECT_EQ(screen.grid().cell(MarkGridRow::GoodId, 1), "0");
}

TEST_F(MicroinvestExchangeTest, AnExchangeRunningInAnotherCopyIsWaitedForAndNothingChanges)
{
    loadPlain(2);
    database.addStock(10, 1, 5);
    chooseShoes();
    // Another running process holds the lock: a second lock file object stands for it.
    QLockFile other(store::ExchangeLock::path());
    // tryLock(0) does not wait, and the ASSERT makes sure the lock is held before the click.
    ASSERT_TRUE(other.tryLock(0));

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown,
        QStringList { "Выгрузка в Microinvest уже идёт в другой копии программы. Дождитесь её окончания." });
    EXPECT_EQ(excise(), QList<Excise> {});
    EXPECT_EQ(stored(), QList<Stored>(2, notHandedOn()));
    EXPECT_EQ(handOnCells(), (QStringList { "Нет", "Нет" }));
    EXPECT_EQ(screen.grid().cell(MarkGridRow::GoodId, 1), "0");
    EXPECT_EQ(counter(), "0 | Label17");
}

TEST_F(MicroinvestExchangeTest, TheLockOfAKilledCopyIsTakenOverAndEveryRunReleasesItsOwn)
{
    loadPlain(2);
    database.addStock(10, 1, 5);
    chooseShoes();
    // The child takes the lock and kills itself with SIGKILL, so QLockFile's destructor never runs
    // and the lock file stays. _exit keeps a child that failed to lock from running gtest's or
    // Qt's exit code.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        QLockFile killed(store::ExchangeLock::path());
        if (killed.tryLock(0))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The test goes on only if the child really died by SIGKILL with the lock file left behind.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(QFile::exists(store::ExchangeLock::path()));

    screen.Button1Click();

    EXPECT_EQ(services.messagesShown, QStringList { Done });
    EXPECT_EQ(stored(), QList<Stored>(2, Boots10AtShop1));
    // The stale lock was taken over, and the run removed its lock file when it ended.
    EXPECT_FALSE(QFile::exists(store::ExchangeLock::path()));

    // A run that ends in the error box lets the lock go too.
    ASSERT_TRUE(QFile::remove(store::databasePath()));
    EXPECT_THROW(screen.Button1Click(), common::Error);
    QLockFile next(store::ExchangeLock::path());
    // The run that threw common::Error also let the lock go, so a new tryLock succeeds at once.
    EXPECT_TRUE(next.tryLock(0));
}

TEST_F(MicroinvestExchangeTest, NoGoodsInStockLeavesMarkingUnopenedUntilTheWriteBack)
{
    load({ { "a" } });
    chooseShoes();
    // No stock at all; Marking.mdb then turns into a file that is no database.
    QFile file(store::databasePath());
    // 4096 bytes of 'x' replace Marking.mdb, so any opening of it fails.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(QByteArray(4096, 'x')), 4096);
    file.close();

    // The unguarded opening of the write-back goes to the error box, without a message before.
    EXPECT_THROW(screen.Button1Click(), common::Error);

    // No stock means nothing to deal, so no message is shown before the throw.
    EXPECT_EQ(services.messagesShown, QStringList {});
    EXPECT_EQ(excise(), QList<Excise> {});
}

TEST_F(MicroinvestExchangeTest, MarkingMissingAtTheWriteBackReachesTheErrorBoxWithoutDone)
{
    loadPlain(2);
    database.addStock(10, 1, 5);
    chooseShoes();
    ASSERT_TRUE(QFile::remove(store::databasePath()));

    EXPECT_THROW(screen.Button1Click(), common::Error);

    // The count could not be read, so nothing was attached.
    EXPECT_EQ(services.messagesShown, QStringList { QueryFailed });
    EXPECT_EQ(excise(), QList<Excise> {});
}

TEST(MicroinvestStock, WholePartOfTheDriversNumberWhateverTheLocale)
{
    // Keeps the current default locale, which is set back at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const struct {
        const char *text;
        std::optional<qint64> whole;
    } cases[] = {
        { "2.9", 2 },
        { "2", 2 },
        { " 3.000 ", 3 },
        { "0.5", 0 },
        { "1e2", 100 },
        { "-1.5", -1 },
        { "много", std::nullopt },
        { "", std::nullopt },
        { "2,9", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(exporting::wholeStock(QString::fromUtf8(c.text)), c.whole) << c.text;
    QLocale::setDefault(previous);
}

} // namespace

namespace {

// A gateway whose driver reports transaction calls otherwise than they went, as Qt's ODBC
// driver reports SQL_SUCCESS_WITH_INFO as a failure.
class MisreportingGateway : public microinvest::MicroinvestDatabase {
public:
    // The four ways the transaction calls are misreported; faultName lists their names in this
    // order.
    enum class Fault {
        CommitDoneReportedFailed,
        CommitLostReportedFailed, // the group is rolled back instead
        BeginDoneReportedFailed,
        BeginDoneReportedFailedAndRollbackDoesNothing,
    };
    MisreportingGateway(microinvest::ConnectionFields fields, Fault fault)
        : MicroinvestDatabase(std::move(fields)), m_fault(fault)
    {
    }
    bool beginExciseGroup() override
    {
        const bool begun = MicroinvestDatabase::beginExciseGroup();
        // The group is begun, but the begin faults report false.
        return m_fault == Fault::BeginDoneReportedFailed
                || m_fault == Fault::BeginDoneReportedFailedAndRollbackDoesNothing
            ? false
            : begun;
    }
    bool commitExciseGroup() override
    {
        if (m_fault == Fault::CommitLostReportedFailed)
            return MicroinvestDatabase::rollbackExciseGroup() && false;
        const bool committed = MicroinvestDatabase::commitExciseGroup();
        return m_fault == Fault::CommitDoneReportedFailed ? false : committed;
    }
    bool rollbackExciseGroup() override
    {
        // This fault leaves a begun group open, because the rollback does nothing and reports
        // false.
        if (m_fault == Fault::BeginDoneReportedFailedAndRollbackDoesNothing)
            return false;
        return MicroinvestDatabase::rollbackExciseGroup();
    }

private:
    Fault m_fault;
};

class MisreportedTransaction : public MicroinvestExchangeTest,
                               public ::testing::WithParamInterface<MisreportingGateway::Fault> { };

TEST_P(MisreportedTransaction, EveryCodeIsInsertedOnceAndOnlyRowsThatLastedAreHandedOn)
{
    const int marks = exporting::MicroinvestExchange::MarksPerCommit * 2 + 10;
    loadPlain(marks);
    database.addStock(10, 1, marks);
    MisreportingGateway gateway(database.fields(), GetParam());
    // The exchange is built directly on the screen's grid, the misreporting gateway and a
    // connection of its own, without the screen's click.
    exporting::GridCellsOf cells(screen.grid().cells());
    store::LocalConnection local(QStringLiteral("misreported"));
    exporting::MicroinvestExchange exchange(cells, gateway, local);

    // The object named Shop, model "Все" and group 1, as chooseShoes chooses them.
    const exporting::AttachOutcome attached = exchange.attachMarks({ Shop, QStringLiteral("Все"), { 1 } });
    const exporting::WriteBackOutcome written = exchange.writeBack();

    EXPECT_EQ(attached.message, QString());
    EXPECT_EQ(attached.attached, marks);
    EXPECT_EQ(written.handedOn, marks);
    // Read on a connection of its own: only what was committed.
    const QList<QVariantList> counts
        = database.rows("select count(*), count(distinct Excise) from EGAISExcise where goodid = 10");
    // count(*) equal to count(distinct Excise) shows each code committed exactly once.
    EXPECT_EQ(counts, (QList<QVariantList> { { marks, marks } }));
    EXPECT_EQ(stored(), QList<Stored>(marks, Boots10AtShop1));
}

std::string faultName(const ::testing::TestParamInfo<MisreportingGateway::Fault> &param)
{
    const char *const names[] = { "CommitDoneReportedFailed", "CommitLostReportedFailed",
        "BeginDoneReportedFailed", "BeginDoneReportedFailedAndRollbackDoesNothing" };
    // Indexes by the enum's value, so the list must follow the order of Fault.
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(MicroinvestExchange, MisreportedTransaction,
    ::testing::Values(MisreportingGateway::Fault::CommitDoneReportedFailed,
        MisreportingGateway::Fault::CommitLostReportedFailed,
        MisreportingGateway::Fault::BeginDoneReportedFailed,
        MisreportingGateway::Fault::BeginDoneReportedFailedAndRollbackDoesNothing),
    faultName);

} // namespace
