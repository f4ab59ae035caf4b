#include "microinvest/MicroinvestDatabase.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace microinvest {
namespace {

// A dead server answers within seconds instead of the driver's minutes.
const QString LoginTimeout = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5");

QString uniqueConnectionName()
{
    return QStringLiteral("microinvest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Qt adds ";UID=" + user and ";PWD=" + password to the connection text itself (Qt 6's ODBC
// driver always connects with SQLDriverConnect, never with SQLConnect's separate arguments),
// so they go in the form the target's driver reads: FreeTDS's braces, or for a data source
// only what needs no quoting. Qt also counts the text's terminating NUL in its length, which
// FreeTDS then reads into the last value: a closing ";" after whatever comes last keeps
// every value whole. False when the user or password cannot be carried.
bool setLogin(QSqlDatabase &db, const ConnectionTarget &target, const QString &user, const QString &password)
{
    const auto carried = target.dataSource ? dataSourceValue : odbcValue;
    const std::optional<QString> userValue = carried(user);
    const std::optional<QString> passwordValue = carried(password);
    if (!userValue || !passwordValue)
        return false;
    const QString closing = QStringLiteral(";");
    db.setDatabaseName(
        user.isEmpty() && password.isEmpty() ? target.databaseName + closing : target.databaseName);
    db.setUserName(user.isEmpty() ? QString() : *userValue + (password.isEmpty() ? closing : QString()));
    db.setPassword(password.isEmpty() ? QString() : *passwordValue + closing);
    return true;
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString joinedIds(const QList<int> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

MicroinvestDatabase::MicroinvestDatabase(ConnectionFields fields)
    : m_fields(std::move(fields)), m_connectionName(uniqueConnectionName())
{
    QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
}

MicroinvestDatabase::MicroinvestDatabase(QSqlDriver *driver, Dialect dialect)
    : m_dialect(dialect), m_connectionName(uniqueConnectionName())
{
    QSqlDatabase::addDatabase(driver, m_connectionName);
}

MicroinvestDatabase::~MicroinvestDatabase()
{
    disconnect();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase MicroinvestDatabase::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString MicroinvestDatabase::text(Statement statement) const
{
    return statementText(statement, m_dialect);
}

bool MicroinvestDatabase::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool MicroinvestDatabase::connect()
{
    m_insertExcise.reset();
    QSqlDatabase db = database();
    db.close();
    if (m_fields) {
        const ConnectionTarget target = connectionTarget(*m_fields);
        if (!target.error.isEmpty())
            return fail(target.error);
        if (!setLogin(db, target, m_fields->user, m_fields->password))
            return fail(QStringLiteral("The user or password cannot be put into a connection text"));
        db.setConnectOptions(LoginTimeout);
    }
    if (!db.open())
        return fail(db.lastError().text());
    if (m_fields)
        m_dialect = dialectOf(db.driver()->dbmsType());
    return true;
}

bool MicroinvestDatabase::reconnect()
{
    disconnect();
    return connect();
}

void MicroinvestDatabase::disconnect()
{
    m_insertExcise.reset();
    QSqlDatabase db = database();
    if (db.isValid())
        db.close();
}

bool MicroinvestDatabase::isConnected() const
{
    return database().isOpen();
}

bool MicroinvestDatabase::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!isConnected())
        return fail(QStringLiteral("Not connected"));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return fail(query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return fail(query.lastError().text());
    return true;
}

bool MicroinvestDatabase::excisePresent()
{
    QSqlQuery query(database());
    return run(query, text(Statement::ProbeExcise));
}

bool MicroinvestDatabase::createExcise()
{
    QSqlQuery query(database());
    return run(query, text(Statement::CreateExcise));
}

bool MicroinvestDatabase::clearExcise()
{
    QSqlQuery query(database());
    return run(query, text(Statement::ClearExcise));
}

bool MicroinvestDatabase::insertExcise(
    const QString &goodsId, const QString &objectId, const QString &markCode)
{
    if (!m_insertExcise) {
        auto query = std::make_unique<QSqlQuery>(database());
        if (!run(*query, text(Statement::InsertExcise), { goodsId, objectId, markCode }))
            return false;
        m_insertExcise = std::move(query);
        return true;
    }
    m_insertExcise->bindValue(0, goodsId);
    m_insertExcise->bindValue(1, objectId);
    m_insertExcise->bindValue(2, markCode);
    if (!m_insertExcise->exec())
        return fail(m_insertExcise->lastError().text());
    return true;
}

bool MicroinvestDatabase::beginExciseGroup()
{
    if (!isConnected())
        return fail(QStringLiteral("Not connected"));
    QSqlDatabase db = database();
    return db.transaction() || fail(db.lastError().text());
}

bool MicroinvestDatabase::commitExciseGroup()
{
    // A driver may close its statements at the end of a transaction: the insert is prepared anew.
    m_insertExcise.reset();
    QSqlDatabase db = database();
    return db.commit() || fail(db.lastError().text());
}

bool MicroinvestDatabase::rollbackExciseGroup()
{
    m_insertExcise.reset();
    QSqlDatabase db = database();
    return db.rollback() || fail(db.lastError().text());
}

template <typename Row>
bool MicroinvestDatabase::selectInBatches(Statement statement, const QStringList &values, Row row)
{
    if (!isConnected())
        return fail(QStringLiteral("Not connected"));
    // Prepared once for every full batch, again for the last one.
    QSqlQuery query(database());
    query.setForwardOnly(true);
    qsizetype prepared = 0;
    for (qsizetype from = 0; from < values.size(); from += HeldBatch) {
        const qsizetype size = std::min(HeldBatch, values.size() - from);
        if (size != prepared) {
            const QStringList marks(size, QStringLiteral("?"));
            if (!query.prepare(text(statement).arg(marks.join(QLatin1Char(',')))))
                return fail(query.lastError().text());
            prepared = size;
        }
        for (qsizetype i = 0; i < size; ++i)
            query.bindValue(int(i), values[from + i]);
        if (!query.exec())
            return fail(query.lastError().text());
        while (query.next())
            row(query);
        if (query.lastError().isValid())
            return fail(query.lastError().text());
    }
    return true;
}

bool MicroinvestDatabase::heldExcise(const QStringList &codes, QHash<QString, ExcisePlacement> &held)
{
    held.clear();
    return selectInBatches(Statement::HeldExcise, codes, [&](const QSqlQuery &query) {
        const QString code = query.value(0).toString();
        if (!held.contains(code))
            held.insert(code, ExcisePlacement { query.value(1).toString(), query.value(2).toString() });
    });
}

bool MicroinvestDatabase::goodsTexts(const QStringList &goodsIds, QHash<QString, GoodsTexts> &texts)
{
    texts.clear();
    return selectInBatches(Statement::GoodsTexts, goodsIds, [&](const QSqlQuery &query) {
        texts.insert(
            query.value(0).toString(), GoodsTexts { query.value(1).toString(), query.value(2).toString() });
    });
}

bool MicroinvestDatabase::countGroups(int &count)
{
    QSqlQuery query(database());
    if (!run(query, text(Statement::CountGroups)))
        return false;
    if (!query.next())
        return fail(QStringLiteral("The group count gave no row"));
    const QString text = query.value(0).toString();
    const std::optional<int> number = wholeNumber(text);
    if (!number)
        return fail(QStringLiteral("The group count '%1' is not a whole number").arg(text));
    count = *number;
    return true;
}

bool MicroinvestDatabase::readGroups(QSqlQuery &query, GroupList &groups)
{
    groups = GroupList();
    while (query.next()) {
        // The driver gives a NULL of a column declared int as 0; only its flag tells.
        const bool null = query.isNull(0);
        const QString idText = null ? QStringLiteral("NULL") : query.value(0).toString();
        const std::optional<int> id = null ? std::nullopt : wholeNumber(idText);
        if (!id) {
            groups.stoppedAtRow = true;
            m_error = QStringLiteral("The group id '%1' is not a whole number").arg(idText);
            return true;
        }
        groups.rows.append(GroupRow { *id, query.value(1).toString(), query.value(2).toString() });
    }
    if (query.lastError().isValid()) {
        groups.stoppedAtRow = true;
        m_error = query.lastError().text();
    }
    return true;
}

bool MicroinvestDatabase::topLevelGroups(GroupList &groups)
{
    QSqlQuery query(database());
    return run(query, text(Statement::TopLevelGroups)) && readGroups(query, groups);
}

bool MicroinvestDatabase::allGroups(GroupList &groups)
{
    QSqlQuery query(database());
    return run(query, text(Statement::AllGroups)) && readGroups(query, groups);
}

bool MicroinvestDatabase::groupsUnderCode(const QString &code, GroupList &groups)
{
    QSqlQuery query(database());
    return run(query, text(Statement::GroupsUnderCode), { likePrefixPattern(code, m_dialect) })
        && readGroups(query, groups);
}

bool MicroinvestDatabase::objectNames(QStringList &names)
{
    QSqlQuery query(database());
    if (!run(query, text(Statement::ObjectNames)))
        return false;
    names.clear();
    while (query.next())
        names << query.value(1).toString();
    return !query.lastError().isValid() || fail(query.lastError().text());
}

bool MicroinvestDatabase::goodsInStock(
    const QString &objectName, const QList<int> &groupIds, QList<GoodsRecord> &records)
{
    records.clear();
    if (groupIds.isEmpty())
        return fail(QStringLiteral("No goods group is chosen"));
    QSqlQuery query(database());
    if (!run(query, text(Statement::GoodsInStock).arg(joinedIds(groupIds)), { objectName }))
        return false;
    while (query.next()) {
        records.append(GoodsRecord { query.value(0).toString(), query.value(1).toString(),
            query.value(2).toString(), query.value(3).toString(), query.value(4).toString() });
    }
    return !query.lastError().isValid() || fail(query.lastError().text());
}

} // namespace microinvest
