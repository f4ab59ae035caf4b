#include "common/ExecutableFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace common {
namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QString executableFolder()
{
    if (!overrideFolder().isEmpty())
        return withSeparator(overrideFolder());
    return withSeparator(QCoreApplication::applicationDirPath());
}

void setExecutableFolder(const QString &folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

} // namespace common
