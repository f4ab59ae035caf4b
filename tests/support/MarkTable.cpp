#include "MarkTable.h"

#include "store/MarkStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <stdexcept>

namespace marktable {
namespace {

// A fresh connection per call, so nothing stays open between the test's steps.
template <typename Work> auto withDatabase(Work work)
{
    const QString name = QStringLiteral("marktable-test");
    struct Remover {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover { name };
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(store::databasePath());
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    auto result = work(db);
    db.close();
    db = QSqlDatabase();
    return result;
}

QSqlDatabase openMarking(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(store::databasePath());
    // A locked table fails at once instead of after the store's wait.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

} // namespace

void exec(const QString &statement, const QVariantList &values)
{
    withDatabase([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(statement);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        return 0;
    });
}

void execRows(const QString &statement, const QList<QVariantList> &rows)
{
    withDatabase([&](QSqlDatabase &db) {
        if (!db.transaction())
            throw std::runtime_error(db.lastError().text().toStdString());
        {
            QSqlQuery query(db);
            if (!query.prepare(statement))
                throw std::runtime_error(query.lastError().text().toStdString());
            for (const QVariantList &values : rows) {
                for (int i = 0; i < values.size(); ++i)
                    query.bindValue(i, values[i]);
                if (!query.exec())
                    throw std::runtime_error(query.lastError().text().toStdString());
            }
        }
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
        return 0;
    });
}

QList<QVariantList> rows(const QString &statement)
{
    return withDatabase([&](QSqlDatabase &db) {
        QList<QVariantList> result;
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            result << row;
        }
        return result;
    });
}

namespace {
const QString InsertMark
    = QStringLiteral("INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
                     " goodid, goodname, goodcode, objectid) VALUES (?,?,?,'-','Нет',?,?,?,'0','0','0','0')");

QVariantList markValues(const Mark &mark)
{
    return { mark.namber, mark.code, mark.model, mark.code.mid(3, 13), mark.print, mark.unload };
}
} // namespace

void insertMark(
    double namber, const QString &code, const QString &model, const QString &print, const QString &unload)
{
    exec(InsertMark, markValues({ namber, code, model, print, unload }));
}

void insertMarks(const QList<Mark> &marks)
{
    QList<QVariantList> rows;
    for (const Mark &mark : marks)
        rows.append(markValues(mark));
    execRows(InsertMark, rows);
}

int count()
{
    return rows(QStringLiteral("select count(*) from Marking")).value(0).value(0).toInt();
}

bool screenConnectionOpen(const char *frame)
{
    const QString prefix = QLatin1String(frame) + QStringLiteral(".ADOConnection1.");
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(prefix) && QSqlDatabase::database(name, false).isOpen())
            return true;
    }
    return false;
}

} // namespace marktable

TableLock::TableLock(Kind kind) : m_name(QStringLiteral("table-lock-") + QUuid::createUuid().toString())
{
    QSqlDatabase db = marktable::openMarking(m_name);
    QSqlQuery query(db);
    const bool locked = kind == Kind::Write ? query.exec(QStringLiteral("BEGIN IMMEDIATE"))
                                            : query.exec(QStringLiteral("BEGIN"))
            && query.exec(QStringLiteral("SELECT count(*) FROM Marking")) && query.next();
    if (!locked)
        throw std::runtime_error(query.lastError().text().toStdString());
}

TableLock::~TableLock()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
