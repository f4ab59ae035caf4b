#include "MicroinvestFixture.h"

#include "microinvest/ConnectionTarget.h"
#include "microinvest/MicroinvestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using microinvest::ConnectionFields;
using microinvest::connectionTarget;

namespace {

ConnectionFields withServer(const QString &server, const QString &database = QStringLiteral("Shop"))
{
    return ConnectionFields { server, QStringLiteral("sa"), QStringLiteral("p;w}d="), database };
}

QString freeTds(const QString &serverAndPort, const QString &database)
{
    return QStringLiteral("DRIVER={FreeTDS};SERVER=") + serverAndPort + QStringLiteral(";DATABASE=")
        + database + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
}

} // namespace

TEST(ConnectionTarget, AServerThatIsNoDataSourceIsReachedThroughFreeTds)
{
    struct Case {
        const char *name;
        QString server;
        QString database;
        QString expected;
    };
    const Case cases[] = {
        { "host alone, the usual port", "db.shop.local", "Shop", freeTds("db.shop.local;PORT=1433", "Shop") },
        { "host and port", "10.0.0.5,1500", "Shop", freeTds("10.0.0.5;PORT=1500", "Shop") },
        { "blanks around host and port", " srv , 1501 ", "Shop", freeTds("srv;PORT=1501", "Shop") },
        { "named instance, port from the browser service", "srv\\SQLEXPRESS", "Shop",
            freeTds("srv\\SQLEXPRESS", "Shop") },
        { "a database name with the string's syntax is braced", "srv", "a;b}}=c",
            freeTds("srv;PORT=1433", "{a;b}}=c}") },
        { "a server with the string's syntax is braced", "srv;DATABASE=x", "Shop",
            freeTds("{srv;DATABASE=x};PORT=1433", "Shop") },
        { "a database name with blanks around it keeps them", "srv", " Shop ",
            freeTds("srv;PORT=1433", "{ Shop }") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const microinvest::ConnectionTarget target = connectionTarget(withServer(c.server, c.database));
        EXPECT_EQ(target.databaseName, c.expected);
        EXPECT_TRUE(target.error.isEmpty());
        // User and password go to the driver on their own, never into this text.
        EXPECT_FALSE(target.databaseName.contains(QStringLiteral("p;w")));
    }
}

TEST(ConnectionTarget, AServerThatNamesNothingToReachIsAnErrorWithoutText)
{
    const char *servers[] = { "", "   ", "srv,", "srv,port", "srv,0", "srv,65536", ",1433", "\\SQLEXPRESS",
        "srv\\", "a};b", "a;b}", "db.dsn.local" };
    for (const char *server : servers) {
        SCOPED_TRACE(server);
        const microinvest::ConnectionTarget target
            = connectionTarget(withServer(QString::fromLatin1(server)));
        EXPECT_TRUE(target.databaseName.isEmpty());
        EXPECT_FALSE(target.error.isEmpty());
    }
}

TEST(ConnectionTarget, AServerThatNamesADataSourceUsesItAsConfigured)
{
    MicroinvestFixture database;
    for (const QString &server : { database.dataSource(), database.dataSource().toLower(),
             QStringLiteral(" ") + database.dataSource() + QStringLiteral(" ") }) {
        SCOPED_TRACE(server.toStdString());
        const microinvest::ConnectionTarget target = connectionTarget(withServer(server));
        EXPECT_EQ(target.databaseName, database.dataSource());
        EXPECT_TRUE(target.error.isEmpty());
    }
    EXPECT_EQ(microinvest::odbcDataSource(database.dataSource().toUpper()), database.dataSource());
    EXPECT_EQ(microinvest::odbcDataSource(QStringLiteral("NoSuchSource")), QString());
}

TEST(ConnectionTarget, OdbcValuesAreBracedOnlyWhereFreeTdsNeedsItAndReadTheSameForTheDriverManager)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        { "plain", "plain" },
        { "a=b}c{", "a=b}c{" },
        { "", "" },
        { "a;b=c", "{a;b=c}" },
        { "{a", "{{a}" },
        { " a", "{ a}" },
        { "a;b}}", "{a;b}}}" },
        { "a};b", std::nullopt },
        // In braces the driver manager reads "}}" as "}" and ends the value at a single "}".
        { "a;b}", std::nullopt },
        { "a;}}}b", std::nullopt },
        { "x} DRIVER=SQLite3;y", std::nullopt },
        // Both readers end the text at a NUL.
        { QStringLiteral("a") + QChar(0) + QStringLiteral("b"), std::nullopt },
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(microinvest::odbcValue(value), expected) << value.toStdString();
}

// What the settings hold must reach FreeTDS and nothing else: the driver manager (unixODBC)
// reads the connection text first, with its own rule for braces, and loads the driver its
// last DRIVER names. Through the real driver manager, with the SQLite3 driver installed
// beside FreeTDS: before, such a server, database or password opened the file below
// through SQLite3.
TEST(ConnectionTarget, NoFieldLeadsTheDriverManagerToAnotherDriver)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("other.db"));
    const QString closed = QStringLiteral("127.0.0.1,%1").arg(MicroinvestFixture::closedLocalPort());
    const QString other = QStringLiteral("x} DRIVER=SQLite3;y");
    struct Case {
        const char *name;
        ConnectionFields fields;
    };
    const Case cases[] = {
        { "server", { other, QString(), QString(), file } },
        { "database",
            { closed, QString(), QString(),
                QStringLiteral("{") + file + QStringLiteral(";} DRIVER=SQLite3;y") } },
        { "password", { closed, QStringLiteral("sa"), other, file } },
        { "user", { closed, other, QString(), file } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        microinvest::MicroinvestDatabase gateway(c.fields);
        EXPECT_FALSE(gateway.connect());
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(gateway.lastError().contains(QStringLiteral("SQLite")));
    }
}

TEST(ConnectionTarget, ADatabaseThatQtWouldTakeForAFileDataSourceIsRefused)
{
    // Qt opens any text holding ".dsn" as FILEDSN=<text>: it would never reach FreeTDS.
    for (const QString &database : { QStringLiteral("shop.dsn"), QStringLiteral("A.DSNx") }) {
        const microinvest::ConnectionTarget target
            = connectionTarget(withServer(QStringLiteral("srv"), database));
        EXPECT_TRUE(target.databaseName.isEmpty()) << database.toStdString();
        EXPECT_FALSE(target.error.isEmpty());
    }
}
