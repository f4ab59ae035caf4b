/*
 * Writes flags into the Marking table through a named SQLite connection of its own, and holds a
 * lock on that table through a second connection. The constructor opens the connection and
 * prepares one bound update, which is reused for every id. Each group then runs beginGroup, then
 * setInCirculation for each id, then commitGroup or rollbackGroup. TableLock takes its lock in the
 * constructor and releases it with a ROLLBACK in the destructor.
 */
#include "PriceFlagsOnFile.h"

#include "store/MarkStore.h"

#include <QSqlError>
#include <QUuid>
#include <stdexcept>

namespace {

QSqlDatabase openMarking(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(store::databasePath());
    // A locked table fails at once instead of after the store's wait.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

QString uniqueName(const char *prefix)
{
    // A fresh UUID per call gives each object its own connection name, so removeDatabase for one
    // never drops another.
    return QLatin1String(prefix) + QUuid::createUuid().toString();
}

} // namespace

// m_name is declared before m_db, so it is already set when openMarking registers the connection
// under it.
PriceFlagsOnFile::PriceFlagsOnFile() : m_name(uniqueName("price-flags-")), m_db(openMarking(m_name))
{
    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_flag = QSqlQuery(m_db);
    if (!m_flag.prepare(QStringLiteral("Update Marking set price='Да' where id=?")))
        throw std::runtime_error(m_flag.lastError().text().toStdString());
}

PriceFlagsOnFile::~PriceFlagsOnFile()
{
    // The query and the handle are let go before removeDatabase, because Qt expects nothing to
    // still use a connection when it is removed.
    m_flag = QSqlQuery();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool PriceFlagsOnFile::beginGroup()
{
    return m_db.transaction();
}

bool PriceFlagsOnFile::setInCirculation(const QString &id)
{
    // Counts every attempt, including statements that then fail.
    ++statements;
    m_flag.addBindValue(id);
    return m_flag.exec();
}

bool PriceFlagsOnFile::commitGroup()
{
    // After a failed commit the rollback takes the connection out of its transaction. The first
    // success passes 1 to afterCommit.
    if (!m_db.commit()) {
        m_db.rollback();
        return false;
    }
    if (afterCommit)
        afterCommit(++m_commits);
    return true;
}

void PriceFlagsOnFile::rollbackGroup()
{
    m_db.rollback();
}

TableLock::TableLock(Kind kind) : m_name(uniqueName("table-lock-"))
{
    QSqlDatabase db = openMarking(m_name);
    QSqlQuery query(db);
    // && binds tighter than ?:, so only Read runs BEGIN, SELECT and next(). A deferred BEGIN takes
    // no lock until the SELECT reads. The local db goes out of scope, but the registered
    // connection keeps the transaction open.
    const bool locked = kind == Kind::Write ? query.exec(QStringLiteral("BEGIN IMMEDIATE"))
                                            : query.exec(QStringLiteral("BEGIN"))
            && query.exec(QStringLiteral("SELECT count(*) FROM Marking")) && query.next();
    if (!locked)
        throw std::runtime_error(query.lastError().text().toStdString());
}

TableLock::~TableLock()
{
    {
        // Fetches the connection without reopening it. The inner scope drops this handle before
        // removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
