#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace common {

// The cells of a string grid: every cell is a text, row 0 is an ordinary row (the screens
// write their headers into it). A grid may hold a million marks, so a cell is one number:
// texts that repeat (flags, models, "0") are kept once and shared, the others are packed
// into large blocks, one byte a character when every character fits.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Where a cell's text is kept; 0 is the empty text. Valid in the grid that made it until
    // the grid's rows are cut or its columns changed.
    using TextHandle = quint64;

    using QAbstractTableModel::QAbstractTableModel;
    ~StringGridModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRowCount(int rows);
    void setColumnCount(int columns);
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    // The same text into one column of many rows; the views hear of it once, for the rows
    // from the first to the last of them. Rows outside the grid are passed over.
    void setCells(int column, std::span<const int> rows, const QString &text);
    // Appends rows at the end; each row is cut or padded to the column count.
    void appendRows(std::vector<QStringList> rows);

    // Builds rows at the end of the grid cell by cell. The views hear of them once, when the
    // appender finishes; until then the grid shows none of them. Rows not finished, as when a
    // step throws, go with the appender, and the texts kept for them: the grid keeps only the
    // rows its views know. Nothing else changes the grid while an appender builds.
    class RowAppender {
    public:
        explicit RowAppender(StringGridModel &grid) : m_grid(grid), m_textsBefore(grid.m_texts.extent()) { }
        ~RowAppender() { dropBuilt(); }
        RowAppender(const RowAppender &) = delete;
        RowAppender &operator=(const RowAppender &) = delete;

        // Starts a new row, every cell empty.
        void startRow();
        // The text of a column of the row being built, kept the way that suits it: shared
        // for texts that repeat, packed for the others. The handle puts the same text into
        // further cells without keeping it again.
        TextHandle setShared(int column, const QString &text);
        TextHandle setPacked(int column, QStringView text);
        TextHandle setPackedLatin1(int column, QLatin1StringView text);
        // Keeps Latin-1 bytes whole in the grid: a text that setPackedLatin1 then takes from
        // within them is not copied. For a large text cut into many cells (a file's lines).
        void keepLatin1(const QByteArray &bytes);
        void setHandle(int column, TextHandle text);
        // Shows the rows built so far. Throws std::bad_alloc, the rows let go, when memory
        // is too short for the views to take them in: a view runs out of it without throwing.
        void finish();

    private:
        void dropBuilt() noexcept;

        StringGridModel &m_grid;
        int m_built = 0;
        quint64 *m_row = nullptr;
        std::pair<size_t, quint64> m_textsBefore;
    };

private:
    struct FreeMemory {
        void operator()(void *memory) const { std::free(memory); }
    };
    template <typename T> using Block = std::unique_ptr<T[], FreeMemory>;

    // The texts the cells hold.
    class Texts {
    public:
        TextHandle shared(const QString &text);
        TextHandle packed(QStringView text);
        TextHandle packedLatin1(QLatin1StringView text);
        void keep(const QByteArray &bytes);
        QString text(TextHandle handle) const;
        // The same text kept the same way in another store.
        TextHandle copyTo(Texts &other, TextHandle handle) const;
        // How far the texts kept so far reach, and letting go of every text kept after that.
        std::pair<size_t, quint64> extent() const { return { m_shared.size(), m_packEnd }; }
        void cutTo(std::pair<size_t, quint64> end) noexcept;

    private:
        // Room for a packed text, or nothing when it does not fit the blocks (it is then
        // kept shared).
        char *packRoom(qsizetype bytes, qsizetype alignment, quint32 &place);

        std::vector<QString> m_shared;
        QHash<QString, quint32> m_sharedAt;
        // Packed texts, in blocks that never move, addressed by a 32-bit place: the blocks
        // of our own and, block by block, the kept bytes.
        std::vector<char *> m_packs;
        std::vector<Block<char>> m_ownPacks;
        std::vector<QByteArray> m_kept;
        quint64 m_packEnd = 0;
        // The last kept bytes and their place.
        QLatin1StringView m_lastKept;
        quint32 m_lastKeptPlace = 0;
    };

    // Rows are kept in blocks that never move: the cells of a block's rows, row after row.
    static constexpr int BlockRowBits = 14;
    static constexpr int BlockRows = 1 << BlockRowBits;

    static quint64 *cellsOf(const std::vector<Block<quint64>> &blocks, int columns, int row);
    quint64 *rowCells(int row) const;
    // Blocks for the given number of rows, and those rows' cells empty from the first.
    static void makeRows(std::vector<Block<quint64>> &blocks, int columns, int first, int rows);
    void makeRows(int first, int rows) { makeRows(m_blocks, m_columns, first, rows); }
    // Lets go of the blocks no row of the views is in.
    void dropSpareBlocks() noexcept;

    // Rows 0 to rows - 1 and columns 0 to columns - 1 of the grid, and only the texts they
    // hold, made aside: the grid stays as it was when memory runs out.
    struct Rebuilt {
        std::vector<Block<quint64>> blocks;
        int columns = 0;
        Texts texts;
    };
    Rebuilt rebuilt(int rows, int columns) const;
    void take(Rebuilt &&rebuilt) noexcept;

    std::vector<Block<quint64>> m_blocks;
    // Rows the views know of; the blocks may hold more, being appended.
    int m_rows = 0;
    int m_columns = 0;
    Texts m_texts;
};

} // namespace common
