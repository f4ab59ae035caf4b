/*
 * Drives the settings screen against a database fixture: each test writes config keys through
 * openWith, opens the screen, presses its buttons, and compares the messages recorded in
 * services.shown, the group tree's nodes and checks, the database's tables and the saved config
 * bytes. The tests expect the group tree after a connection test only when the database holds more
 * than 5000 groups, and then it lists the top-level groups by name. Button4 runs the test that
 * creates EGAISExcise and rebuilds the tree, Button3 saves and Button5 empties the table after
 * asking. click clears the recorded messages first, so each expected list covers that one press.
 */
#include "SettingsFixture.h"

#include "DrawnTexts.h"
#include "MicroinvestFixture.h"
#include "TreeTexts.h"
#include "common/Base64.h"
#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportOpener.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Recorded messages carry their kind as a prefix; tests compare whole lists of them in order.
const QString ConnectionError = QStringLiteral("message: Ошибка подключения!");
const QString TableError = QStringLiteral("message: Ошибка создание таблицы печати!");
const QString GroupListError = QStringLiteral("message: Ошибка получения списка групп");
const QString TestPassed = QStringLiteral("message: Тест пройден успешно");
const QString ClearQuestion = QStringLiteral("ask: Уверены, что хотите очистить таблицу с марками?");

// The settings screen against the fixture's Microinvest database.
class MicroinvestControls : public SettingsFixture {
protected:
    // Opens the screen with the exchange on and the four fields of the given database.
    void openWith(const microinvest::ConnectionFields &fields, const QByteArray &groupKeys = QByteArray())
    {
        // Each field is stored Base64 encoded; groupKeys is appended raw, so callers pass whole
        // key=value lines ending in CR LF.
        auto base64 = [](const QString &value) { return common::EncodeBase64(value).toLatin1(); };
        writeConfig("[settings]\r\nLableFromat2=1\r\nLableFromat4=" + base64(fields.server)
            + "\r\nLableFromat5=" + base64(fields.user) + "\r\nLableFromat6=" + base64(fields.password)
            + "\r\nLableFromat7=" + base64(fields.database) + "\r\n" + groupKeys);
        ASSERT_NE(openSettings(), nullptr);
    }
    void click(QPushButton *button)
    {
        // Clearing first means the expected list holds only what this press produced; the
        // visibility check stops a press on a hidden button from passing unnoticed.
        services.clear();
        ASSERT_TRUE(button->isVisible());
        mouse::click(button);
    }
    TTreeNodes &nodes() { return ui().CHGGTV->Items(); }
    QStringList nodeTexts() { return nodeTextsOf(nodes()); }
    // The TGOS codes of checked nodes, in tree order.
    QStringList checkedCodes()
    {
        QStringList codes;
        for (int i = 0; i < nodes().count(); ++i) {
            if (nodes().node(i)->stateIndex() == STATE_CHECKED)
                codes << nodes().node(i)->treeData()->TGOS;
        }
        return codes;
    }
    // Groups whose top-level ones are the 40 codes 000 to 00T.
    void manyGroups(int count = 5001) { database.addGroups(count, 40); }
    microinvest::ConnectionFields closedPort() const
    {
        // Host and port joined by a comma, the port one the fixture reports as closed.
        return { QStringLiteral("127.0.0.1,%1").arg(MicroinvestFixture::closedLocalPort()),
            QStringLiteral("sa"), QStringLiteral("secret"), QStringLiteral("Shop") };
    }

    MicroinvestFixture database;
};

} // namespace

