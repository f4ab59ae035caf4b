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

// What the write-back stores for each mark of the record.
bool storable(const microinvest::GoodsRecord &record)
{
    return store::fitsTextColumn(record.id) && store::fitsTextColumn(record.name2)
        && store::fitsTextColumn(record.code) && store::fitsTextColumn(record.objectId);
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
        && (m_model == AllModels || m_grid.cell(MarkGridRow::Model, row) == m_model);
}

AttachOutcome MicroinvestExchange::attachMarks(const MicroinvestRequest &request)
{
    m_model = request.model;
    m_firstCandidate = 1;
    m_held.clear();
    m_notStorable.clear();
    m_pending.clear();
    m_groupOpen = false;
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
    Dealt dealt = Dealt::Done;
    for (const microinvest::GoodsRecord &record : records) {
        dealt = dealOut(record, marks, outcome);
        if (dealt != Dealt::Done)
            break;
    }
    // The rows dealt so far are handed on before the run reports how it ended.
    if (dealt != Dealt::InsertFailed && !handOnPending(outcome))
        dealt = Dealt::InsertFailed;
    switch (dealt) {
    case Dealt::Done:
        break;
    case Dealt::CountFailed:
    case Dealt::NoNumber:
        outcome.message = microinvest::GroupsQueryFailed;
        break;
    case Dealt::InsertFailed:
        outcome.message = InsertFailed;
        outcome.writeBackFollows = false;
        break;
    }
    return outcome;
}

MicroinvestExchange::Dealt MicroinvestExchange::dealOut(
    const microinvest::GoodsRecord &record, store::MarkStore &marks, AttachOutcome &outcome)
{
    // Marking as stored before the run: marks attached earlier in this run are not in it.
    const std::optional<qint64> stored = marks.attachedCount(record.id, record.objectId);
    if (!stored)
        return Dealt::CountFailed;
    const std::optional<qint64> stock = wholeStock(record.qtty);
    if (!stock)
        return Dealt::NoNumber;
    qint64 left = std::max<qint64>(0, *stock - *stored);

    const int rows = m_grid.rowCount();
    for (;;) {
        while (m_firstCandidate < rows && !isCandidate(m_firstCandidate))
            ++m_firstCandidate;
        if (m_firstCandidate >= rows || left == 0)
            return Dealt::Done;
        // Inserted marks that Marking then refused would be inserted again by the next run.
        if (!storable(record)) {
            m_notStorable.insert(record.id);
            outcome.goodsNotStorable = static_cast<int>(m_notStorable.size());
            return Dealt::Done;
        }
        --left;
        // The row is taken: it reads "Да" once its insert is committed.
        if (!dealRow(m_firstCandidate++, record, outcome))
            return Dealt::InsertFailed;
    }
}

bool MicroinvestExchange::dealRow(int row, const microinvest::GoodsRecord &record, AttachOutcome &outcome)
{
    PendingMark mark { row,
        { m_grid.cell(MarkGridRow::GoodId, row), m_grid.cell(MarkGridRow::GoodName, row),
            m_grid.cell(MarkGridRow::GoodCode, row), m_grid.cell(MarkGridRow::ObjectId, row) },
        record.id, record.objectId, m_grid.cell(MarkGridRow::Marking, row), false };
    showGoods(row, { record.id, record.name2, record.code, record.objectId });
    // Without a group (the driver has no transactions) each insert lasts on its own.
    if (!m_groupOpen)
        m_groupOpen = m_microinvest.beginExciseGroup();
    m_pending.append(mark);
    // Read as part of the insert: a missing table fails here as the insert would.
    QSet<QString> *held = heldCodes(record.objectId);
    if (!held) {
        // This row failed: the rows before it are handed on, this one shows its goods only.
        insertOneByOne(m_pending.size() - 1, outcome);
        m_pending.clear();
        return false;
    }
    const bool insert = !held->contains(mark.code);
    m_pending.last().insert = insert;
    if (insert && !m_microinvest.insertExcise(mark.goodsId, mark.objectId, mark.code)) {
        if (!m_groupOpen) {
            m_pending.clear();
            return false;
        }
        // The group may be lost with the failed insert: made again one by one, this insert
        // last, the run goes on when it now succeeds.
        if (!insertOneByOne(m_pending.size(), outcome))
            return false;
    }
    if (insert)
        held->insert(mark.code);
    return (m_groupOpen && m_pending.size() < MarksPerCommit) || handOnPending(outcome);
}

bool MicroinvestExchange::handOnPending(AttachOutcome &outcome)
{
    // Without a group each insert has lasted on its own already.
    if (m_groupOpen) {
        m_groupOpen = false;
        // Which insert cannot last is found by making them again one by one.
        if (!m_microinvest.commitExciseGroup())
            return insertOneByOne(m_pending.size(), outcome);
    }
    for (const PendingMark &mark : std::as_const(m_pending))
        handOn(mark, outcome);
    m_pending.clear();
    return true;
}

bool MicroinvestExchange::insertOneByOne(qsizetype count, AttachOutcome &outcome)
{
    if (m_groupOpen)
        m_microinvest.rollbackExciseGroup();
    m_groupOpen = false;
    for (qsizetype i = 0; i < count; ++i) {
        const PendingMark &mark = m_pending[i];
        if (mark.insert && !m_microinvest.insertExcise(mark.goodsId, mark.objectId, mark.code)) {
            // As when this insert failed at its turn: the later rows were never dealt.
            for (qsizetype later = i + 1; later < m_pending.size(); ++later)
                showGoods(m_pending[later].row, m_pending[later].goodsBefore);
            m_pending.clear();
            return false;
        }
        handOn(mark, outcome);
    }
    m_pending.remove(0, count);
    return true;
}

void MicroinvestExchange::showGoods(int row, const QStringList &goods)
{
    for (int c = MarkGridRow::GoodId; c <= MarkGridRow::ObjectId; ++c)
        m_grid.setCell(c, row, goods.at(c - MarkGridRow::GoodId));
}

void MicroinvestExchange::handOn(const PendingMark &mark, AttachOutcome &outcome)
{
    if (mark.insert)
        ++outcome.attached;
    m_grid.setCell(MarkGridRow::Unload, mark.row, YesNoText::Yes);
}

QSet<QString> *MicroinvestExchange::heldCodes(const QString &objectId)
{
    const auto found = m_held.find(objectId);
    if (found != m_held.end())
        return &found.value();
    QSet<QString> codes;
    if (!m_microinvest.heldExcise(objectId, codes))
        return nullptr;
    return &m_held.insert(objectId, std::move(codes)).value();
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
