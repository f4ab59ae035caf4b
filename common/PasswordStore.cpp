#include "common/PasswordStore.h"

#include "common/ExecutableFolder.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QHash>
#include <QSet>

namespace common {
namespace {

const QString Service = QStringLiteral("Quillory");

// Installations beside each other keep their own password, as they keep their own config.ini.
QString entryKey()
{
    return QStringLiteral("SQL Server password ") + common::executableFolder();
}

QHash<QString, QString> &keptForThisRun()
{
    static QHash<QString, QString> kept;
    return kept;
}

// Entries this run has seen the store hold: only those need asking it to remove them.
QSet<QString> &knownInStore()
{
    static QSet<QString> known;
    return known;
}

// The jobs are asynchronous; the screens need the answer before they go on.
void runToEnd(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setKey(entryKey());
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

std::optional<QString> readStoredPassword()
{
    const auto kept = keptForThisRun().constFind(entryKey());
    if (kept != keptForThisRun().constEnd())
        return *kept;
    QKeychain::ReadPasswordJob job(Service);
    runToEnd(job);
    if (job.error() == QKeychain::EntryNotFound)
        knownInStore().remove(entryKey());
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    knownInStore().insert(entryKey());
    return job.textData();
}

bool storePassword(const QString &password)
{
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(password);
    runToEnd(job);
    if (job.error() != QKeychain::NoError) {
        keptForThisRun().insert(entryKey(), password);
        return false;
    }
    keptForThisRun().remove(entryKey());
    knownInStore().insert(entryKey());
    return true;
}

void removeStoredPassword()
{
    keptForThisRun().remove(entryKey());
    if (!knownInStore().contains(entryKey()))
        return;
    QKeychain::DeletePasswordJob job(Service);
    runToEnd(job);
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        knownInStore().remove(entryKey());
}

} // namespace common
