/*
 * Checks common::EncodeBase64 and DecodeBase64 on fixed pairs, on encoded text whose length is not
 * a multiple of four, on characters outside the Base64 alphabet, on all 256 Latin-1 values, and on
 * text beyond Latin-1.
 */
#include "common/Base64.h"

#include <gtest/gtest.h>

using common::DecodeBase64;
using common::EncodeBase64;

TEST(Base64, EncodesAndDecodesKnownValues)
{
    const struct {
        const char16_t *plain;
        const char16_t *encoded;
    } cases[] = {
        { u"", u"" },
        { u"5", u"NQ==" },
        { u"-1", u"LTE=" },
        { u"abc", u"YWJj" },
        { u"PDF-printer", u"UERGLXByaW50ZXI=" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeBase64(QString::fromUtf16(c.plain)), QString::fromUtf16(c.encoded));
        EXPECT_EQ(DecodeBase64(QString::fromUtf16(c.encoded)), QString::fromUtf16(c.plain));
    }
}

TEST(Base64, WrongLengthDecodesToEmpty)
{
    // Each input has a length that is not a multiple of four (1, 1, 3, 5 and 6), so decoding
    // yields an empty string.
    for (const char *text : { "5", "0", "NQ=", "NQ==A", "LTE=LT" })
        EXPECT_TRUE(DecodeBase64(QString::fromLatin1(text)).isEmpty()) << text;
}

TEST(Base64, CharactersOutsideTheAlphabetCountAsZeroBits)
{
    // "*" stands where "A" would: both add nothing.
    EXPECT_EQ(DecodeBase64(QStringLiteral("*Q==")), DecodeBase64(QStringLiteral("AQ==")));
    EXPECT_EQ(DecodeBase64(QStringLiteral("Y*Jj")), DecodeBase64(QStringLiteral("YAJj")));
}

TEST(Base64, RoundTripsEveryByteValue)
{
    QString all;
    for (int c = 0; c <= 0xFF; ++c)
        all.append(QChar(char16_t(c)));
    // Dropping 0 to 5 characters from the end gives lengths 256 down to 251, which covers every
    // remainder mod 3 and so every padding case.
    for (int n = 0; n < 6; ++n) {
        const QString text = all.left(all.size() - n);
        EXPECT_EQ(DecodeBase64(EncodeBase64(text)), text);
    }
}

TEST(Base64, CharactersAboveLatin1AreHeldAsQuestionMarks)
{
    // Each character above 0xFF is stored as a question mark, so only the digit survives the round
    // trip.
    EXPECT_EQ(DecodeBase64(EncodeBase64(QStringLiteral("Принтер1"))), QStringLiteral("???????1"));
}
