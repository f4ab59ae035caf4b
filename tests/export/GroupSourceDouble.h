#pragma once

#include "export/GroupTreeBuilder.h"

#include <QStringList>

#include <vector>

// GoodsGroups in memory, answering the two group statements as the database would.
class GroupSourceDouble final : public exporting::GoodsGroupSource {
public:
    // Rows as (id, name, code); keep them in code order, as "order by code" returns them.
    explicit GroupSourceDouble(std::vector<exporting::GoodsGroupRow> rows);

    exporting::GoodsGroupRows allGroups() override;
    exporting::GoodsGroupRows groupsUnder(const QString &code) override;

    // Every statement asked, as "all" or "under <code>".
    QStringList asked;
    // Statements that cannot run ("all" or "under <code>").
    QStringList failing;
    // Reading breaks off at this row of every answer (-1: never).
    int breakOffAt = -1;

private:
    exporting::GoodsGroupRows answer(const QString &statement, std::vector<exporting::GoodsGroupRow> rows);

    std::vector<exporting::GoodsGroupRow> m_rows;
};

// A row with all three fields set.
exporting::GoodsGroupRow group(const QString &id, const QString &name, const QString &code);
