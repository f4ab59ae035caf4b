/*
 * Drives TXPCheckTreeView's check-state operations on trees written in the fixture's compact
 * notation, and compares the resulting states and the ordered ask, tell and cascade events against
 * a table. State digits follow the values the cases use: 0 unknown, 1 unchecked, 2 checked, 3
 * partly checked. Each case sets CascadeChecks and SilentCheckChanges, attaches the EventLog after
 * building, and then runs one operation on one named node. The remaining tests cover hidden boxes,
 * item-state access by absolute index, SetAllNodes, and handlers that throw or change states
 * themselves.
 */
#include "CheckTreeFixture.h"

#include <gtest/gtest.h>

using namespace checktree;

namespace {

// Which TXPCheckTreeView entry point a case calls.
enum class Op { Toggle, Change, Force, UpdateCascading, UpdateChildrenCascading };

struct CascadeCase {
    const char *title;
    const char *tree;
    Op op;
    const char *node;
    int value; // for Change and Force
    // Expected describe() text after the operation.
    const char *states;
    // Expected events, in the order they fire.
    const char *events;
    bool cascade = true;
    bool silent = false;
    // Space-separated names of nodes whose OnStateChanging handler refuses every change.
    const char *vetoes = "";
};

// Read the first case like this: toggling A from 3 asks and tells A2, cascades down to C and D,
// fires U, then recomputes R from its children A2 and B1 as 3, partly checked.
const CascadeCase cascadeCases[] = {
    { "toggling a partly checked node checks its subtree; ancestors follow", "R3 .A3 ..C1 ..D2 .B1",
        Op::Toggle, "A", 0, "R3 .A2 ..C2 ..D2 .B1", "?A2 !A2 ?C2 !C2 ?D2 !D2 U ?R3 !R3" },
    { "toggling an unchecked node with mixed children checks them all", "R1 .A1 ..C2 ..D1 ..E3 .B2",
        Op::Toggle, "A", 0, "R2 .A2 ..C2 ..D2 ..E2 .B2", "?A2 !A2 ?C2 !C2 ?D2 !D2 ?E2 !E2 U ?R2 !R2" },
    { "unchecking one of three checked children makes every ancestor partly checked",
        "R2 .A2 ..C2 ...X2 ...Y2 ...Z2", Op::Toggle, "Y", 0, "R3 .A3 ..C3 ...X2 ...Y1 ...Z2",
        "?Y1 !Y1 U ?C3 !C3 ?A3 !A3 ?R3 !R3" },
    { "checking a checked leaf unchecks it and its parent", "R2 .A2", Op::Toggle, "A", 0, "R1 .A1",
        "?A1 !A1 U ?R1 !R1" },
    { "children checked or unknown make the parent checked", "R1 .A0 .B1 .C0", Op::Toggle, "B", 0,
        "R2 .A0 .B2 .C0", "?B2 !B2 U ?R2 !R2" },
    { "children all unknown make the parent unchecked", "R2 .A0 .B2", Op::Change, "B", csUnknown,
        "R1 .A0 .B0", "?B0 !B0 U ?R1 !R1" },
    { "a node without a state yet toggles to checked", "R- .A-", Op::Toggle, "A", 0, "R2 .A2",
        "?A2 !A2 U ?R2 !R2" },
    { "a node in state 0 cannot be toggled", "R1 .A0 ..C1", Op::Toggle, "A", 0, "R1 .A0 ..C1", "" },
    { "without cascading a toggle changes only the node", "R1 .A1 ..C1", Op::Toggle, "A", 0, "R1 .A2 ..C1",
        "?A2 !A2", false },
    { "a veto keeps the toggled node's state and the cascade spreads the kept state", "R2 .A3 ..C2 ..D1 .B2",
        Op::Toggle, "A", 0, "R3 .A3 ..C1 ..D1 .B2", "?A2 ?C1 !C1 ?D1 !D1 U ?R3 !R3", true, false, "A" },
    { "a vetoed descendant keeps its state but its children are still walked", "R1 .A1 ..C1 ...D1",
        Op::Toggle, "R", 0, "R2 .A2 ..C1 ...D2", "?R2 !R2 ?A2 !A2 ?C2 ?D2 !D2 U", true, false, "C" },
    { "a vetoed ancestor does not stop the walk up", "R1 .A1 ..C1", Op::Toggle, "C", 0, "R1 .A1 ..C2",
        "?C2 !C2 U ?A2 ?R1 !R1", true, false, "A" },
    { "recomputing an ancestor to the state it has still asks and tells", "R3 .A2 .B1 .C1", Op::Toggle, "B",
        0, "R3 .A2 .B2 .C1", "?B2 !B2 U ?R3 !R3" },
    { "changing to partly checked unchecks every descendant", "R1 .A2 ..C2 ...D2", Op::Change, "A",
        csPartiallyChecked, "R3 .A3 ..C1 ...D1", "?A3 !A3 ?C1 !C1 ?D1 !D1 U ?R3 !R3" },
    { "changing to the state the node has asks nothing for it but still cascades", "R1 .A2 ..C1", Op::Change,
        "A", csChecked, "R2 .A2 ..C2", "?C2 !C2 U ?R2 !R2" },
    { "silent mode: no asking, no telling, no veto; the cascade notice still fires", "R1 .A1 ..C1",
        Op::Toggle, "A", 0, "R2 .A2 ..C2", "U", true, true, "A" },
    { "forcing tells without asking and without cascading", "R1 .A1 ..C1", Op::Force, "A", csChecked,
        "R1 .A2 ..C1", "!A2", true, false, "A" },
    { "forcing the state the node has does nothing", "R1 .A2", Op::Force, "A", csChecked, "R1 .A2", "" },
    { "forcing in silent mode tells nothing", "R1 .A1", Op::Force, "A", csChecked, "R1 .A2", "", true, true },
    { "cascading again from a partly checked node does nothing", "R1 .A3 ..C2", Op::UpdateCascading, "A", 0,
        "R1 .A3 ..C2", "" },
    { "cascading again from a checked node", "R1 .A2 ..C1", Op::UpdateCascading, "A", 0, "R2 .A2 ..C2",
        "?C2 !C2 U ?R2 !R2" },
    { "cascading again without CascadeChecks does nothing", "R1 .A2 ..C1", Op::UpdateCascading, "A", 0,
        "R1 .A2 ..C1", "", false },
    { "cascading from every leaf recomputes the ancestors once per leaf in state 1 or 2",
        "R1 .A1 ..C2 ..D1 .B2 .E0", Op::UpdateChildrenCascading, "R", 0, "R3 .A3 ..C2 ..D1 .B2 .E0",
        "U ?A3 !A3 ?R3 !R3 U ?A3 !A3 ?R3 !R3 U ?R3 !R3" },
    { "cascading from the leaves of a leaf cascades from the leaf itself", "R1 .A2",
        Op::UpdateChildrenCascading, "A", 0, "R2 .A2", "U ?R2 !R2" },
};

// Lets gtest print a case as its title instead of raw bytes.
void PrintTo(const CascadeCase &c, std::ostream *out)
{
    *out << c.title;
}

class CheckTreeCascade : public ::testing::TestWithParam<CascadeCase> { };

TEST_P(CheckTreeCascade, StatesAndEventsInOrder)
{
    const CascadeCase &c = GetParam();
    SCOPED_TRACE(c.title);
    TXPCheckTreeView tree;
    build(tree, QString::fromUtf8(c.tree));
    tree.SetCascadeChecks(c.cascade);
    tree.SetSilentCheckChanges(c.silent);
    // The log is attached after building, so it holds only the events of the operation under test.
    EventLog log;
    log.attach(tree);
    for (const QString &name : QString::fromUtf8(c.vetoes).split(u' ', Qt::SkipEmptyParts))
        log.vetoes.insert(name);

    TTreeNode *node = find(tree, QString::fromUtf8(c.node));
    ASSERT_NE(node, nullptr);
    switch (c.op) {
    case Op::Toggle:
        tree.ToggleCheckState(node);
        break;
    case Op::Change:
        // value holds the TCheckState as an int, so it is cast back here.
        tree.ChangeNodeCheckState(node, TCheckState(c.value));
        break;
    case Op::Force:
        tree.ForceCheckState(node, TCheckState(c.value));
        break;
    case Op::UpdateCascading:
        tree.UpdateCascadingStates(node);
        break;
    case Op::UpdateChildrenCascading:
        tree.UpdateChildrenCascadingStates(node);
        break;
    }
    EXPECT_EQ(describe(tree), QString::fromUtf8(c.states));
    EXPECT_EQ(log.text(), QString::fromUtf8(c.events));
}

// Names the instances case0, case1 and so on by table position, because the titles contain spaces,
// which gtest names can't.
INSTANTIATE_TEST_SUITE_P(Cases, CheckTreeCascade, ::testing::ValuesIn(cascadeCases),
    [](const ::testing::TestParamInfo<CascadeCase> &param) { return "case" + std::to_string(param.index); });

TEST(CheckTreeOperations, ToggleDoesNothingWhileBoxesAreHidden)
{
    TXPCheckTreeView tree;
    build(tree, "R1 .A1");
    // After the boxes are hidden, every node reads as without a state, as the describe check
    // shows, and the toggle emits nothing.
    tree.SetShowCheckImage(false);
    EventLog log;
    log.attach(tree);
    tree.ToggleCheckState(find(tree, "A"));
    EXPECT_EQ(describe(tree), "R- .A-");
    EXPECT_EQ(log.text(), "");
}

TEST(CheckTreeOperations, ItemStateReadsOneByteAndWritesOnlyADifferentOne)
{
    TXPCheckTreeView tree;
    build(tree, "R- .A2 ..C1");
    // ItemState returns a single byte, so the missing state -1 comes back as 255.
    EXPECT_EQ(int(tree.ItemState(0)), 255);
    EXPECT_EQ(tree.ItemState(1), csChecked);

    EventLog log;
    log.attach(tree);
    // Writing the state A already has emits nothing and changes nothing.
    tree.SetItemState(1, csChecked);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(describe(tree), "R- .A2 ..C1");

    tree.SetItemState(1, csUnchecked);
    // A different state takes the full path: ask, tell, the children, U, then the ancestors.
    EXPECT_EQ(log.text(), "?A1 !A1 ?C1 !C1 U ?R1 !R1");

    // Index 3 is one past the last of the three nodes.
    EXPECT_THROW(tree.ItemState(3), ETreeViewError);
    EXPECT_THROW(tree.SetItemState(-1, csChecked), ETreeViewError);
}

TEST(CheckTreeOperations, SetAllNodesWritesEveryStateSilently)
{
    TXPCheckTreeView tree;
    // On an empty tree SetAllNodes fails with the node list's index error.
    EXPECT_EQ(errorOf<ETreeViewError>([&] { tree.SetAllNodes(csChecked); }), "Invalid index");

    build(tree, "R1 .A3 ..C- B0");
    EventLog log;
    log.attach(tree);
    tree.SetAllNodes(csChecked);
    // Every node ends at 2, including the one without a state and the top-level B, and no event is
    // logged.
    EXPECT_EQ(describe(tree), "R2 .A2 ..C2 B2");
    EXPECT_EQ(log.text(), "");
}

TEST(CheckTreeOperations, AnErrorRaisedByAHandlerReachesTheCaller)
{
    TXPCheckTreeView tree;
    build(tree, "R1 .A1");
    tree.OnStateChange = [](TCustomCheckTreeView *, TTreeNode *node, TCheckState) {
        if (node->text(0) == "R")
            throw common::Error("handler failed");
    };
    // The handler throws when R is told, after its state was written, so the error reaches the
    // caller while R2 and A2 remain.
    EXPECT_EQ(errorOf<common::Error>([&] { tree.ToggleCheckState(find(tree, "A")); }), "handler failed");
    EXPECT_EQ(describe(tree), "R2 .A2");
}

TEST(CheckTreeOperations, HandlersMayChangeStatesWhichCascadeInTurn)
{
    TXPCheckTreeView tree;
    build(tree, "R1 .A1 .B1 ..C1");
    bool once = true;
    // When A is told it is checked, the handler toggles B once; B's cascade checks C, and R ends
    // checked because both children are.
    tree.OnStateChange = [&](TCustomCheckTreeView *sender, TTreeNode *node, TCheckState state) {
        if (once && node->text(0) == "A" && state == csChecked) {
            once = false;
            sender->ToggleCheckState(find(*sender, "B"));
        }
    };
    tree.ToggleCheckState(find(tree, "A"));
    EXPECT_EQ(describe(tree), "R2 .A2 .B2 ..C2");
}

} // namespace
