/*
 * Exercises the export screen's opening step against a temporary folder, a local mark database and
 * a Microinvest test source, then checks what the step leaves on the form. Each test writes
 * config.ini through ConfigFile, fills the stores through storeMarks, storeMicroinvest or the
 * fixture directly, and calls open on a RecordingScreen whose four export operations only log
 * their names. The checks read back the target, model, filter and object lists, the group tree,
 * the grid, the counter labels and the messages collected by ServiceDoubles. Table-driven tests
 * clear the services and build a fresh screen per case, so one case's messages and widgets cannot
 * leak into the next.
 */
#include "common/Base64.h"
#include "controls/TreeNodes.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/ExportTargets.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "DrawnTexts.h"
#include "MarkTable.h"
#include "MicroinvestFixture.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"
#include "TreeTexts.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Target = exportscreen::Target;

namespace {

// Message texts are compared exactly against what the screen shows, so a change of wording in the
// screen has to be repeated here.
const QString MicroinvestQueryFailed = QStringLiteral("Ошибка запроса груп товаров из Microinvest!");
const QString TreeBuildFailed = QStringLiteral("Ошибка построения списка групп");
const QString LocalQueryFailed = QStringLiteral("Ошибка запроса!");
const QString FillInAllFields = QStringLiteral("Заполните все поля");
// The filter list's items, in the order the opener adds them.
const QStringList Filters = { "Всё", "Только напечатанные", "Только выгруженные" };
// What the three counter labels still read when the opener stops before setting them: the first
// keeps its caption, the other two their object names.
const QStringList StartCounters = { "В обороте", "Label16", "Label17" };

// Reads every item in index order regardless of the current selection, so a list that was never
// filled compares equal to an empty QStringList.
QStringList itemsOf(const QComboBox &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

// The export screen with its operations recorded instead of run.
class RecordingScreen : public TFrame11 {
public:
    // Operation names in call order; opening alone is expected to leave it empty.
    QStringList ran;

private:
    void Microinvest() override { ran << QStringLiteral("Microinvest"); }
    // Returns success so that a dispatch reaching Sigma goes on as if the export had worked.
    bool Sigma() override
    {
        ran << QStringLiteral("Sigma");
        return true;
    }
    void Oborot() override { ran << QStringLiteral("Oborot"); }
    void OborotN() override { ran << QStringLiteral("OborotN"); }
};

// The settings keys the export screen reads, as the settings screen writes them.
struct ConfigFile {
    // On by default, so configFor yields settings with the exchange enabled; cases switch it off
    // explicitly.
    bool microinvestOn = true;
    microinvest::ConnectionFields fields;
    // With "0" the opener builds the tree from all groups; with "1" it takes groupCodes, and an
    // empty groupCodes is expected to behave like all groups.
    QString treeShown = QStringLiteral("0");
    // Comma-separated group codes in the order the tree shows them, such as "007,001".
    QString groupCodes = QStringLiteral("-");

    // Writes one [settings] section with CRLF line ends; only the four connection fields pass
    // through common::EncodeBase64, while the switch, the codes and the tree flag are written as
    // plain text under the key names as they stand.
    QByteArray bytes() const
    {
        const auto encoded = [](const QString &text) { return common::EncodeBase64(text).toUtf8(); };
        return "[settings]\r\nLableFromat2=" + QByteArray(microinvestOn ? "1" : "0")
            + "\r\nLableFromat4=" + encoded(fields.server) + "\r\nLableFromat5=" + encoded(fields.user)
            + "\r\nLableFromat6=" + encoded(fields.password) + "\r\nLableFromat7=" + encoded(fields.database)
            + "\r\nLableFromat12=" + groupCodes.toUtf8() + "\r\nLableFromat13=" + treeShown.toUtf8() + "\r\n";
    }
};

class ExportOpener : public ::testing::Test {
protected:
    // Shows the fixture's screen at 992×545 and waits for it to be exposed, so widths that depend
    // on layout, such as the grid's column 1, come from real geometry.
    void SetUp() override
    {
        screen.resize(992, 545);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }

    // Three marks: one in circulation, one printed, one handed on.
    void storeMarks()
    {
        // The local database has to exist before rows can be inserted; the rows keep this
        // insertion order, which the grid shows.
        store::creatBased();
        marktable::insertMark(1, QStringLiteral("010460123400001021A"), QStringLiteral("Ботинки"));
        // The trailing arguments are the printed and handed-on flags, in that order.
        marktable::insertMark(2, QStringLiteral("010460123400002021B"), QStringLiteral("Туфли"), "1");
        marktable::insertMark(3, QStringLiteral("010460123400003021C"), QStringLiteral("Ботинки"), "0", "1");
        // Sets mark 1's price field to Да, which the opener counts as in circulation, so each of
        // the three counters reads 1 of 3.
        marktable::exec(QStringLiteral("update Marking set price='Да' where namber=1"));
    }
    // Groups 001 (with 001001) and 007, two objects out of name order.
    void storeMicroinvest()
    {
        // Code 001001 starts with 001 and becomes its child, so the all-groups tree reads Обувь,
        // Ботинки, Сумки.
        database.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
        database.addGroup(2, QStringLiteral("Ботинки"), QStringLiteral("001001"));
        database.addGroup(3, QStringLiteral("Сумки"), QStringLiteral("007"));
        // The object list is expected as Магазин 1, Склад, the reverse of this insertion order, so
        // keeping insertion order cannot pass the check.
        database.addObject(2, QStringLiteral("Склад"));
        database.addObject(1, QStringLiteral("Магазин 1"));
    }
    // Puts the file in the temporary folder, where the screen reads its settings.
    void writeConfig(const ConfigFile &config) const { folder.writeFile("config.ini", config.bytes()); }
    static ConfigFile configFor(const microinvest::ConnectionFields &fields)
    {
        ConfigFile config;
        config.fields = fields;
        return config;
    }
    // Settings naming the running test source, with the exchange on and all groups shown.
    ConfigFile liveConfig() const { return configFor(database.fields()); }
    // A local port with nothing listening makes the connection fail; the user, password and
    // catalog given here are what the connection-text labels are later checked against.
    static ConfigFile deadServerConfig()
    {
        return configFor({ QStringLiteral("127.0.0.1,%1").arg(MicroinvestFixture::closedLocalPort()),
            QStringLiteral("sa"), QStringLiteral("secret"), QStringLiteral("Shop") });
    }

    Ui::TFrame11 &ui() { return screen.form(); }
    TTreeNodes &nodes() { return ui().CHGGTV->Items(); }
    QStringList nodeTexts() { return nodeTextsOf(nodes()); }
    // The labels with the full counter texts, as opposed to counts(), which holds the bare
    // numbers.
    QStringList counters() { return { ui().Label13->text(), ui().Label16->text(), ui().Label17->text() }; }
    QStringList counts() { return { ui().Label12->text(), ui().Label14->text(), ui().Label15->text() }; }
    bool microinvestControlsShown()
    {
        return !ui().Label4->isHidden() && !ui().ComboBox4->isHidden() && !ui().CheckBox2->isHidden()
            && !ui().CHGGTV->isHidden();
    }
    bool microinvestControlsHidden()
    {
        return ui().Label4->isHidden() && ui().ComboBox4->isHidden() && ui().CheckBox2->isHidden()
            && ui().CHGGTV->isHidden();
    }

    // Declared first so it is built before and destroyed after every member that reads or writes
    // files in it.
    TempExeFolder folder;
    ServiceDoubles services;
    MicroinvestFixture database;
    // Owns the tree's data objects, like the main window; it outlives the screen.
    QObject dataOwner;
    // Declared last, so it is destroyed first, while dataOwner and the fixtures still exist.
    RecordingScreen screen;
};

} // namespace

TEST_F(ExportOpener, FillsTheScreenByTheSettingsFile)
{
    storeMarks();
    storeMicroinvest();
    // One opening per case: the settings it writes, whether the Microinvest controls should show,
    // the exact messages, tree texts and object names, and whether the counters get set.
    struct Case {
        const char *what;
        std::function<void()> prepare;
        bool microinvest;
        QStringList messages;
        QStringList nodes;
        QStringList objects;
        bool countersSet;
    };
    const QStringList allGroups = { "Обувь", "Ботинки", "Сумки" };
    const Case cases[] = {
        { "no config.ini", [] {}, false, {}, {}, {}, true },
        { "switch off, fields naming a live source",
            [this] {
                ConfigFile config = liveConfig();
                config.microinvestOn = false;
                writeConfig(config);
            },
            false, {}, {}, {}, true },
        { "switch on, live source, all groups", [this] { writeConfig(liveConfig()); }, true, {}, allGroups,
            { "Магазин 1", "Склад" }, true },
        { "switch on, live source, saved groups 007 and 001",
            [this] {
                // Saved codes put Сумки before Обувь, and Ботинки still follows as the child of
                // 001 although 001001 is not listed.
                ConfigFile config = liveConfig();
                config.treeShown = QStringLiteral("1");
                config.groupCodes = QStringLiteral("007,001");
                writeConfig(config);
            },
            true, {}, { "Сумки", "Обувь", "Ботинки" }, { "Магазин 1", "Склад" }, true },
        { "switch on, dead server", [this] { writeConfig(deadServerConfig()); }, true,
            { MicroinvestQueryFailed }, {}, {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first so the case without a config.ini really has none, whatever the previous
        // case wrote.
        QFile::remove(folder.file("config.ini"));
        c.prepare();
        // Cleared before the screen is built, so only this case's opening counts.
        services.clear();
        RecordingScreen fresh;
        fresh.resize(992, 545);
        fresh.show();
        fresh.open(dataOwner);
        Ui::TFrame11 &form = fresh.form();

        EXPECT_EQ(services.messagesShown, c.messages);
        EXPECT_TRUE(services.errorsShown.isEmpty());
        QStringList targets = { Target::Sigma, Target::Atol, Target::Introduction };
        // The Microinvest target is prepended, and only when the switch is on.
        if (c.microinvest)
            targets.prepend(Target::Microinvest);
        EXPECT_EQ(itemsOf(*form.ComboBox1), targets);
        EXPECT_EQ(itemsOf(*form.ComboBox2), QStringList({ "Все", "Ботинки", "Туфли" }));
        EXPECT_EQ(itemsOf(*form.ComboBox3), Filters);
        EXPECT_EQ(itemsOf(*form.ComboBox4), c.objects);
        // The opener fills the lists but chooses nothing in them.
        for (const QComboBox *list : { form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4 }) {
            EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        }
        // No target is chosen, so the target switch has not run: the object list keeps its place.
        EXPECT_TRUE(form.ComboBox4->isEnabled());
        EXPECT_TRUE(form.Edit3->isHidden());

        EXPECT_EQ(form.CheckBox1->isChecked(), c.microinvest);
        for (QWidget *control : { static_cast<QWidget *>(form.Label4), static_cast<QWidget *>(form.ComboBox4),
                 static_cast<QWidget *>(form.CheckBox2), static_cast<QWidget *>(form.CHGGTV) }) {
            EXPECT_EQ(!control->isHidden(), c.microinvest) << control->objectName().toStdString();
        }
        EXPECT_EQ(nodeTextsOf(form.CHGGTV->Items()), c.nodes);

        // The header row plus the three stored marks.
        ASSERT_EQ(fresh.grid().rowCount(), 4);
        // Column 1 takes whatever the grid width leaves beyond 725 pixels; at 992 pixels with the
        // tree hidden that is 267.
        EXPECT_EQ(fresh.grid().columnWidth(1), form.StringGrid1->width() - 725);
        // Only the dead-server case stops in the Microinvest step, before the counters are set.
        if (c.countersSet) {
            EXPECT_EQ(QStringList({ form.Label13->text(), form.Label16->text(), form.Label17->text() }),
                QStringList({ "В обороте 1 из 3", "Напечатано 1 из 3", "Выгружено 1 из 3" }));
            EXPECT_EQ(QStringList({ form.Label12->text(), form.Label14->text(), form.Label15->text() }),
                QStringList({ "1", "1", "1" }));
        } else {
            EXPECT_EQ(QStringList({ form.Label13->text(), form.Label16->text(), form.Label17->text() }),
                StartCounters);
        }
        // The connection texts exist only when the exchange is on; the fields go to the exchange.
        if (c.microinvest) {
            // Edit1 holds the four label pieces joined in order, starting with the provider text.
            EXPECT_TRUE(form.Label6->text().startsWith("Provider = SQLOLEDB.1; Password = "));
            EXPECT_EQ(form.Edit1->text(),
                form.Label6->text() + form.Label7->text() + form.Label8->text() + form.Label9->text());
            EXPECT_FALSE(fresh.microinvestFields().server.isEmpty());
        } else {
            EXPECT_EQ(form.Label6->text(), "Label6");
            EXPECT_EQ(form.Edit1->text(), "Edit1");
            EXPECT_TRUE(fresh.microinvestFields().server.isEmpty());
        }
        // Opening must not start any export operation.
        EXPECT_TRUE(fresh.ran.isEmpty());
    }
}

TEST_F(ExportOpener, TheGridShowsEveryMarkAsStoredWithItsFlagsAsYesOrNo)
{
    store::creatBased();
    // Mark 5 goes in before mark 2, and the grid is expected to keep that order.
    marktable::insertMark(5, QStringLiteral("CODE-5"), QStringLiteral("Туфли"), "1", "0");
    marktable::insertMark(2, QStringLiteral("CODE-2"), QStringLiteral("Ботинки"), "0", "7");
    screen.open(dataOwner);
    const widgets::StringGrid &grid = screen.grid();
    // Header row plus two marks, across the thirteen export columns; cell takes the column first,
    // then the row.
    ASSERT_EQ(grid.rowCount(), 3);
    ASSERT_EQ(grid.columnCount(), 13);
    // Stored order, not number order.
    EXPECT_EQ(grid.cell(0, 1), "5");
    EXPECT_EQ(grid.cell(1, 1), "CODE-5");
    // Flags come out as Да or Нет; mark 2's handed-on value 7 reads Да just as 1 does, while its
    // object column holds the raw 0.
    EXPECT_EQ(grid.cell(4, 1), "Нет");
    EXPECT_EQ(grid.cell(6, 1), "Да");
    EXPECT_EQ(grid.cell(8, 1), "Нет");
    EXPECT_EQ(grid.cell(0, 2), "2");
    EXPECT_EQ(grid.cell(6, 2), "Нет");
    EXPECT_EQ(grid.cell(8, 2), "Да");
    EXPECT_EQ(grid.cell(12, 2), "0");
    // No price was set, so nothing is in circulation; printed and handed on each count one mark.
    EXPECT_EQ(counters(), QStringList({ "В обороте 0 из 2", "Напечатано 1 из 2", "Выгружено 1 из 2" }));
}

TEST_F(ExportOpener, WithoutMarkingMdbTheListsHoldAllAndTheCountersZeroOfZero)
{
    // The switch is off, so the Microinvest step adds nothing, and nothing in this test creates
    // the local database.
    ConfigFile config;
    config.microinvestOn = false;
    writeConfig(config);
    screen.open(dataOwner);
    // Without the database the model list holds only its first item and the grid only its header
    // row.
    EXPECT_EQ(itemsOf(*ui().ComboBox2), QStringList({ "Все" }));
    EXPECT_EQ(screen.grid().rowCount(), 1);
    EXPECT_EQ(screen.grid().cell(1, 0), "Марка");
    EXPECT_EQ(counters(), QStringList({ "В обороте 0 из 0", "Напечатано 0 из 0", "Выгружено 0 из 0" }));
    EXPECT_EQ(counts(), QStringList({ "0", "0", "0" }));
    // No message and no error at all, unlike a database that exists but cannot be queried.
    EXPECT_TRUE(services.shown.isEmpty());
}

TEST_F(ExportOpener, AFailingLocalQueryStopsBeforeMicroinvestAndTheCounters)
{
    storeMicroinvest();
    writeConfig(liveConfig());
    // A database file without the table Marking.
    {
        // Builds a database file at the store's path with an unrelated table, so it opens but
        // querying the marks fails.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("no-marking"));
        db.setDatabaseName(store::databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("create table other (x text)"));
        db.close();
    }
    // Qt expects every QSqlDatabase handle for a name to be gone before removeDatabase, which is
    // why the handle lives in the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("no-marking"));

    screen.open(dataOwner);
    EXPECT_EQ(services.messagesShown, QStringList({ LocalQueryFailed }));
    // What came before stays: the lists and the header row.
    EXPECT_EQ(itemsOf(*ui().ComboBox1).first(), Target::Microinvest);
    EXPECT_EQ(itemsOf(*ui().ComboBox2), QStringList({ "Все" }));
    EXPECT_EQ(itemsOf(*ui().ComboBox3), Filters);
    EXPECT_EQ(screen.grid().rowCount(), 1);
    // No Microinvest step.
    EXPECT_EQ(ui().Label6->text(), "Label6");
    EXPECT_EQ(ui().ComboBox4->count(), 0);
    EXPECT_EQ(nodes().count(), 0);
    EXPECT_EQ(counters(), StartCounters);
    // The failed query must leave no connection open.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        EXPECT_FALSE(QSqlDatabase::database(name, false).isOpen()) << name.toStdString();
    }
}

TEST_F(ExportOpener, AMarkingMdbThatCannotBeOpenedFailsLikeItsQueries)
{
    struct Case {
        const char *what;
        std::function<void()> prepare;
    };
    // Another program's lock on the whole file, held while the screen opens.
    const QString lockName = QStringLiteral("other-program");
    // Recreates the database, then holds an exclusive SQLite lock through a separate connection;
    // the DELETE runs inside the still-open transaction, which lasts until that connection is
    // closed at the end of the case.
    const auto lockFile = [&lockName] {
        QFile::remove(store::databasePath());
        store::creatBased();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        db.setDatabaseName(store::databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery lock(db);
        ASSERT_TRUE(lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        ASSERT_TRUE(lock.exec(QStringLiteral("DELETE FROM Marking")));
    };
    const Case cases[] = {
        { "not a database", [this] { folder.writeFile("Marking.mdb", QByteArray(4096, 'x')); } },
        { "locked by another program", lockFile },
    };
    storeMicroinvest();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(liveConfig());
        c.prepare();
        services.clear();
        RecordingScreen fresh;
        fresh.open(dataOwner);
        EXPECT_EQ(services.messagesShown, QStringList({ LocalQueryFailed }));
        // Both failures are expected as the same message a failed query shows, never in the error
        // box.
        EXPECT_TRUE(services.errorsShown.isEmpty()) << services.errorsShown.join(" | ").toStdString();
        // The lists and the header row stay; no Microinvest step and no counters.
        EXPECT_EQ(itemsOf(*fresh.form().ComboBox2), QStringList({ "Все" }));
        EXPECT_EQ(fresh.grid().rowCount(), 1);
        EXPECT_EQ(fresh.form().Label6->text(), "Label6");
        EXPECT_EQ(fresh.form().CHGGTV->Items().count(), 0);
        EXPECT_EQ(fresh.form().Label13->text(), "В обороте");
        for (const QString &name : QSqlDatabase::connectionNames()) {
            // The lock connection is left out, being open on purpose until the end of the case.
            if (name != lockName) {
                EXPECT_FALSE(QSqlDatabase::database(name, false).isOpen()) << name.toStdString();
            }
        }
        // Releases the lock so that nothing afterwards finds the file locked.
        QSqlDatabase::database(lockName, false).close();
        QSqlDatabase::removeDatabase(lockName);
    }
}

TEST_F(ExportOpener, AnUnreachableServerLeavesTheObjectListEmptyAndAsksForEveryObject)
{
    storeMarks();
    writeConfig(deadServerConfig());
    screen.open(dataOwner);
    EXPECT_EQ(services.messagesShown, QStringList({ MicroinvestQueryFailed }));
    // The local marks load before the Microinvest step fails, so the grid keeps its four rows
    // while the counters keep their start texts.
    EXPECT_EQ(screen.grid().rowCount(), 4);
    EXPECT_EQ(counters(), StartCounters);
    EXPECT_EQ(counts(), QStringList({ "0", "0", "0" }));
    // The connection texts hold the four settings; the password is in the first piece only.
    EXPECT_EQ(ui().Label6->text(), "Provider = SQLOLEDB.1; Password = secret");
    EXPECT_EQ(ui().Label7->text(), "; persist security info = False; User id = sa");
    EXPECT_EQ(ui().Label8->text(), "; Initial catalog = Shop");
    // The port is chosen at run time, so only the start of the data source text is fixed.
    EXPECT_TRUE(ui().Label9->text().startsWith("; Data Source =127.0.0.1,"));
    EXPECT_EQ(screen.microinvestFields().password, "secret");

    // Model 0 is chosen but the object list is shown and empty; only the introduction, which needs
    // no object, gets past the checks.
    for (const QString &target : { Target::Microinvest, Target::Sigma, Target::Atol, Target::Introduction }) {
        SCOPED_TRACE(target.toStdString());
        services.clear();
        screen.ran.clear();
        ui().ComboBox1->setCurrentText(target);
        ui().ComboBox2->setCurrentIndex(0);
        screen.Button1Click();
        if (target == Target::Introduction) {
            EXPECT_EQ(screen.ran, QStringList({ "Oborot" }));
            // Other messages from the introduction may appear; only the prompt for missing fields
            // must not.
            EXPECT_FALSE(services.messagesShown.contains(FillInAllFields));
        } else {
            EXPECT_TRUE(screen.ran.isEmpty());
            EXPECT_EQ(services.messagesShown, QStringList({ FillInAllFields }));
        }
    }
}

TEST_F(ExportOpener, GroupTreeFailuresStopTheOpenerWithTheirMessages)
{
    storeMarks();
    // Each case names the tree flag and codes it writes, how its own source is filled, the one
    // message expected and the tree texts that stay from before the failure.
    struct Case {
        const char *what;
        QString treeShown;
        QString codes;
        std::function<void(MicroinvestFixture &)> prepare;
        QString message;
        QStringList nodesKept;
    };
    // The third group's id x6 is no number, and its code sorts after the two groups that build
    // fine.
    const auto badIdAfterTwoGroups = [](MicroinvestFixture &db) {
        db.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
        db.addGroup(2, QStringLiteral("Ботинки"), QStringLiteral("001001"));
        db.addGroup(QStringLiteral("x6"), QStringLiteral("Сумки"), QStringLiteral("002"));
        db.addObject(1, QStringLiteral("Магазин 1"));
    };
    // The operator's row: no id, no name, a top-level code that sorts last.
    const auto noIdAfterTwoGroups = [](MicroinvestFixture &db) {
        db.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
        db.addGroup(2, QStringLiteral("Ботинки"), QStringLiteral("001001"));
        db.exec(QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES (NULL, NULL, '999')"));
        db.addObject(1, QStringLiteral("Магазин 1"));
    };
    // The same bad rows fail differently by path: building from all groups shows the tree-building
    // message, while the saved-codes path shows the Microinvest query message.
    const Case cases[] = {
        { "all groups, an id that is no number", "0", "-", badIdAfterTwoGroups, TreeBuildFailed,
            { "Обувь", "Ботинки" } },
        { "all groups, no id", "0", "-", noIdAfterTwoGroups, TreeBuildFailed, { "Обувь", "Ботинки" } },
        { "saved groups, no id", "1", "001,999", noIdAfterTwoGroups, MicroinvestQueryFailed,
            { "Обувь", "Ботинки" } },
        { "all groups, a subgroup before any top-level group", "1", "",
            [](MicroinvestFixture &db) {
                db.addGroup(1, QStringLiteral("Ботинки"), QStringLiteral("001001"));
            },
            TreeBuildFailed, {} },
        { "saved groups, an id that is no number", "1", "001,002", badIdAfterTwoGroups,
            MicroinvestQueryFailed, { "Обувь", "Ботинки" } },
        { "no table GoodsGroups", "0", "",
            [](MicroinvestFixture &db) { db.exec(QStringLiteral("DROP TABLE GoodsGroups")); },
            MicroinvestQueryFailed, {} },
        { "no table objects", "0", "",
            [](MicroinvestFixture &db) {
                db.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
                db.exec(QStringLiteral("DROP TABLE objects"));
            },
            MicroinvestQueryFailed, { "Обувь" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A source of its own per case, so dropped tables and odd rows cannot reach the other
        // cases or the fixture's database.
        MicroinvestFixture source;
        c.prepare(source);
        ConfigFile config = configFor(source.fields());
        config.treeShown = c.treeShown;
        config.groupCodes = c.codes;
        writeConfig(config);
        services.clear();
        RecordingScreen fresh;
        fresh.open(dataOwner);
        EXPECT_EQ(services.messagesShown, QStringList({ c.message }));
        EXPECT_EQ(nodeTextsOf(fresh.form().CHGGTV->Items()), c.nodesKept);
        // The failure stops the opener before the object list and the counters, but after the
        // local marks have filled the grid.
        EXPECT_EQ(fresh.form().ComboBox4->count(), 0);
        EXPECT_EQ(fresh.form().Label13->text(), "В обороте");
        EXPECT_EQ(fresh.form().Label17->text(), "Label17");
        EXPECT_EQ(fresh.grid().rowCount(), 4);
    }
}

TEST_F(ExportOpener, GroupsWithNullFieldsDoNotBreakTheOpener)
{
    storeMarks();
    database.addGroup(1, QStringLiteral("Обувь"), QStringLiteral("001"));
    // A group with no name under 001 and one with no code at all.
    database.exec(QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES (2, NULL, '001001')"));
    database.exec(QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES (3, 'Без кода', NULL)"));
    database.addObject(1, QStringLiteral("Магазин 1"));
    writeConfig(liveConfig());
    screen.open(dataOwner);
    EXPECT_TRUE(services.shown.isEmpty());
    // The group without a code sorts first and stands at the top level; the nameless one
    // is still the child of its parent.
    ASSERT_EQ(nodeTexts(), QStringList({ "Без кода", "Обувь", "" }));
    EXPECT_EQ(nodes().node(2)->parent(), nodes().node(1));
    // The first node's data carries the group's ID 3, and its NULL Code comes out empty.
    EXPECT_EQ(nodes().node(0)->treeData()->TGOI, 3);
    EXPECT_EQ(nodes().node(0)->treeData()->TGOS, "");
    EXPECT_EQ(itemsOf(*ui().ComboBox4), QStringList({ "Магазин 1" }));
    // The marks still load and count after the tree.
    EXPECT_EQ(counters().first(), "В обороте 1 из 3");

    // A group without an id cannot be built into the tree.
    database.exec(
        QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES (NULL, 'Без номера', '002')"));
    services.clear();
    RecordingScreen again;
    again.open(dataOwner);
    EXPECT_EQ(services.messagesShown, QStringList({ TreeBuildFailed }));
    EXPECT_EQ(again.form().CHGGTV->Items().count(), 3);
}

TEST_F(ExportOpener, TheTreeDataBelongsToTheOwnerAndOutlivesTheScreen)
{
    storeMicroinvest();
    writeConfig(liveConfig());
    {
        // The block ends the screen's life before the data is inspected.
        RecordingScreen first;
        first.open(dataOwner);
        EXPECT_EQ(first.form().CHGGTV->Items().count(), 3);
    }
    QList<TTreeViewData *> data;
    // Only TTreeViewData children are collected, but the size check below also rules out any other
    // child.
    for (QObject *child : dataOwner.children())
        if (auto *item = dynamic_cast<TTreeViewData *>(child))
            data << item;
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(dataOwner.children().size(), 3);
    // The data objects are owned in the tree's order: 001, then the group with ID 2, then 007.
    EXPECT_EQ(data[0]->TGOS, "001");
    EXPECT_EQ(data[1]->TGOI, 2);
    EXPECT_EQ(data[2]->TGOS, "007");
}

TEST_F(ExportOpener, SavedCodesWithWildcardsShowOnlyTheirOwnGroups)
{
    storeMicroinvest();
    // Codes holding the LIKE wildcards _ and %: as a pattern 0_7 would also match 007, so the
    // absent Сумки shows that saved codes are matched exactly.
    database.addGroup(4, QStringLiteral("Шарфы"), QStringLiteral("0_7"));
    database.addGroup(5, QStringLiteral("Ремни"), QStringLiteral("0%1"));
    ConfigFile config = liveConfig();
    config.treeShown = QStringLiteral("1");
    config.groupCodes = QStringLiteral("0_7,0%1,001");
    writeConfig(config);
    screen.open(dataOwner);
    EXPECT_TRUE(services.shown.isEmpty()) << services.shown.join(" | ").toStdString();
    EXPECT_EQ(nodeTexts(), QStringList({ "Шарфы", "Ремни", "Обувь", "Ботинки" }));
}

TEST_F(ExportOpener, GroupNamesShowWholeWhereTheTreeHasRoomForThem)
{
    storeMarks();
    // By code: 001 Яблоки, 002 Арбузы, 003 Молоко, then the others.
    const QStringList names = { "Яблоки", "Арбузы", "Молоко", "Ёлки", "Бумага", "Вино", "Игрушки", "Книги",
        "Обувь", "Соль", "Хлеб", "Чай" };
    // Codes are the one-based index padded to three digits: i = 0 gives 001, i = 11 gives 012.
    for (int i = 0; i < names.size(); ++i)
        database.addGroup(i + 1, names[i], QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    database.addObject(1, QStringLiteral("Магазин 1"));
    struct Case {
        const char *what;
        QString treeShown;
        QString codes;
        QStringList shown;
    };
    const Case cases[] = {
        { "all groups", "0", "-", names },
        { "saved groups 002, 003, 001", "1", "002,003,001", { "Арбузы", "Молоко", "Яблоки" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConfigFile config = liveConfig();
        config.treeShown = c.treeShown;
        config.groupCodes = c.codes;
        writeConfig(config);
        services.clear();
        RecordingScreen fresh;
        fresh.resize(992, 545);
        fresh.show();
        // Painted texts are compared, so the screen must be exposed first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        fresh.open(dataOwner);
        ASSERT_TRUE(services.shown.isEmpty()) << services.shown.join(" | ").toStdString();
        // The tests' font and the screens' Tahoma (with what stands in for it).
        for (const QFont &font : { QApplication::font(), QFont(QStringLiteral("Tahoma"), 8) }) {
            SCOPED_TRACE(font.toString().toStdString());
            fresh.setFont(font);
            // Compares DrawnTexts::of for the tree with the full names in tree order, so a cut
            // name fails the case.
            EXPECT_EQ(DrawnTexts::of(*fresh.form().CHGGTV), c.shown);
        }
    }
}
