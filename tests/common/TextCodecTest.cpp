#include "common/TextCodec.h"

#include <gtest/gtest.h>

using common::decodeTextFile;
using common::splitLines;

TEST(TextCodec, ByteOrderMarkDecidesTheEncoding)
{
    const QString expected = QStringLiteral("Код\x1d"
                                            "01");
    const QByteArray utf8 = expected.toUtf8();
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : expected) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF" + utf8), expected);
    EXPECT_EQ(decodeTextFile(utf8), expected);
    EXPECT_EQ(decodeTextFile(le), expected);
    EXPECT_EQ(decodeTextFile(be), expected);
    // Not valid UTF-8: the operators' ANSI code page.
    EXPECT_EQ(decodeTextFile("\xca\xee\xe4\x1d"
                             "01"),
        expected);
}

TEST(TextCodec, SplitsLinesAtEveryBreakKeepingInnerBlankLines)
{
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        { "", {} },
        { "a", { "a" } },
        { "a\r\nb\r\nc\r\n", { "a", "b", "c" } },
        { "a\nb\rc", { "a", "b", "c" } },
        { "a\n\nb\n", { "a", "", "b" } },
        { "a\r\n\r\n", { "a", "" } },
        { "\n", { "" } },
        { " a \t\n", { " a \t" } },
        { "a\n\r b", { "a", "", " b" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextCodec, BinaryGarbageDecodesWithoutFailing)
{
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    const QString text = decodeTextFile(garbage);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_GT(splitLines(text).size(), 1);
}