TEST_F(MicroinvestControls, TheTestCreatesTheTableAndOffersTheTopLevelGroupsAbove5000)
{
    // 5001 groups, one more than the tree needs.
    manyGroups(5000);
    // A name that sorts first with a code that sorts last shows the tree is ordered by name, not
    // by code.
    database.addGroup(9001, QStringLiteral("Аксессуары"), QStringLiteral("ZZZ"));
    openWith(database.fields());
    ASSERT_FALSE(ui().CHGGTV->isVisible());
    click(ui().Button4);

    EXPECT_EQ(services.shown, QStringList { TestPassed });
    EXPECT_TRUE(database.hasTable(QStringLiteral("EGAISExcise")));
    EXPECT_TRUE(ui().CHGGTV->isVisible());
    EXPECT_TRUE(ui().Label11->isVisible());
    // The 40 generated top-level groups plus this one give 41 nodes.
    ASSERT_EQ(nodes().count(), 41);
    // By name: "Аксессуары" before "Группа 000" ... "Группа 00T".
    EXPECT_EQ(nodeTexts().first(), QStringLiteral("Аксессуары"));
    EXPECT_EQ(nodeTexts()[1], QStringLiteral("Группа 000"));
    const TTreeNode *first = nodes().node(0);
    // The node carries the group's id, its code and parent id 0, belongs to Frame71, is unchecked
    // with state -1 and sits at the top level.
    EXPECT_EQ(first->treeData()->TGOI, 9001);
    EXPECT_EQ(first->treeData()->TGOS, QStringLiteral("ZZZ"));
    EXPECT_EQ(first->treeData()->TGOI1, 0);
    EXPECT_EQ(first->treeData()->parent(), window.Frame71.data());
    EXPECT_EQ(first->stateIndex(), -1);
    EXPECT_EQ(first->parentNode(), nullptr);
    EXPECT_TRUE(checkedCodes().isEmpty());

    // A second test finds the table, keeps its rows, and builds the tree anew.
    database.exec(QStringLiteral("INSERT INTO EGAISExcise (GoodID, Excise) VALUES (1, 'kept')"));
    click(ui().Button4);
    EXPECT_EQ(services.shown, QStringList { TestPassed });
    // The second test keeps the existing table and its row.
    EXPECT_EQ(database.rows(QStringLiteral("SELECT Excise FROM EGAISExcise")).size(), 1);
    EXPECT_EQ(nodes().count(), 41);
}

TEST_F(MicroinvestControls, GroupNamesShowWholeWhereTheTreeHasRoomForThem)
{
    const QStringList names = { "Ёлки", "Арбузы", "Бумага", "Вино", "Игрушки", "Книги", "Молоко", "Обувь",
        "Соль", "Хлеб", "Чай", "Яблоки" };
    for (int i = 0; i < names.size(); ++i)
        database.addGroup(i + 1, names[i], QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    // 4990 subgroups of the first group: 5002 groups in all.
    database.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4990) "
                       "INSERT INTO GoodsGroups (ID, Name, Code) "
                       "SELECT 100 + i, 'Подгруппа', '001' || printf('%04d', i) FROM n"));
    openWith(database.fields());
    click(ui().Button4);
    ASSERT_EQ(services.shown, QStringList { TestPassed });
    // Only the twelve top-level names appear, in the order listed.
    ASSERT_EQ(nodeTexts(), names);
    // The tests' font and the screens' Tahoma (with what stands in for it).
    for (const QFont &font : { QApplication::font(), QFont(QStringLiteral("Tahoma"), 8) }) {
        SCOPED_TRACE(font.toString().toStdString());
        window.Frame71->setFont(font);
        // DrawnTexts::of reads what the tree actually drew, so a name cut short for lack of room
        // would differ.
        EXPECT_EQ(DrawnTexts::of(*ui().CHGGTV), names);
    }
}

TEST_F(MicroinvestControls, AtMost5000GroupsTheTestHidesTheTree)
{
    manyGroups(5000);
    // With these saved keys the opened screen shows the tree, empty; a test over exactly 5000
    // groups then hides the tree and its label.
    openWith(database.fields(), "LableFromat12=001\r\nLableFromat13=1\r\n");
    ASSERT_TRUE(ui().CHGGTV->isVisible());
    EXPECT_TRUE(services.shown.isEmpty()) << services.shown.join(" | ").toStdString();
    EXPECT_EQ(nodes().count(), 0);
    click(ui().Button4);
    EXPECT_EQ(services.shown, QStringList { TestPassed });
    EXPECT_FALSE(ui().CHGGTV->isVisible());
    EXPECT_FALSE(ui().Label11->isVisible());
}

