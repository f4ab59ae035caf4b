#include "microinvest/ConnectionTarget.h"

#include <sql.h>
#include <sqlext.h>

namespace microinvest {
namespace {

constexpr int DefaultSqlServerPort = 1433;

ConnectionTarget failure(const QString &error)
{
    return ConnectionTarget { QString(), error };
}

ConnectionTarget freeTds(const QString &server, const QString &port, const QString &database)
{
    const std::optional<QString> serverValue = odbcValue(server);
    const std::optional<QString> databaseValue = odbcValue(database);
    if (!serverValue || !databaseValue)
        return failure(QStringLiteral("The server or database cannot be put into a connection text"));
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=") + *serverValue;
    if (!port.isEmpty())
        text += QStringLiteral(";PORT=") + port;
    text += QStringLiteral(";DATABASE=") + *databaseValue
        + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    // Qt opens a text that holds ".dsn" anywhere as a file data source.
    if (text.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive))
        return failure(QStringLiteral("The server or database holds \".dsn\""));
    return ConnectionTarget { text, QString() };
}

} // namespace

std::optional<QString> odbcValue(const QString &value)
{
    // Both readers end the text at a NUL.
    if (value.contains(QChar::Null))
        return std::nullopt;
    const bool plain = !value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{'))
        && value.trimmed() == value;
    if (plain)
        return value;
    if (value.contains(QStringLiteral("};")))
        return std::nullopt;
    // The driver manager reads the braces first: "}}" stands for "}" there, and a single "}"
    // ends the value, so that what follows would be read as settings of its own (a DRIVER
    // among them loads that driver). A value whose "}" come in pairs ends at its own brace for
    // the driver manager, and FreeTDS reads it as it stands.
    qsizetype run = 0;
    for (const QChar c : value + QLatin1Char(';')) {
        if (c == QLatin1Char('}')) {
            ++run;
        } else {
            if (run % 2 != 0)
                return std::nullopt;
            run = 0;
        }
    }
    return QLatin1Char('{') + value + QLatin1Char('}');
}

std::optional<QString> dataSourceValue(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') || c == QChar::Null)
            return std::nullopt;
    }
    return value;
}

QString odbcDataSource(const QString &name)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return QString();
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QString found;
    SQLCHAR source[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[256];
    SQLSMALLINT sourceLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (found.isEmpty()
        && SQL_SUCCEEDED(SQLDataSources(environment, direction, source, sizeof source, &sourceLength,
            description, sizeof description, &descriptionLength))) {
        const QString sourceName = QString::fromUtf8(reinterpret_cast<const char *>(source));
        if (sourceName.compare(name, Qt::CaseInsensitive) == 0)
            found = sourceName;
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return found;
}

ConnectionTarget connectionTarget(const ConnectionFields &fields)
{
    const QString server = fields.server.trimmed();
    if (server.isEmpty())
        return failure(QStringLiteral("No server is given"));
    const QString dataSource = odbcDataSource(server);
    if (!dataSource.isEmpty())
        return ConnectionTarget { dataSource, QString(), true };

    if (server.contains(QLatin1Char('\\'))) {
        // A named instance: FreeTDS asks the server's browser service for its port.
        if (server.startsWith(QLatin1Char('\\')) || server.endsWith(QLatin1Char('\\')))
            return failure(QStringLiteral("The server is not host\\instance"));
        return freeTds(server, QString(), fields.database);
    }
    const int comma = server.indexOf(QLatin1Char(','));
    if (comma < 0)
        return freeTds(server, QString::number(DefaultSqlServerPort), fields.database);
    const QString host = server.left(comma).trimmed();
    bool isNumber = false;
    const int port = server.mid(comma + 1).trimmed().toInt(&isNumber);
    if (host.isEmpty() || !isNumber || port < 1 || port > 65535)
        return failure(QStringLiteral("The server is not host,port"));
    return freeTds(host, QString::number(port), fields.database);
}

} // namespace microinvest
