#include "export/MicroinvestExchange.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>

// A stock quantity as the warehouse database's driver gives it (Store.qtty). Any text gives no
// number or a whole number within the 32-bit range; a number written the way a driver writes
// one gives its whole part, bounded by that range.
namespace {

constexpr double Largest = double(std::numeric_limits<qint32>::max());

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

qint64 expectedWhole(double value)
{
    return qint64(std::trunc(std::clamp(value, -Largest, Largest)));
}

// The C library's reading in the C locale, whatever locale the application set.
double readDouble(const QByteArray &text, const char **end)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *stop = nullptr;
    const double value = strtod_l(text.constData(), &stop, c);
    *end = stop;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    for (const QString &text :
        { QString::fromLatin1(bytes, qsizetype(size)), QString::fromUtf8(bytes, qsizetype(size)) }) {
        const std::optional<qint64> whole = exporting::wholeStock(text);
        if (!whole)
            continue;
        check(*whole >= -qint64(Largest) && *whole <= qint64(Largest));
        // Whatever it takes is a plain decimal number, the same in the C library's reading.
        const QByteArray latin = text.trimmed().toLatin1();
        const char *end = nullptr;
        const double value = readDouble(latin, &end);
        check(text.trimmed() == QString::fromLatin1(latin) && end == latin.constData() + latin.size());
        check(std::isfinite(value) && *whole == expectedWhole(value));
    }

    // A REAL from the input, in the texts a driver makes of it, blanks around included.
    if (size < sizeof(double) + 1)
        return 0;
    double value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    if (!std::isfinite(value))
        return 0;
    const QString texts[] = { QVariant(value).toString(), QString::number(value, 'g', 17),
        QString::number(value, 'f', data[0] % 8), QString::number(value, 'e', data[0] % 20) };
    for (const QString &written : texts) {
        const QString padded
            = QString(data[0] >> 6, QLatin1Char(' ')) + written + QString(data[0] >> 7, QLatin1Char('\t'));
        const std::optional<qint64> whole = exporting::wholeStock(padded);
        // Rounded to its last written digit, a value may lie beyond the largest REAL: no number.
        const char *end = nullptr;
        const double read = readDouble(written.toLatin1(), &end);
        check(std::isfinite(read) ? whole == expectedWhole(read) : !whole);
    }
    return 0;
}
