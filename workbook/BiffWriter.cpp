#include "workbook/BiffWriter.h"

#include "workbook/Worksheet.h"

#include <QtEndian>
#include <cmath>

namespace workbook {

namespace {

enum RecordId : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Continue = 0x003C,
    CodePage = 0x0042,
    Window1 = 0x003D,
    Font = 0x0031,
    Format = 0x041E,
    Xf = 0x00E0,
    Style = 0x0293,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    ExtSst = 0x00FF,
    DefColWidth = 0x0055,
    ColInfo = 0x007D,
    Dimensions = 0x0200,
    LabelSst = 0x00FD,
    Window2 = 0x023E,
};

// Longest record body; more goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;
// Number formats of our own are numbered from here; lower numbers are built in.
constexpr quint16 FirstCustomFormat = 164;
// XFs 0-14 are the style XFs every workbook carries, 15 the default cell XF.
constexpr quint16 DefaultCellXf = 15;

// A column's width as Excel stores it for a width set in characters. Excel lays a column out
// in whole pixels: the characters are digits of the default font (Arial 10, whose widest
// digit is 7 pixels at 96 dpi) plus 5 pixels of padding, 2 on each side and 1 for the grid
// line. The file keeps those pixels in 1/256 of a digit, truncated; Excel shows them again as
// (pixels - 5) / 7 characters. So 35 characters are 250 pixels, kept as 9142; 256 × 35 would
// show as 34.29. Below one character the padding shrinks with the width.
constexpr int MaxDigitWidth = 7;
constexpr int Padding = 5;

quint16 storedColumnWidth(double characters)
{
    const long pixels = characters < 1 ? std::lround(characters * (MaxDigitWidth + Padding))
                                       : std::lround(characters * MaxDigitWidth) + Padding;
    return static_cast<quint16>(pixels * 256 / MaxDigitWidth);
}

class RecordStream {
public:
    void u8(quint8 v) { m_bytes.append(static_cast<char>(v)); }
    void u16(quint16 v)
    {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void bytes(const char *data, qsizetype size) { m_bytes.append(data, size); }

    void begin(quint16 id)
    {
        u16(id);
        m_start = m_bytes.size();
        u16(0);
    }
    void end()
    {
        qToLittleEndian<quint16>(
            static_cast<quint16>(m_bytes.size() - m_start - 2), m_bytes.data() + m_start);
    }
    // Bytes left in the open record's body.
    int room() const { return MaxRecordData - static_cast<int>(m_bytes.size() - m_start - 2); }
    // Stream position of the open record's header.
    qsizetype recordStart() const { return m_start - 2; }
    qsizetype size() const { return m_bytes.size(); }
    void patchU32(qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, m_bytes.data() + at); }

