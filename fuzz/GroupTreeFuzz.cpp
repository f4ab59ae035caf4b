#include "controls/XPCheckTreeView.h"
#include "exportscreen/GroupTreeBuilder.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// GoodsGroups rows as the warehouse database may hold them, built into the export screen's
// tree. The tree must be the one the level table makes of the rows: a model of the table that
// finds each parent by walking the whole tree stands beside the builder, and both must agree
// on the outcome and on every node (text, id, code, place), also when the rows break the
// code order the builder relies on.

using exportscreen::GoodsGroupRow;
using exportscreen::GoodsGroupRows;
using exportscreen::GroupTreeOutcome;

namespace {

constexpr std::size_t MaxRows = 200;

// Input layout: one byte of switches, one byte for where reading breaks off, then UTF-8 lines.
// In chosen-groups mode the first line holds the saved codes; every other line is a row of
// fields id, name, code between tabs, a missing name or code standing for NULL.
struct Input {
    bool chosenGroupsOnly = false;
    bool notRun = false;
    int breakOffAt = -1;
    QString savedCodes;
    std::vector<GoodsGroupRow> rows;
};

std::optional<QString> field(const QStringList &fields, qsizetype i)
{
    return i < fields.size() ? std::optional<QString>(fields[i]) : std::nullopt;
}

Input decode(const uint8_t *data, size_t size)
{
    Input input;
    if (size < 2)
        return input;
    const uint8_t switches = data[0];
    input.chosenGroupsOnly = switches & 1;
    input.notRun = (switches & 0x0C) == 0x0C;
    input.breakOffAt = (switches & 2) ? data[1] : -1;
    QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2))
                            .split(QLatin1Char('\n'));
    if (input.chosenGroupsOnly)
        input.savedCodes = lines.takeFirst();
    for (const QString &line : lines) {
        if (input.rows.size() == MaxRows)
            break;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The gateway gives whole-number ids only; any text stands for one here.
        input.rows.push_back({ fields[0].toInt(), field(fields, 1), field(fields, 2) });
    }
    // Mostly in code order, as "order by code" gives them; the switch keeps some inputs as they come.
    if (!(switches & 0x10))
        std::stable_sort(
            input.rows.begin(), input.rows.end(), [](const GoodsGroupRow &a, const GoodsGroupRow &b) {
                return a.code.value_or(QString()) < b.code.value_or(QString());
            });
    return input;
}

class FuzzGroupSource final : public exportscreen::GoodsGroupSource {
public:
    explicit FuzzGroupSource(const Input &input) : m_input(input) { }

    GoodsGroupRows allGroups() override { return answer(m_input.rows); }
    GoodsGroupRows groupsUnder(const QString &code) override
    {
        std::vector<GoodsGroupRow> rows;
        for (const GoodsGroupRow &row : m_input.rows)
            if (row.code && row.code->startsWith(code))
                rows.push_back(row);
        return answer(rows);
    }

private:
    GoodsGroupRows answer(std::vector<GoodsGroupRow> rows) const
    {
        GoodsGroupRows result;
        if (m_input.notRun) {
            result.outcome = GoodsGroupRows::Outcome::NotRun;
            return result;
        }
        if (m_input.breakOffAt >= 0 && std::size_t(m_input.breakOffAt) < rows.size()) {
            rows.resize(std::size_t(m_input.breakOffAt));
            result.outcome = GoodsGroupRows::Outcome::BrokenOff;
        }
        result.rows = std::move(rows);
        return result;
    }

    const Input &m_input;
};

// The level table as the tree's description gives it, over a plain tree that finds a node by
// its display position by walking it from the top.
class Model {
public:
    struct Node {
        GoodsGroupRow row;
        int parent = -1;
        std::vector<int> children;
    };

