#pragma once

#include "export/ExportGridCells.h"
#include "microinvest/MicroinvestDatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <utility>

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
    // Marks that took no goods because EGAISExcise cannot hold their code whole.
    int codesNotCarried = 0;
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
// Said at the end of a run in which marks took no goods because EGAISExcise cannot hold
// their code whole; empty when there were none.
QString codesNotCarriedText(int marks);

// Whole marks a stock quantity (the driver's text of a number) can take; nullopt when the
// text is no number. The fraction is dropped: 2.9 takes 2.
std::optional<qint64> wholeStock(const QString &qtty);

// Whether EGAISExcise keeps the code as it is: at most 150 characters, and no NUL, at which
// a driver cuts it.
bool carriedWhole(const QString &markCode);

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
    // run; Marking is not opened when no goods are in stock.
    //
    // EGAISExcise holds each code once. A mark whose code it holds already, under whichever
    // goods item and object (an earlier run that was not written back, another program), or
    // that this run inserted for an earlier row, is not inserted again: it is handed on with
    // the goods item and object it is held under, counts against that item's stock there and
    // takes none from the goods it would have been dealt to. A goods record whose texts the
    // write-back could not store takes no mark, and a mark whose code EGAISExcise cannot
    // hold whole takes no goods.
    //
    // The inserts are committed MarksPerCommit at a time, and a row reads "Да" only once its
    // insert has lasted. After any failed insert or transaction call the table is asked
    // which of the group's codes it holds before anything is sent again. A failed insert ends
    // the run as if every insert had been committed at once: the rows before it are handed
    // on, its row shows its goods without "Да", the later rows are as they were. The gateway
    // is disconnected afterwards.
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
    enum class Dealt { Done, QueryFailed, InsertFailed };
    // The goods a row is handed on with: its four goods cells.
    struct Goods {
        QString id;
        QString name2;
        QString code;
        QString objectId;
        bool operator==(const Goods &) const = default;
    };
    // A row dealt to a goods item whose insert is not known to have lasted yet.
    struct PendingMark {
        int row;
        Goods goods;
        QString code;
        bool insert; // false for a code that an earlier row of the group inserts
    };
    using Placement = std::pair<QString, QString>; // goods id, object id

    Dealt handOnHeldRows(const QList<microinvest::GoodsRecord> &records, AttachOutcome &outcome);
    Dealt dealOut(const microinvest::GoodsRecord &record, store::MarkStore &marks, AttachOutcome &outcome);
    Dealt dealRow(int row, const QString &code, const Goods &goods, AttachOutcome &outcome);
    Dealt dealAgain(int row, const QString &code, const microinvest::ExcisePlacement &placement);
    void openGroup();
    bool commitGroup(AttachOutcome &outcome);
    bool settleGroup(AttachOutcome &outcome);
    // The first `shown` pending rows show their goods, the first `handedOn` of them read
    // "Да"; the group is done with.
    void handOnPending(qsizetype handedOn, qsizetype shown);
    bool isCandidate(int row) const;
    Goods goodsAt(const microinvest::ExcisePlacement &placement) const;
    void showGoods(std::span<const int> rows, const Goods &goods);
    void showGoods(int row, const Goods &goods) { showGoods(std::span<const int>(&row, 1), goods); }
    void handOn(int row);

    ExportGridCells &m_grid;
    microinvest::MicroinvestDatabase &m_microinvest;
    store::LocalConnection &m_local;
    QString m_model;
    // Rows before this one are no candidates any more: a row only stops being one.
    int m_firstCandidate = 1;
    // Rows left as they are: their goods cannot be stored, or their code not held whole.
    QSet<int> m_passedOver;
    QSet<QString> m_notStorable;
    QHash<QString, microinvest::GoodsTexts> m_goodsTexts;
    // Whether the codes EGAISExcise held before the run could be read.
    bool m_heldKnown = false;
    // Codes this run inserted or is inserting, and where.
    QHash<QString, microinvest::ExcisePlacement> m_inserted;
    // Marks handed on in this run to each goods item at each object.
    QHash<Placement, qint64> m_taken;
    // Rows whose inserts wait for the commit of the open group, in grid order.
    QList<PendingMark> m_pending;
    QSet<QString> m_pendingCodes;
    bool m_groupOpen = false;
    // False once a group could not be begun: the inserts then last one by one.
    bool m_groupsWork = true;
};

} // namespace exporting
