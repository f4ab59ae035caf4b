#pragma once

// Marks in Marking.mdb for the export benchmarks, stored as the loading screen stores them, and
// the export grid read back as the export screen reads it.
#include "common/StringGridModel.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

namespace benchsupport {

struct StoredMark {
    QString code;
    QString model;
    QString barcode;
};

// A mark code of the usual length, with its group separators, unique for each i.
inline QString markCode(int i)
{
    return QStringLiteral("010465011724040821") + QString::number(1000000 + i) + QChar(0x1d)
        + QStringLiteral("91EE06") + QChar(0x1d) + QStringLiteral("92") + QString(44, QLatin1Char('A'));
}

// Stores marks 1 to count (running numbers 1 to count) into Marking.mdb of the executable
// folder, through the store's own insert. Throws when the store refuses one.
inline void storeMarks(int count, const std::function<StoredMark(int)> &markAt)
{
    store::LocalConnection connection(QStringLiteral("bench-stored-marks"));
    connection.openOrThrow();
    {
        store::MarkStore marks(connection);
        store::CommitBatch batch(marks, 10000);
        if (!marks.prepareInsert())
            throw std::runtime_error(marks.lastError().toStdString());
        for (int i = 1; i <= count; ++i) {
            const StoredMark mark = markAt(i);
            if (!marks.insert(QString::number(i), mark.code, mark.model, mark.barcode) || !batch.rowDone())
                throw std::runtime_error(marks.lastError().toStdString());
        }
        if (!batch.finish())
            throw std::runtime_error("the marks' commit failed");
    }
    connection.close();
}

// Runs one statement on Marking.mdb of the executable folder through a connection of its own,
// beside the program's: resetting flags between runs. Throws when it fails.
inline void execOnMarking(const QString &statement)
{
    const QString name = QStringLiteral("bench-marking");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(store::databasePath());
        QSqlQuery query(db);
        const bool done = db.open() && query.exec(statement);
        const QString error = query.lastError().text() + db.lastError().text();
        query = QSqlQuery();
        db.close();
        if (!done) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw std::runtime_error(error.toStdString());
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The export grid: the header row, then every mark of Marking in table order.
inline void readExportGrid(common::StringGridModel &grid)
{
    using store::MarkGridRow;
    store::startGrid(grid, MarkGridRow::Variant::Export);
    store::LocalConnection connection(QStringLiteral("bench-export-grid"));
    connection.openOrThrow();
    store::MarkStore marks(connection);
    if (!store::readGridRows(marks, store::MarkOrder::AsStored, MarkGridRow::Variant::Export, grid))
        throw std::runtime_error(marks.lastError().toStdString());
}

} // namespace benchsupport
