/*
 * Tests how GroupTreeBuilder turns group rows into a check tree. It covers which statements are
 * asked, how the length of each code sets its level and parent, and what outcome and partial tree
 * each failure leaves. The GroupTree fixture builds into one TXPCheckTreeView, with a QObject that
 * parents every node's data object. shape flattens the tree into indented "name id" lines for
 * comparison. GroupSourceDouble supplies the rows, records the statements and injects failures.
 * The last test goes through TFrame11::FillGroupTree to check the messages it shows and that node
 * data outlives the screen.
 */
#include "GroupSourceDouble.h"

#include "controls/XPCheckTreeView.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/GroupTreeBuilder.h"

#include "ui_Unit11.h"

#include "ServiceDoubles.h"

#include <QPointer>
#include <gtest/gtest.h>

using exportscreen::GoodsGroupRow;
using exportscreen::GroupTreeBuilder;
using exportscreen::GroupTreeChoice;
using exportscreen::GroupTreeOutcome;

namespace {

// Message texts the screen test expects FillGroupTree to show, one per kind of failure.
const QString QueryFailedText = QStringLiteral("Ошибка запроса груп товаров из Microinvest!");
const QString BuildFailedText = QStringLiteral("Ошибка построения списка групп");

// Switch "0" means every group is listed, whatever the codes are. chosen passes switch "1" with a
// comma-separated code list.
const GroupTreeChoice AllGroups { QStringLiteral("0"), QStringLiteral("-") };
GroupTreeChoice chosen(const QString &codes)
{
    return { QStringLiteral("1"), codes };
}

// The tree in display order, one line per node: two blanks per level, name, id.
QStringList shape(const TTreeNodes &nodes)
{
    QStringList lines;
    for (int i = 0; i < nodes.count(); ++i) {
        const TTreeNode *node = nodes.node(i);
        // The indent is twice the node level. For example, level 2 "Ботинки" with id 3 gives "
        // Ботинки 3", and a top-level node gets no blanks.
        lines << QString(node->level() * 2, QLatin1Char(' ')) + node->text(0) + QLatin1Char(' ')
                + QString::number(node->treeData()->TGOI);
    }
    return lines;
}

// Three top-level groups, the first and the last with subgroups.
std::vector<GoodsGroupRow> shopGroups()
{
    // The rows are in code order, as the double requires. Codes of 3, 6 and 9 characters give
    // levels 1, 2 and 3.
    return { group(1, "Обувь", "001"), group(2, "Мужская", "001001"), group(3, "Ботинки", "001001001"),
        group(4, "Женская", "001002"), group(5, "Сумки", "004"), group(6, "Кожгалантерея", "004001"),
        group(7, "Аксессуары", "007"), group(8, "Ремни", "007001"), group(9, "Кожаные", "007001001") };
}

class GroupTree : public ::testing::Test {
protected:
    GroupTreeOutcome build(const GroupTreeChoice &choice, GroupSourceDouble &source)
    {
        // Each call makes a fresh builder on the same tree and owner, so nodes pile up unless the
        // test clears the tree between builds.
        return GroupTreeBuilder(tree.Items(), owner).build(choice, source);
    }
    QStringList built() const { return shape(tree.Items()); }

    // owner is declared before tree, so tree is destroyed first. The data objects that owner
    // parents are therefore deleted after the nodes that point to them.
    QObject owner;
    TXPCheckTreeView tree;
};

} // namespace

TEST(GroupTreeChoiceTest, ChosenGroupsOnlyWhenTheSwitchIsExactlyOneAndCodesAreSaved)
{
    struct Case {
        const char *treeShown;
        const char *savedCodes;
        bool chosenGroupsOnly;
    };
    // Only exactly "1" together with non-empty codes selects chosen groups. A lone "-" counts as
    // codes, while "1 " with a trailing blank and "true" do not.
    const Case cases[] = {
        { "1", "001,007", true },
        { "1", "-", true },
        { "1", "", false },
        { "0", "-", false },
        { "0", "001", false },
        { "", "", false },
        { "1 ", "001", false },
        { "true", "001", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.treeShown) + " / " + c.savedCodes);
        EXPECT_EQ((GroupTreeChoice { c.treeShown, c.savedCodes }).chosenGroupsOnly(), c.chosenGroupsOnly);
    }
    // codes() splits on commas and keeps the saved order rather than sorting.
    EXPECT_EQ(chosen("007,001,004").codes(), QStringList({ "007", "001", "004" }));
}

