#include "export/IntroductionCsv.h"

#include "export/FileNamePart.h"

#include <algorithm>

namespace exporting::IntroductionCsv {
namespace {

constexpr int IdentificationLength = 31;
const QByteArray EmptyFieldBytes = QByteArrayLiteral(",,,,,,,");
const QString Quote = QStringLiteral("\"");

bool needsEnclosing(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case u'<':
    case u'>':
    case u'&':
    case u',':
        return true;
    default:
        return false;
    }
}

bool needsEnclosing(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return needsEnclosing(c); });
}

// The first `count` characters. A character beyond U+FFFF, two UTF-16 units, is one
// character: cut in half it would reach the file as a replacement character.
QString firstCharacters(const QString &text, int count)
{
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        const bool pair
            = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

} // namespace

QString identificationField(const QString &code)
{
    QString text = firstCharacters(code, IdentificationLength);
    text.replace(Quote, QStringLiteral("\"\""));
    return needsEnclosing(text) ? Quote + text + Quote : text;
}

QByteArray headerLines(const QString &inn)
{
    return QStringLiteral("ИНН участника оборота,Версия").toUtf8() + LineBreak + inn.toUtf8()
        + QByteArrayLiteral(",2") + LineBreak
        + QStringLiteral("КИ,КИТУ,Страна производства,Дата регистрации ДТ,Регистрационный номер ДТ,"
                         "Вид документа подтверждающего соответствие,"
                         "Номер документа подтверждающего соответствие,"
                         "Дата документа подтверждающего соответствие")
              .toUtf8()
        + LineBreak;
}

QByteArray dataLine(const QString &code, bool lastOfFile)
{
    QByteArray line;
    appendDataLine(line, code, lastOfFile);
    return line;
}

void appendDataLine(QByteArray &bytes, const QString &code, bool lastOfFile)
{
    // Codes are ASCII as a rule: their characters go in as they are, enclosed and with their
    // double quotes doubled when one of them asks for it.
    const qsizetype length = std::min<qsizetype>(code.size(), IdentificationLength);
    const ushort *const units = code.utf16();
    bool ascii = true;
    qsizetype quotes = 0;
    bool enclose = false;
    for (qsizetype i = 0; i < length && ascii; ++i) {
        ascii = units[i] < 0x80;
        quotes += units[i] == u'"';
        enclose = enclose || needsEnclosing(QChar(units[i]));
    }
    if (ascii) {
        const qsizetype start = bytes.size();
        bytes.resize(start + length + quotes + (enclose ? 2 : 0));
        char *out = bytes.data() + start;
        if (enclose)
            *out++ = '"';
        for (qsizetype i = 0; i < length; ++i) {
            if (units[i] == u'"')
                *out++ = '"';
            *out++ = static_cast<char>(units[i]);
        }
        if (enclose)
            *out = '"';
    } else {
        bytes += identificationField(code).toUtf8();
    }
    bytes += EmptyFieldBytes;
    if (!lastOfFile)
        bytes += LineBreak;
}

// Joined, not formatted: an INN may itself hold "%1".
QString singleFileName(const QString &inn)
{
    return QStringLiteral("mark_") + inn + QStringLiteral(".csv");
}

QString splitFileName(const QString &inn, int k)
{
    return QStringLiteral("mark_") + inn + QLatin1Char('_') + QString::number(k) + QStringLiteral(".csv");
}

QString unsafeInnReason(const QString &inn)
{
    // A NUL would cut the file name short, a line break would add lines to the document.
    if (holdsControlCharacter(inn))
        return QStringLiteral(
            "ИНН не может содержать переводы строк, табуляцию и другие управляющие символы");
    // The INN becomes part of a file name: a separator could lead out of the executable folder.
    if (inn.contains(QLatin1Char('/')) || inn.contains(QLatin1Char('\\')))
        return QStringLiteral("ИНН не может содержать символы / и \\");
    if (inn == QLatin1String(".") || inn == QLatin1String(".."))
        return QStringLiteral("ИНН не может быть \".\" или \"..\"");
    return {};
}

} // namespace exporting::IntroductionCsv
