#include "workbook/AutomationError.h"
#include "workbook/BiffWriter.h"
#include "workbook/SharedStrings.h"
#include "workbook/Worksheet.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <vector>

// Cell texts of one- and two-byte and astral characters, through the workbook's table of
// shared strings into the SST record and the CONTINUE records it is cut into. Read back the way
// a spreadsheet program reads them, every text comes back whole; no record is longer than
// BIFF8 allows, no text's header is cut, no piece ends inside a surrogate pair, and the EXTSST
// index and every cell point at the right text.
//
// Input: two bytes give the length of a first text of filler, which moves the texts that follow
// across the record boundaries; then one byte per character or command:
//   0x00-0x3D  ASCII " " onwards                 0x80-0xBF  Cyrillic (two bytes in the file)
//   0x3E r     the last character (r + 1) * 32 times more   0xC0-0xFF  an astral character
//   0x3F       end of text                       0x40-0x7F  Latin-1 above 0x7F (one byte)

namespace {

enum : quint16 { Continue = 0x003C, Sst = 0x00FC, ExtSst = 0x00FF, LabelSst = 0x00FD };
constexpr int MaxRecordData = 8224;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::vector<QString> decodeTexts(const uint8_t *data, size_t size)
{
    std::vector<QString> texts;
    if (size < 2)
        return texts;
    const int filler = ((data[0] & 0x7F) << 8 | data[1]) % 20000;
    texts.push_back(QString(filler, (data[0] & 0x80) ? QChar(0x0436) : QLatin1Char('x')));
    QString text;
    for (size_t i = 2; i < size; ++i) {
        const uint8_t b = data[i];
        if (b == 0x3F) {
            texts.push_back(text);
            text.clear();
        } else if (b == 0x3E) {
            if (++i == size || text.isEmpty())
                break;
            const QString last = text.back().isLowSurrogate() ? text.right(2) : text.right(1);
            text += last.repeated((data[i] + 1) * 32);
        } else if (b < 0x40) {
            text += QLatin1Char(char(0x20 + b));
        } else if (b < 0x80) {
            text += QChar(0xA0 + (b - 0x40));
        } else if (b < 0xC0) {
            text += QChar(0x0410 + (b - 0x80));
        } else {
            const char32_t astral[] = { char32_t(0x1F600 + (b - 0xC0)) };
            text += QString::fromUcs4(astral, 1);
        }
        if (text.size() > workbook::MaxTextLength + 2)
            break;
    }
    texts.push_back(text);
    return texts;
}

struct Record {
    quint16 id;
    qsizetype at; // stream position of the header
    QByteArray body;
};

std::vector<Record> records(const QByteArray &stream)
{
    std::vector<Record> list;
    qsizetype at = 0;
    while (at < stream.size()) {
        check(at + 4 <= stream.size());
        const quint16 id = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        check(length <= MaxRecordData && at + 4 + length <= stream.size());
        list.push_back({ id, at, stream.mid(at + 4, length) });
        at += 4 + length;
    }
    return list;
}

// Reads the SST and its CONTINUE records as a spreadsheet program does.
class SstReader {
public:
    SstReader(const std::vector<Record> &list, size_t sst) : m_list(list), m_record(sst) { }

    quint32 u32()
    {
        check(m_offset + 4 <= body().size());
        const quint32 v = qFromLittleEndian<quint32>(body().constData() + m_offset);
        m_offset += 4;
        return v;
    }

    // Stream position and offset in its record of the next text's header.
    qsizetype position() const { return m_list[m_record].at + 4 + m_offset; }
    quint16 recordOffset() const { return quint16(4 + m_offset); }

    // A text starts in the next record only where the last one ended.
    void toNextText()
    {
        if (m_offset == body().size())
            next();
    }

