#include "MicroinvestFixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

const char *const Schema[] = {
    // The ids are declared whole numbers as in the warehouse's own table, so the driver reads
    // them as such; SQLite still keeps a value that is no whole number as it was given.
    "CREATE TABLE GoodsGroups (ID int, Name varchar(255), Code varchar(255))",
    "CREATE TABLE objects (ID int, Name varchar(255))",
    "CREATE TABLE goods (ID int, Name2 varchar(255), Code varchar(255), GroupID int, Deleted int)",
    "CREATE TABLE Store (GoodID int, ObjectID int, Qtty float)",
};

const QString CodeDigits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

int nextSourceNumber()
{
    static int number = 0;
    return ++number;
}

// Runs `work` on a connection of its own to the file, inside one transaction.
template <typename Work> void withDatabase(const QString &file, Work work)
{
    const QString name = QStringLiteral("microinvest-fixture-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        db.transaction();
        try {
            work(db);
        } catch (...) {
            db.rollback();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void execOn(QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

// The SQLite ODBC driver opens libodbcinst by itself and closes it again with the driver;
// the library's cache of odbc.ini lines then goes unmapped with it, and the leak checker
// reports that cache as lost memory of an unknown library. Held for the life of the test
// program, the library and its cache stay.
void holdOdbcInstaller()
{
    static void *const library = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)library;
}

bool setImmutable(const QString &file, bool on)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

MicroinvestFixture::MicroinvestFixture()
    : m_dataSource(QStringLiteral("QuilloryMicroinvest%1").arg(nextSourceNumber()))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    holdOdbcInstaller();
    withDatabase(databaseFile(), [](QSqlDatabase &db) {
        for (const char *statement : Schema)
            execOn(db, QString::fromLatin1(statement), {});
    });
    const QString iniFile = m_dir.filePath(QStringLiteral("odbc.ini"));
    QFile ini(iniFile);
    // No sync and no journal file per commit: a statement per row, as the exchange sends its
    // inserts, would otherwise wait for the disk each time, where a server only appends to its log.
    // Foreign keys are enforced, as a server enforces them.
    const QByteArray text = "[" + m_dataSource.toUtf8()
        + "]\nDriver = SQLite3\nDatabase = " + QFile::encodeName(databaseFile())
        + "\nTimeout = 5000\nSyncPragma = OFF\nJournalMode = MEMORY\nFKSupport = 1\n";
    if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
        throw std::runtime_error("cannot write odbc.ini");
    ini.close();
    m_hadOdbcIni = qEnvironmentVariableIsSet("ODBCINI");
    m_previousOdbcIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(iniFile));
}

MicroinvestFixture::~MicroinvestFixture()
{
    if (m_immutable)
        setImmutable(databaseFile(), false);
    if (m_hadOdbcIni)
        qputenv("ODBCINI", m_previousOdbcIni);
    else
        qunsetenv("ODBCINI");
}

microinvest::ConnectionFields MicroinvestFixture::fields() const
{
    return microinvest::ConnectionFields { m_dataSource, QStringLiteral("sa"), QStringLiteral("secret"),
        QStringLiteral("Microinvest") };
}

QString MicroinvestFixture::databaseFile() const
{
    return m_dir.filePath(QStringLiteral("microinvest.db"));
}

void MicroinvestFixture::addGroup(const QVariant &id, const QString &name, const QString &code)
{
    exec(QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES (?, ?, ?)"), { id, name, code });
    if (id.typeId() == QMetaType::Int && id.toInt() >= m_nextGroupId)
        m_nextGroupId = id.toInt() + 1;
}

QString MicroinvestFixture::topLevelCode(int n)
{
    const int base = static_cast<int>(CodeDigits.size());
    return QString(CodeDigits[n / (base * base) % base]) + CodeDigits[n / base % base] + CodeDigits[n % base];
}

void MicroinvestFixture::addGroups(int count, int topLevel)
{
    int id = m_nextGroupId;
    withDatabase(databaseFile(), [&](QSqlDatabase &db) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO GoodsGroups (ID, Name, Code) VALUES (?, ?, ?)"));
        for (int n = 0; n < count; ++n) {
            const QString top = topLevelCode(n % topLevel);
            const QString code = n < topLevel ? top : top + topLevelCode(n / topLevel);
            insert.addBindValue(id++);
            insert.addBindValue(QStringLiteral("Группа ") + code);
            insert.addBindValue(code);
            if (!insert.exec())
                throw std::runtime_error(insert.lastError().text().toStdString());
        }
    });
    m_nextGroupId = id;
}

void MicroinvestFixture::addObject(int id, const QString &name)
{
    exec(QStringLiteral("INSERT INTO objects (ID, Name) VALUES (?, ?)"), { id, name });
}

void MicroinvestFixture::addGoods(int id, const QString &name2, const QString &code, int groupId, int deleted)
{
    exec(QStringLiteral("INSERT INTO goods (ID, Name2, Code, GroupID, Deleted) VALUES (?, ?, ?, ?, ?)"),
        { id, name2, code, groupId, deleted });
}

void MicroinvestFixture::addStock(int goodId, int objectId, double qtty)
{
    exec(QStringLiteral("INSERT INTO Store (GoodID, ObjectID, Qtty) VALUES (?, ?, ?)"),
        { goodId, objectId, qtty });
}

void MicroinvestFixture::exec(const QString &statement, const QVariantList &values)
{
    withDatabase(databaseFile(), [&](QSqlDatabase &db) { execOn(db, statement, values); });
}

QList<QVariantList> MicroinvestFixture::rows(const QString &query, const QVariantList &values)
{
    QList<QVariantList> result;
    withDatabase(databaseFile(), [&](QSqlDatabase &db) {
        QSqlQuery select(db);
        select.prepare(query);
        for (const QVariant &value : values)
            select.addBindValue(value);
        if (!select.exec())
            throw std::runtime_error(select.lastError().text().toStdString());
        while (select.next()) {
            QVariantList row;
            for (int column = 0; column < select.record().count(); ++column)
                row << select.value(column);
            result << row;
        }
    });
    return result;
}

bool MicroinvestFixture::hasTable(const QString &name)
{
    return !rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), { name })
                .isEmpty();
}

bool MicroinvestFixture::makeReadOnly()
{
    QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (::geteuid() == 0)
        m_immutable = setImmutable(databaseFile(), true);
    const int fd = ::open(QFile::encodeName(databaseFile()).constData(), O_WRONLY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return true;
}

int MicroinvestFixture::closedLocalPort()
{
    // The port of a socket that was bound and closed again: nothing listens there now.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    if (port == 0)
        throw std::runtime_error("cannot find a free local port");
    return port;
}