    GroupTreeOutcome build(const Input &input, FuzzGroupSource &source)
    {
        if (input.chosenGroupsOnly && !input.savedCodes.isEmpty()) {
            for (const QString &code : input.savedCodes.split(QLatin1Char(','))) {
                const GoodsGroupRows block = source.groupsUnder(code);
                if (block.outcome == GoodsGroupRows::Outcome::NotRun || !addRows(block.rows)
                    || block.outcome == GoodsGroupRows::Outcome::BrokenOff)
                    return GroupTreeOutcome::QueryFailed;
            }
            return GroupTreeOutcome::Built;
        }
        const GoodsGroupRows all = source.allGroups();
        if (all.outcome == GoodsGroupRows::Outcome::NotRun)
            return GroupTreeOutcome::QueryFailed;
        if (!addRows(all.rows) || all.outcome == GoodsGroupRows::Outcome::BrokenOff)
            return GroupTreeOutcome::BuildFailed;
        return GroupTreeOutcome::Built;
    }

    const std::vector<Node> &nodes() const { return m_nodes; }
    const std::vector<int> &roots() const { return m_roots; }

    std::vector<int> displayOrder() const
    {
        std::vector<int> order;
        for (const int root : m_roots)
            walk(root, order);
        return order;
    }

private:
    void walk(int node, std::vector<int> &order) const
    {
        order.push_back(node);
        for (const int child : m_nodes[std::size_t(node)].children)
            walk(child, order);
    }

    bool addRows(const std::vector<GoodsGroupRow> &rows)
    {
        for (const GoodsGroupRow &row : rows) {
            const QString code = row.code.value_or(QString());
            const int level = int((code.size() + 2) / 3);
            if (level > exportscreen::GroupTreeBuilder::Levels)
                return false;
            if (level >= 1)
                m_latest[std::size_t(level - 1)] = int(m_nodes.size());
            int parent = -1;
            if (level >= 2) {
                const std::vector<int> order = displayOrder();
                const int position = m_latest[std::size_t(level - 2)];
                if (std::size_t(position) >= order.size())
                    return false;
                parent = order[std::size_t(position)];
            }
            const int added = int(m_nodes.size());
            m_nodes.push_back({ row, parent, {} });
            if (parent < 0)
                m_roots.push_back(added);
            else
                m_nodes[std::size_t(parent)].children.push_back(added);
        }
        return true;
    }

    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
    std::array<int, exportscreen::GroupTreeBuilder::Levels> m_latest {};
};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Each node of the tree against the model's node of the same running number.
void compare(const Model &model, TXPCheckTreeView &tree, const QObject &owner)
{
    const QObjectList data = owner.children();
    const std::vector<Model::Node> &nodes = model.nodes();
    // A data object per node and none for a failed row: they come in running order.
    check(data.size() == qsizetype(nodes.size()));
    const std::vector<int> order = model.displayOrder();
    TTreeNodes &items = tree.Items();
    check(items.count() == int(order.size()));
    for (int position = 0; position < items.count(); ++position) {
        const int running = order[std::size_t(position)];
        const Model::Node &expected = nodes[std::size_t(running)];
        TTreeNode *node = items.node(position);
        check(node->absoluteIndex() == position);
        check(node->treeData() == data[running]);
        check(node->text(0) == expected.row.name.value_or(QString()));
        check(node->treeData()->TGOI == expected.row.id);
        check(node->treeData()->TGOS == expected.row.code.value_or(QString()));
        TTreeNode *parent = node->parentNode();
        check((parent == nullptr) == (expected.parent < 0));
        if (parent)
            check(parent->treeData() == data[expected.parent]);
        // The widget's own structure: the node stands among its siblings where the model has it.
        const std::vector<int> &siblings
            = expected.parent < 0 ? model.roots() : nodes[std::size_t(expected.parent)].children;
        QTreeWidgetItem *up = node->parent();
        const int index = up ? up->indexOfChild(node) : tree.indexOfTopLevelItem(node);
        check(index >= 0 && std::size_t(index) < siblings.size() && siblings[std::size_t(index)] == running);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Input input = decode(data, size);
    FuzzGroupSource source(input);
    exportscreen::GroupTreeChoice choice { input.chosenGroupsOnly ? QStringLiteral("1") : QStringLiteral("0"),
        input.savedCodes };

    QObject owner;
    TXPCheckTreeView tree;
    const GroupTreeOutcome outcome
        = exportscreen::GroupTreeBuilder(tree.Items(), owner).build(choice, source);

    Model model;
    check(outcome == model.build(input, source));
    compare(model, tree, owner);
    return 0;
}
