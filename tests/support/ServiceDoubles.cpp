#include "ServiceDoubles.h"

ServiceDoubles::ServiceDoubles()
{
    m_previous = platform::installServices({ this, this, this, this, this });
}

ServiceDoubles::~ServiceDoubles()
{
    platform::installServices(m_previous);
}

void ServiceDoubles::showMessage(const QString &text)
{
    messagesShown << text;
    shown << QStringLiteral("message: ") + text;
    if (onMessage)
        onMessage(text);
}

bool ServiceDoubles::askYesCancel(const QString &text)
{
    questionsAsked << text;
    shown << QStringLiteral("ask: ") + text;
    if (answers.empty())
        return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ServiceDoubles::showError(const QString &text)
{
    errorsShown << text;
    shown << QStringLiteral("error: ") + text;
}

QString ServiceDoubles::openFileName()
{
    if (fileNames.empty())
        return {};
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

void ServiceDoubles::restartExecutable()
{
    ++restarts;
    shown << QStringLiteral("restart");
}

void ServiceDoubles::sleepMs(qint64 milliseconds)
{
    sleeps << milliseconds;
}

void ServiceDoubles::execModal(QDialog &dialog)
{
    ++modalShown;
    shown << QStringLiteral("modal");
    if (onModal)
        onModal(dialog);
}

void ServiceDoubles::clear()
{
    messagesShown.clear();
    questionsAsked.clear();
    errorsShown.clear();
    shown.clear();
    sleeps.clear();
    restarts = 0;
    modalShown = 0;
}
