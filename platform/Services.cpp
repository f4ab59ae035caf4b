#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace platform {
namespace {

QWidget *activeParent()
{
    return QApplication::activeWindow();
}

// No application title is set, so boxes carry the executable's name as caption.
QString boxCaption()
{
    return QCoreApplication::applicationName();
}

// A box just wide enough for its text would cut its caption in the window manager's title
// bar ("Q…ry"): it is given the caption's room.
int showBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, boxCaption(), text, buttons, activeParent());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(
            new QSpacerItem(captionRoom(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
    return box.exec();
}

class RealMessages final : public MessageService {
public:
    void showMessage(const QString &text) override
    {
        // Plain messages and questions carry no icon.
        showBox(QMessageBox::NoIcon, text, QMessageBox::Ok);
    }
    bool askYesCancel(const QString &text) override
    {
        return showBox(QMessageBox::NoIcon, text, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    void showError(const QString &text) override { showBox(QMessageBox::Critical, text, QMessageBox::Ok); }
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
    static Services installed { &messages, &fileDialog, &launcher, &sleep, &modal };
    return installed;
}

Services &realOnes()
{
    static Services real = current();
    return real;
}

} // namespace

int captionRoom(const QString &caption)
{
    // Title bars draw their caption bold and larger than the screens' text, beside an icon
    // and three buttons.
    constexpr int TitleBarControls = 4 * 32;
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    title.setPointSizeF(std::max(title.pointSizeF(), 11.0));
    return QFontMetrics(title).horizontalAdvance(caption) + TitleBarControls;
}

const Services &services()
{
    return current();
}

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

MessageService &messages()
{
    return *current().messages;
}
FileDialogService &fileDialog()
{
    return *current().fileDialog;
}
LauncherService &launcher()
{
    return *current().launcher;
}
SleepService &sleeper()
{
    return *current().sleep;
}
ModalService &modal()
{
    return *current().modal;
}

} // namespace platform