TEST_F(MicroinvestControls, TheOpenerChecksTheSavedTopLevelGroups)
{
    // The default 5001 groups give 40 top-level codes, 000 to 00T.
    manyGroups();
    struct Case {
        const char *name;
        QByteArray codes;
        QStringList checked;
    };
    const Case cases[] = {
        { "two codes", "001,007", { "001", "007" } },
        { "blanks and quotes", "\"002\" 005", { "002", "005" } },
        { "case counts", "00a", {} },
        { "tree hidden at saving", "-", {} },
        { "none checked", "", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        services.clear();
        // Each case reopens the screen with its saved list: blanks and quotes separate as commas
        // do, matching is case-sensitive, and "-" or an empty list checks nothing.
        openWith(database.fields(), "LableFromat12=" + c.codes + "\r\nLableFromat13=1\r\n");
        EXPECT_TRUE(services.shown.isEmpty()) << services.shown.join(" | ").toStdString();
        EXPECT_TRUE(ui().CHGGTV->isVisible());
        EXPECT_EQ(nodes().count(), 40);
        EXPECT_EQ(checkedCodes(), c.checked);
        // Every node outside the expected list must be unchecked.
        for (int i = 0; i < nodes().count(); ++i) {
            if (!c.checked.contains(nodes().node(i)->treeData()->TGOS)) {
                EXPECT_EQ(nodes().node(i)->stateIndex(), -1);
            }
        }
    }
}

// The saved codes are one line of config.ini, "," between them, which the export screen splits
// at "," and the settings screen reads as a delimited list: a code that would not come back
// whole from there is refused at the save, by its group's name, and the file stays as it was.
TEST_F(MicroinvestControls, AGroupCodeTheSavedListCannotGiveBackRefusesTheSave)
{
    manyGroups();
    struct Case {
        const char *what;
        QString code;
    };
    // Each code breaks the saved line's round trip in one way: a line break, a character the code
    // page lacks, or a comma, blank, trailing no-break space or leading quote that a reader would
    // consume.
    const Case refused[] = {
        { "CR", QStringLiteral("0\r1") },
        { "LF", QStringLiteral("0\n1") },
        { "CR LF at the start", QStringLiteral("\r\n1") },
        { "a character the code page lacks", QStringLiteral("0✓1") },
        { "the list's comma", QStringLiteral("0,1") },
        { "a blank, which separates codes for the settings screen", QStringLiteral("0 1") },
        { "a no-break space at the end, trimmed at the list's end", QStringLiteral("01\u00A0") },
        { "a quote at the start", QStringLiteral("\"01") },
    };
    // These survive both readers and must be saved as given.
    const Case fitting[] = {
        { "a code page character beyond ASCII", QStringLiteral("0€1") },
        { "a quote inside", QStringLiteral("0'1") },
        { "the file's and the connection's syntax", QStringLiteral("=;1") },
    };
    auto nameOf = [](const Case &c) { return QStringLiteral("Сапоги ") + QString::fromUtf8(c.what); };
    // Ids from 9001 on keep the added groups apart from the generated ones.
    int id = 9001;
    for (const Case &c : refused)
        database.addGroup(id++, nameOf(c), c.code);
    for (const Case &c : fitting)
        database.addGroup(id++, nameOf(c), c.code);
    // Checks every node with exactly that code.
    auto check = [this](const QString &code) {
        for (int i = 0; i < nodes().count(); ++i) {
            if (nodes().node(i)->treeData()->TGOS == code)
                nodes().node(i)->setStateIndex(STATE_CHECKED);
        }
    };
    const QByteArray groupKeys = "LableFromat12=001\r\nLableFromat13=1\r\n";
    // For each refused code the save shows one message naming the group, leaves the file byte for
    // byte as it was, asks for no restart and keeps the screen open.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        window.show();
        openWith(database.fields(), groupKeys);
        const QByteArray before = configBytes();
        ASSERT_EQ(checkedCodes(), QStringList { "001" });
        check(c.code);
        ASSERT_EQ(checkedCodes().size(), 2);
        click(ui().Button3);
        EXPECT_EQ(services.shown,
            QStringList {
                QStringLiteral("message: Код группы «%1» содержит символы, которые нельзя сохранить в "
                               "настройках. Настройки не сохранены.")
                    .arg(nameOf(c)) });
        EXPECT_EQ(configBytes(), before);
        EXPECT_EQ(services.restarts, 0);
        ASSERT_FALSE(window.Frame71.isNull());
    }

    // The others are saved, and both screens read them back.
    window.show();
    openWith(database.fields(), groupKeys);
    QStringList saved = { "001" };
    for (const Case &c : fitting) {
        check(c.code);
        saved << c.code;
    }
    click(ui().Button3);
    EXPECT_EQ(services.messagesShown.last(), QStringLiteral("Сохранено!"));
    // The checked codes are written after 001 on one line, joined by commas without blanks, in the
    // file's code page.
    EXPECT_TRUE(configBytes().contains("\r\nLableFromat12=001,0\x88"
                                       "1,0'1,=;1\r\n"));
    // Both readers are compared unordered: the export screen's codes and the checks after
    // reopening must each equal the saved set.
    QStringList exported = exportscreen::ExportSettings::read(folder.path()).groupTree.codes();
    std::sort(exported.begin(), exported.end());
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(exported, saved);
    window.show();
    ASSERT_NE(openSettings(), nullptr);
    QStringList reopened = checkedCodes();
    std::sort(reopened.begin(), reopened.end());
    EXPECT_EQ(reopened, saved);
}

