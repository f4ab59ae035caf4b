#pragma once

#include "export/ExportGridCells.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace microinvest {
class MicroinvestDatabase;
struct GoodsRecord;
} // namespace microinvest
namespace store {
class LocalConnection;
class MarkStore;
} // namespace store

namespace exporting {

// What the operator chose for the exchange.
struct MicroinvestRequest {
    QString objectName; // every object of this name
    QString model; // "Все" for every model
    QList<int> groupIds; // the checked goods groups, in tree order
};

// How dealing the marks out ended.
struct AttachOutcome {
    // Shown to the operator; empty when all went through.
    QString message;
    // False after a failed insert: Marking is then left as it was.
    bool writeBackFollows = true;
    // Marks inserted into EGAISExcise.
    int attached = 0;
    // Goods items (by id) that took no mark because Marking cannot hold their texts.
    int goodsNotStorable = 0;
};

// How the write-back ended.
struct WriteBackOutcome {
    QString message;
    // Rows written back and counted; the counter stays as it was while this is 0.
    int handedOn = 0;
};

// The counter text after a run.
QString handedOnCounterText(int handedOn, int dataRows);

// Said at the end of a run in which goods took no mark because Marking cannot hold their
// texts; empty when there were none.
QString goodsNotStorableText(int goods);

// Whole marks a stock quantity (the driver's text of a number) can take; nullopt when the
// text is no number. The fraction is dropped: 2.9 takes 2.
std::optional<qint64> wholeStock(const QString &qtty);

// Attaches the grid's marks that are not handed on yet to the goods the object has in stock,
// each attached mark inserted into EGAISExcise, then writes every handed-on row of the grid
// back to Marking.
//
//   MicroinvestExchange exchange(cells, gateway, localConnection);
//   AttachOutcome attached = exchange.attachMarks(request);   // show attached.message
//   if (attached.writeBackFollows) exchange.writeBack();       // show its message, counter
class MicroinvestExchange {
public:
    MicroinvestExchange(
        ExportGridCells &grid, microinvest::MicroinvestDatabase &microinvest, store::LocalConnection &local);

    // Marks are dealt out in grid order to the goods records in the order the server returns
    // them. The counts of marks already attached are read from Marking as stored before the
    // run; Marking is not opened when no goods are in stock. A goods record whose texts the
    // write-back could not store takes no mark. A mark whose code EGAISExcise already holds
    // for the object (an earlier run that was not written back) is not inserted again but
    // taken as handed on. The inserts are committed MarksPerCommit at a time, and a row
    // reads "Да" only once its insert is committed. A failed insert or commit ends the run as
    // if every insert had been committed at once: the rows before the failing insert are
    // handed on, that row shows its goods without "Да", the later rows are as they were.
    // The gateway is disconnected afterwards.
    AttachOutcome attachMarks(const MicroinvestRequest &request);

    // "Update Marking set unload=1, ..." for every row whose hand-on cell reads "Да", rows
    // handed on before included, with the goods columns as they stand. Stops at the first
    // failing update; the rows before it stay written and counted. Opening Marking.mdb is not
    // guarded: its failure throws common::Error.
    WriteBackOutcome writeBack();

    // Rows written back per transaction.
    static constexpr int RowsPerCommit = 500;
    // Marks inserted into EGAISExcise per transaction.
    static constexpr int MarksPerCommit = 500;

private:
    enum class Dealt { Done, CountFailed, NoNumber, InsertFailed };
    // A row dealt to a goods item whose insert is not committed yet.
    struct PendingMark {
        int row;
        QStringList goodsBefore; // the goods cells the row showed before
        QString goodsId;
        QString objectId;
        QString code;
        bool insert; // false when EGAISExcise held the code already
    };
    Dealt dealOut(const microinvest::GoodsRecord &record, store::MarkStore &marks, AttachOutcome &outcome);
    bool dealRow(int row, const microinvest::GoodsRecord &record, AttachOutcome &outcome);
    bool handOnPending(AttachOutcome &outcome);
    bool insertOneByOne(qsizetype count, AttachOutcome &outcome);
    // The four goods cells of a row (goodid, name, code, objectid).
    void showGoods(int row, const QStringList &goods);
    void handOn(const PendingMark &mark, AttachOutcome &outcome);
    bool isCandidate(int row) const;
    // The codes EGAISExcise holds for the object, read at the first mark dealt to it; these
    // and the ones inserted since. Null when they cannot be read.
    QSet<QString> *heldCodes(const QString &objectId);

    ExportGridCells &m_grid;
    microinvest::MicroinvestDatabase &m_microinvest;
    store::LocalConnection &m_local;
    QString m_model;
    // Rows before this one are no candidates any more: a row only stops being one.
    int m_firstCandidate = 1;
    QHash<QString, QSet<QString>> m_held;
    QSet<QString> m_notStorable;
    // Rows whose inserts wait for the commit of the open group, in grid order.
    QList<PendingMark> m_pending;
    bool m_groupOpen = false;
};

} // namespace exporting
