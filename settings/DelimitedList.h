#pragma once

#include <QString>
#include <QStringList>

namespace settings {

// The items of a delimited list, as the settings screen reads its saved group codes: commas
// and blanks (any character up to the space) separate items, a double quote encloses an item
// that holds them, and "" inside quotes stands for one quote. A comma with nothing after it
// still ends an empty item.
QStringList delimitedItems(const QString &text);

} // namespace settings
