#pragma once

#include <QString>
#include <QStringList>

namespace exporting {

// The in-circulation flag of Marking, "Update Marking set price='Да' where id=?", as the
// store writes it. Writes come in groups so that a long run does not pay a commit per mark;
// a mark counts as flagged only once its group is committed.
class PriceFlags {
public:
    virtual ~PriceFlags() = default;
    // Opens a group of flag writes; false when it cannot.
    virtual bool beginGroup() = 0;
    // Runs the flag statement for one id inside the open group; false when it fails. A
    // failed statement leaves the group's earlier writes in place.
    virtual bool setInCirculation(const QString &id) = 0;
    // Runs the flag statement for each id in turn inside the open group, as far as the first
    // that fails: how many went through, ids.size() when all did. The writes of those stay in
    // the group. One by one unless a writer knows a quicker way.
    virtual qsizetype setAllInCirculation(const QStringList &ids)
    {
        qsizetype done = 0;
        while (done < ids.size() && setInCirculation(ids[done]))
            ++done;
        return done;
    }
    // Makes the group's writes last; false when that fails, the group's writes then gone.
    virtual bool commitGroup() = 0;
    // Drops the group's writes.
    virtual void rollbackGroup() = 0;
};

} // namespace exporting
