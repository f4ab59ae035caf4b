#include "MicroinvestFixture.h"

#include "microinvest/MicroinvestDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <thread>

using microinvest::GroupList;
using microinvest::MicroinvestDatabase;

namespace {

// The gateway over the fixture's ODBC data source, as the screens reach it.
class OdbcGateway : public ::testing::Test {
protected:
    std::unique_ptr<MicroinvestDatabase> connected()
    {
        auto gateway = std::make_unique<MicroinvestDatabase>(database.fields());
        EXPECT_TRUE(gateway->connect()) << gateway->lastError().toStdString();
        return gateway;
    }
    static QStringList codesOf(const GroupList &groups)
    {
        QStringList codes;
        for (const microinvest::GroupRow &row : groups.rows)
            codes << row.code;
        return codes;
    }

    MicroinvestFixture database;
};

} // namespace

TEST_F(OdbcGateway, SpeaksSqliteToTheSqliteDataSourceAndRemovesItsConnection)
{
    const QStringList before = QSqlDatabase::connectionNames();
    {
        auto gateway = connected();
        EXPECT_EQ(gateway->dialect(), microinvest::Dialect::Sqlite);
        EXPECT_TRUE(gateway->isConnected());
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size() + 1);
        gateway->disconnect();
        EXPECT_FALSE(gateway->isConnected());
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

TEST_F(OdbcGateway, UserAndPasswordWithTheStringsSyntaxStillReachTheDataSource)
{
    const QString logins[][2] = { { "", "" }, { "sa", "plain" }, { "u=DSN", " p=w d " } };
    for (const auto &login : logins) {
        SCOPED_TRACE(login[1].toStdString());
        microinvest::ConnectionFields fields = database.fields();
        fields.user = login[0];
        fields.password = login[1];
        MicroinvestDatabase gateway(fields);
        ASSERT_TRUE(gateway.connect()) << gateway.lastError().toStdString();
        int count = -1;
        EXPECT_TRUE(gateway.countGroups(count));
        EXPECT_EQ(count, 0);
    }
}

// The fixture's data source is on the SQLite3 driver, which reads no braces: a ";" in the
// user or password would reach it as a setting of its own, LoadExt (a library it loads into
// the program) or Database (another file it opens), and after a brace the driver manager
// reads one of its own (another data source). Such a login is refused before connecting.
TEST_F(OdbcGateway, NoUserOrPasswordReachesTheDataSourcesDriverAsASettingOfItsOwn)
{
    QTemporaryDir folder;
    const QString mark = folder.filePath(QStringLiteral("loaded"));
    const QString other = folder.filePath(QStringLiteral("other.db"));
    qputenv("QUILLORY_CANARY_MARK", QFile::encodeName(mark));
    const QString library = QStringLiteral("x;LoadExt=") + QStringLiteral(QUILLORY_CANARY_LIBRARY);
    const QString otherFile = QStringLiteral("x;Database=") + other;
    struct Case {
        const char *name;
        QString user;
        QString password;
    };
    const Case cases[] = {
        { "a library in the password", "sa", library + ";" },
        { "a library in the user", library + ";", "secret" },
        { "another file in the user", otherFile + ";", "secret" },
        { "a brace, then another data source", "{sa", "}DSN=nosuch" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(mark);
        QFile::remove(other);
        microinvest::ConnectionFields fields = database.fields();
        fields.user = c.user;
        fields.password = c.password;
        MicroinvestDatabase gateway(fields);
        EXPECT_FALSE(gateway.connect());
        EXPECT_FALSE(gateway.isConnected());
        EXPECT_FALSE(QFile::exists(mark));
        EXPECT_FALSE(QFile::exists(other));
        EXPECT_EQ(
            gateway.lastError(), QStringLiteral("The user or password cannot be put into a connection text"));
    }
    qunsetenv("QUILLORY_CANARY_MARK");
}

TEST_F(OdbcGateway, CreatesTheExciseTableThatTheProbeThenFinds)
{
    auto gateway = connected();
    EXPECT_FALSE(gateway->excisePresent());
    ASSERT_TRUE(gateway->createExcise()) << gateway->lastError().toStdString();
    EXPECT_TRUE(gateway->excisePresent());
    EXPECT_FALSE(gateway->createExcise());

    // Columns in order: name, type, NOT NULL, default, key.
    const QList<QVariantList> columns = database.rows(QStringLiteral(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('EGAISExcise') ORDER BY cid"));
    const QList<QVariantList> expected = {
        { "ID", "integer", 1, QVariant(), 1 },
        { "GoodID", "int", 1, QVariant(), 0 },
        { "ObjectID", "int", 1, "1", 0 },
        { "FORMB", "varchar(50)", 0, QVariant(), 0 },
        { "FORMA", "varchar(50)", 0, QVariant(), 0 },
        { "Status", "int", 1, "0", 0 },
        { "Excise", "varchar(150)", 1, QVariant(), 0 },
    };
    ASSERT_EQ(columns.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        for (int field = 0; field < 5; ++field)
            EXPECT_EQ(columns[i][field].toString().toUpper(), expected[i][field].toString().toUpper())
                << i << " " << field;
    }
}

TEST_F(OdbcGateway, InsertsMarksWithEveryValueBoundAndEmptiesTheTable)
{
    auto gateway = connected();
    ASSERT_TRUE(gateway->createExcise());
    const QString code = QStringLiteral("0104600000000017215'x") + QChar(0x1d) + QStringLiteral("91EE06");
    ASSERT_TRUE(gateway->insertExcise(QStringLiteral("15"), QStringLiteral("2"), code));
    ASSERT_TRUE(gateway->insertExcise(QStringLiteral("16"), QStringLiteral("3"), QStringLiteral("');--")));
    const QList<QVariantList> rows = database.rows(
        QStringLiteral("SELECT ID, GoodID, ObjectID, Status, Excise FROM EGAISExcise ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QVariantList { 1, 15, 2, 0, code }));
    EXPECT_EQ(rows[1], (QVariantList { 2, 16, 3, 0, QStringLiteral("');--") }));

    ASSERT_TRUE(gateway->clearExcise());
    EXPECT_TRUE(database.rows(QStringLiteral("SELECT * FROM EGAISExcise")).isEmpty());
    EXPECT_TRUE(database.hasTable(QStringLiteral("EGAISExcise")));
}

TEST_F(OdbcGateway, TellsWhereEachCodeIsHeldWhateverTheObjectComparedAsStored)
{
    auto gateway = connected();
    QHash<QString, microinvest::ExcisePlacement> held { { QStringLiteral("stale"), {} } };
    EXPECT_FALSE(gateway->heldExcise({ QStringLiteral("a") }, held));
    ASSERT_TRUE(gateway->createExcise());
    const QString code = QStringLiteral("0104600000000017215'x") + QChar(0x1d) + QStringLiteral("91EE06");
    ASSERT_TRUE(gateway->insertExcise(QStringLiteral("15"), QStringLiteral("1"), code));
    ASSERT_TRUE(gateway->insertExcise(QStringLiteral("16"), QStringLiteral("2"), QStringLiteral("aB ")));
    // Held twice: its first row tells.
    ASSERT_TRUE(gateway->insertExcise(QStringLiteral("17"), QStringLiteral("3"), QStringLiteral("twice")));
    ASSERT_TRUE(gateway->insertExcise(QStringLiteral("18"), QStringLiteral("1"), QStringLiteral("twice")));
    const QStringList asked = { code, QStringLiteral("aB"), QStringLiteral("ab "), QStringLiteral("aB "),
        QStringLiteral("twice") };
    ASSERT_TRUE(gateway->heldExcise(asked, held)) << gateway->lastError().toStdString();
    const QHash<QString, microinvest::ExcisePlacement> expected { { code, { "15", "1" } },
        { QStringLiteral("aB "), { "16", "2" } }, { QStringLiteral("twice"), { "17", "3" } } };
    EXPECT_EQ(held, expected);
    ASSERT_TRUE(gateway->heldExcise({ QStringLiteral("none") }, held));
    EXPECT_TRUE(held.isEmpty());
}

TEST_F(OdbcGateway, ReadsTheTextsOfTheGoodsAskedFor)
{
    database.addGoods(10, QStringLiteral("Ботинки"), QStringLiteral("B-10"), 1);
    database.addGoods(11, QStringLiteral("Туфли 'Л'"), QStringLiteral("T-11"), 1);
    auto gateway = connected();
    QHash<QString, microinvest::GoodsTexts> texts;
    ASSERT_TRUE(gateway->goodsTexts({ QStringLiteral("11"), QStringLiteral("12") }, texts))
        << gateway->lastError().toStdString();
    ASSERT_EQ(texts.keys(), QStringList { QStringLiteral("11") });
    EXPECT_EQ(texts.value(QStringLiteral("11")).name2, QStringLiteral("Туфли 'Л'"));
    EXPECT_EQ(texts.value(QStringLiteral("11")).code, QStringLiteral("T-11"));
}

TEST_F(OdbcGateway, KeepsInsertingAfterAFailedInsertAndAfterReconnecting)
{
    auto gateway = connected();
    ASSERT_TRUE(gateway->createExcise());
    database.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON EGAISExcise WHEN new.Excise = 'bad' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_TRUE(gateway->insertExcise(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("a")));
    EXPECT_FALSE(gateway->insertExcise(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("bad")));
    EXPECT_FALSE(gateway->lastError().isEmpty());
    EXPECT_TRUE(gateway->insertExcise(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("b")));
    gateway->disconnect();
    EXPECT_FALSE(gateway->insertExcise(QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("c")));
    ASSERT_TRUE(gateway->connect());
    EXPECT_TRUE(gateway->insertExcise(QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("d")));
    const QList<QVariantList> rows
        = database.rows(QStringLiteral("SELECT GoodID, Excise FROM EGAISExcise ORDER BY ID"));
    EXPECT_EQ(rows,
        (QList<QVariantList> {
            { 1, QStringLiteral("a") }, { 3, QStringLiteral("b") }, { 5, QStringLiteral("d") } }));
}

TEST_F(OdbcGateway, CountsTheGroups)
{
    for (const auto &[total, topLevel] : { std::pair { 0, 1 }, { 5000, 40 }, { 5001, 40 } }) {
        SCOPED_TRACE(total);
        database.exec(QStringLiteral("DELETE FROM GoodsGroups"));
        if (total > 0)
            database.addGroups(total, topLevel);
        auto gateway = connected();
        int count = -1;
        ASSERT_TRUE(gateway->countGroups(count)) << gateway->lastError().toStdString();
        EXPECT_EQ(count, total);
    }
}

TEST_F(OdbcGateway, ReadsTheTopLevelGroupsByName)
{
    database.addGroup(1, QStringLiteral("Сапоги"), QStringLiteral("002"));
    database.addGroup(2, QStringLiteral("Зимние"), QStringLiteral("002001"));
    database.addGroup(3, QStringLiteral("Ботинки"), QStringLiteral("001"));
    database.addGroup(4, QStringLiteral("Без группы"), QStringLiteral("-1"));
    database.addGroup(5, QStringLiteral("Туфли"), QStringLiteral("010"));
    auto gateway = connected();
    GroupList groups;
    ASSERT_TRUE(gateway->topLevelGroups(groups));
    EXPECT_FALSE(groups.stoppedAtRow);
    EXPECT_EQ(codesOf(groups), (QStringList { "001", "002", "010" }));
    ASSERT_EQ(groups.rows.size(), 3);
    EXPECT_EQ(groups.rows[0].id, 3);
    EXPECT_EQ(groups.rows[0].name, QStringLiteral("Ботинки"));
}

TEST_F(OdbcGateway, AGroupIdThatIsNoWholeNumberStopsTheListAtItsRow)
{
    // The table declares its ids whole numbers; SQLite keeps what it was given all the same.
    const std::pair<QVariant, QString> ids[] = {
        { QVariant(), QStringLiteral("NULL") },
        { QStringLiteral("x6"), QStringLiteral("x6") },
        { QStringLiteral("7x"), QStringLiteral("7x") },
        { QStringLiteral("1.5"), QStringLiteral("1.5") },
        { QStringLiteral(""), QStringLiteral("''") },
        { 9999999999LL, QStringLiteral("9999999999") },
    };
    for (const auto &[id, shown] : ids) {
        SCOPED_TRACE(shown.toStdString());
        database.exec(QStringLiteral("DELETE FROM GoodsGroups"));
        database.addGroup(1, QStringLiteral("А"), QStringLiteral("001"));
        database.addGroup(id, QStringLiteral("Б"), QStringLiteral("002"));
        database.addGroup(3, QStringLiteral("В"), QStringLiteral("003"));
        auto gateway = connected();
        const std::function<bool(GroupList &)> reads[] = {
            [&](GroupList &groups) { return gateway->topLevelGroups(groups); },
            [&](GroupList &groups) { return gateway->allGroups(groups); },
            [&](GroupList &groups) { return gateway->groupsUnderCode(QStringLiteral("00"), groups); },
        };
        for (const auto &read : reads) {
            GroupList groups;
            ASSERT_TRUE(read(groups));
            EXPECT_TRUE(groups.stoppedAtRow);
            EXPECT_EQ(codesOf(groups), QStringList { "001" });
            EXPECT_TRUE(gateway->lastError().contains(shown)) << gateway->lastError().toStdString();
        }
    }
}

TEST_F(OdbcGateway, ReadsAllGroupsOrASavedCodeWithItsSubgroupsByCode)
{
    database.addGroup(1, QStringLiteral("Б"), QStringLiteral("002"));
    database.addGroup(2, QStringLiteral("Б1"), QStringLiteral("002001"));
    database.addGroup(3, QStringLiteral("А"), QStringLiteral("001"));
    database.addGroup(4, QStringLiteral("А1"), QStringLiteral("001001"));
    database.addGroup(5, QStringLiteral("А11"), QStringLiteral("001001001"));
    database.addGroup(6, QStringLiteral("Кавычка"), QStringLiteral("0'1"));
    auto gateway = connected();
    GroupList groups;
    ASSERT_TRUE(gateway->allGroups(groups));
    EXPECT_EQ(codesOf(groups), (QStringList { "0'1", "001", "001001", "001001001", "002", "002001" }));
    ASSERT_TRUE(gateway->groupsUnderCode(QStringLiteral("001"), groups));
    EXPECT_EQ(codesOf(groups), (QStringList { "001", "001001", "001001001" }));
    ASSERT_TRUE(gateway->groupsUnderCode(QStringLiteral("0'1"), groups));
    EXPECT_EQ(codesOf(groups), QStringList { "0'1" });
    ASSERT_TRUE(gateway->groupsUnderCode(QStringLiteral("009"), groups));
    EXPECT_TRUE(groups.rows.isEmpty());
}

TEST_F(OdbcGateway, ASavedCodeWithWildcardsTakesOnlyItsOwnGroups)
{
    const char *const codes[] = { "001", "001001", "0_1", "0_1001", "011", "0%1", "0%1001", "0a1", "0\\1",
        "0\\1001", "0x1", "[01]", "[01]001", "001]" };
    int id = 1;
    for (const char *code : codes)
        database.addGroup(id++, QString::fromLatin1(code), QString::fromLatin1(code));
    auto gateway = connected();
    const std::pair<QString, QStringList> cases[] = {
        { QStringLiteral("0_1"), { "0_1", "0_1001" } },
        { QStringLiteral("0%1"), { "0%1", "0%1001" } },
        { QStringLiteral("0\\1"), { "0\\1", "0\\1001" } },
        { QStringLiteral("[01]"), { "[01]", "[01]001" } },
        { QStringLiteral("_"), {} },
        { QStringLiteral("%"), {} },
    };
    for (const auto &[code, expected] : cases) {
        SCOPED_TRACE(code.toStdString());
        GroupList groups;
        ASSERT_TRUE(gateway->groupsUnderCode(code, groups)) << gateway->lastError().toStdString();
        EXPECT_EQ(codesOf(groups), expected);
    }
}

TEST_F(OdbcGateway, ListsTheObjectsByName)
{
    database.addObject(1, QStringLiteral("Склад"));
    database.addObject(2, QStringLiteral("Магазин 'Центр'"));
    database.addObject(3, QStringLiteral("Склад"));
    auto gateway = connected();
    QStringList names;
    ASSERT_TRUE(gateway->objectNames(names));
    EXPECT_EQ(names, (QStringList { "Магазин 'Центр'", "Склад", "Склад" }));
}

TEST_F(OdbcGateway, FindsTheGoodsInStockAtTheObjectsOfThatNameInTheChosenGroups)
{
    database.addObject(1, QStringLiteral("Магазин 'Центр'"));
    database.addObject(2, QStringLiteral("Склад"));
    database.addObject(3, QStringLiteral("Магазин 'Центр'"));
    database.addGoods(10, QStringLiteral("Ботинки"), QStringLiteral("B-10"), 7);
    database.addGoods(11, QStringLiteral("Сапоги"), QStringLiteral("S-11"), 8);
    database.addGoods(12, QStringLiteral("Удалённые"), QStringLiteral("D-12"), 7, -1);
    database.addGoods(13, QStringLiteral("Другая группа"), QStringLiteral("O-13"), 9);
    database.addStock(10, 1, 2.9);
    database.addStock(10, 3, 1);
    database.addStock(10, 2, 5); // another object
    database.addStock(11, 1, 0); // nothing in stock
    database.addStock(12, 1, 4); // deleted goods
    database.addStock(13, 1, 4); // a group not chosen
    auto gateway = connected();
    QList<microinvest::GoodsRecord> goods;
    ASSERT_TRUE(gateway->goodsInStock(QStringLiteral("Магазин 'Центр'"), { 7, 8 }, goods))
        << gateway->lastError().toStdString();
    ASSERT_EQ(goods.size(), 2);
    std::sort(
        goods.begin(), goods.end(), [](const auto &a, const auto &b) { return a.objectId < b.objectId; });
    EXPECT_EQ(goods[0].id, QStringLiteral("10"));
    EXPECT_EQ(goods[0].name2, QStringLiteral("Ботинки"));
    EXPECT_EQ(goods[0].code, QStringLiteral("B-10"));
    EXPECT_EQ(goods[0].qtty.toDouble(), 2.9);
    EXPECT_EQ(goods[0].objectId, QStringLiteral("1"));
    EXPECT_EQ(goods[1].objectId, QStringLiteral("3"));

    ASSERT_TRUE(gateway->goodsInStock(QStringLiteral("Магазин 'Центр' or 1=1"), { 7, 8 }, goods));
    EXPECT_TRUE(goods.isEmpty());
    EXPECT_FALSE(gateway->goodsInStock(QStringLiteral("Склад"), {}, goods));
}

TEST_F(OdbcGateway, ADatabaseWithoutGoodsGroupsFailsTheCountAndTheGroupQueries)
{
    database.exec(QStringLiteral("DROP TABLE GoodsGroups"));
    auto gateway = connected();
    int count = 0;
    GroupList groups;
    EXPECT_FALSE(gateway->countGroups(count));
    EXPECT_FALSE(gateway->lastError().isEmpty());
    EXPECT_FALSE(gateway->topLevelGroups(groups));
    EXPECT_FALSE(gateway->allGroups(groups));
}

TEST_F(OdbcGateway, AReadOnlyDataSourceRefusesToCreateTheTable)
{
    if (!database.makeReadOnly())
        GTEST_SKIP() << "this machine cannot make a file read-only";
    auto gateway = connected();
    EXPECT_FALSE(gateway->excisePresent());
    EXPECT_FALSE(gateway->createExcise());
    EXPECT_FALSE(gateway->lastError().isEmpty());
}

TEST(MicroinvestConnection, AClosedPortThroughFreeTdsIsAConnectionError)
{
    const QString server = QStringLiteral("127.0.0.1,%1").arg(MicroinvestFixture::closedLocalPort());
    MicroinvestDatabase gateway(
        { server, QStringLiteral("sa"), QStringLiteral("secret"), QStringLiteral("Shop") });
    EXPECT_FALSE(gateway.connect());
    EXPECT_FALSE(gateway.isConnected());
    EXPECT_FALSE(gateway.lastError().isEmpty());
    EXPECT_FALSE(gateway.lastError().contains(QStringLiteral("secret")));
    int count = 0;
    EXPECT_FALSE(gateway.countGroups(count));
}

namespace {

// Listens on 127.0.0.1 for one FreeTDS client: answers its pre-login without encryption and
// reads the user and password of the login that follows, then hangs up.
class LoginCatcher {
public:
    LoginCatcher()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoginCatcher()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    // Waits for the client to be done; then the fields hold what arrived.
    void finish() { m_thread.join(); }

    bool reached = false;
    QString user;
    QString password;

private:
    static bool readAll(int fd, QByteArray &into, int size)
    {
        into.resize(size);
        for (int done = 0; done < size;) {
            const ssize_t got = ::read(fd, into.data() + done, size - done);
            if (got <= 0)
                return false;
            done += int(got);
        }
        return true;
    }
    static bool readPacket(int fd, QByteArray &payload)
    {
        QByteArray header;
        if (!readAll(fd, header, 8))
            return false;
        const int length = (uchar(header[2]) << 8) | uchar(header[3]);
        return length >= 8 && readAll(fd, payload, length - 8);
    }
    // A login text: UTF-16LE characters at an offset and count given in the login's header.
    static QString loginText(const QByteArray &login, int headerAt, bool obfuscated)
    {
        const int offset = uchar(login[headerAt]) | (uchar(login[headerAt + 1]) << 8);
        const int count = uchar(login[headerAt + 2]) | (uchar(login[headerAt + 3]) << 8);
        QByteArray bytes = login.mid(offset, count * 2);
        if (obfuscated) {
            for (char &byte : bytes) {
                const uchar plain = uchar(byte) ^ 0xA5;
                byte = char(((plain & 0x0F) << 4) | (plain >> 4));
            }
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), count);
    }
    void serve()
    {
        pollfd waiting { m_listener, POLLIN, 0 };
        if (::poll(&waiting, 1, 10000) != 1)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        reached = true;
        QByteArray payload;
        // Pre-login answer: version 15.0, encryption not supported.
        static const unsigned char answer[] = { 0x04, 0x01, 0x00, 26, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 11,
            0x00, 6, 0x01, 0x00, 17, 0x00, 1, 0xFF, 0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x02 };
        if (readPacket(client, payload) && ::write(client, answer, sizeof answer) == ssize_t(sizeof answer)
            && readPacket(client, payload) && payload.size() > 52) {
            user = loginText(payload, 40, false);
            password = loginText(payload, 44, true);
        }
        ::close(client);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

TEST(MicroinvestConnection, FreeTdsLogsInAtTheServerFieldsHostAndPortWithUserAndPasswordAsTyped)
{
    const QString logins[][2] = { { "sa", "abc" }, { "kassa;UID=sa", "p;w=d" }, { "u", "a}b" }, { "u", "a}" },
        { "u", "{a" }, { "u", " a " }, { "u", "a;b}}" }, { "sa", "" }, { "", "" },
        { "x;Database=/tmp/other.db;", "x;LoadExt=/tmp/canary.so;" }, { "sa", "x;LoadExt=/tmp/canary.so" } };
    for (const auto &login : logins) {
        SCOPED_TRACE(login[1].toStdString());
        LoginCatcher server;
        const QString field = QStringLiteral(" 127.0.0.1 , %1").arg(server.port());
        MicroinvestDatabase gateway({ field, login[0], login[1], QStringLiteral("a;b") });
        EXPECT_FALSE(gateway.connect());
        server.finish();
        EXPECT_TRUE(server.reached);
        EXPECT_EQ(server.user, login[0]);
        EXPECT_EQ(server.password, login[1]) << server.password.toStdString();
        if (!login[1].isEmpty()) {
            EXPECT_FALSE(gateway.lastError().contains(login[1]));
        }
    }
}

TEST(MicroinvestConnection, APasswordThatTheConnectionTextCannotCarryIsRefusedBeforeConnecting)
{
    // FreeTDS would end the braced value at "};" and read the rest as further settings.
    const QString server = QStringLiteral("127.0.0.1,%1").arg(MicroinvestFixture::closedLocalPort());
    MicroinvestDatabase gateway(
        { server, QStringLiteral("sa"), QStringLiteral("a};PWD=x"), QStringLiteral("Shop") });
    EXPECT_FALSE(gateway.connect());
    EXPECT_EQ(
        gateway.lastError(), QStringLiteral("The user or password cannot be put into a connection text"));
}

TEST(MicroinvestConnection, ABlankServerConnectsNowhere)
{
    for (const QString &server : { QString(), QStringLiteral("  ") }) {
        MicroinvestDatabase gateway(
            { server, QStringLiteral("sa"), QStringLiteral("secret"), QStringLiteral("Shop") });
        EXPECT_FALSE(gateway.connect());
        EXPECT_FALSE(gateway.isConnected());
        // The gateway's own reason, not a driver's answer from some default server.
        EXPECT_EQ(gateway.lastError(), QStringLiteral("No server is given"));
    }
}
