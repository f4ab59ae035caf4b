#pragma once

#include <QString>

// The names in config.ini. The misspelling "Lable" is the file's own and stays.
namespace common::keys {

inline const QString Section = QStringLiteral("settings");
inline const QString FileName = QStringLiteral("config.ini");

inline const QString LabelFormat = QStringLiteral("LableFromat");             // Base64, index or "-1"
inline const QString Printer = QStringLiteral("LableFromat1");                // Base64
inline const QString MicroinvestOn = QStringLiteral("LableFromat2");          // switch
inline const QString SqlServer = QStringLiteral("LableFromat4");              // Base64
inline const QString SqlUser = QStringLiteral("LableFromat5");                // Base64
inline const QString SqlPassword = QStringLiteral("LableFromat6");            // Base64 (legacy)
inline const QString SqlDatabase = QStringLiteral("LableFromat7");            // Base64
inline const QString RollControl = QStringLiteral("LableFromat8");            // switch
inline const QString LabelsPerRoll = QStringLiteral("LableFromat9");          // Base64
inline const QString PauseMinutes = QStringLiteral("LableFromat10");          // Base64
inline const QString ModelBeforeNumber = QStringLiteral("LableFromat11");     // switch
inline const QString GroupCodes = QStringLiteral("LableFromat12");            // plain
inline const QString GroupTreeShown = QStringLiteral("LableFromat13");        // plain

} // namespace common::keys
