#pragma once

#include <QString>

#include <optional>

namespace microinvest {

// The four connection fields of the settings (server, user, password, database).
struct ConnectionFields {
    QString server;
    QString user;
    QString password;
    QString database;
};

// What the ODBC driver manager is opened with. Built from the fields without the user and
// password, which go to the driver separately.
struct ConnectionTarget {
    // The data source's bare name, or a DSN-less FreeTDS connection string.
    QString databaseName;
    // Set, and databaseName empty, when the fields name nothing to connect to.
    QString error;
    // databaseName names a data source, whose driver is whichever its entry names.
    bool dataSource = false;
};

// A server field that names an ODBC data source (odbc.ini, or the file ODBCINI names) uses
// that source as it is configured. Anything else is a SQL Server reached through FreeTDS:
// "host", "host,port" or "host\instance". A blank server is an error, never some default.
ConnectionTarget connectionTarget(const ConnectionFields &fields);

// The data source of that name as the driver manager lists it (case is not significant);
// empty when there is none.
QString odbcDataSource(const QString &name);

// A value as FreeTDS reads it from an ODBC connection text: as it is, or enclosed in braces
// when it holds ";", begins with "{" or has blanks around it. A braced value ends at the
// first "}" followed by ";" (FreeTDS knows no "}}"), so a value holding "};" cannot be
// carried: nothing then. The driver manager reads the text before FreeTDS, with "}}" for
// "}" and a single "}" ending a braced value: nothing either for a braced value holding a
// single "}" (or three, ...), nor for a value holding a NUL, where both stop reading.
std::optional<QString> odbcValue(const QString &value);

// A user or password for a data source's driver, which Qt still hands a connection text
// ("DSN=...;UID=...;PWD=..."). That driver may be any, and not every driver reads braces
// (SQLite3's does not): a value goes as it stands, and only when it holds no ";", which
// would start a setting of its own, no brace, which the driver manager and the driver may
// read differently, and no NUL. Nothing otherwise.
std::optional<QString> dataSourceValue(const QString &value);

} // namespace microinvest
