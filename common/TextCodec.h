#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace common {

// Text of the operators' ANSI code page (Windows-1251).
QString decodeAnsi(const QByteArray &bytes);
QByteArray encodeAnsi(const QString &text);
// Whether the code page has every character of the text; encodeAnsi writes one substitute
// byte for each character it lacks.
bool holdsAnsi(const QString &text);

// A text file's content: the byte-order mark decides UTF-8, UTF-16 LE or UTF-16 BE;
// without one, UTF-8 when the bytes are valid UTF-8, else the ANSI code page.
QString decodeTextFile(const QByteArray &bytes);

// Lines split at CR LF, LF and CR. A break at the very end adds no line; empty lines
// inside stay; nothing is trimmed.
QStringList splitLines(const QString &text);

// Calls take(line, length) for each line of the characters [text, text + size), split as
// splitLines splits them.
template <typename Char, typename Take> void forEachLine(const Char *text, qsizetype size, Take &&take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const Char c = text[i];
        // Most characters of a line stand above both breaks.
        if (c > Char('\r') || (c != Char('\r') && c != Char('\n')))
            continue;
        take(text + start, i - start);
        if (c == Char('\r') && i + 1 < size && text[i + 1] == Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        take(text + start, size - start);
}

// A text file's content decoded as decodeTextFile decodes it, and its lines. A text of ASCII
// characters only (a file of mark codes, as a rule) stays in the file's own bytes rather than
// in a decoded copy of twice their size.
class TextFile {
public:
    explicit TextFile(QByteArray bytes);

    // Calls take(line) for each line, as splitLines(decodeTextFile(bytes)) gives them: a
    // QLatin1StringView when the text is ASCII, else a QStringView. Each view is valid while
    // the object lives.
    template <typename Take> void forEachLine(Take &&take) const
    {
        if (m_ascii) {
            common::forEachLine(m_bytes.constData() + m_start, m_bytes.size() - m_start,
                [&take](const char *line, qsizetype length) { take(QLatin1StringView(line, length)); });
        } else {
            common::forEachLine(reinterpret_cast<const char16_t *>(m_text.utf16()), m_text.size(),
                [&take](const char16_t *line, qsizetype length) { take(QStringView(line, length)); });
        }
    }

    // The file's bytes when its text is ASCII (the lines are views into them), else empty.
    const QByteArray &asciiBytes() const { return m_bytes; }

private:
    bool m_ascii = false;
    QByteArray m_bytes;
    // Where the text starts in m_bytes: after a UTF-8 byte-order mark.
    qsizetype m_start = 0;
    QString m_text;
};

} // namespace common
