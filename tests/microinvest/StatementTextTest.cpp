#include "RecordingDriver.h"

#include "microinvest/MicroinvestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using microinvest::Dialect;
using microinvest::MicroinvestDatabase;

namespace {

const QString CreateExcise
    = QStringLiteral(
          "CREATE TABLE [dbo].[EGAISExcise]( [ID] [int] IDENTITY(1,1) NOT NULL, [GoodID] [int] NOT NULL,  "
          "[ObjectID] [int] NOT NULL DEFAULT ((1)), [FORMB] [varchar](50) NULL, [FORMA] [varchar](50) NULL, "
          "[Status] [int] NOT NULL DEFAULT ((0)), [Excise] [varchar](150) NOT NULL, CONSTRAINT "
          "[PK_EGAISExcise] "
          "PRIMARY KEY CLUSTERED (")
    + QChar(u'\t')
    + QStringLiteral("[ID] ASC )WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, "
                     "ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY] ) ON [PRIMARY]");

const QString MarkCode = QStringLiteral("0104600000000017215'x") + QChar(0x1d) + QStringLiteral("91EE06");

struct StatementCase {
    const char *name;
    std::function<bool(MicroinvestDatabase &)> call;
    QString text;
    QVariantList values;
};

class SqlServerStatements : public ::testing::Test {
protected:
    // A gateway on a driver that stands for SQL Server, connected.
    std::unique_ptr<MicroinvestDatabase> connectedGateway()
    {
        auto gateway = std::make_unique<MicroinvestDatabase>(new RecordingDriver(log), Dialect::TransactSql);
        EXPECT_TRUE(gateway->connect());
        return gateway;
    }
    std::shared_ptr<RecordingDriver::Log> log = std::make_shared<RecordingDriver::Log>();
};

} // namespace

TEST(Dialect, IsTransactSqlOnlyForSqlServer)
{
    const std::pair<QSqlDriver::DbmsType, Dialect> cases[] = {
        { QSqlDriver::MSSqlServer, Dialect::TransactSql },
        { QSqlDriver::UnknownDbms, Dialect::Sqlite },
        { QSqlDriver::SQLite, Dialect::Sqlite },
        { QSqlDriver::PostgreSQL, Dialect::Sqlite },
        { QSqlDriver::Sybase, Dialect::Sqlite },
    };
    for (const auto &[dbms, dialect] : cases)
        EXPECT_EQ(microinvest::dialectOf(dbms), dialect) << dbms;
}

TEST_F(SqlServerStatements, EveryOperationSendsItsTransactSqlTextWithItsValuesBound)
{
    log->rows = { { QStringLiteral("7"), QStringLiteral("Обувь"), QStringLiteral("001"), QStringLiteral("2"),
        QStringLiteral("3") } };
    int count = 0;
    microinvest::GroupList groups;
    QStringList names;
    QList<microinvest::GoodsRecord> goods;
    QHash<QString, microinvest::ExcisePlacement> held;
    QHash<QString, microinvest::GoodsTexts> texts;
    const StatementCase cases[] = {
        { "probe of the table", [](MicroinvestDatabase &db) { return db.excisePresent(); },
            QStringLiteral("select top 1 (id) from EGAISExcise"), {} },
        { "creation of the table", [](MicroinvestDatabase &db) { return db.createExcise(); }, CreateExcise,
            {} },
        { "emptying", [](MicroinvestDatabase &db) { return db.clearExcise(); },
            QStringLiteral("delete from EGAISExcise"), {} },
        { "group count", [&](MicroinvestDatabase &db) { return db.countGroups(count); },
            QStringLiteral("select count(*) from goodsgroups"), {} },
        { "top-level groups", [&](MicroinvestDatabase &db) { return db.topLevelGroups(groups); },
            QStringLiteral("select * from goodsgroups where LEN(code)=3 order by name"), {} },
        { "all groups", [&](MicroinvestDatabase &db) { return db.allGroups(groups); },
            QStringLiteral("SELECT id,name,code from GoodsGroups order by code"), {} },
        { "a saved code with its subgroups, pattern bound as one value",
            [&](MicroinvestDatabase &db) { return db.groupsUnderCode(QStringLiteral("0'1"), groups); },
            QStringLiteral(
                "SELECT id,name,code from GoodsGroups where code like ? escape '\\' order by code"),
            { QStringLiteral("0'1%") } },
        { "objects", [&](MicroinvestDatabase &db) { return db.objectNames(names); },
            QStringLiteral("SELECT id,name from objects order by name"), {} },
        { "goods in stock, object name bound and group ids joined",
            [&](MicroinvestDatabase &db) {
                return db.goodsInStock(QStringLiteral("Магазин 'Центр'"), { 12, 7, -1 }, goods);
            },
            QStringLiteral("select g.id,g.name2,g.code,s.Qtty,s.ObjectID from goods g left join Store s on "
                           "s.GoodID=g.ID where s.ObjectID in (select id from objects where name=?) and "
                           "g.GroupID in (12,7,-1) and s.qtty>0 and g.deleted<>'-1'"),
            { QStringLiteral("Магазин 'Центр'") } },
        { "a mark attached, every value bound",
            [](MicroinvestDatabase &db) {
                return db.insertExcise(QStringLiteral("15"), QStringLiteral("2"), MarkCode);
            },
            QStringLiteral("insert into EGAISExcise (goodid,ObjectID,Status,Excise) VALUES (?,?,0,?)"),
            { QStringLiteral("15"), QStringLiteral("2"), MarkCode } },
        { "where codes are held, every code bound",
            [&](MicroinvestDatabase &db) {
                return db.heldExcise({ MarkCode, QStringLiteral("');--") }, held);
            },
            QStringLiteral(
                "select Excise,goodid,ObjectID from EGAISExcise where Excise in (?,?) order by ID"),
            { MarkCode, QStringLiteral("');--") } },
        { "goods texts, every id bound",
            [&](MicroinvestDatabase &db) {
                return db.goodsTexts({ QStringLiteral("15"), QStringLiteral("16") }, texts);
            },
            QStringLiteral("select id,name2,code from goods where id in (?,?)"),
            { QStringLiteral("15"), QStringLiteral("16") } },
    };
    for (const StatementCase &c : cases) {
        SCOPED_TRACE(c.name);
        log->sent.clear();
        auto gateway = connectedGateway();
        EXPECT_EQ(gateway->dialect(), Dialect::TransactSql);
        EXPECT_TRUE(c.call(*gateway)) << gateway->lastError().toStdString();
        ASSERT_EQ(log->sent.size(), 1);
        EXPECT_EQ(log->sent[0].text, c.text);
        EXPECT_EQ(log->sent[0].values, c.values);
    }
    EXPECT_EQ(count, 7);
    EXPECT_EQ(names, QStringList { QStringLiteral("Обувь") });
    ASSERT_EQ(goods.size(), 1);
    EXPECT_EQ(goods[0].qtty, QStringLiteral("2"));
    EXPECT_EQ(goods[0].objectId, QStringLiteral("3"));
    EXPECT_EQ(held.keys(), QStringList { QStringLiteral("7") });
    EXPECT_EQ(held.value(QStringLiteral("7")), (microinvest::ExcisePlacement { "Обувь", "001" }));
    EXPECT_EQ(texts.value(QStringLiteral("7")).name2, QStringLiteral("Обувь"));
    EXPECT_EQ(texts.value(QStringLiteral("7")).code, QStringLiteral("001"));
}

