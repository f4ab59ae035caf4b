#include "microinvest/Statements.h"

#include <array>

namespace microinvest {
namespace {

struct StatementPair {
    Statement statement;
    const char *transactSql;
    const char *sqlite;
};

// The SQL Server table is created as one text: the key's column list is followed by a TAB.
constexpr char CreateExciseTransactSql[]
    = "CREATE TABLE [dbo].[EGAISExcise]( [ID] [int] IDENTITY(1,1) NOT NULL, [GoodID] [int] NOT NULL,  "
      "[ObjectID] [int] NOT NULL DEFAULT ((1)), [FORMB] [varchar](50) NULL, [FORMA] [varchar](50) NULL, "
      "[Status] [int] NOT NULL DEFAULT ((0)), [Excise] [varchar](150) NOT NULL, CONSTRAINT [PK_EGAISExcise] "
      "PRIMARY KEY CLUSTERED (\t[ID] ASC )WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, "
      "IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY] ) ON [PRIMARY]";

// The same columns, types, defaults, NULL rules and named key; the identity is SQLite's
// autoincrement.
constexpr char CreateExciseSqlite[]
    = "CREATE TABLE EGAISExcise( ID integer NOT NULL CONSTRAINT PK_EGAISExcise PRIMARY KEY AUTOINCREMENT, "
      "GoodID int NOT NULL, ObjectID int NOT NULL DEFAULT 1, FORMB varchar(50) NULL, FORMA varchar(50) NULL, "
      "Status int NOT NULL DEFAULT 0, Excise varchar(150) NOT NULL)";

constexpr char GoodsInStockQuery[]
    = "select g.id,g.name2,g.code,s.Qtty,s.ObjectID from goods g left join Store s on s.GoodID=g.ID where "
      "s.ObjectID in (select id from objects where name=?) and g.GroupID in (%1) and s.qtty>0 and "
      "g.deleted<>'-1'";

// The SQLite ODBC driver reads a column declared int through strtol ("7x" gives 7, 1.5 gives 1, and
// "x6" gives NULL); read as text, a group id shows as it is stored, whole number or not.
const std::array<StatementPair, 12> Statements = { {
    { Statement::ProbeExcise, "select top 1 (id) from EGAISExcise", "select (id) from EGAISExcise limit 1" },
    { Statement::CreateExcise, CreateExciseTransactSql, CreateExciseSqlite },
    { Statement::ClearExcise, "delete from EGAISExcise", "delete from EGAISExcise" },
    { Statement::CountGroups, "select count(*) from goodsgroups", "select count(*) from goodsgroups" },
    { Statement::TopLevelGroups, "select * from goodsgroups where LEN(code)=3 order by name",
        "select cast(id as text),name,code from goodsgroups where length(code)=3 order by name" },
    { Statement::AllGroups, "SELECT id,name,code from GoodsGroups order by code",
        "SELECT cast(id as text),name,code from GoodsGroups order by code" },
    { Statement::GroupsUnderCode,
        "SELECT id,name,code from GoodsGroups where code like ? escape '\\' order by code",
        "SELECT cast(id as text),name,code from GoodsGroups where code like ? escape '\\' order by code" },
    { Statement::ObjectNames, "SELECT id,name from objects order by name",
        "SELECT id,name from objects order by name" },
    { Statement::GoodsInStock, GoodsInStockQuery, GoodsInStockQuery },
    { Statement::InsertExcise, "insert into EGAISExcise (goodid,ObjectID,Status,Excise) VALUES (?,?,0,?)",
        "insert into EGAISExcise (goodid,ObjectID,Status,Excise) VALUES (?,?,0,?)" },
    { Statement::HeldExcise,
        "select Excise,goodid,ObjectID from EGAISExcise where Excise in (%1) order by ID",
        "select Excise,goodid,ObjectID from EGAISExcise where Excise in (%1) order by ID" },
    { Statement::GoodsTexts, "select id,name2,code from goods where id in (%1)",
        "select id,name2,code from goods where id in (%1)" },
} };

} // namespace

Dialect dialectOf(QSqlDriver::DbmsType dbms)
{
    return dbms == QSqlDriver::MSSqlServer ? Dialect::TransactSql : Dialect::Sqlite;
}

QString likePrefixPattern(const QString &prefix, Dialect dialect)
{
    const QString wildcards
        = dialect == Dialect::TransactSql ? QStringLiteral("\\%_[") : QStringLiteral("\\%_");
    QString pattern;
    pattern.reserve(prefix.size() * 2 + 1);
    for (const QChar c : prefix) {
        if (wildcards.contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

QString statementText(Statement statement, Dialect dialect)
{
    for (const StatementPair &pair : Statements) {
        if (pair.statement == statement)
            return QString::fromUtf8(dialect == Dialect::TransactSql ? pair.transactSql : pair.sqlite);
    }
    return QString();
}

} // namespace microinvest
