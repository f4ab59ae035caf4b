#include "TempExeFolder.h"

#include "common/ExecutableFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <stdexcept>

TempExeFolder::TempExeFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    common::setExecutableFolder(m_dir.path());
}

TempExeFolder::~TempExeFolder()
{
    common::setExecutableFolder(QString());
}

QString TempExeFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

void TempExeFolder::copyLabelTemplates() const
{
    const QDir source(QCoreApplication::applicationDirPath() + QStringLiteral("/label"));
    QDir().mkpath(path() + QStringLiteral("label"));
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), path() + QStringLiteral("label/") + name);
}

void TempExeFolder::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(path() + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}
