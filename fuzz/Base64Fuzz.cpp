#include "common/Base64.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Settings values as config.ini holds them: any text decodes; text of characters up to
// U+00FF comes back from its encoding unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString latin1 = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    common::DecodeBase64(latin1);
    common::DecodeBase64(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (common::DecodeBase64(common::EncodeBase64(latin1)) != latin1)
        __builtin_trap();
    return 0;
}
