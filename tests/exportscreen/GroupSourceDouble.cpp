/*
 * Serves in-memory group rows in place of the database queries. Each query is logged in asked, and
 * answer then applies the injected failures. A statement listed in failing returns NotRun with no
 * rows. Otherwise breakOffAt cuts the rows short and marks the result BrokenOff.
 */
#include "GroupSourceDouble.h"

using exportscreen::GoodsGroupRow;
using exportscreen::GoodsGroupRows;

GroupSourceDouble::GroupSourceDouble(std::vector<GoodsGroupRow> rows) : m_rows(std::move(rows)) { }

GoodsGroupRows GroupSourceDouble::allGroups()
{
    return answer(QStringLiteral("all"), m_rows);
}

GoodsGroupRows GroupSourceDouble::groupsUnder(const QString &code)
{
    // This is a prefix match, so "001" selects the row "001" and every code that starts with it.
    // Rows with a null code never match.
    std::vector<GoodsGroupRow> under;
    for (const GoodsGroupRow &row : m_rows)
        if (row.code && row.code->startsWith(code))
            under.push_back(row);
    return answer(QStringLiteral("under ") + code, std::move(under));
}

GoodsGroupRows GroupSourceDouble::answer(const QString &statement, std::vector<GoodsGroupRow> rows)
{
    asked << statement;
    GoodsGroupRows result;
    if (failing.contains(statement)) {
        result.outcome = GoodsGroupRows::Outcome::NotRun;
        return result;
    }
    if (breakOffAt >= 0 && breakOffAt < int(rows.size())) {
        rows.resize(std::size_t(breakOffAt));
        result.outcome = GoodsGroupRows::Outcome::BrokenOff;
    }
    result.rows = std::move(rows);
    return result;
}

GoodsGroupRow group(int id, const QString &name, const QString &code)
{
    return { id, name, code };
}
