#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Direct access to Marking.mdb of the current executable folder, beside the program's
// own connections, to set up and check the table in tests.
namespace marktable {

// Runs one statement with bound values; throws std::runtime_error on failure.
void exec(const QString &statement, const QVariantList &values = {});
// Runs the statement once for each list of values, all in one transaction; throws
// std::runtime_error on failure.
void execRows(const QString &statement, const QList<QVariantList> &rows);
// All rows of a query, each as its list of values.
QList<QVariantList> rows(const QString &query);
// Inserts a row as the loading screen stores it, with the given flags and goods data.
void insertMark(double namber, const QString &code, const QString &model = QStringLiteral("M"),
    const QString &print = QStringLiteral("0"), const QString &unload = QStringLiteral("0"));
// Inserts the rows as insertMark does, all in one transaction.
struct Mark {
    double namber;
    QString code;
    QString model = QStringLiteral("M");
    QString print = QStringLiteral("0");
    QString unload = QStringLiteral("0");
};
void insertMarks(const QList<Mark> &marks);
int count();

// Whether the screen's own connection to Marking.mdb (ADOConnection1 of `frame`, "TFrame11")
// is open.
bool screenConnectionOpen(const char *frame);

} // namespace marktable

// A second connection to Marking.mdb that holds a lock while it lives, as another program
// would: a write lock (BEGIN IMMEDIATE) keeps others from writing; a read lock keeps a
// rollback-journal database from committing.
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
