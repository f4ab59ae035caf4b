#include "store/MarkRows.h"

#include "common/StringGridModel.h"
#include "common/WholeNumber.h"

#include <array>
#include <charconv>
#include <map>
#include <new>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace store {
namespace {

using common::StringGridModel;
using TextHandle = StringGridModel::TextHandle;

// The stored field each grid column shows.
constexpr Field FieldOf[]
    = { Field::Namber, Field::Marking, Field::Model, Field::Size, Field::Price, Field::Barcode, Field::Print,
          Field::Id, Field::Unload, Field::GoodId, Field::GoodName, Field::GoodCode, Field::ObjectId };

bool isAscii(std::string_view bytes)
{
    unsigned char any = 0;
    for (const char b : bytes)
        any |= static_cast<unsigned char>(b);
    return any < 0x80;
}

// Whether the models of the read's rows, distinct and in byte order, are what "SELECT model
// FROM Marking group by model" returns: the read's model field is the column model of the
// table Marking, which compares its texts byte by byte, held as UTF-8.
bool modelsInByteOrder(sqlite3_stmt *row)
{
    const int model = static_cast<int>(Field::Model);
    if (sqlite3_column_count(row) <= model)
        return false;
    const char *origin = sqlite3_column_origin_name(row, model);
    const char *table = sqlite3_column_table_name(row, model);
    if (!origin || !table || sqlite3_stricmp(origin, "model") != 0 || sqlite3_stricmp(table, "Marking") != 0)
        return false;
    sqlite3 *engine = sqlite3_db_handle(row);
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(
            engine, nullptr, "Marking", "model", nullptr, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation || sqlite3_stricmp(collation, "BINARY") != 0)
        return false;
    sqlite3_stmt *pragma = nullptr;
    bool utf8 = false;
    if (sqlite3_prepare_v2(engine, "PRAGMA encoding", -1, &pragma, nullptr) == SQLITE_OK
        && sqlite3_step(pragma) == SQLITE_ROW) {
        const auto *encoding = reinterpret_cast<const char *>(sqlite3_column_text(pragma, 0));
        utf8 = encoding && sqlite3_stricmp(encoding, "UTF-8") == 0;
    }
    sqlite3_finalize(pragma);
    return utf8;
}

// Appends the rows of a read to a grid, cell by cell, each as the text the driver's value
// reads as. A column remembers its last few texts by their stored bytes, so that a text
// that repeats ("Нет", "0", a model) is kept once however many rows show it.
class GridRowBuilder {
public:
    GridRowBuilder(StringGridModel &grid, MarkGridRow::Variant variant, bool withModels)
        : m_appender(grid), m_columns(MarkGridRow::columnCount(variant)), m_modelsKnown(withModels)
    {
    }

    // The distinct models read, in byte order, when they tell the model list (without a row
    // read nothing tells whether the table has the column).
    std::optional<QStringList> models() const
    {
        if (!m_modelsKnown || m_rows == 0)
            return std::nullopt;
        QStringList models;
        models.reserve(qsizetype(m_models.size()));
        for (const auto &[bytes, text] : m_models)
            models << text;
        return models;
    }

    // Shows the rows read; without it they go with the builder.
    void finish() { m_appender.finish(); }

    void addRow(sqlite3_stmt *row)
    {
        if (m_rows++ == 0 && m_modelsKnown)
            m_modelsKnown = modelsInByteOrder(row);
        m_appender.startRow();
        const int fields = sqlite3_column_count(row);
        for (int c = 0; c < m_columns; ++c) {
            const int field = static_cast<int>(FieldOf[c]);
            // A field the table lacks reads as empty, like NULL.
            const int type = field < fields ? sqlite3_column_type(row, field) : SQLITE_NULL;
            std::string_view bytes;
            switch (type) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                bytes = numberText(sqlite3_column_int64(row, field));
                break;
            case SQLITE_FLOAT:
                bytes = numberText(sqlite3_column_double(row, field));
                break;
            case SQLITE_BLOB:
                bytes = { static_cast<const char *>(valueOrThrow(row, sqlite3_column_blob(row, field))),
                    size_t(sqlite3_column_bytes(row, field)) };
                break;
            default:
                bytes = { static_cast<const char *>(valueOrThrow(row, sqlite3_column_text(row, field))),
                    size_t(sqlite3_column_bytes(row, field)) };
                break;
            }
            if (c == MarkGridRow::Model && m_modelsKnown) {
                if (type != SQLITE_TEXT)
                    m_modelsKnown = false;
                else if (bytes.empty())
                    m_models.try_emplace(std::string());
            }
            // A stored print or unload flag: "0" is "Нет", anything else "Да".
            if (c == MarkGridRow::Print || c == MarkGridRow::Unload)
                setFlag(c, bytes == "0");
            else if (type == SQLITE_BLOB)
                m_appender.setPacked(c, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
            else if (!bytes.empty())
                setText(c, bytes, row, field);
        }
    }

private:
    static constexpr int Remembered = 8;
    // A column whose texts have not repeated this many rows running looks only at the last.
    static constexpr int MissesToLookAtLastOnly = 16;
    // The first distinct texts of a column are kept shared (the grid gives them without a
    // copy), later ones packed.
    static constexpr int SharedPerColumn = 16;

    struct Recent {
        TextHandle text = 0;
        std::string bytes;
    };
    struct Column {
        std::array<Recent, Remembered> recent;
        int count = 0;
        int next = 0;
        int misses = 0;
        int sharedLeft = SharedPerColumn;
    };

