#include "export/MicroinvestExchange.h"

#include "export/ExportChoices.h"
#include "microinvest/MicroinvestDatabase.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"

#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace exporting {
namespace {

using store::MarkGridRow;
namespace YesNoText = store::YesNoText;

const QString InsertFailed = QStringLiteral("Ошибка записи!");

// What the write-back stores for each mark handed on with these goods.
template <typename Goods> bool storable(const Goods &goods)
{
    return store::fitsTextColumn(goods.id) && store::fitsTextColumn(goods.name2)
        && store::fitsTextColumn(goods.code) && store::fitsTextColumn(goods.objectId);
}

} // namespace

QString handedOnCounterText(int handedOn, int dataRows)
{
    return QStringLiteral("Выгруженно ") + QString::number(handedOn) + QStringLiteral(" из ")
        + QString::number(dataRows);
}

QString goodsNotStorableText(int goods)
{
    if (goods <= 0)
        return QString();
    return QStringLiteral("Марки не привязаны к товарам с названием или кодом длиннее 255 символов: %1")
        .arg(goods);
}

QString codesNotCarriedText(int marks)
{
    if (marks <= 0)
        return QString();
    return QStringLiteral(
        "Марки не привязаны к товарам: код длиннее 150 символов или содержит символ NUL: %1")
        .arg(marks);
}

bool carriedWhole(const QString &markCode)
{
    constexpr qsizetype ExciseLength = 150;
    return markCode.size() <= ExciseLength && !markCode.contains(QChar::Null);
}

