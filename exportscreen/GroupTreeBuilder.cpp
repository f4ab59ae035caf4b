#include "exportscreen/GroupTreeBuilder.h"

#include "controls/TreeNodes.h"
#include "microinvest/MicroinvestDatabase.h"

#include <QScopeGuard>

#include <memory>

namespace exportscreen {

namespace {

constexpr int CodeCharactersPerLevel = 3;

} // namespace

bool GroupTreeChoice::chosenGroupsOnly() const
{
    return treeShown == QLatin1String("1") && !savedCodes.isEmpty();
}

QStringList GroupTreeChoice::codes() const
{
    return savedCodes.split(QLatin1Char(','));
}

QString failureMessage(GroupTreeOutcome outcome)
{
    switch (outcome) {
    case GroupTreeOutcome::QueryFailed:
        return microinvest::GroupsQueryFailed;
    case GroupTreeOutcome::BuildFailed:
        return QStringLiteral("Ошибка построения списка групп");
    case GroupTreeOutcome::Built:
        break;
    }
    return QString();
}

int codeLevel(const QString &code)
{
    return int((code.size() + CodeCharactersPerLevel - 1) / CodeCharactersPerLevel);
}

GroupTreeBuilder::GroupTreeBuilder(TTreeNodes &nodes, QObject &dataOwner)
    : m_nodes(nodes), m_dataOwner(dataOwner)
{
}

GroupTreeOutcome GroupTreeBuilder::build(const GroupTreeChoice &choice, GoodsGroupSource &source)
{
    m_runningNumber = 0;
    m_latestAtLevel.fill(0);
    m_error.clear();
    m_nodes.beginUpdate();
    const auto redraw = qScopeGuard([this] { m_nodes.endUpdate(); });

    using Outcome = GoodsGroupRows::Outcome;
    if (choice.chosenGroupsOnly()) {
        // Any failure here counts as a failed query; the running number goes on across codes.
        for (const QString &code : choice.codes()) {
            const GoodsGroupRows block = source.groupsUnder(code);
            if (block.outcome == Outcome::NotRun || !addRows(block.rows)
                || block.outcome == Outcome::BrokenOff)
                return GroupTreeOutcome::QueryFailed;
        }
        return GroupTreeOutcome::Built;
    }
    const GoodsGroupRows all = source.allGroups();
    if (all.outcome == Outcome::NotRun)
        return GroupTreeOutcome::QueryFailed;
    if (!addRows(all.rows) || all.outcome == Outcome::BrokenOff)
        return GroupTreeOutcome::BuildFailed;
    return GroupTreeOutcome::Built;
}

bool GroupTreeBuilder::addRows(const std::vector<GoodsGroupRow> &rows)
{
    for (const GoodsGroupRow &row : rows) {
        if (!addNode(row))
            return false;
    }
    return true;
}

bool GroupTreeBuilder::addNode(const GoodsGroupRow &row)
{
    const QString code = row.code.value_or(QString());
    const int level = codeLevel(code);
    if (level > Levels) {
        m_error = QStringLiteral("Код группы %1 длиннее %2 символов")
                      .arg(row.id)
                      .arg(Levels * CodeCharactersPerLevel);
        return false;
    }
    if (level >= 1)
        m_latestAtLevel[std::size_t(level - 1)] = m_runningNumber;

    // Levels 2 to 99 go under the latest node one level up; the rest is top-level.
    TTreeNode *parent = nullptr;
    if (level >= 2) {
        const int position = m_latestAtLevel[std::size_t(level - 2)];
        if (position >= m_nodes.count()) {
            m_error = QStringLiteral("Подгруппа %1 (код %2) без группы над ней").arg(row.id).arg(code);
            return false;
        }
        parent = m_nodes.node(position);
    }
    auto data = std::make_unique<TTreeViewData>();
    data->TGOI = row.id;
    data->TGOS = code;
    m_nodes.addChild(parent, row.name.value_or(QString()), data.get());
    data.release()->setParent(&m_dataOwner);
    ++m_runningNumber;
    return true;
}

} // namespace exportscreen
