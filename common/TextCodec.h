#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace common
