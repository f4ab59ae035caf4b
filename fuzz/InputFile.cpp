#include "fuzz/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fuzzing {

const QString &inputFolder()
{
    static const QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/quillory-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/quillory-fuzz-XXXXXX"));
    static const QString path = folder.path() + QLatin1Char('/');
    return path;
}

QString writeInputFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = inputFolder() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

} // namespace fuzzing
