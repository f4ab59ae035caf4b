#include "common/StringGridModel.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace common {
namespace {

// A handle is a shared text's index with the top bit set, or a packed text: its place in
// the low 32 bits, its length in characters above, and whether it takes two bytes a
// character.
constexpr quint64 SharedBit = quint64(1) << 63;
constexpr quint64 WideBit = quint64(1) << 62;
constexpr int LengthShift = 32;
constexpr quint64 LengthMask = (quint64(1) << 30) - 1;

// Packed texts fill blocks of 2 MiB; a 32-bit place addresses 2048 of them.
constexpr int PackBits = 21;
constexpr qsizetype PackSize = qsizetype(1) << PackBits;
constexpr quint64 MaxPacks = quint64(1) << (32 - PackBits);

// Memory for a large block, in whole huge pages where the system backs them so: the first
// touch of fresh memory is the dearest part of filling a large grid, and a huge page takes
// one instead of 512.
constexpr size_t HugePage = size_t(2) << 20;

template <typename T> T *allocateBlock(size_t count)
{
    const size_t bytes = std::max<size_t>(count * sizeof(T), 1);
    if (bytes < HugePage / 2) {
        void *memory = std::malloc(bytes);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T *>(memory);
    }
    const size_t whole = (bytes + HugePage - 1) & ~(HugePage - 1);
    void *memory = std::aligned_alloc(HugePage, whole);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, whole, MADV_HUGEPAGE);
#endif
    return static_cast<T *>(memory);
}

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

StringGridModel::TextHandle StringGridModel::Texts::shared(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const auto found = m_sharedAt.constFind(text);
    if (found != m_sharedAt.constEnd())
        return SharedBit | *found;
    const auto index = static_cast<quint32>(m_shared.size());
    m_shared.push_back(text);
    m_sharedAt.insert(text, index);
    return SharedBit | index;
}

char *StringGridModel::Texts::packRoom(qsizetype bytes, qsizetype alignment, quint32 &place)
{
    if (bytes > PackSize)
        return nullptr;
    quint64 at = (m_packEnd + quint64(alignment) - 1) & ~(quint64(alignment) - 1);
    quint64 block = at >> PackBits;
    quint64 offset = at & quint64(PackSize - 1);
    if (offset + quint64(bytes) > quint64(PackSize)) {
        ++block;
        offset = 0;
        at = block << PackBits;
    }
    if (block >= MaxPacks)
        return nullptr;
    while (m_packs.size() <= block)
        m_packs.emplace_back(allocateBlock<char>(size_t(PackSize)));
    m_packEnd = at + quint64(bytes);
    place = static_cast<quint32>(at);
    return m_packs[block].get() + offset;
}

StringGridModel::TextHandle StringGridModel::Texts::packedLatin1(QLatin1StringView text)
{
    if (text.isEmpty())
        return 0;
    quint32 place = 0;
    char *room = packRoom(text.size(), 1, place);
    if (!room)
        return shared(QString(text));
    std::memcpy(room, text.data(), size_t(text.size()));
    return (quint64(text.size()) << LengthShift) | place;
}

StringGridModel::TextHandle StringGridModel::Texts::packed(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const bool latin1 = fitsLatin1(text);
    const qsizetype bytes = latin1 ? text.size() : text.size() * qsizetype(sizeof(char16_t));
    quint32 place = 0;
    char *room = packRoom(bytes, latin1 ? 1 : alignof(char16_t), place);
    if (!room)
        return shared(text.toString());
    if (latin1) {
        for (const QChar c : text)
            *room++ = static_cast<char>(c.unicode());
    } else {
        std::memcpy(room, text.utf16(), size_t(bytes));
    }
    return (latin1 ? 0 : WideBit) | (quint64(text.size()) << LengthShift) | place;
}

QString StringGridModel::Texts::text(TextHandle handle) const
{
    if (handle == 0)
        return {};
    if (handle & SharedBit)
        return m_shared[static_cast<quint32>(handle)];
    const auto place = static_cast<quint32>(handle);
    const auto length = static_cast<qsizetype>((handle >> LengthShift) & LengthMask);
    const char *at = m_packs[place >> PackBits].get() + (place & quint32(PackSize - 1));
    if (handle & WideBit)
        return QString(reinterpret_cast<const QChar *>(at), length);
    return QString::fromLatin1(at, length);
}

StringGridModel::TextHandle StringGridModel::Texts::copyTo(Texts &other, TextHandle handle) const
{
    if (handle == 0)
        return 0;
    const QString kept = text(handle);
    return (handle & SharedBit) ? other.shared(kept) : other.packed(kept);
}