std::optional<qint64> wholeStock(const QString &qtty)
{
    // The driver gives the number in its own notation, never in the system's locale.
    QLocale driverNotation = QLocale::c();
    driverNotation.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = driverNotation.toDouble(qtty.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    constexpr double Largest = static_cast<double>(std::numeric_limits<qint32>::max());
    return static_cast<qint64>(std::trunc(std::clamp(value, -Largest, Largest)));
}

MicroinvestExchange::MicroinvestExchange(
    ExportGridCells &grid, microinvest::MicroinvestDatabase &microinvest, store::LocalConnection &local)
    : m_grid(grid), m_microinvest(microinvest), m_local(local)
{
}

bool MicroinvestExchange::isCandidate(int row) const
{
    return m_grid.cell(MarkGridRow::Unload, row) == YesNoText::No
        && (m_model == AllModels || m_grid.cell(MarkGridRow::Model, row) == m_model)
        && !m_passedOver.contains(row);
}

AttachOutcome MicroinvestExchange::attachMarks(const MicroinvestRequest &request)
{
    m_model = request.model;
    m_firstCandidate = 1;
    m_passedOver.clear();
    m_notStorable.clear();
    m_goodsTexts.clear();
    m_heldKnown = false;
    m_inserted.clear();
    m_taken.clear();
    m_pending.clear();
    m_pendingCodes.clear();
    m_groupOpen = false;
    m_groupsWork = true;
    AttachOutcome outcome;
    const auto disconnect = qScopeGuard([this] {
        // Only when the run was cut short: what was not committed is not in EGAISExcise.
        if (m_groupOpen)
            m_microinvest.rollbackExciseGroup();
        m_groupOpen = false;
        m_microinvest.disconnect();
    });

    QList<microinvest::GoodsRecord> records;
    if (!m_microinvest.connect()
        || !m_microinvest.goodsInStock(request.objectName, request.groupIds, records)) {
        outcome.message = microinvest::GroupsQueryFailed;
        return outcome;
    }
    if (records.isEmpty())
        return outcome;
    if (!m_local.open()) {
        outcome.message = microinvest::GroupsQueryFailed;
        return outcome;
    }
    const auto closeLocal = qScopeGuard([this] { m_local.close(); });
    store::MarkStore marks(m_local);
    Dealt dealt = handOnHeldRows(records, outcome);
    for (qsizetype i = 0; dealt == Dealt::Done && i < records.size(); ++i)
        dealt = dealOut(records[i], marks, outcome);
    // The rows dealt so far are handed on before the run reports how it ended.
    if (dealt != Dealt::InsertFailed && m_groupOpen && !commitGroup(outcome))
        dealt = Dealt::InsertFailed;
    switch (dealt) {
    case Dealt::Done:
        break;
    case Dealt::QueryFailed:
        outcome.message = microinvest::GroupsQueryFailed;
        break;
    case Dealt::InsertFailed:
        outcome.message = InsertFailed;
        outcome.writeBackFollows = false;
        break;
    }
    return outcome;
}

MicroinvestExchange::Dealt MicroinvestExchange::handOnHeldRows(
    const QList<microinvest::GoodsRecord> &records, AttachOutcome &outcome)
{
    for (const microinvest::GoodsRecord &record : records) {
        if (!m_goodsTexts.contains(record.id))
            m_goodsTexts.insert(record.id, { record.name2, record.code });
    }
    QStringList codes;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        const QString code = m_grid.cell(MarkGridRow::Marking, row);
        // A code cut by the driver would match another one.
        if (isCandidate(row) && carriedWhole(code))
            codes.append(code);
    }
    codes.removeDuplicates();
    QHash<QString, microinvest::ExcisePlacement> held;
    // Unknown, the first insert fails as it would on a table that cannot be read.
    if (!codes.isEmpty() && !m_microinvest.heldExcise(codes, held))
        return Dealt::Done;
    m_heldKnown = true;
    QStringList unknownGoods;
    for (const microinvest::ExcisePlacement &placement : std::as_const(held)) {
        if (!m_goodsTexts.contains(placement.goodsId) && !unknownGoods.contains(placement.goodsId))
            unknownGoods.append(placement.goodsId);
    }
    QHash<QString, microinvest::GoodsTexts> texts;
    if (!unknownGoods.isEmpty() && !m_microinvest.goodsTexts(unknownGoods, texts))
        return Dealt::QueryFailed;
    m_goodsTexts.insert(texts);
    for (int row = 1; !held.isEmpty() && row < m_grid.rowCount(); ++row) {
        const auto found = held.constFind(m_grid.cell(MarkGridRow::Marking, row));
        if (found == held.cend() || !isCandidate(row))
            continue;
        const Goods goods = goodsAt(*found);
        if (!storable(goods)) {
            m_notStorable.insert(goods.id);
            outcome.goodsNotStorable = static_cast<int>(m_notStorable.size());
            m_passedOver.insert(row);
            continue;
        }
        showGoods(row, goods);
        handOn(row);
        ++m_taken[{ goods.id, goods.objectId }];
    }
    return Dealt::Done;
}

MicroinvestExchange::Dealt MicroinvestExchange::dealOut(
    const microinvest::GoodsRecord &record, store::MarkStore &marks, AttachOutcome &outcome)
{
    // Marking as stored before the run: marks attached earlier in this run are not in it.
    const std::optional<qint64> stored = marks.attachedCount(record.id, record.objectId);
    if (!stored)
        return Dealt::QueryFailed;
    const std::optional<qint64> stock = wholeStock(record.qtty);
    if (!stock)
        return Dealt::QueryFailed;
    const Goods goods { record.id, record.name2, record.code, record.objectId };
    const Placement placement { record.id, record.objectId };

    const int rows = m_grid.rowCount();
    for (;;) {
        while (m_firstCandidate < rows && !isCandidate(m_firstCandidate))
            ++m_firstCandidate;
        if (m_firstCandidate >= rows || *stock - *stored - m_taken.value(placement) <= 0)
            return Dealt::Done;
        const int row = m_firstCandidate;
        const QString code = m_grid.cell(MarkGridRow::Marking, row);
        if (!carriedWhole(code)) {
            ++outcome.codesNotCarried;
            m_passedOver.insert(row);
            continue;
        }
        // Inserted marks that Marking then refused would be inserted again by the next run.
        if (!storable(goods)) {
            m_notStorable.insert(record.id);
            outcome.goodsNotStorable = static_cast<int>(m_notStorable.size());
            return Dealt::Done;
        }
        // The row is taken: it reads "Да" once its insert has lasted.
        ++m_firstCandidate;
        const auto inserted = m_inserted.constFind(code);
        const Dealt dealt = inserted == m_inserted.cend() ? dealRow(row, code, goods, outcome)
                                                          : dealAgain(row, code, *inserted);
        if (dealt != Dealt::Done)
            return dealt;
    }
}

