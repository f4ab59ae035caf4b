#include "common/TextCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A mark file: decoded by its byte-order mark, as UTF-8 or as Windows-1251, then split
// into lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = common::splitLines(common::decodeTextFile(bytes));
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\n')))
            __builtin_trap();
    return 0;
}