StringGridModel::~StringGridModel() = default;

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.column(), index.row());
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QGuiApplication::palette().button();
    return {};
}

quint64 *StringGridModel::cellsOf(const std::vector<Block<quint64>> &blocks, int columns, int row)
{
    return blocks[size_t(row) >> BlockRowBits].get() + size_t(row & (BlockRows - 1)) * size_t(columns);
}

quint64 *StringGridModel::rowCells(int row) const
{
    return cellsOf(m_blocks, m_columns, row);
}

void StringGridModel::makeRows(int first, int rows)
{
    while (m_blocks.size() * BlockRows < size_t(rows))
        m_blocks.emplace_back(allocateBlock<quint64>(size_t(BlockRows) * size_t(m_columns)));
    for (int r = first; r < rows; ++r)
        std::fill_n(rowCells(r), m_columns, TextHandle(0));
}

void StringGridModel::rebuild(int rows, int columns)
{
    const std::vector<Block<quint64>> oldBlocks = std::move(m_blocks);
    const Texts oldTexts = std::move(m_texts);
    const int oldColumns = m_columns;
    m_blocks.clear();
    m_texts = Texts();
    m_columns = columns;
    makeRows(0, rows);
    const int kept = std::min(columns, oldColumns);
    for (int r = 0; r < rows; ++r) {
        const quint64 *from = cellsOf(oldBlocks, oldColumns, r);
        quint64 *to = rowCells(r);
        for (int c = 0; c < kept; ++c)
            to[c] = oldTexts.copyTo(m_texts, from[c]);
    }
}

void StringGridModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int old = m_rows;
    if (rows == old)
        return;
    if (rows < old) {
        beginRemoveRows({}, rows, old - 1);
        // The texts of the rows that go are let go too.
        rebuild(rows, m_columns);
        m_rows = rows;
        endRemoveRows();
    } else {
        beginInsertRows({}, old, rows - 1);
        makeRows(old, rows);
        m_rows = rows;
        endInsertRows();
    }
}

void StringGridModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    beginResetModel();
    rebuild(m_rows, columns);
    endResetModel();
}

QString StringGridModel::cell(int column, int row) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    return m_texts.text(rowCells(row)[column]);
}

void StringGridModel::setCell(int column, int row, const QString &text)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    rowCells(row)[column] = m_texts.shared(text);
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, { Qt::DisplayRole });
}

void StringGridModel::setCells(int column, std::span<const int> rows, const QString &text)
{
    if (column < 0 || column >= m_columns)
        return;
    const TextHandle handle = m_texts.shared(text);
    int first = m_rows;
    int last = -1;
    for (const int row : rows) {
        if (row < 0 || row >= m_rows)
            continue;
        rowCells(row)[column] = handle;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= first)
        emit dataChanged(index(first, column), index(last, column), { Qt::DisplayRole });
}

void StringGridModel::appendRows(std::vector<QStringList> rows)
{
    RowAppender appender(*this);
    for (const QStringList &row : rows) {
        appender.startRow();
        for (int c = 0; c < row.size(); ++c)
            appender.setPacked(c, row.at(c));
    }
}

void StringGridModel::RowAppender::startRow()
{
    const int row = m_grid.m_rows + m_built;
    m_grid.makeRows(row, row + 1);
    m_row = m_grid.rowCells(row);
    ++m_built;
}

StringGridModel::TextHandle StringGridModel::RowAppender::setShared(int column, const QString &text)
{
    const TextHandle handle = m_grid.m_texts.shared(text);
    setHandle(column, handle);
    return handle;
}

StringGridModel::TextHandle StringGridModel::RowAppender::setPacked(int column, QStringView text)
{
    const TextHandle handle = m_grid.m_texts.packed(text);
    setHandle(column, handle);
    return handle;
}

StringGridModel::TextHandle StringGridModel::RowAppender::setPackedLatin1(int column, QLatin1StringView text)
{
    const TextHandle handle = m_grid.m_texts.packedLatin1(text);
    setHandle(column, handle);
    return handle;
}

void StringGridModel::RowAppender::setHandle(int column, TextHandle text)
{
    // A row is cut to the grid's columns.
    if (m_row && column >= 0 && column < m_grid.m_columns)
        m_row[column] = text;
}

void StringGridModel::RowAppender::finish()
{
    if (m_built == 0)
        return;
    const int first = m_grid.m_rows;
    m_grid.beginInsertRows({}, first, first + m_built - 1);
    m_grid.m_rows += m_built;
    m_grid.endInsertRows();
    m_built = 0;
    m_row = nullptr;
}

} // namespace common
