#include "common/Error.h"
#include "common/WholeNumber.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

// Whole numbers read from texts (counts, running numbers, group ids). A text reads as a number
// exactly when it is an optional sign and decimal digits, blanks around allowed, and the value
// fits; the value is the decimal one. Anything else raises common::Error. A number written
// out reads back as itself.

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The rule above, digit by digit, with the bounds of T.
template <typename T> std::optional<T> expected(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        ++i;
    if (i == t.size())
        return std::nullopt;
    // Magnitudes up to the negative bound, which is one more than the positive one.
    using U = std::make_unsigned_t<T>;
    const U bound = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
    U value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const U digit = U(c - u'0');
        if (value > (bound - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? T(U(0) - value) : T(value);
}

template <typename T, typename Read> void compare(const QString &text, Read read)
{
    std::optional<T> got;
    try {
        got = read(text);
    } catch (const common::Error &) {
    }
    check(got == expected<T>(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    for (const QString &text :
        { QString::fromLatin1(bytes, qsizetype(size)), QString::fromUtf8(bytes, qsizetype(size)),
            QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2)) }) {
        compare<int>(text, common::StrToInt);
        compare<qint64>(text, common::StrToInt64);
    }

    qint64 number = 0;
    std::memcpy(&number, data, std::min(size, sizeof number));
    const QString blanks = QString::fromLatin1(" \t", size % 3);
    check(common::StrToInt64(blanks + QString::number(number) + blanks) == number);
    check(common::StrToInt(QString::number(qint32(number))) == qint32(number));
    return 0;
}
