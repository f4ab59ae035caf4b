#pragma once

#include "exportscreen/GroupTreeBuilder.h"

#include <QStringList>

#include <vector>

// GoodsGroups in memory, answering the two group statements as the database would.
class GroupSourceDouble final : public exportscreen::GoodsGroupSource {
public:
    // Rows as (id, name, code); keep them in code order, as "order by code" returns them.
    explicit GroupSourceDouble(std::vector<exportscreen::GoodsGroupRow> rows);

    exportscreen::GoodsGroupRows allGroups() override;
    exportscreen::GoodsGroupRows groupsUnder(const QString &code) override;

    // Every statement asked, as "all" or "under <code>".
    QStringList asked;
    // Statements that cannot run ("all" or "under <code>").
    QStringList failing;
    // Reading breaks off at this row of every answer (-1: never).
    int breakOffAt = -1;

private:
    exportscreen::GoodsGroupRows answer(
        const QString &statement, std::vector<exportscreen::GoodsGroupRow> rows);

    std::vector<exportscreen::GoodsGroupRow> m_rows;
};

// A row with all three fields set.
exportscreen::GoodsGroupRow group(int id, const QString &name, const QString &code);