    // A field's value as the engine gives it; it gives none, and says so, when the memory for
    // it runs out (an empty blob has none either).
    static const void *valueOrThrow(sqlite3_stmt *row, const void *value)
    {
        if (!value && sqlite3_errcode(sqlite3_db_handle(row)) == SQLITE_NOMEM)
            throw std::bad_alloc();
        return value;
    }

    // A whole number as the driver's integer reads.
    std::string_view numberText(qint64 value)
    {
        const auto end = std::to_chars(m_number.data(), m_number.data() + m_number.size(), value).ptr;
        return { m_number.data(), size_t(end - m_number.data()) };
    }
    // A REAL: its whole number when it holds one, else common::realText.
    std::string_view numberText(double value)
    {
        if (const std::optional<qint64> whole = common::wholeNumber(value))
            return numberText(*whole);
        m_fraction = common::realText(value).toStdString();
        return m_fraction;
    }

    void setFlag(int c, bool no)
    {
        TextHandle &kept = no ? m_no : m_yes;
        if (kept)
            m_appender.setHandle(c, kept);
        else
            kept = m_appender.setShared(c, no ? YesNoText::No : YesNoText::Yes);
    }

    // A text, number or stored text, of the row's field.
    void setText(int c, std::string_view bytes, sqlite3_stmt *row, int field)
    {
        Column &column = m_column[size_t(c)];
        const int look = column.misses < MissesToLookAtLastOnly ? column.count : std::min(column.count, 1);
        for (int i = 1; i <= look; ++i) {
            const Recent &recent = column.recent[size_t((column.next + Remembered - i) % Remembered)];
            if (recent.bytes == bytes) {
                column.misses = 0;
                m_appender.setHandle(c, recent.text);
                return;
            }
        }
        ++column.misses;
        Recent &slot = column.recent[size_t(column.next)];
        column.next = (column.next + 1) % Remembered;
        column.count = std::min(column.count + 1, Remembered);
        slot.bytes.assign(bytes);
        const bool share = column.sharedLeft > 0;
        if (share)
            --column.sharedLeft;
        QString *model = nullptr;
        if (c == MarkGridRow::Model && m_modelsKnown) {
            const auto [at, added] = m_models.try_emplace(slot.bytes);
            model = added ? &at->second : nullptr;
        }
        if (isAscii(slot.bytes)) {
            const QLatin1StringView text(slot.bytes.data(), qsizetype(slot.bytes.size()));
            slot.text = share ? m_appender.setShared(c, QString(text)) : m_appender.setPackedLatin1(c, text);
            if (model)
                *model = QString(text);
            return;
        }
        // Only a stored text gets here (numbers are ASCII): decoded by the engine, as the
        // driver decodes it. The bytes read before are gone now, but kept in the slot.
        const QStringView text(
            static_cast<const QChar *>(valueOrThrow(row, sqlite3_column_text16(row, field))),
            qsizetype(sqlite3_column_bytes16(row, field) / qsizetype(sizeof(QChar))));
        slot.text = share ? m_appender.setShared(c, text.toString()) : m_appender.setPacked(c, text);
        if (model)
            *model = text.toString();
    }

    StringGridModel::RowAppender m_appender;
    const int m_columns;
    std::array<Column, FieldCount> m_column;
    TextHandle m_yes = 0;
    TextHandle m_no = 0;
    std::array<char, 24> m_number {};
    std::string m_fraction;
    // The models read, by their stored bytes, while they tell the model list.
    bool m_modelsKnown;
    int m_rows = 0;
    std::map<std::string, QString> m_models;
};

} // namespace

int MarkGridRow::columnCount(Variant variant)
{
    return variant == Variant::Printing ? 12 : 13;
}

QStringList MarkGridRow::headers(Variant variant)
{
    QStringList headers = { QStringLiteral("№"), QStringLiteral("Марка"), QStringLiteral("Модель"),
        QStringLiteral("Размер"), QStringLiteral("В обороте"), QStringLiteral("Штрих Код"),
        QStringLiteral("Напечатано"), QStringLiteral("id"), QStringLiteral("Выгружено") };
    if (variant == Variant::Printing)
        headers << QStringLiteral("Выгружено") << QStringLiteral("Выгружено") << QStringLiteral("Выгружено");
    else
        headers << QStringLiteral("goodid") << QStringLiteral("Наименование") << QStringLiteral("Код")
                << QStringLiteral("objectid");
    return headers;
}

void startGrid(common::StringGridModel &grid, MarkGridRow::Variant variant)
{
    const int columns = MarkGridRow::columnCount(variant);
    grid.setRowCount(1);
    grid.setColumnCount(columns);
    const QStringList titles = MarkGridRow::headers(variant);
    for (int c = 0; c < columns; ++c)
        grid.setCell(c, 0, titles.at(c));
}

bool readGridRows(MarkStore &marks, MarkOrder order, MarkGridRow::Variant variant,
    common::StringGridModel &grid, std::optional<QStringList> *models)
{
    // A read that fails shows the rows read before; one that throws (out of memory) leaves
    // the grid as it was.
    GridRowBuilder rows(grid, variant, models != nullptr);
    const bool read = marks.readMarkValues(order, [&rows](sqlite3_stmt *row) { rows.addRow(row); });
    std::optional<QStringList> modelList = read ? rows.models() : std::nullopt;
    rows.finish();
    if (models)
        *models = std::move(modelList);
    return read;
}

} // namespace store
