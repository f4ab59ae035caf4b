#pragma once

#include <QLockFile>
#include <QString>

namespace store {

// One Microinvest exchange at a time on one Marking.mdb, whichever copy of the program runs
// it: a lock file beside the database, held while the object lives. A lock left by a
// process that no longer runs is taken over; a lock held by a running one is never taken,
// however long its exchange lasts.
class ExchangeLock {
public:
    ExchangeLock();
    ExchangeLock(const ExchangeLock &) = delete;
    ExchangeLock &operator=(const ExchangeLock &) = delete;

    bool isHeld() const { return m_held; }
    // Why the lock is not held, for the operator; empty when it is.
    QString refusal() const;

    static QString path();

private:
    QLockFile m_file;
    bool m_held = false;
};

} // namespace store
