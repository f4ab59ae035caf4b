#pragma once

#include "export/PriceFlags.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

// The price flag written into Marking.mdb of the executable folder through a connection of
// its own, as the store does it: the bound statement, a transaction per group.
class PriceFlagsOnFile : public exporting::PriceFlags {
public:
    PriceFlagsOnFile();
    ~PriceFlagsOnFile() override;
    PriceFlagsOnFile(const PriceFlagsOnFile &) = delete;
    PriceFlagsOnFile &operator=(const PriceFlagsOnFile &) = delete;

    bool beginGroup() override;
    bool setInCirculation(const QString &id) override;
    bool commitGroup() override;
    void rollbackGroup() override;

    // Runs after each successful commit with the number of commits so far, so that a test
    // can lock the table between two groups.
    std::function<void(int commits)> afterCommit;
    int statements = 0;

private:
    QString m_name;
    QSqlDatabase m_db;
    QSqlQuery m_flag;
    int m_commits = 0;
};

// A second connection to Marking.mdb that holds a lock while it lives: a write lock
// (BEGIN IMMEDIATE) keeps others from writing; a read lock keeps a rollback-journal
// database from committing.
class TableLock {
public:
    enum class Kind { Write, Read };
    explicit TableLock(Kind kind);
    ~TableLock();
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;

private:
    QString m_name;
};
