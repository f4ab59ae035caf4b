#include "export/IntroductionCsv.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The КИ field of an introduction document, made of a mark code as a mark file or Marking may
// hold it. Read back by the CSV rules, the field gives the first 31 characters of the code and
// nothing else; it is enclosed exactly when it holds one of " ' < > & and the comma; and its
// line is that field and seven empty ones. The UTF-8 of the line reads back as the same text
// whenever the code itself is sound UTF-16.
//
// Input: the code as UTF-16 in the machine's order, so that any code unit, lone surrogates
// included, can occur.

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// UTF-8 as a reader of the file's fourth line sees it: a U+FEFF there is a character.
QString fromUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

bool isSoundUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// One CSV field at the start of `line` by the usual rules; `rest` gets what follows it.
QString readField(const QString &line, QString *rest)
{
    if (!line.startsWith(QLatin1Char('"'))) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        *rest = comma < 0 ? QString() : line.mid(comma);
        return comma < 0 ? line : line.left(comma);
    }
    QString field;
    qsizetype i = 1;
    for (;; ++i) {
        check(i < line.size()); // an enclosed field is closed
        if (line[i] != QLatin1Char('"')) {
            field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            ++i;
        } else {
            break;
        }
    }
    *rest = line.mid(i + 1);
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString code(qsizetype(size / 2), Qt::Uninitialized); // every unit, a leading U+FEFF included
    std::memcpy(code.data(), data, std::size_t(code.size()) * 2);
    const QString field = exporting::IntroductionCsv::identificationField(code);
    QString rest;
    const QString cut = readField(field, &rest);
    check(rest.isEmpty());
    if (isSoundUtf16(code)) {
        qsizetype units = 0;
        const QList<uint> characters = code.toUcs4();
        for (qsizetype i = 0; i < std::min<qsizetype>(31, characters.size()); ++i)
            units += QChar::requiresSurrogates(characters[i]) ? 2 : 1;
        check(cut == code.left(units));
    } else {
        // Lone surrogates: at least 31 units (or all of them) and at most 62, whatever counts there.
        check(code.startsWith(cut) && cut.size() >= std::min<qsizetype>(31, code.size()) && cut.size() <= 62);
    }
    bool special = false;
    for (const QChar c : cut)
        special = special || QStringLiteral("\"'<>&,").contains(c);
    check(field.startsWith(QLatin1Char('"')) == special);

    for (const bool last : { false, true }) {
        const QByteArray line = exporting::IntroductionCsv::dataLine(code, last);
        check(line.endsWith(exporting::IntroductionCsv::LineBreak) != last);
        const QByteArray body = last ? line : line.chopped(exporting::IntroductionCsv::LineBreak.size());
        check(body == (field + QStringLiteral(",,,,,,,")).toUtf8());
        if (isSoundUtf16(code))
            check(fromUtf8(body) == field + QStringLiteral(",,,,,,,"));
        // One record of eight fields, unless the code itself holds a line break.
        if (!cut.contains(QLatin1Char('\r')) && !cut.contains(QLatin1Char('\n'))) {
            QString after;
            check(readField(fromUtf8(body), &after) == fromUtf8(cut.toUtf8()));
            check(after == QStringLiteral(",,,,,,,"));
        }
    }
    return 0;
}