    QString text()
    {
        check(m_offset + 3 <= body().size()); // a text's header is never cut
        const quint16 length = qFromLittleEndian<quint16>(body().constData() + m_offset);
        quint8 options = quint8(body()[m_offset + 2]);
        m_offset += 3;
        check((options & ~1) == 0); // no rich text, no phonetic part
        QString text;
        while (text.size() < length) {
            if (m_offset == body().size()) {
                next();
                check(m_offset < body().size());
                options = quint8(body()[m_offset++]);
                check(options <= 1);
            }
            const int charSize = (options & 1) ? 2 : 1;
            QString piece;
            while (text.size() + piece.size() < length && m_offset + charSize <= body().size()) {
                const char *at = body().constData() + m_offset;
                piece += charSize == 2 ? QChar(qFromLittleEndian<quint16>(at)) : QChar(quint8(*at));
                m_offset += charSize;
            }
            check(!piece.isEmpty());
            // Each piece decodes alone: never half a surrogate pair at its end.
            check(text.size() + piece.size() == length || !piece.back().isHighSurrogate());
            text += piece;
        }
        return text;
    }

    size_t record() const { return m_record; }
    bool atEnd() const { return m_offset == body().size(); }

private:
    const QByteArray &body() const { return m_list[m_record].body; }
    void next()
    {
        ++m_record;
        check(m_record < m_list.size() && m_list[m_record].id == Continue);
        m_offset = 0;
    }

    const std::vector<Record> &m_list;
    size_t m_record;
    qsizetype m_offset = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<QString> texts = decodeTexts(data, size);
    workbook::SharedStrings strings;
    workbook::Worksheet sheet(QStringLiteral("Лист1"), strings);
    std::vector<QString> cells; // row r + 1 holds cells[r] in column A
    for (const QString &text : texts) {
        try {
            sheet.cells(int(cells.size()) + 1, 1) = text;
        } catch (const workbook::AutomationError &) {
            check(text.size() > workbook::MaxTextLength);
            continue;
        }
        cells.push_back(text);
    }
    const std::vector<QString> &table = strings.texts();

    const QByteArray stream = workbook::biff8WorkbookStream(sheet);
    const std::vector<Record> list = records(stream);
    size_t sst = 0;
    while (sst < list.size() && list[sst].id != Sst)
        ++sst;
    check(sst < list.size());
    SstReader reader(list, sst);
    quint32 references = reader.u32();
    const quint32 unique = reader.u32();
    check(unique == table.size());
    std::vector<std::pair<qsizetype, quint16>> starts;
    for (quint32 i = 0; i < unique; ++i) {
        reader.toNextText();
        starts.emplace_back(reader.position(), reader.recordOffset());
        const QString text = reader.text();
        check(text == table[i]);
        check(strings.indexOf(text) == i);
    }
    check(reader.atEnd());
    check(reader.record() + 1 < list.size() && list[reader.record() + 1].id == ExtSst);

    // EXTSST: every dsst-th text, where its header stands.
    const QByteArray &ext = list[reader.record() + 1].body;
    check(ext.size() >= 2);
    const quint16 perBucket = qFromLittleEndian<quint16>(ext.constData());
    check(perBucket >= 1 && ext.size() == 2 + 8 * qsizetype((unique + perBucket - 1) / perBucket));
    for (quint32 i = 0; i < unique; i += perBucket) {
        const char *bucket = ext.constData() + 2 + 8 * (i / perBucket);
        const quint32 position = qFromLittleEndian<quint32>(bucket);
        const quint16 offset = qFromLittleEndian<quint16>(bucket + 4);
        check(position == starts[i].first && offset == starts[i].second);
    }

    // Every cell's LABELSST names its text; the SST counts them all.
    size_t row = 0;
    for (const Record &record : list) {
        if (record.id != LabelSst)
            continue;
        check(record.body.size() == 10);
        const quint16 r = qFromLittleEndian<quint16>(record.body.constData());
        const quint32 index = qFromLittleEndian<quint32>(record.body.constData() + 6);
        while (row < cells.size() && cells[row].isEmpty())
            ++row;
        check(row < cells.size() && r == row && index < table.size() && table[index] == cells[row]);
        ++row;
        check(references-- > 0);
    }
    check(references == 0);
    return 0;
}