TEST_F(MicroinvestControls, AClosedPortIsAConnectionErrorForTheTestAndTheEmptying)
{
    openWith(closedPort(), "LableFromat12=001\r\nLableFromat13=1\r\n");
    // The opener's run of the group tree has no message of its own for the connection.
    EXPECT_EQ(services.shown, QStringList { TableError });
    EXPECT_TRUE(ui().CHGGTV->isVisible());
    EXPECT_EQ(nodes().count(), 0);

    // The test names the connection itself; emptying asks first and then reports the same
    // connection error.
    click(ui().Button4);
    EXPECT_EQ(services.shown, QStringList { ConnectionError });
    EXPECT_TRUE(ui().CHGGTV->isVisible());
    click(ui().Button5);
    EXPECT_EQ(services.shown, (QStringList { ClearQuestion, ConnectionError }));
}

TEST_F(MicroinvestControls, ABlankServerIsAConnectionError)
{
    microinvest::ConnectionFields fields = database.fields();
    // A server of one blank fails as a connection, and neither button creates the table.
    fields.server = QStringLiteral(" ");
    openWith(fields);
    click(ui().Button4);
    EXPECT_EQ(services.shown, QStringList { ConnectionError });
    click(ui().Button5);
    EXPECT_EQ(services.shown, (QStringList { ClearQuestion, ConnectionError }));
    EXPECT_FALSE(database.hasTable(QStringLiteral("EGAISExcise")));
}

TEST_F(MicroinvestControls, ADatabaseWithoutGoodsGroupsFailsTheTest)
{
    // Without GoodsGroups both the opener and the test report the table error, and the tree stays
    // shown.
    database.exec(QStringLiteral("DROP TABLE GoodsGroups"));
    openWith(database.fields(), "LableFromat12=001\r\nLableFromat13=1\r\n");
    EXPECT_EQ(services.shown, QStringList { TableError });
    click(ui().Button4);
    EXPECT_EQ(services.shown, QStringList { TableError });
    EXPECT_TRUE(ui().CHGGTV->isVisible());
}

