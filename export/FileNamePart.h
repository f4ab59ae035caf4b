#pragma once

#include <QStringView>

#include <algorithm>

// Texts of the operator or of the store that become part of a document's file name.
namespace exporting {

// A character of U+0000 to U+001F or U+007F: a NUL cuts a file name short, a line break
// starts a new line of whatever the text is written into.
inline bool holdsControlCharacter(QStringView text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace exporting
