#include "common/ProfileFile.h"

#include "platform/Error.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// config.ini as another program or a damaged disk may leave it: read, then written in place.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    common::ProfileFile profile(path);
    const QString section = QStringLiteral("Main");
    for (const char *key : { "LableFromat", "LableFromat1", "ServerName", "" }) {
        const QString value = profile.readString(section, QString::fromLatin1(key), QStringLiteral("-"));
        if (value.size() > common::ProfileFile::MaxValueLength)
            __builtin_trap();
        profile.readBool(section, QString::fromLatin1(key), false);
    }
    try {
        profile.writeString(section, QStringLiteral("LableFromat"), QStringLiteral("3"));
    } catch (const platform::Error &) {
        return 0;
    }
    if (profile.readString(section, QStringLiteral("LableFromat"), QString()) != QLatin1String("3"))
        __builtin_trap();
    return 0;
}
