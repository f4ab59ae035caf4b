/*
 * Checks StrToInt and StrToInt64 against one table. Both accept an optional sign and decimal
 * digits with blanks around them, and throw common::Error for anything else, including any text
 * after an embedded NUL. Only the 32-bit reader rejects a value past the int range.
 */
#include "common/WholeNumber.h"
#include "common/Error.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

template <typename Read>
auto readOrNothing(Read read, const QString &text) -> std::optional<decltype(read(text))>
{
    try {
        return read(text);
    } catch (const common::Error &) {
        return std::nullopt;
    }
}

QString withNul(const char *before, const char *after)
{
    // Builds a QString with a NUL inside, which a single C string literal passed to fromLatin1
    // would cut short.
    return QString::fromLatin1(before) + QChar(0) + QString::fromLatin1(after);
}

} // namespace

TEST(WholeNumber, ReadsASignedDecimalTextWithBlanksAroundAndNothingElse)
{
    struct Case {
        QString text;
        std::optional<qint64> value; // both readers; nothing: both raise the conversion error
    };
    const Case cases[] = {
        { "42", 42 },
        { " -7\t", -7 },
        { "+5", 5 },
        { "-2147483648", -2147483648LL },
        { "", std::nullopt },
        { "4 2", std::nullopt },
        { "0x10", std::nullopt },
        { "1.0", std::nullopt },
        // What follows a NUL is part of the text, too: a group id "6<NUL>x" is no whole number.
        { withNul("6", "x"), std::nullopt },
        { withNul("42", ""), std::nullopt },
        { withNul("", "42"), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(readOrNothing(common::StrToInt64, c.text), c.value);
        EXPECT_EQ(readOrNothing(common::StrToInt, c.text),
            c.value ? std::optional<int>(int(*c.value)) : std::optional<int>());
    }
    // One past the largest int is out of range for StrToInt but fine for StrToInt64.
    EXPECT_EQ(readOrNothing(common::StrToInt, QStringLiteral("2147483648")), std::nullopt);
    EXPECT_EQ(readOrNothing(common::StrToInt64, QStringLiteral("2147483648")), 2147483648LL);
}
