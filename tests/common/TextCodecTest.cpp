/*
 * Tests the decoding of imported text files. decodeTextFile picks the encoding from a byte order
 * mark, otherwise uses UTF-8 when the bytes are valid UTF-8, and otherwise uses a single-byte code
 * page. splitLines breaks at CR, LF or CRLF. TextFile::forEachLine must give the same lines as
 * splitLines(decodeTextFile(...)), and it hands pure-ASCII content to its callback as
 * QLatin1StringView.
 */
#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <type_traits>

using common::decodeTextFile;
using common::splitLines;

TEST(TextCodec, ByteOrderMarkDecidesTheEncoding)
{
    // The literal is split because a hex escape in C++ swallows every following hex digit, so
    // "\x1d01" would be read as a single escape.
    const QString expected = QStringLiteral("Код\x1d"
                                            "01");
    const QByteArray utf8 = expected.toUtf8();
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Builds UTF-16 little- and big-endian copies after their marks; every character here fits in
    // one code unit.
    for (QChar c : expected) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF" + utf8), expected);
    // Without a mark, bytes that are valid UTF-8 are read as UTF-8.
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
    // A trailing break adds no empty last line, but a break right after another break does; "\n\r"
    // counts as two breaks, unlike "\r\n", and blanks inside a line are kept.
    for (const auto &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextCodec, BinaryGarbageDecodesWithoutFailing)
{
    QByteArray garbage;
    // Because 7919 is odd, multiplying by it is a bijection modulo 256, so each run of 256 bytes
    // holds every byte value, CR and LF included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    const QString text = decodeTextFile(garbage);
    EXPECT_FALSE(text.isEmpty());
    // No exact text is asserted, only that decoding produced content and that line breaks survived
    // it.
    EXPECT_GT(splitLines(text).size(), 1);
}

TEST(TextCodec, TextFileGivesTheLinesOfTheDecodedTextAndKeepsAsciiInItsBytes)
{
    const struct {
        QByteArray bytes;
        QStringList lines;
        bool ascii;
    } cases[] = {
        { "", {}, true },
        { "a\r\nb\r\n", { "a", "b" }, true },
        { "\xEF\xBB\xBF", {}, true },
        { "\xEF\xBB\xBF"
          "a\rb\n\n",
            { "a", "b", "" }, true },
        { QByteArray("0\x1d'\"<>&\0z\n", 10), { QString::fromLatin1("0\x1d'\"<>&\0z", 9) }, true },
        { "\xEF\xBB\xBF"
          "\xd0\x9a\xd0\xbe\xd0\xb4\n\r",
            { "Код", "" }, false },
        { "\xca\xee\xe4\r\n1", { "Код", "1" }, false },
        { QByteArray("\xFF\xFE"
                     "a\0\r\0\n\0b\0",
              10),
            { "a", "b" }, false },
    };
    for (const auto &c : cases) {
        QStringList lines;
        bool ascii = true;
        // The callback takes auto so the view type TextFile passes can be checked; ascii stays
        // true only if every line arrived as QLatin1StringView.
        common::TextFile(c.bytes).forEachLine([&](auto line) {
            ascii = ascii && std::is_same_v<decltype(line), QLatin1StringView>;
            lines << line.toString();
        });
        EXPECT_EQ(lines, c.lines) << c.bytes.toHex().toStdString();
        EXPECT_EQ(lines, splitLines(decodeTextFile(c.bytes))) << c.bytes.toHex().toStdString();
        // With no lines the callback never runs, so ascii would stay true whatever path was taken.
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(ascii, c.ascii) << c.bytes.toHex().toStdString();
        }
    }
}
