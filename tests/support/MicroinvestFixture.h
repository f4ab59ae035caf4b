#pragma once

#include "microinvest/ConnectionTarget.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A Microinvest database for tests: an SQLite file with the tables GoodsGroups, objects,
// goods and Store, reached through the ODBC data source of a test odbc.ini on the SQLite3
// driver. ODBCINI names that file while the fixture lives, so the program's real QODBC path
// runs. Each fixture has its own file and data source name.
class MicroinvestFixture {
public:
    MicroinvestFixture();
    ~MicroinvestFixture();
    MicroinvestFixture(const MicroinvestFixture &) = delete;
    MicroinvestFixture &operator=(const MicroinvestFixture &) = delete;

    // The settings' four fields that reach this database: the data source as server.
    microinvest::ConnectionFields fields() const;
    QString dataSource() const { return m_dataSource; }
    QString databaseFile() const;

    // One group; the id may be any value, also one that is no whole number.
    void addGroup(const QVariant &id, const QString &name, const QString &code);
    // `count` groups with the next free ids: `topLevel` of them with three-character codes,
    // named "Группа " + code, and the rest as their subgroups, spread over them in turn.
    void addGroups(int count, int topLevel);
    // The three-character code of the n-th top-level group made by addGroups (0-based).
    static QString topLevelCode(int n);
    void addObject(int id, const QString &name);
    void addGoods(int id, const QString &name2, const QString &code, int groupId, int deleted = 0);
    void addStock(int goodId, int objectId, double qtty);

    // Direct access for setting up and checking; both throw std::runtime_error on failure.
    void exec(const QString &statement, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &query, const QVariantList &values = {});
    bool hasTable(const QString &name);

    // Makes the database file read-only, also for root; false when this machine cannot.
    bool makeReadOnly();

    // A port on 127.0.0.1 that nothing listens on.
    static int closedLocalPort();

private:
    QTemporaryDir m_dir;
    QString m_dataSource;
    QByteArray m_previousOdbcIni;
    bool m_hadOdbcIni = false;
    bool m_immutable = false;
    int m_nextGroupId = 1;
};
