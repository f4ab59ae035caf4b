#pragma once

#include "platform/Services.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// Test doubles of every platform service, installed for the lifetime of the object.
// They record what the program showed and answer what it asked, so no test blocks.
class ServiceDoubles final : public platform::MessageService,
                             public platform::FileDialogService,
                             public platform::LauncherService,
                             public platform::SleepService,
                             public platform::ModalService {
public:
    ServiceDoubles();
    ~ServiceDoubles() override;
    ServiceDoubles(const ServiceDoubles &) = delete;
    ServiceDoubles &operator=(const ServiceDoubles &) = delete;

    // What was shown, in order: plain messages, questions and errors each in its own list,
    // and all of them together in `shown` as "message: ...", "ask: ...", "error: ...".
    QStringList messagesShown;
    QStringList questionsAsked;
    QStringList errorsShown;
    QStringList shown;

    std::deque<bool> answers; // answers to askYesCancel; Yes when empty
    std::deque<QString> fileNames; // answers of the open-file dialog; cancel when empty
    int restarts = 0;
    QList<qint64> sleeps;
    int modalShown = 0;
    // Runs while a modal window is "open"; the window is then closed.
    std::function<void(QDialog &)> onModal;
    // Runs when a message box is shown (for order checks).
    std::function<void(const QString &)> onMessage;

    void showMessage(const QString &text) override;
    bool askYesCancel(const QString &text) override;
    void showError(const QString &text) override;
    QString openFileName() override;
    void restartExecutable() override;
    void sleepMs(qint64 milliseconds) override;
    void execModal(QDialog &dialog) override;

    void clear();

private:
    platform::Services m_previous;
};
