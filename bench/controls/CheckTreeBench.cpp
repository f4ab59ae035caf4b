/*
 * Times the check tree on 20 001 nodes in three ways: filling it level by level with each parent
 * looked up by index, toggling the root so that the change cascades, and reading every node's
 * state by absolute index.
 */
#include "controls/XPCheckTreeView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// One top-level group, 100 groups under it and 199 under each of those: 20 001 nodes.
constexpr int middleGroups = 100;
constexpr int leavesPerGroup = 199;

// Fills the way the export screen does, without holding redraw: each parent is found by its
// running number.
void fillThreeLevels(TCustomCheckTreeView &tree)
{
    // Each iteration clears the tree first and refills it from empty, so the count stays at 20 001
    // instead of growing.
    tree.Items().clear();
    // Running mirrors each node's absolute index in add order: the root is 0, the first group 1,
    // its leaves 2 to 200, and the second group 201.
    int running = 0;
    tree.Items().addRoot(QStringLiteral("001"));
    const int top = running++;
    for (int group = 0; group < middleGroups; ++group) {
        tree.Items().addChild(tree.Items().node(top), QStringLiteral("group"));
        const int middle = running++;
        for (int leaf = 0; leaf < leavesPerGroup; ++leaf) {
            tree.Items().addChild(tree.Items().node(middle), QStringLiteral("leaf"));
            ++running;
        }
    }
}

void BM_FillThreeLevels(benchmark::State &state)
{
    TXPCheckTreeView tree;
    tree.show();
    for (auto _ : state)
        fillThreeLevels(tree);
    state.counters["nodes"] = tree.Items().count();
}
BENCHMARK(BM_FillThreeLevels)->Unit(benchmark::kMillisecond);

void BM_ToggleRootCascading(benchmark::State &state)
{
    TXPCheckTreeView tree;
    tree.show();
    fillThreeLevels(tree);
    tree.expandAll();
    int told = 0;
    // The changing handler allows every change; the change handler counts the notifications, which
    // are reported as an average per iteration.
    tree.OnStateChanging = [](TCustomCheckTreeView *, TTreeNode *, TCheckState, bool &) {};
    tree.OnStateChange = [&told](TCustomCheckTreeView *, TTreeNode *, TCheckState) { ++told; };
    TTreeNode *root = tree.Items().node(0);
    // Each toggle changes the root's state, which cascades through all of its descendants.
    for (auto _ : state)
        tree.ToggleCheckState(root);
    state.counters["told"] = benchmark::Counter(told, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ToggleRootCascading)->Unit(benchmark::kMillisecond);

// The screens' save: every node's state by absolute index.
void BM_ReadStatesByIndex(benchmark::State &state)
{
    // Unlike the other two, this tree is never shown, so only the items' states are read.
    TXPCheckTreeView tree;
    fillThreeLevels(tree);
    for (auto _ : state) {
        int checked = 0;
        for (int index = 0; index < tree.Items().count(); ++index)
            checked += tree.Items().node(index)->stateIndex() == STATE_CHECKED;
        benchmark::DoNotOptimize(checked);
    }
}
BENCHMARK(BM_ReadStatesByIndex)->Unit(benchmark::kMillisecond);

} // namespace
