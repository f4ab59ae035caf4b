#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QObject;
class TTreeNodes;

namespace exportscreen {

// One row of GoodsGroups as the gateway gives it (an id that is NULL or no whole number
// ends the gateway's reading); nullopt stands for a NULL name or code.
struct GoodsGroupRow {
    int id = 0;
    std::optional<QString> name;
    std::optional<QString> code;
};

// What one group statement gave.
struct GoodsGroupRows {
    enum class Outcome {
        Complete,
        NotRun, // the statement could not run
        BrokenOff, // reading stopped at a row that could not be read; `rows` holds those before it
    };
    Outcome outcome = Outcome::Complete;
    std::vector<GoodsGroupRow> rows;
};

// Where the goods groups come from (the Microinvest database). Rows come in code order.
class GoodsGroupSource {
public:
    virtual ~GoodsGroupSource() = default;
    // "SELECT id,name,code from GoodsGroups order by code"
    virtual GoodsGroupRows allGroups() = 0;
    // "SELECT id,name,code from GoodsGroups where code like '<code>%' order by code", the
    // code's own wildcards taken literally: the group of that code with all its subgroups.
    virtual GoodsGroupRows groupsUnder(const QString &code) = 0;
};

// The two saved settings that choose which groups the export tree shows.
struct GroupTreeChoice {
    QString treeShown; // LableFromat13
    QString savedCodes; // LableFromat12

    // Only the saved groups with their subgroups when the settings tree was in use and
    // kept codes; every group otherwise.
    bool chosenGroupsOnly() const;
    // The saved codes in their saved order.
    QStringList codes() const;
};

enum class GroupTreeOutcome {
    Built,
    QueryFailed, // "Ошибка запроса груп товаров из Microinvest!"
    BuildFailed, // "Ошибка построения списка групп"
};

// The message the export screen shows for a failed build; empty for Built.
QString failureMessage(GroupTreeOutcome outcome);

// Level of a group code: three characters per level, a started triple counting as a
// level ("0011" is level 2); 0 for the empty code.
int codeLevel(const QString &code);

// Fills the export screen's goods-group tree, one node per group, each carrying a
// TTreeViewData (id, code). A node goes under the latest node added one level up, found by
// its running number, which is its position in display order as long as the rows come in
// code order; that also keeps every addition at the end of the node list, so building is
// linear in the number of groups.
//
// Codes the level table cannot place: the empty code and a code of one or two characters
// become top-level nodes (they sort before their family, so the order stays as built; the
// latter is then, like "-1", the level-1 parent of what follows). A code longer than 297
// characters, deeper than the table's 99 levels, fails the build: wherever it went, it would
// sit amid its family and shift the display positions that later parents are found by.
class GroupTreeBuilder {
public:
    static constexpr int Levels = 99;

    // The data objects get `dataOwner` as Qt parent, so they outlive the tree's screen.
    GroupTreeBuilder(TTreeNodes &nodes, QObject &dataOwner);

    // Builds into the (empty) node list. After a failure the nodes added so far stay, and a
    // row the table could not place is named in lastError() (empty when a query failed).
    GroupTreeOutcome build(const GroupTreeChoice &choice, GoodsGroupSource &source);
    QString lastError() const { return m_error; }

private:
    // Adds the rows' nodes; false when one of them cannot be added.
    bool addRows(const std::vector<GoodsGroupRow> &rows);
    // False, with the cause in m_error, when the code is too deep for the table or the
    // parent position does not exist.
    bool addNode(const GoodsGroupRow &row);

    TTreeNodes &m_nodes;
    QObject &m_dataOwner;
    int m_runningNumber = 0;
    // Entry L - 1: the running number of the latest node added at level L.
    std::array<int, Levels> m_latestAtLevel {};
    QString m_error;
};

} // namespace exportscreen
