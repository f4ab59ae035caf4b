/*
 * Converts between bytes and text. It handles the ANSI code page in both directions, decodes a
 * text file's bytes by its byte-order mark or by trying UTF-8 first, and splits text into lines.
 * TextFile checks whether a file is ASCII before decoding it, so an ASCII file keeps its own bytes
 * and only other files are decoded.
 */
#include "common/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace common {

QString decodeAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
}

QByteArray encodeAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

bool holdsAnsi(const QString &text)
{
    // A character the code page lacks comes back as the substitute, so the round trip no longer
    // equals the input.
    return decodeAnsi(encodeAnsi(text)) == text;
}

QString decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are decoded again, from the start, as the ANSI code page.
    if (!utf8.hasError())
        return text;
    return decodeAnsi(bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(reinterpret_cast<const char16_t *>(text.utf16()), text.size(),
        [&lines](const char16_t *line, qsizetype length) {
            // Each line is copied out of the text into its own QString.
            lines.append(QString(reinterpret_cast<const QChar *>(line), length));
        });
    return lines;
}

TextFile::TextFile(QByteArray bytes)
{
    // ASCII reads the same under every decoding without a byte-order mark, and under a UTF-8
    // one after it; the UTF-16 marks are no ASCII.
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char *const data = bytes.constData();
    // ORs every byte together, so the result stays below 0x80 only if each byte does. For example,
    // 0x41 0xE9 gives 0xE9 and is decoded. An empty text after the mark gives 0 and counts as
    // ASCII.
    unsigned char any = 0;
    for (qsizetype i = start; i < bytes.size(); ++i)
        any |= static_cast<unsigned char>(data[i]);
    if (any < 0x80) {
        m_ascii = true;
        m_start = start;
        // The buffer is moved, not decoded, so forEachLine can later give views into it.
        m_bytes = std::move(bytes);
    } else {
        m_text = decodeTextFile(bytes);
    }
}

} // namespace common