TEST_F(MicroinvestControls, AGroupIdThatIsNoWholeNumberStopsTheTreeAtItsRow)
{
    // By name the row comes third, after "Группа 000" and "Группа 001"; a row without a name
    // comes first. The table declares its ids whole numbers, as the warehouse's does.
    struct Case {
        const char *what;
        const char *row;
        QStringList kept;
    };
    const Case cases[] = {
        { "no id", "(NULL, 'Группа 001а', 'Z01')", { "Группа 000", "Группа 001" } },
        { "no id and no name", "(NULL, NULL, '999')", {} },
        { "a text", "('x6', 'Группа 001а', 'Z01')", { "Группа 000", "Группа 001" } },
        { "a text that starts with a number", "('7x', 'Группа 001а', 'Z01')",
            { "Группа 000", "Группа 001" } },
        { "a fraction", "(1.5, 'Группа 001а', 'Z01')", { "Группа 000", "Группа 001" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, since each adds its own bad row.
        MicroinvestFixture source;
        source.addGroups(5001, 40);
        source.exec(
            QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES ") + QString::fromUtf8(c.row));
        services.clear();
        openWith(source.fields(), "LableFromat12=001\r\nLableFromat13=1\r\n");
        // Opening stops at the bad row with the group list error, keeping only the rows sorted
        // before it and, among them, the saved check on 001.
        EXPECT_EQ(services.shown, QStringList { GroupListError });
        EXPECT_EQ(nodeTexts(), c.kept);
        EXPECT_EQ(checkedCodes(), c.kept.isEmpty() ? QStringList() : QStringList { "001" });

        click(ui().Button4);
        // The test rebuilds the same partial tree, shows both messages in this order and restores
        // no saved check.
        EXPECT_EQ(services.shown, (QStringList { GroupListError, TestPassed }));
        EXPECT_EQ(nodeTexts(), c.kept);
        EXPECT_TRUE(checkedCodes().isEmpty());
    }
}

TEST_F(MicroinvestControls, ATableThatCannotBeCreatedLeavesTheTreeAsItWas)
{
    manyGroups();
    openWith(database.fields(), "LableFromat12=003\r\nLableFromat13=1\r\n");
    ASSERT_EQ(nodes().count(), 40);
    // Without a read-only database the table creation cannot be made to fail, so the test is
    // skipped.
    if (!database.makeReadOnly())
        GTEST_SKIP() << "this machine cannot make a file read-only";
    click(ui().Button4);
    EXPECT_EQ(services.shown, QStringList { TableError });
    // The failed test leaves the 40 nodes and the saved check on 003 as they were.
    EXPECT_EQ(nodes().count(), 40);
    EXPECT_EQ(checkedCodes(), QStringList { "003" });
    EXPECT_TRUE(ui().CHGGTV->isVisible());
}

TEST_F(MicroinvestControls, EmptyingAsksFirstAndDeletesOnlyOnYes)
{
    database.exec(
        QStringLiteral("CREATE TABLE EGAISExcise (ID integer PRIMARY KEY, GoodID int, Excise text)"));
    database.exec(QStringLiteral("INSERT INTO EGAISExcise (GoodID, Excise) VALUES (1, 'a'), (2, 'b')"));
    openWith(database.fields());

    // services.answers supplies the reply to the question; No leaves both rows.
    services.answers = { false };
    click(ui().Button5);
    EXPECT_EQ(services.shown, QStringList { ClearQuestion });
    EXPECT_EQ(database.rows(QStringLiteral("SELECT * FROM EGAISExcise")).size(), 2);

    services.answers = { true };
    click(ui().Button5);
    EXPECT_EQ(services.shown, (QStringList { ClearQuestion, "message: Таблица очищена" }));
    EXPECT_TRUE(database.rows(QStringLiteral("SELECT * FROM EGAISExcise")).isEmpty());

    database.exec(QStringLiteral("DROP TABLE EGAISExcise"));
    // With the table gone, emptying still asks, then reports the table error.
    click(ui().Button5);
    EXPECT_EQ(services.shown, (QStringList { ClearQuestion, TableError }));
}