    // Characters of one text as Latin-1 (one byte each) or UTF-16LE.
    void characters(const QChar *text, qsizetype count, bool wide)
    {
        for (qsizetype i = 0; i < count; ++i) {
            if (wide)
                u16(text[i].unicode());
            else
                u8(static_cast<quint8>(text[i].unicode()));
        }
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
    qsizetype m_start = 0;
};

bool needsUtf16(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// Str8 (one-byte count) with its option byte; the names here are short.
void shortText(RecordStream &out, const QString &text)
{
    const bool wide = needsUtf16(text);
    out.u8(static_cast<quint8>(text.size()));
    out.u8(wide ? 1 : 0);
    out.characters(text.constData(), text.size(), wide);
}

void longText(RecordStream &out, const QString &text)
{
    const bool wide = needsUtf16(text);
    out.u16(static_cast<quint16>(text.size()));
    out.u8(wide ? 1 : 0);
    out.characters(text.constData(), text.size(), wide);
}

void bof(RecordStream &out, quint16 type)
{
    out.begin(Bof);
    out.u16(0x0600); // BIFF8
    out.u16(type);
    out.u16(0x0DBB); // build
    out.u16(0x07CC); // year
    out.u32(0);
    out.u32(6); // lowest BIFF version that can read the file
    out.end();
}

void eof(RecordStream &out)
{
    out.begin(Eof);
    out.end();
}

void font(RecordStream &out)
{
    out.begin(Font);
    out.u16(200); // 10 pt in twips
    out.u16(0);
    out.u16(0x7FFF); // automatic colour
    out.u16(400); // normal weight
    out.u16(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    shortText(out, QStringLiteral("Arial"));
    out.end();
}

void xf(RecordStream &out, quint16 format, bool style)
{
    out.begin(Xf);
    out.u16(0); // font
    out.u16(format);
    out.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
    out.u8(0x20); // bottom aligned
    out.u8(0);
    out.u8(0);
    out.u8(style || format == 0 ? 0 : 0x04); // a cell XF says when its number format is its own
    out.u32(0);
    out.u32(0);
    out.u16(0x20C0); // default pattern colours
    out.end();
}

// The distinct number formats of the sheet's columns, in column order.
QStringList customFormats(const Worksheet &sheet)
{
    QStringList formats;
    for (const auto &column : sheet.columnFormats())
        if (!column.numberFormat.isEmpty() && !formats.contains(column.numberFormat))
            formats.append(column.numberFormat);
    return formats;
}

// The shared strings, cut into SST and CONTINUE records, and the EXTSST index over them.
void sharedStrings(RecordStream &out, const Worksheet &sheet)
{
    quint32 references = 0;
    for (const auto &row : sheet.rows())
        references += static_cast<quint32>(row.size());
    const auto &texts = sheet.strings().texts();
    const auto unique = static_cast<quint32>(texts.size());
    const quint32 perBucket = std::max<quint32>(8, (unique + 127) / 128);
    struct Bucket {
        quint32 streamPosition;
        quint16 recordOffset;
    };
    std::vector<Bucket> buckets;

    out.begin(Sst);
    out.u32(references);
    out.u32(unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString &text = texts[i];
        const bool wide = needsUtf16(text);
        const int charSize = wide ? 2 : 1;
        // A text's header never splits; leave room for it and a surrogate pair.
        if (out.room() < 3 + 2 * charSize) {
            out.end();
            out.begin(Continue);
        }
        if (i % perBucket == 0)
            buckets.push_back(
                { static_cast<quint32>(out.size()), static_cast<quint16>(out.size() - out.recordStart()) });
        out.u16(static_cast<quint16>(text.size()));
        out.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (true) {
            qsizetype count = std::min<qsizetype>(text.size() - done, out.room() / charSize);
            // Readers decode each piece alone: never part a surrogate pair.
            if (count > 0 && done + count < text.size() && text[done + count - 1].isHighSurrogate())
                --count;
            out.characters(text.constData() + done, count, wide);
            done += count;
            if (done == text.size())
                break;
            out.end();
            out.begin(Continue);
            out.u8(wide ? 1 : 0); // a piece that goes on in CONTINUE repeats the option byte
        }
    }
    out.end();

    out.begin(ExtSst);
    out.u16(static_cast<quint16>(perBucket));
    for (const Bucket &bucket : buckets) {
        out.u32(bucket.streamPosition);
        out.u16(bucket.recordOffset);
        out.u16(0);
    }
    out.end();
}

void colInfo(RecordStream &out, int column, quint16 width, quint16 xfIndex)
{
    out.begin(ColInfo);
    out.u16(static_cast<quint16>(column));
    out.u16(static_cast<quint16>(column));
    out.u16(width);
    out.u16(xfIndex);
    out.u16(0x0002); // the width was set by hand
    out.u16(0);
    out.end();
}

// The formats, cell styles and the one style the sheet's cells use: four fonts, the number
// formats of our own, the 15 style XFs, the default cell XF, one cell XF per number format.
void styles(RecordStream &out, const QStringList &formats)
{
    for (int i = 0; i < 4; ++i)
        font(out);
    for (int i = 0; i < formats.size(); ++i) {
        out.begin(Format);
        out.u16(static_cast<quint16>(FirstCustomFormat + i));
        longText(out, formats[i]);
        out.end();
    }
    for (int i = 0; i < DefaultCellXf; ++i)
        xf(out, 0, true);
    xf(out, 0, false);
    for (int i = 0; i < formats.size(); ++i)
        xf(out, static_cast<quint16>(FirstCustomFormat + i), false);
    out.begin(Style);
    out.u16(0x8000); // built-in style "Normal" on XF 0
    out.u8(0);
    out.u8(0xFF);
    out.end();
}

// The workbook's global records. Returns where BOUNDSHEET keeps the sheet's BOF position,
// known only once the globals are written.
qsizetype globals(RecordStream &out, const Worksheet &sheet, const QStringList &formats)
{
    bof(out, 0x0005);
    out.begin(CodePage);
    out.u16(1200); // texts are UTF-16
    out.end();
    out.begin(Window1);
    for (quint16 v : { 0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 600 })
        out.u16(v);
    out.end();
    styles(out, formats);
    out.begin(BoundSheet);
    const qsizetype sheetOffsetAt = out.size();
    out.u32(0);
    out.u8(0); // visible
    out.u8(0); // worksheet
    shortText(out, sheet.name());
    out.end();
    sharedStrings(out, sheet);
    eof(out);
    return sheetOffsetAt;
}

using ColumnXfs = std::array<quint16, MaxColumns>;

// Cell XF of each column: the default one, or the one carrying its number format.
ColumnXfs columnXfs(const Worksheet &sheet, const QStringList &formats)
{
    ColumnXfs columnXf {};
    for (int c = 0; c < MaxColumns; ++c) {
        const QString &format = sheet.columnFormats()[c].numberFormat;
        columnXf[c] = format.isEmpty() ? DefaultCellXf
                                       : static_cast<quint16>(DefaultCellXf + 1 + formats.indexOf(format));
    }
    return columnXf;
}

// The used range: the first row and column with a cell and one past the last.
void dimensions(RecordStream &out, const std::vector<std::vector<Worksheet::Entry>> &rows)
{
    quint32 firstRow = 0, lastRow = 0;
    quint16 firstColumn = 0, lastColumn = 0;
    bool any = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].empty())
            continue;
        if (!any)
            firstRow = static_cast<quint32>(r), firstColumn = rows[r].front().column;
        any = true;
        lastRow = static_cast<quint32>(r);
        firstColumn = std::min(firstColumn, rows[r].front().column);
        lastColumn = std::max(lastColumn, rows[r].back().column);
    }
    out.begin(Dimensions);
    out.u32(firstRow);
    out.u32(any ? lastRow + 1 : 0);
    out.u16(firstColumn);
    out.u16(any ? lastColumn + 1 : 0);
    out.u16(0);
    out.end();
}

void window2(RecordStream &out)
{
    out.begin(Window2);
    out.u16(0x06B6); // gridlines, headings, zeros, default colours, outline, selected, active
    out.u16(0);
    out.u16(0);
    out.u32(64); // heading colour: automatic
    out.u16(0);
    out.u16(0);
    out.u32(0);
    out.end();
}

// The sheet's records: its columns, its used range, every cell, its window.
void sheetRecords(RecordStream &out, const Worksheet &sheet, const ColumnXfs &columnXf)
{
    bof(out, 0x0010);
    out.begin(DefColWidth);
    out.u16(8);
    out.end();
    for (int c = 0; c < MaxColumns; ++c) {
        const auto &column = sheet.columnFormats()[c];
        if (column.width)
            colInfo(out, c, storedColumnWidth(*column.width), columnXf[c]);
        else if (!column.numberFormat.isEmpty())
            colInfo(out, c, 8 * 256, columnXf[c]);
    }
    const auto &rows = sheet.rows();
    dimensions(out, rows);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const auto &cell : rows[r]) {
            out.begin(LabelSst);
            out.u16(static_cast<quint16>(r));
            out.u16(cell.column);
            out.u16(columnXf[cell.column]);
            out.u32(cell.text);
            out.end();
        }
    }
    window2(out);
    eof(out);
}

} // namespace

QByteArray biff8WorkbookStream(const Worksheet &sheet)
{
    const QStringList formats = customFormats(sheet);
    RecordStream out;
    const qsizetype sheetOffsetAt = globals(out, sheet, formats);
    out.patchU32(sheetOffsetAt, static_cast<quint32>(out.size()));
    sheetRecords(out, sheet, columnXfs(sheet, formats));
    return out.take();
}

} // namespace workbook
