#pragma once

#include "exportscreen/GroupTreeBuilder.h"

namespace microinvest {
class MicroinvestDatabase;
struct GroupList;
} // namespace microinvest

namespace exportscreen {

// The goods groups of the Microinvest database, read through its gateway, as the export
// tree takes them. The gateway must be connected; a row whose id is no whole number ends the
// list there, as a row the tree could not take would.
class GatewayGroupSource final : public GoodsGroupSource {
public:
    explicit GatewayGroupSource(microinvest::MicroinvestDatabase &gateway);

    GoodsGroupRows allGroups() override;
    GoodsGroupRows groupsUnder(const QString &code) override;

private:
    static GoodsGroupRows rowsOf(bool ran, const microinvest::GroupList &groups);

    microinvest::MicroinvestDatabase &m_gateway;
};

} // namespace exportscreen