TEST(GroupTreeLevelTest, ThreeCharactersPerLevelAStartedTripleCounting)
{
    // The level is the number of started three-character groups. For example, 4 or 5 characters
    // give 2, 297 give 99, 298 give 100, and the empty code gives 0.
    const std::pair<QString, int> cases[]
        = { { "", 0 }, { "7", 1 }, { "-1", 1 }, { "001", 1 }, { "0011", 2 }, { "00111", 2 }, { "001001", 2 },
              { "001001001", 3 }, { QString(297, '0'), 99 }, { QString(298, '0'), 100 } };
    for (const auto &[code, level] : cases)
        EXPECT_EQ(exportscreen::codeLevel(code), level) << code.size() << " characters";
}

TEST_F(GroupTree, AllGroupsModeBuildsEveryGroupUnderItsParent)
{
    GroupSourceDouble source(shopGroups());
    EXPECT_EQ(build(AllGroups, source), GroupTreeOutcome::Built);
    // All-groups mode asks a single statement and never asks per code.
    EXPECT_EQ(source.asked, QStringList({ "all" }));
    EXPECT_EQ(built(),
        QStringList({ "Обувь 1", "  Мужская 2", "    Ботинки 3", "  Женская 4", "Сумки 5",
            "  Кожгалантерея 6", "Аксессуары 7", "  Ремни 8", "    Кожаные 9" }));
}

TEST_F(GroupTree, ChosenGroupsComeInTheSavedOrderWithTheRunningNumberGoingOn)
{
    // Were the running number reset per code, "Ремни" would go under the first node.
    GroupSourceDouble source(shopGroups());
    EXPECT_EQ(build(chosen("001,007"), source), GroupTreeOutcome::Built);
    EXPECT_EQ(source.asked, QStringList({ "under 001", "under 007" }));
    const QStringList expected = { "Обувь 1", "  Мужская 2", "    Ботинки 3", "  Женская 4", "Аксессуары 7",
        "  Ремни 8", "    Кожаные 9" };
    EXPECT_EQ(built(), expected);

    // A code that matches nothing adds nothing and the next block goes on as before.
    tree.Items().clear();
    GroupSourceDouble withGap(shopGroups());
    // "005" matches no row in shopGroups, so its statement is asked and returns nothing.
    EXPECT_EQ(build(chosen("001,005,007"), withGap), GroupTreeOutcome::Built);
    EXPECT_EQ(withGap.asked, QStringList({ "under 001", "under 005", "under 007" }));
    EXPECT_EQ(built(), expected);

    // In the saved order, not in code order.
    tree.Items().clear();
    GroupSourceDouble reversed(shopGroups());
    EXPECT_EQ(build(chosen("007,001"), reversed), GroupTreeOutcome::Built);
    EXPECT_EQ(built(),
        QStringList({ "Аксессуары 7", "  Ремни 8", "    Кожаные 9", "Обувь 1", "  Мужская 2", "    Ботинки 3",
            "  Женская 4" }));
}

