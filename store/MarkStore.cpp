#include "store/MarkStore.h"

#include "platform/Error.h"
#include "platform/ExecutableFolder.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace store {
namespace {

// The column order is binding: the screens read a row's fields by position.
const char *const CreateTable =
    "CREATE TABLE Marking ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Namber REAL,"
    " Marking TEXT CHECK (length(Marking) <= 255),"
    " model TEXT CHECK (length(model) <= 255),"
    " size TEXT CHECK (length(size) <= 255),"
    " price TEXT CHECK (length(price) <= 255),"
    " barcode TEXT CHECK (length(barcode) <= 255),"
    " print TEXT CHECK (length(print) <= 255),"
    " unload TEXT CHECK (length(unload) <= 255),"
    " goodid TEXT CHECK (length(goodid) <= 255),"
    " goodname TEXT CHECK (length(goodname) <= 255),"
    " goodcode TEXT CHECK (length(goodcode) <= 255),"
    " objectid TEXT CHECK (length(objectid) <= 255))";

void exec(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw platform::Error(query.lastError().text());
}

// Each statement commits on its own; WAL with normal sync keeps that fast.
bool applyPragmas(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && query.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
}

} // namespace

QString databasePath() { return platform::executableFolder() + DatabaseFileName; }

void creatBased()
{
    const QString connectionName = QStringLiteral("creatBased-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(databasePath());
        if (!db.open()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw platform::Error(error);
        }
        QSqlQuery query(db);
        try {
            exec(query, QStringLiteral("PRAGMA journal_mode=WAL"));
            exec(query, QString::fromLatin1(CreateTable));
        } catch (...) {
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw;
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

LocalConnection::LocalConnection(QString name) : m_name(std::move(name)) {}

LocalConnection::~LocalConnection()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

QSqlDatabase LocalConnection::database() const { return QSqlDatabase::database(m_name, false); }

bool LocalConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool LocalConnection::open()
{
    if (isOpen())
        return true;
    m_error.clear();
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("Не найден файл базы данных %1").arg(path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(m_name)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // An existing file only: a missing one must never become a new empty database.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    const QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))
        + QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    // A file that is not a database opens lazily; the first statement tells.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !applyPragmas(db)) {
        m_error = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        return false;
    }
    return true;
}

void LocalConnection::openOrThrow()
{
    if (!open())
        throw platform::Error(m_error);
}

void LocalConnection::close()
{
    if (QSqlDatabase::contains(m_name))
        database().close();
}

} // namespace store

namespace store {

CommitBatch::CommitBatch(QSqlDatabase database, int rowsPerCommit)
    : m_database(std::move(database)), m_rowsPerCommit(std::max(rowsPerCommit, 1))
{
    m_open = m_database.transaction();
}

CommitBatch::~CommitBatch() { finish(); }

bool CommitBatch::rowDone()
{
    if (++m_pending < m_rowsPerCommit)
        return true;
    const bool committed = finish();
    m_open = m_database.transaction();
    return committed;
}

bool CommitBatch::finish()
{
    const bool committed = !m_open || m_database.commit();
    if (!committed)
        m_database.rollback(); // a commit that failed may leave its transaction open
    m_open = false;
    m_pending = 0;
    return committed;
}

} // namespace store
