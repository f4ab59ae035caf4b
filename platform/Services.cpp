#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QThread>

namespace platform {
namespace {

QWidget *activeParent() { return QApplication::activeWindow(); }

// No application title is set, so boxes carry the executable's name as caption.
QString boxCaption() { return QCoreApplication::applicationName(); }

class RealMessages final : public MessageService {
public:
    void showMessage(const QString &text) override
    {
        // Plain messages carry no icon.
        QMessageBox box(QMessageBox::NoIcon, boxCaption(), text, QMessageBox::Ok, activeParent());
        box.exec();
    }
    bool askYesCancel(const QString &text) override
    {
        return QMessageBox::question(activeParent(), boxCaption(), text,
                                     QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    void showError(const QString &text) override
    {
        QMessageBox::critical(activeParent(), boxCaption(), text, QMessageBox::Ok);
    }
};

class RealFileDialog final : public FileDialogService {
public:
    QString openFileName() override { return QFileDialog::getOpenFileName(activeParent()); }
};

class RealLauncher final : public LauncherService {
public:
    void restartExecutable() override
    {
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    }
};

class RealSleep final : public SleepService {
public:
    void sleepMs(qint64 milliseconds) override
    {
        if (milliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
};

class RealModal final : public ModalService {
public:
    void execModal(QDialog &dialog) override { dialog.exec(); }
};

Services &current()
{
    static RealMessages messages;
    static RealFileDialog fileDialog;
    static RealLauncher launcher;
    static RealSleep sleep;
    static RealModal modal;
    static Services installed{&messages, &fileDialog, &launcher, &sleep, &modal};
    return installed;
}

Services &realOnes()
{
    static Services real = current();
    return real;
}

} // namespace

const Services &services() { return current(); }

Services installServices(const Services &replacement)
{
    const Services previous = current();
    const Services &real = realOnes();
    Services &now = current();
    now.messages = replacement.messages ? replacement.messages : real.messages;
    now.fileDialog = replacement.fileDialog ? replacement.fileDialog : real.fileDialog;
    now.launcher = replacement.launcher ? replacement.launcher : real.launcher;
    now.sleep = replacement.sleep ? replacement.sleep : real.sleep;
    now.modal = replacement.modal ? replacement.modal : real.modal;
    return previous;
}

MessageService &messages() { return *current().messages; }
FileDialogService &fileDialog() { return *current().fileDialog; }
LauncherService &launcher() { return *current().launcher; }
SleepService &sleeper() { return *current().sleep; }
ModalService &modal() { return *current().modal; }

} // namespace platform
