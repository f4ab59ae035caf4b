#pragma once

#include <QString>

namespace common {

// The folder of the executable's own path, with its trailing separator. Marking.mdb,
// config.ini and label/ are found there.
QString executableFolder();

// Points the executable folder elsewhere (tests); an empty path restores the real one.
void setExecutableFolder(const QString &folder);

} // namespace common
