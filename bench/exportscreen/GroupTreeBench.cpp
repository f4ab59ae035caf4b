/*
 * Builds synthetic goods groups in three-level code order, serves them from memory, and times
 * GroupTreeBuilder filling a shown TXPCheckTreeView in all-groups mode. Each iteration empties the
 * tree's items and makes a new owner for the data objects while timing is paused, so only the
 * build is measured.
 */
#include "controls/XPCheckTreeView.h"
#include "exportscreen/GroupTreeBuilder.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using exportscreen::GoodsGroupRow;
using exportscreen::GoodsGroupRows;

// Top-level groups with 20 subgroups each and 49 below each subgroup, in code order:
// 20 top-level groups give 20 020 rows.
std::vector<GoodsGroupRow> groupsInCodeOrder(int topGroups)
{
    // Ids count up from 1 in push order. Codes join zero-padded three-digit parts, so top 1,
    // middle 2 and leaf 3 give "001002003". Each top group adds 1 + 20 + 20 × 49 = 1001 rows.
    std::vector<GoodsGroupRow> rows;
    int id = 0;
    auto add = [&](const QString &code) {
        ++id;
        rows.push_back({ id, QStringLiteral("Группа %1").arg(id), code });
    };
    auto triple = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    for (int top = 1; top <= topGroups; ++top) {
        add(triple(top));
        for (int middle = 1; middle <= 20; ++middle) {
            add(triple(top) + triple(middle));
            for (int leaf = 1; leaf <= 49; ++leaf)
                add(triple(top) + triple(middle) + triple(leaf));
        }
    }
    return rows;
}

class RowsInMemory final : public exportscreen::GoodsGroupSource {
public:
    explicit RowsInMemory(std::vector<GoodsGroupRow> rows) : m_rows(std::move(rows)) { }
    // All rows are returned at once, marked Complete; groupsUnder answers NotRun with no rows.
    GoodsGroupRows allGroups() override { return { GoodsGroupRows::Outcome::Complete, m_rows }; }
    GoodsGroupRows groupsUnder(const QString &) override { return { GoodsGroupRows::Outcome::NotRun, {} }; }

private:
    std::vector<GoodsGroupRow> m_rows;
};

// All-groups mode into a shown tree; the data objects go to an owner that is emptied
// between runs. The sizes around 20 000 show that the time grows linearly.
void BM_FillGroupTreeAllGroups(benchmark::State &state)
{
    RowsInMemory source(groupsInCodeOrder(int(state.range(0))));
    const exportscreen::GroupTreeChoice allGroups { QStringLiteral("0"), QStringLiteral("-") };
    TXPCheckTreeView tree;
    tree.show();
    for (auto _ : state) {
        // Clearing the items and creating the owner happen outside the timed part.
        state.PauseTiming();
        tree.Items().clear();
        auto owner = std::make_unique<QObject>();
        state.ResumeTiming();
        const auto outcome = exportscreen::GroupTreeBuilder(tree.Items(), *owner).build(allGroups, source);
        if (outcome != exportscreen::GroupTreeOutcome::Built)
            state.SkipWithError("build failed");
        state.PauseTiming();
        // Deleting the owner frees the previous build's data objects, also untimed.
        owner.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = tree.Items().count();
}
// The arguments give 5 005, 10 010, 20 020 and 40 040 rows.
BENCHMARK(BM_FillGroupTreeAllGroups)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
