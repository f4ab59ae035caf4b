#include "common/WholeNumber.h"

#include "platform/Error.h"

namespace common {

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace common
