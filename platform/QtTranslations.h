#pragma once

class QCoreApplication;

namespace platform {

// Loads Qt's own Russian texts, so that standard dialogs and buttons speak the program's
// language whatever the desktop's locale. False when they are not installed.
bool installQtTranslations(QCoreApplication &application);

} // namespace platform
