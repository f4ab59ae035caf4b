#pragma once

#include <QSqlDriver>
#include <QString>

// Every statement sent to the Microinvest database, in the two dialects it is spoken in:
// Transact-SQL for a real SQL Server, SQLite for any other driver (the SQLite ODBC source
// that stands in for it on machines without a SQL Server).
namespace microinvest {

enum class Dialect { TransactSql, Sqlite };

// Transact-SQL when the driver reports SQL Server, SQLite otherwise.
Dialect dialectOf(QSqlDriver::DbmsType dbms);

enum class Statement {
    ProbeExcise, // fails when EGAISExcise is missing
    CreateExcise,
    ClearExcise,
    CountGroups,
    TopLevelGroups, // groups whose code has three characters, by name
    AllGroups, // every group, by code
    GroupsUnderCode, // one value: likePrefixPattern of a code
    ObjectNames,
    GoodsInStock, // one value: the object name; %1 takes the joined group ids
    InsertExcise, // three values: goods id, object id, mark code
    HeldExcise, // %1 takes a "?" per mark code; the rows of EGAISExcise holding any of them
    GoodsTexts, // %1 takes a "?" per goods id; their id, name2 and code
};

// The statement's text in the dialect; values are "?" placeholders.
QString statementText(Statement statement, Dialect dialect);

// The pattern for the statements' `like ? escape '\'` that matches the texts beginning with
// `prefix`: the prefix's wildcards ("%", "_", and "[" in Transact-SQL) and the escape
// character itself stand for themselves, and "%" follows.
QString likePrefixPattern(const QString &prefix, Dialect dialect);

} // namespace microinvest
