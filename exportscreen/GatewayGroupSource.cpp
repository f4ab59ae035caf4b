#include "exportscreen/GatewayGroupSource.h"

#include "microinvest/MicroinvestDatabase.h"

namespace exportscreen {

GatewayGroupSource::GatewayGroupSource(microinvest::MicroinvestDatabase &gateway) : m_gateway(gateway) { }

GoodsGroupRows GatewayGroupSource::allGroups()
{
    microinvest::GroupList groups;
    const bool ran = m_gateway.allGroups(groups);
    return rowsOf(ran, groups);
}

GoodsGroupRows GatewayGroupSource::groupsUnder(const QString &code)
{
    microinvest::GroupList groups;
    const bool ran = m_gateway.groupsUnderCode(code, groups);
    return rowsOf(ran, groups);
}

GoodsGroupRows GatewayGroupSource::rowsOf(bool ran, const microinvest::GroupList &groups)
{
    GoodsGroupRows result;
    if (!ran) {
        result.outcome = GoodsGroupRows::Outcome::NotRun;
        return result;
    }
    result.outcome
        = groups.stoppedAtRow ? GoodsGroupRows::Outcome::BrokenOff : GoodsGroupRows::Outcome::Complete;
    result.rows.reserve(std::size_t(groups.rows.size()));
    // A NULL name or code reads as the empty text, which the tree takes like a missing value.
    for (const microinvest::GroupRow &row : groups.rows)
        result.rows.push_back({ row.id, row.name, row.code });
    return result;
}

} // namespace exportscreen
