#pragma once

#include <QString>

// The settings values' codec: standard Base64 of the characters taken as bytes.
// A plain encoding, not a protection.
namespace common {

inline const QString b64alphabet
    = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

QString EncodeChunk(QStringView group);
QString DecodeChunk(QStringView group);

// Whether every character of the text lies in U+0000 to U+00FF, which the codec holds.
bool holdsEveryCharacter(QStringView text);
// Characters above U+00FF cannot be held; each is encoded as "?".
QString EncodeBase64(const QString &text);
// A length that is not a multiple of 4 decodes to the empty text; characters outside
// the alphabet, "=" included, count as six zero bits.
QString DecodeBase64(const QString &text);

} // namespace common
