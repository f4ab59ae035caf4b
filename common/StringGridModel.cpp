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

// What the views may take for each row they are told of: two tables, each with its vertical
// header's sections, a section 8 bytes, held twice while the list grows.
constexpr size_t ViewBytesPerRow = 2 * 2 * 8;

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
    while (m_packs.size() <= block) {
        Block<char> pack(allocateBlock<char>(size_t(PackSize)));
        if (m_packs.size() == m_packs.capacity())
            m_packs.reserve(2 * m_packs.size() + 1);
        m_ownPacks.push_back(std::move(pack));
        m_packs.push_back(m_ownPacks.back().get());
    }
    m_packEnd = at + quint64(bytes);
    place = static_cast<quint32>(at);
    return m_packs[block] + offset;
}

void StringGridModel::Texts::keep(const QByteArray &bytes)
{
    // The bytes take whole blocks of places after every block in use; texts packed later
    // start in a block after them.
    const quint64 first = m_packs.size();
    const quint64 blocks = (quint64(bytes.size()) + PackSize - 1) >> PackBits;
    if (blocks == 0 || first + blocks > MaxPacks)
        return;
    m_kept.reserve(m_kept.size() + 1);
    m_packs.reserve(m_packs.size() + blocks);
    m_kept.push_back(bytes);
    for (quint64 b = 0; b < blocks; ++b)
        m_packs.push_back(const_cast<char *>(m_kept.back().constData()) + b * PackSize);
    m_packEnd = (first + blocks) << PackBits;
    m_lastKept = QLatin1StringView(m_kept.back().constData(), m_kept.back().size());
    m_lastKeptPlace = static_cast<quint32>(first << PackBits);
}

StringGridModel::TextHandle StringGridModel::Texts::packedLatin1(QLatin1StringView text)
{
    if (text.isEmpty())
        return 0;
    const auto offset = quintptr(text.data()) - quintptr(m_lastKept.data());
    if (offset < quintptr(m_lastKept.size()) && quintptr(text.size()) <= quintptr(m_lastKept.size()) - offset
        && quint64(text.size()) <= LengthMask)
        return (quint64(text.size()) << LengthShift) | (m_lastKeptPlace + quint32(offset));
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
    const char *at = m_packs[place >> PackBits] + (place & quint32(PackSize - 1));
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

void StringGridModel::Texts::cutTo(std::pair<size_t, quint64> end) noexcept
{
    // The map is the grid's own, never shared: taking keys out of it needs no memory.
    for (size_t i = end.first; i < m_shared.size(); ++i)
        m_sharedAt.remove(m_shared[i]);
    m_shared.erase(m_shared.begin() + std::ptrdiff_t(end.first), m_shared.end());
    m_packEnd = end.second;
    // Blocks come in the order they were added, our own and the kept bytes' alike: the last
    // ones go first, each with what holds its memory.
    const size_t used = size_t((m_packEnd + quint64(PackSize) - 1) >> PackBits);
    while (m_packs.size() > used) {
        const char *const pack = m_packs.back();
        m_packs.pop_back();
        if (!m_ownPacks.empty() && m_ownPacks.back().get() == pack) {
            m_ownPacks.pop_back();
        } else if (!m_kept.empty() && m_kept.back().constData() == pack) {
            if (m_lastKept.data() == pack)
                m_lastKept = QLatin1StringView();
            m_kept.pop_back();
        }
    }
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

void StringGridModel::makeRows(std::vector<Block<quint64>> &blocks, int columns, int first, int rows)
{
    while (blocks.size() * BlockRows < size_t(rows))
        blocks.emplace_back(allocateBlock<quint64>(size_t(BlockRows) * size_t(columns)));
    for (int r = first; r < rows; ++r)
        std::fill_n(cellsOf(blocks, columns, r), columns, TextHandle(0));
}

void StringGridModel::dropSpareBlocks() noexcept
{
    const size_t used = (size_t(m_rows) + BlockRows - 1) / BlockRows;
    if (m_blocks.size() > used)
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(used), m_blocks.end());
}

StringGridModel::Rebuilt StringGridModel::rebuilt(int rows, int columns) const
{
    Rebuilt made;
    made.columns = columns;
    makeRows(made.blocks, columns, 0, rows);
    const int kept = std::min(columns, m_columns);
    for (int r = 0; r < rows; ++r) {
        const quint64 *from = rowCells(r);
        quint64 *to = cellsOf(made.blocks, columns, r);
        for (int c = 0; c < kept; ++c)
            to[c] = m_texts.copyTo(made.texts, from[c]);
    }
    return made;
}

void StringGridModel::take(Rebuilt &&rebuilt) noexcept
{
    m_blocks = std::move(rebuilt.blocks);
    m_columns = rebuilt.columns;
    m_texts = std::move(rebuilt.texts);
}

void StringGridModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int old = m_rows;
    if (rows == old)
        return;
    // Memory is taken before the views hear of a change: a failure leaves the grid as it was.
    if (rows < old) {
        // The texts of the rows that go are let go too.
        Rebuilt kept = rebuilt(rows, m_columns);
        beginRemoveRows({}, rows, old - 1);
        take(std::move(kept));
        m_rows = rows;
        endRemoveRows();
    } else {
        makeRows(old, rows);
        beginInsertRows({}, old, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void StringGridModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    Rebuilt kept = rebuilt(m_rows, columns);
    beginResetModel();
    take(std::move(kept));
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
    appender.finish();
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

void StringGridModel::RowAppender::keepLatin1(const QByteArray &bytes)
{
    m_grid.m_texts.keep(bytes);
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
    // A view keeps a little for each row (its header's sections, twice while they grow) and
    // does not throw when it cannot have it. The room is asked for first, and given back.
    const size_t viewRoom = size_t(m_grid.m_rows + m_built) * ViewBytesPerRow;
    void *room = std::malloc(viewRoom);
    if (!room) {
        dropBuilt();
        throw std::bad_alloc();
    }
    std::free(room);
    const int first = m_grid.m_rows;
    m_grid.beginInsertRows({}, first, first + m_built - 1);
    m_grid.m_rows += m_built;
    m_grid.endInsertRows();
    m_built = 0;
    m_row = nullptr;
    m_textsBefore = m_grid.m_texts.extent();
}

void StringGridModel::RowAppender::dropBuilt() noexcept
{
    m_grid.dropSpareBlocks();
    m_grid.m_texts.cutTo(m_textsBefore);
    m_built = 0;
    m_row = nullptr;
}

} // namespace common
