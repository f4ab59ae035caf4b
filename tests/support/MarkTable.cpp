#include "MarkTable.h"

#include "store/MarkStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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

void insertMark(
    double namber, const QString &code, const QString &model, const QString &print, const QString &unload)
{
    exec(QStringLiteral(
             "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
             " goodid, goodname, goodcode, objectid) VALUES (?,?,?,'-','Нет',?,?,?,'0','0','0','0')"),
        { namber, code, model, code.mid(3, 13), print, unload });
}

int count()
{
    return rows(QStringLiteral("select count(*) from Marking")).value(0).value(0).toInt();
}

} // namespace marktable
