#pragma once

#include <QString>

#include <optional>

namespace common {

// A whole number read from a text, as the screens read counts, indexes and running numbers.
// Any other text raises common::Error "'<text>' is not a valid integer value" for the
// error box; surrounding blanks are allowed.
int StrToInt(const QString &text);
// The same in 64 bits, for running numbers.
qint64 StrToInt64(const QString &text);

// The whole number a stored REAL holds; nothing when it is not finite, has a fraction or
// lies beyond 2^53, where a REAL no longer holds every whole number.
std::optional<qint64> wholeNumber(double value);
// The decimal text of a stored REAL that holds a whole number ("41", not "41.0" or
// "4.1e+01"); nothing when the value is not finite, has a fraction or lies beyond 2^53,
// where a REAL no longer holds every whole number.
std::optional<QString> wholeNumberText(double value);
// The text of any stored REAL, as the grids and the running number show it: a whole number
// within 2^53 as wholeNumberText gives it, any other value as Qt's SQLite driver gives it (the
// shortest text that reads back as the same double: "0.1", "1e+20", "9007199254740994").
QString realText(double value);

} // namespace common
