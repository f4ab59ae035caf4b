#pragma once

#include <QString>
#include <QtGlobal>

class QDialog;

// Thin services over everything that blocks, asks the operator or leaves the process.
// Production code reaches them through platform::services(); tests install doubles
// (tests/support/ServiceDoubles.h) so that nothing ever waits on a modal window.
namespace platform {

class MessageService {
public:
    virtual ~MessageService() = default;
    // ShowMessage: a plain modal box with OK.
    virtual void showMessage(const QString &text) = 0;
    // MessageDlg without an icon, with Yes and Cancel; true when the operator answers Yes.
    virtual bool askYesCancel(const QString &text) = 0;
    // The modal error box of the default exception dialog.
    virtual void showError(const QString &text) = 0;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The open-file dialog; an empty result means the operator cancelled.
    virtual QString openFileName() = 0;
};

class LauncherService {
public:
    virtual ~LauncherService() = default;
    // Starts the executable again (verb "Open", no parameters); the result is not checked.
    virtual void restartExecutable() = 0;
};

class SleepService {
public:
    virtual ~SleepService() = default;
    virtual void sleepMs(qint64 milliseconds) = 0;
};

class ModalService {
public:
    virtual ~ModalService() = default;
    // Shows a modal window (the report preview) and returns when it is closed.
    virtual void execModal(QDialog &dialog) = 0;
};

struct Services {
    MessageService *messages = nullptr;
    FileDialogService *fileDialog = nullptr;
    LauncherService *launcher = nullptr;
    SleepService *sleep = nullptr;
    ModalService *modal = nullptr;
};

// The services in force; the real ones unless a test installed others.
const Services &services();
// Installs services; null members keep the real implementation. Returns the previous set.
Services installServices(const Services &replacement);

MessageService &messages();
// The width a message box keeps so that the title bar shows its caption whole.
int captionRoom(const QString &caption);
FileDialogService &fileDialog();
LauncherService &launcher();
SleepService &sleeper();
ModalService &modal();

} // namespace platform
