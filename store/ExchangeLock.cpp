/*
 * Holds a lock file beside the database for as long as the object lives. A lock held by another
 * running copy is refused with its own message, and every other failure is reported as no write
 * access.
 */
#include "store/ExchangeLock.h"

#include "store/MarkStore.h"

namespace store {

QString ExchangeLock::path()
{
    return databasePath() + QStringLiteral(".exchange.lock");
}

ExchangeLock::ExchangeLock() : m_file(path())
{
    // Only a dead owner makes a lock stale, never its age.
    m_file.setStaleLockTime(0);
    // With a zero wait, a held lock fails at once instead of blocking.
    m_held = m_file.tryLock(0);
}

QString ExchangeLock::refusal() const
{
    if (m_held)
        return QString();
    if (m_file.error() == QLockFile::LockFailedError)
        return QStringLiteral(
            "Выгрузка в Microinvest уже идёт в другой копии программы. Дождитесь её окончания.");
    return QStringLiteral("Выгрузка в Microinvest не начата: нет доступа на запись к папке программы.");
}

} // namespace store
