#pragma once

#include <QString>

namespace common {

// A whole number read from a text, as the screens read counts, indexes and running numbers.
// Any other text raises platform::Error "'<text>' is not a valid integer value" for the
// error box; surrounding blanks are allowed.
int StrToInt(const QString &text);

} // namespace common
