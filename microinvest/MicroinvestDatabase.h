#pragma once

#include "microinvest/ConnectionTarget.h"
#include "microinvest/Statements.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSqlDriver;
class QSqlQuery;

namespace microinvest {

// The operator's message when a query of goods groups, goods or objects fails.
inline const QString GroupsQueryFailed = QStringLiteral("Ошибка запроса груп товаров из Microinvest!");

// One goods group; every row of the groups queries begins with id, name, code.
struct GroupRow {
    int id = 0;
    QString name;
    QString code;
};

// Groups in the order the server returns them. A row that cannot be read (an id that is no
// whole number) ends the list: the rows before it stay and stoppedAtRow is set.
struct GroupList {
    QList<GroupRow> rows;
    bool stoppedAtRow = false;
};

// One goods item in stock at one object, every column as the server's text.
struct GoodsRecord {
    QString id;
    QString name2;
    QString code;
    QString qtty;
    QString objectId;
};

// Where EGAISExcise holds a mark code.
struct ExcisePlacement {
    QString goodsId;
    QString objectId;
    bool operator==(const ExcisePlacement &) const = default;
};

// A goods item's name and code.
struct GoodsTexts {
    QString name2;
    QString code;
};

// The one way to the Microinvest database. Each gateway opens its own named connection
// when connected and removes it when disconnected or destroyed. Failures come back as
// false with the reason in lastError(); that text never holds the password.
class MicroinvestDatabase {
public:
    // Connects through QODBC: a data source or FreeTDS, as connectionTarget() decides.
    explicit MicroinvestDatabase(ConnectionFields fields);
    // Connects through a driver made by the caller, spoken to in the given dialect. The
    // gateway owns the driver.
    MicroinvestDatabase(QSqlDriver *driver, Dialect dialect);
    virtual ~MicroinvestDatabase();
    MicroinvestDatabase(const MicroinvestDatabase &) = delete;
    MicroinvestDatabase &operator=(const MicroinvestDatabase &) = delete;

    // Login timeout 5 s. A blank server fails without any attempt to connect.
    bool connect();
    void disconnect();
    // A new connection: whatever the old one left uncommitted is gone with it.
    bool reconnect();
    bool isConnected() const;
    QString lastError() const { return m_error; }
    // Known once connected.
    Dialect dialect() const { return m_dialect; }

    // True when the probe of EGAISExcise runs, that is when the table is there.
    bool excisePresent();
    bool createExcise();
    bool clearExcise();
    // Attaches one mark code to a goods item at an object (Status 0). The statement is
    // prepared once per connection: an exchange sends one per mark.
    virtual bool insertExcise(const QString &goodsId, const QString &objectId, const QString &markCode);
    // A group of inserts that lasts together: after beginExciseGroup() the inserts are kept
    // only once commitExciseGroup() succeeds, and back to inserts that last one by one. A
    // driver may report a transaction call failed that did its work (or did part of it):
    // after a failure only a look at the table tells what lasted.
    virtual bool beginExciseGroup();
    virtual bool commitExciseGroup();
    // False when the driver reports a failure: whether a group is still open is then unknown.
    virtual bool rollbackExciseGroup();
    // Which of the codes EGAISExcise holds, for whichever goods item and object, compared as
    // stored: each code with where its first row holds it. Asked HeldBatch codes a statement.
    bool heldExcise(const QStringList &codes, QHash<QString, ExcisePlacement> &held);
    static constexpr qsizetype HeldBatch = 500;
    // name2 and code of the goods items of these ids; an id no goods item has is left out.
    bool goodsTexts(const QStringList &goodsIds, QHash<QString, GoodsTexts> &texts);

    // The number of goods groups; false also when it does not read as a whole number.
    bool countGroups(int &count);
    // False when the statement cannot run; a row that cannot be read stops the list.
    bool topLevelGroups(GroupList &groups);
    bool allGroups(GroupList &groups);
    // The group of that code with all its subgroups, by code.
    bool groupsUnderCode(const QString &code, GroupList &groups);

    // The names of all objects, by name.
    bool objectNames(QStringList &names);
    // The goods of the given groups in stock at the objects of that name. An empty group
    // list is refused without sending anything.
    bool goodsInStock(const QString &objectName, const QList<int> &groupIds, QList<GoodsRecord> &records);

private:
    QSqlDatabase database() const;
    QString text(Statement statement) const;
    bool fail(const QString &error);
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    bool readGroups(QSqlQuery &query, GroupList &groups);
    // Runs the statement, whose %1 takes the "?" of one batch, for each batch of the values,
    // and hands each row to `row`.
    template <typename Row> bool selectInBatches(Statement statement, const QStringList &values, Row row);

    std::optional<ConnectionFields> m_fields;
    Dialect m_dialect = Dialect::Sqlite;
    QString m_connectionName;
    QString m_error;
    std::unique_ptr<QSqlQuery> m_insertExcise;
};

} // namespace microinvest