MicroinvestExchange::Dealt MicroinvestExchange::dealRow(
    int row, const QString &code, const Goods &goods, AttachOutcome &outcome)
{
    // The table could not be read: this insert fails as it would.
    if (!m_heldKnown) {
        showGoods(row, goods);
        return Dealt::InsertFailed;
    }
    openGroup();
    m_inserted.insert(code, { goods.id, goods.objectId });
    ++m_taken[{ goods.id, goods.objectId }];
    if (!m_groupOpen) {
        showGoods(row, goods);
        if (!m_microinvest.insertExcise(goods.id, goods.objectId, code))
            return Dealt::InsertFailed;
        ++outcome.attached;
        handOn(row);
        return Dealt::Done;
    }
    // The row shows its goods when its insert is known to have lasted, or has failed.
    m_pending.append({ row, goods, code, true });
    m_pendingCodes.insert(code);
    if (!m_microinvest.insertExcise(goods.id, goods.objectId, code))
        return settleGroup(outcome) ? Dealt::Done : Dealt::InsertFailed;
    if (m_pending.size() < MarksPerCommit)
        return Dealt::Done;
    return commitGroup(outcome) ? Dealt::Done : Dealt::InsertFailed;
}

MicroinvestExchange::Dealt MicroinvestExchange::dealAgain(
    int row, const QString &code, const microinvest::ExcisePlacement &placement)
{
    const Goods goods = goodsAt(placement);
    ++m_taken[{ goods.id, goods.objectId }];
    // Handed on with the insert it repeats.
    if (m_pendingCodes.contains(code)) {
        m_pending.append({ row, goods, code, false });
    } else {
        showGoods(row, goods);
        handOn(row);
    }
    return Dealt::Done;
}

void MicroinvestExchange::openGroup()
{
    if (m_groupOpen || !m_groupsWork)
        return;
    if (m_microinvest.beginExciseGroup()) {
        m_groupOpen = true;
        return;
    }
    // A begin reported failed may have begun a group all the same: it is ended, or the
    // connection made anew, so that each insert then lasts on its own.
    m_groupsWork = false;
    if (!m_microinvest.rollbackExciseGroup())
        m_microinvest.reconnect();
}

bool MicroinvestExchange::commitGroup(AttachOutcome &outcome)
{
    if (!m_microinvest.commitExciseGroup())
        return settleGroup(outcome);
    m_groupOpen = false;
    for (const PendingMark &mark : std::as_const(m_pending)) {
        if (mark.insert)
            ++outcome.attached;
    }
    handOnPending(m_pending.size(), m_pending.size());
    return true;
}

