#include "common/Error.h"
#include "common/ProfileFile.h"
#include "common/TextCodec.h"
#include "fuzz/InputFile.h"

#include <cstddef>
#include <cstdint>

// config.ini as another program or a damaged disk may leave it: read, then written in place.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzing::writeInputFile(QStringLiteral("config.ini"), data, size);
    if (path.isEmpty())
        return 0;

    common::ProfileFile profile(path);
    const QString section = QStringLiteral("Main");
    const QStringList keys { QStringLiteral("LableFromat"), QStringLiteral("LableFromat1"),
        QStringLiteral("ServerName"), QString() };
    const QList<std::optional<QString>> before = profile.readValues(section, keys);
    for (const std::optional<QString> &value : before) {
        if (value && value->size() > common::ProfileFile::MaxValueLength)
            __builtin_trap();
        common::ProfileFile::isOnText(value.value_or(QString()), false);
    }
    // One key read alone finds what the reading of several found.
    if (profile.readString(section, keys[1], QStringLiteral("-")) != before[1].value_or(QStringLiteral("-")))
        __builtin_trap();
    profile.readBool(section, keys[1], false);

    try {
        profile.writeString(section, keys[0], QStringLiteral("3"));
    } catch (const common::Error &) {
        return 0;
    }
    const QList<std::optional<QString>> after = profile.readValues(section, keys);
    if (after[0] != QStringLiteral("3"))
        __builtin_trap();
    // The other keys keep their values, where the code page can hold them at all.
    for (qsizetype k = 1; k < keys.size(); ++k) {
        const bool representable
            = !before[k] || common::decodeAnsi(common::encodeAnsi(*before[k])) == *before[k];
        if (representable && after[k] != before[k])
            __builtin_trap();
    }
    return 0;
}