TEST_F(SqlServerStatements, CodesAreLookedUpInBatchesTheServerTakes)
{
    QStringList codes;
    for (int i = 0; i < 2 * MicroinvestDatabase::HeldBatch + 1; ++i)
        codes << QStringLiteral("code%1").arg(i);
    auto gateway = connectedGateway();
    QHash<QString, microinvest::ExcisePlacement> held;
    ASSERT_TRUE(gateway->heldExcise(codes, held));
    ASSERT_EQ(log->sent.size(), 3);
    QVariantList bound;
    for (const RecordingDriver::Sent &sent : log->sent) {
        EXPECT_EQ(sent.text.count(QLatin1Char('?')), sent.values.size());
        EXPECT_LE(sent.values.size(), MicroinvestDatabase::HeldBatch);
        bound += sent.values;
    }
    EXPECT_EQ(bound, QVariantList(codes.begin(), codes.end()));
}

TEST_F(SqlServerStatements, ASavedCodeIsBoundWithItsWildcardsTakenLiterally)
{
    const std::pair<QString, QString> codes[] = {
        { QStringLiteral("001"), QStringLiteral("001%") },
        { QStringLiteral("0_1"), QStringLiteral("0\\_1%") },
        { QStringLiteral("0%1"), QStringLiteral("0\\%1%") },
        { QStringLiteral("[01]"), QStringLiteral("\\[01]%") },
        { QStringLiteral("0\\1"), QStringLiteral("0\\\\1%") },
        { QStringLiteral("_%[\\"), QStringLiteral("\\_\\%\\[\\\\%") },
    };
    auto gateway = connectedGateway();
    for (const auto &[code, pattern] : codes) {
        SCOPED_TRACE(code.toStdString());
        log->sent.clear();
        microinvest::GroupList groups;
        ASSERT_TRUE(gateway->groupsUnderCode(code, groups));
        ASSERT_EQ(log->sent.size(), 1);
        EXPECT_EQ(log->sent[0].values, QVariantList { pattern });
    }
}

TEST_F(SqlServerStatements, AnEmptyGroupListSendsNothing)
{
    auto gateway = connectedGateway();
    QList<microinvest::GoodsRecord> goods { microinvest::GoodsRecord {} };
    EXPECT_FALSE(gateway->goodsInStock(QStringLiteral("Склад"), {}, goods));
    EXPECT_TRUE(goods.isEmpty());
    EXPECT_FALSE(gateway->lastError().isEmpty());
    EXPECT_TRUE(log->sent.isEmpty());
}

TEST_F(SqlServerStatements, NothingIsSentBeforeConnecting)
{
    MicroinvestDatabase gateway(new RecordingDriver(log), Dialect::TransactSql);
    int count = 0;
    EXPECT_FALSE(gateway.countGroups(count));
    EXPECT_FALSE(gateway.createExcise());
    EXPECT_TRUE(log->sent.isEmpty());
}

TEST_F(SqlServerStatements, ARejectedStatementIsAFailureWithTheReason)
{
    auto gateway = connectedGateway();
    log->failStatements = true;
    microinvest::GroupList groups;
    EXPECT_FALSE(gateway->excisePresent());
    EXPECT_FALSE(gateway->topLevelGroups(groups));
    EXPECT_FALSE(gateway->insertExcise(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("x")));
    EXPECT_EQ(log->sent.size(), 3);
}
