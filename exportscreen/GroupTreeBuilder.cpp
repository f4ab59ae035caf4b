#include "exportscreen/GroupTreeBuilder.h"

#include "common/Error.h"
#include "common/WholeNumber.h"
#include "controls/TreeNodes.h"
#include "microinvest/MicroinvestDatabase.h"

#include <QScopeGuard>

#include <exception>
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
    try {
        for (const GoodsGroupRow &row : rows)
            addNode(row);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void GroupTreeBuilder::addNode(const GoodsGroupRow &row)
{
    const QString code = row.code.value_or(QString());
    const int level = codeLevel(code);
    if (level > Levels)
        throw common::Error(QStringLiteral("Код группы длиннее %1 символов: %2")
                                .arg(Levels * CodeCharactersPerLevel)
                                .arg(row.id.value_or(QString())));
    if (level >= 1)
        m_latestAtLevel[std::size_t(level - 1)] = m_runningNumber;

    // Owned here until its node exists, so that a failed row leaves no object behind.
    auto data = std::make_unique<TTreeViewData>();
    data->TGOI = common::StrToInt(row.id.value_or(QString()));
    data->TGOS = code;

    // Levels 2 to 99 go under the latest node one level up; the rest is top-level.
    TTreeNode *parent = nullptr;
    if (level >= 2)
        parent = m_nodes.node(m_latestAtLevel[std::size_t(level - 2)]);
    m_nodes.addChild(parent, row.name.value_or(QString()), data.get());
    data.release()->setParent(&m_dataOwner);
    ++m_runningNumber;
}

} // namespace exportscreen
