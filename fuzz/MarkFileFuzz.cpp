#include "common/TextCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A mark file: decoded by its byte-order mark, as UTF-8 or as Windows-1251, then split
// into lines; the lines the loading screen takes from the file's text are the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = common::splitLines(common::decodeTextFile(bytes));
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\n')))
            __builtin_trap();
    qsizetype at = 0;
    common::TextFile(QByteArray(bytes)).forEachLine([&](auto line) {
        if (at >= lines.size() || lines.at(at++) != line)
            __builtin_trap();
    });
    if (at != lines.size())
        __builtin_trap();
    return 0;
}