TEST_F(GroupTree, CodesPlacedByTheirLength)
{
    struct Case {
        const char *what;
        std::vector<GoodsGroupRow> rows;
        QStringList tree;
    };
    // Each case holds rows in the order the database would return them, and the tree those rows
    // must give. A level-2 code attaches to the latest level-1 node, even when its prefix does not
    // match that node's code.
    const Case cases[] = {
        { "\"-1\" is top-level and the level-1 parent of what follows",
            { group(9, "Без группы", "-1"), group(10, "Разное", "-1001"), group(1, "Обувь", "001") },
            { "Без группы 9", "  Разное 10", "Обувь 1" } },
        { "four and five characters are level 2, under the latest level-1 node",
            { group(1, "Обувь", "001"), group(2, "Сумки", "002"), group(3, "Клатчи", "0021"),
                group(4, "Мини", "00211") },
            { "Обувь 1", "Сумки 2", "  Клатчи 3", "  Мини 4" } },
        { "a level skipped goes under the node with running number 0",
            { group(1, "Обувь", "001"), group(2, "Сумки", "002"), group(3, "Глубокая", "002001001") },
            { "Обувь 1", "  Глубокая 3", "Сумки 2" } },
        { "an empty code is top-level and takes no table entry",
            { group(5, "Пустой код", ""), group(1, "Обувь", "001"), group(2, "Мужская", "001001") },
            { "Пустой код 5", "Обувь 1", "  Мужская 2" } },
        { "one or two characters are top-level, like \"-1\"",
            { group(1, "Обувь", "001"), group(2, "Семь", "7"), group(3, "Под семью", "7001") },
            { "Обувь 1", "Семь 2", "  Под семью 3" } },
        { "NULL name and NULL code (sorted first): a top-level node without text",
            { GoodsGroupRow { 2, std::nullopt, std::nullopt }, group(1, "Обувь", "001"),
                group(3, "Мужская", "001001") },
            { " 2", "Обувь 1", "  Мужская 3" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tree.Items().clear();
        GroupSourceDouble source(c.rows);
        EXPECT_EQ(build(AllGroups, source), GroupTreeOutcome::Built);
        EXPECT_EQ(built(), c.tree);
    }
}

TEST_F(GroupTree, NinetyNineLevelsDeep)
{
    std::vector<GoodsGroupRow> rows;
    QString code;
    // Each pass appends "001", so level n gets a 3n-character code. Node 98 is therefore at level
    // 98 with a 297-character code, the deepest allowed.
    for (int level = 1; level <= GroupTreeBuilder::Levels; ++level) {
        code += QStringLiteral("001");
        rows.push_back(group(level, QStringLiteral("L%1").arg(level), code));
    }
    GroupSourceDouble source(rows);
    ASSERT_EQ(build(AllGroups, source), GroupTreeOutcome::Built);
    ASSERT_EQ(tree.Items().count(), 99);
    EXPECT_EQ(tree.Items().node(98)->level(), 98);
    EXPECT_EQ(tree.Items().node(98)->treeData()->TGOS.size(), 297);
}

TEST_F(GroupTree, NodeDataCarriesIdAndCodeAndBelongsToTheOwner)
{
    // The negative id checks that TGOI stores the row id as given.
    GroupSourceDouble source({ group(12, "Обувь", "001"), group(-3, "Мужская", "001001") });
    ASSERT_EQ(build(AllGroups, source), GroupTreeOutcome::Built);
    const TTreeViewData *first = tree.Items().node(0)->treeData();
    const TTreeViewData *second = tree.Items().node(1)->treeData();
    EXPECT_EQ(first->TGOI, 12);
    EXPECT_EQ(first->TGOS, "001");
    // TGOI1 stays 0 on a built node.
    EXPECT_EQ(first->TGOI1, 0);
    EXPECT_EQ(second->TGOI, -3);
    EXPECT_EQ(second->TGOS, "001001");
    EXPECT_EQ(first->parent(), &owner);
    EXPECT_EQ(second->parent(), &owner);
    // Nodes start without a check state; the tree gives them their boxes.
    EXPECT_EQ(tree.Items().node(0)->stateIndex(), -1);
}

TEST_F(GroupTree, FailuresKeepTheNodesAddedSoFar)
{
    struct Case {
        const char *what;
        GroupTreeChoice choice;
        std::vector<GoodsGroupRow> rows;
        QStringList failing;
        int breakOffAt;
        GroupTreeOutcome outcome;
        QStringList tree;
    };
    // A level-2 code arrives before any level-1 node, so the build fails before adding anything.
    const std::vector<GoodsGroupRow> subgroupFirst
        = { group(2, "Мужская", "001001"), group(1, "Обувь", "002") };
    // The third code has 6 + 292 = 298 characters, which makes it level 100, one past the limit.
    // The first two nodes stay, and the fourth row is never reached.
    const std::vector<GoodsGroupRow> tooDeepThird = { group(1, "Обувь", "001"), group(2, "Мужская", "001001"),
        group(3, "Длинный", "001001" + QString(292, '9')), group(4, "Женская", "001002") };
    // The same bad data gives BuildFailed in all-groups mode but QueryFailed in chosen mode. In
    // chosen mode, every failure inside a per-code query is reported as a query failure.
    const Case cases[] = {
        { "all groups: the statement cannot run", AllGroups, shopGroups(), { "all" }, -1,
            GroupTreeOutcome::QueryFailed, {} },
        { "all groups: a subgroup before any node", AllGroups, subgroupFirst, {}, -1,
            GroupTreeOutcome::BuildFailed, {} },
        { "all groups: reading breaks off", AllGroups, shopGroups(), {}, 2, GroupTreeOutcome::BuildFailed,
            { "Обувь 1", "  Мужская 2" } },
        { "all groups: a code deeper than 99 levels", AllGroups, tooDeepThird, {}, -1,
            GroupTreeOutcome::BuildFailed, { "Обувь 1", "  Мужская 2" } },
        { "chosen groups: a code deeper than 99 levels", chosen("001"), tooDeepThird, {}, -1,
            GroupTreeOutcome::QueryFailed, { "Обувь 1", "  Мужская 2" } },
        { "chosen groups: the second statement cannot run", chosen("001,004,007"), shopGroups(),
            { "under 004" }, -1, GroupTreeOutcome::QueryFailed,
            { "Обувь 1", "  Мужская 2", "    Ботинки 3", "  Женская 4" } },
        { "chosen groups: a subgroup before any node", chosen("001"), subgroupFirst, {}, -1,
            GroupTreeOutcome::QueryFailed, {} },
        { "chosen groups: reading breaks off", chosen("001"), shopGroups(), {}, 1,
            GroupTreeOutcome::QueryFailed, { "Обувь 1" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tree.Items().clear();
        // Data objects from the previous case are deleted, so the owner's child count reflects
        // only this case.
        qDeleteAll(owner.children());
        GroupSourceDouble source(c.rows);
        source.failing = c.failing;
        source.breakOffAt = c.breakOffAt;
        EXPECT_EQ(build(c.choice, source), c.outcome);
        EXPECT_EQ(built(), c.tree);
        // No data object is left behind for a row that got no node.
        EXPECT_EQ(owner.children().size(), c.tree.size());
    }
}

TEST(GroupTreeScreenTest, FillGroupTreeShowsTheFailureAndTheDataOutliveTheScreen)
{
    // ServiceDoubles records every message shown, so the test can check that success shows none.
    ServiceDoubles services;
    QObject mainWindow;
    auto screen = std::make_unique<TFrame11>();
    GroupSourceDouble source(shopGroups());
    EXPECT_TRUE(screen->FillGroupTree(AllGroups, source, mainWindow));
    EXPECT_TRUE(services.messagesShown.isEmpty());
    EXPECT_EQ(screen->form().CHGGTV->Items().count(), 9);
    // A QPointer turns null if its object is deleted. The check after screen.reset() therefore
    // tells whether the data went down with the screen or stayed with mainWindow.
    const QPointer<TTreeViewData> data = screen->form().CHGGTV->Items().node(8)->treeData();
    screen.reset();
    ASSERT_FALSE(data.isNull());
    EXPECT_EQ(data->TGOS, "007001001");
    // All nine data objects are parented to mainWindow, not to the destroyed screen.
    EXPECT_EQ(mainWindow.children().size(), 9);

    // A second visit builds afresh in a new screen.
    TFrame11 again;
    GroupSourceDouble same(shopGroups());
    // The same mainWindow is passed again, so it collects further data objects on top of the nine
    // already there.
    EXPECT_TRUE(again.FillGroupTree(chosen("007"), same, mainWindow));
    EXPECT_EQ(
        shape(again.form().CHGGTV->Items()), QStringList({ "Аксессуары 7", "  Ремни 8", "    Кожаные 9" }));

    // In chosen mode the failure message is the query text, and in all-groups mode it is the build
    // text, for the same too-deep data.
    const std::pair<GroupTreeChoice, QString> failures[]
        = { { chosen("001"), QueryFailedText }, { AllGroups, BuildFailedText } };
    for (const auto &[choice, message] : failures) {
        services.clear();
        TFrame11 failing;
        // The second code has 3 + 297 = 300 characters, which makes it level 100. Only the first
        // node is added before the failure.
        GroupSourceDouble tooDeep(
            { group(1, "Обувь", "001"), group(2, "Длинный", "001" + QString(297, '1')) });
        EXPECT_FALSE(failing.FillGroupTree(choice, tooDeep, mainWindow));
        EXPECT_EQ(services.messagesShown, QStringList({ message }));
        EXPECT_EQ(failing.form().CHGGTV->Items().count(), 1);
    }
}
