#pragma once

#include <QSqlDatabase>
#include <QString>

namespace store {

inline const QString DatabaseFileName = QStringLiteral("Marking.mdb");

// Executable folder + "Marking.mdb".
QString databasePath();

// Creates Marking.mdb with its table Marking. Called at start-up only when the file is
// missing. Throws platform::Error with the engine's message when a step fails; what
// was created before the failure stays.
void creatBased();

// The connection of one screen component (ADOConnection1 of TFrame9, ...): opened per
// operation on the existing file, read-write, never creating it, and closed after.
class LocalConnection {
public:
    explicit LocalConnection(QString name);
    ~LocalConnection();
    LocalConnection(const LocalConnection &) = delete;
    LocalConnection &operator=(const LocalConnection &) = delete;

    // Opens Marking.mdb when it is not open yet. False, with the reason in lastError(),
    // when the file is missing or not a database.
    bool open();
    // Like open(), but throws platform::Error for the default exception dialog.
    void openOrThrow();
    void close();
    bool isOpen() const;
    QString lastError() const { return m_error; }

    QSqlDatabase database() const;
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QString m_error;
};

} // namespace store

namespace store {

// Groups per-row statements into commits of `rowsPerCommit` rows. A commit per row costs
// about 40 us on SQLite, which a load of 100 000 codes cannot afford; the rows written
// before a failure still stay, because finish() commits whatever was done.
class CommitBatch {
public:
    CommitBatch(QSqlDatabase database, int rowsPerCommit = 1000);
    ~CommitBatch();
    CommitBatch(const CommitBatch &) = delete;
    CommitBatch &operator=(const CommitBatch &) = delete;

    // Call after each row's statement succeeded. False when the commit it made failed:
    // the rows of that batch are not stored.
    bool rowDone();
    // Commits the rows done so far (also run by the destructor); false when that fails.
    bool finish();

private:
    QSqlDatabase m_database;
    int m_rowsPerCommit;
    int m_pending = 0;
    bool m_open = false;
};

} // namespace store