bool MicroinvestExchange::settleGroup(AttachOutcome &outcome)
{
    m_groupOpen = false;
    // Whether the group is still open is unknown after a failed rollback: a new connection
    // ends it. Then only the table tells which inserts lasted.
    QHash<QString, microinvest::ExcisePlacement> lasted;
    if ((!m_microinvest.rollbackExciseGroup() && !m_microinvest.reconnect())
        || !m_microinvest.heldExcise(QStringList(m_pendingCodes.cbegin(), m_pendingCodes.cend()), lasted)) {
        handOnPending(0, 1);
        return false;
    }
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        PendingMark &mark = m_pending[i];
        const auto found = lasted.constFind(mark.code);
        if (found != lasted.cend()) {
            // Held elsewhere only when another writer inserted the code meanwhile.
            const bool ours = found->goodsId == mark.goods.id && found->objectId == mark.goods.objectId;
            if (!ours) {
                --m_taken[{ mark.goods.id, mark.goods.objectId }];
                ++m_taken[{ found->goodsId, found->objectId }];
                m_inserted.insert(mark.code, *found);
                mark.goods = goodsAt(*found);
            }
            if (mark.insert && ours)
                ++outcome.attached;
            continue;
        }
        // Made again one by one; the first that fails ends the run as if it had failed at
        // its turn: the later rows were never dealt.
        if (!mark.insert || !m_microinvest.insertExcise(mark.goods.id, mark.goods.objectId, mark.code)) {
            handOnPending(i, i + 1);
            return false;
        }
        lasted.insert(mark.code, { mark.goods.id, mark.goods.objectId });
        ++outcome.attached;
    }
    handOnPending(m_pending.size(), m_pending.size());
    return true;
}

void MicroinvestExchange::handOnPending(qsizetype handedOn, qsizetype shown)
{
    // Rows dealt one after another to one goods item share its texts: each run of them is
    // written as one change of each column.
    std::vector<int> rows;
    for (qsizetype first = 0; first < shown;) {
        qsizetype end = first + 1;
        while (end < shown && m_pending[end].goods == m_pending[first].goods)
            ++end;
        rows.clear();
        for (qsizetype i = first; i < end; ++i)
            rows.push_back(m_pending[i].row);
        showGoods(rows, m_pending[first].goods);
        first = end;
    }
    rows.clear();
    for (qsizetype i = 0; i < handedOn; ++i)
        rows.push_back(m_pending[i].row);
    m_grid.setCells(MarkGridRow::Unload, rows, YesNoText::Yes);
    m_pending.clear();
    m_pendingCodes.clear();
}

MicroinvestExchange::Goods MicroinvestExchange::goodsAt(const microinvest::ExcisePlacement &placement) const
{
    // A goods item the table no longer has keeps its id, without texts.
    const microinvest::GoodsTexts texts = m_goodsTexts.value(placement.goodsId);
    return { placement.goodsId, texts.name2, texts.code, placement.objectId };
}

void MicroinvestExchange::showGoods(std::span<const int> rows, const Goods &goods)
{
    m_grid.setCells(MarkGridRow::GoodId, rows, goods.id);
    m_grid.setCells(MarkGridRow::GoodName, rows, goods.name2);
    m_grid.setCells(MarkGridRow::GoodCode, rows, goods.code);
    m_grid.setCells(MarkGridRow::ObjectId, rows, goods.objectId);
}

void MicroinvestExchange::handOn(int row)
{
    m_grid.setCell(MarkGridRow::Unload, row, YesNoText::Yes);
}

WriteBackOutcome MicroinvestExchange::writeBack()
{
    WriteBackOutcome outcome;
    m_local.openOrThrow();
    const auto closeLocal = qScopeGuard([this] { m_local.close(); });
    store::MarkStore marks(m_local);
    store::CommitBatch batch(marks, RowsPerCommit);
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (m_grid.cell(MarkGridRow::Unload, row) != YesNoText::Yes)
            continue;
        const bool updated = marks.writeBack(m_grid.cell(MarkGridRow::Id, row),
            m_grid.cell(MarkGridRow::GoodId, row), m_grid.cell(MarkGridRow::GoodName, row),
            m_grid.cell(MarkGridRow::GoodCode, row), m_grid.cell(MarkGridRow::ObjectId, row));
        if (!updated || !batch.rowDone()) {
            outcome.message = store::FlagWriteFailed;
            break;
        }
    }
    if (!batch.finish())
        outcome.message = store::FlagWriteFailed;
    // A commit that failed lost its batch: those rows are not counted.
    outcome.handedOn = batch.committedRows();
    return outcome;
}

} // namespace exporting
