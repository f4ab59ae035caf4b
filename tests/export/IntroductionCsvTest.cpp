/*
 * Checks the static helpers of IntroductionCsv. The identification field keeps the code's first 31
 * characters, counting a character beyond U+FFFF once. It is wrapped in double quotes, with inner
 * quotes doubled, when the cut field holds a comma, double quote, apostrophe, <, > or &. Data
 * lines add seven empty fields and end in CR LF unless they close the file. File names keep the
 * INN as typed, and INNs that could leave the folder get a refusal reason.
 */
#include "export/IntroductionCsv.h"

#include <gtest/gtest.h>

using namespace exporting;

namespace {

// One parameter: the test's name, the raw code, and the field expected from it.
struct FieldCase {
    const char *name;
    QString code;
    QString field;
};

// Lets gtest name a case by its name instead of dumping the QStrings' bytes.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class IdentificationField : public ::testing::TestWithParam<FieldCase> { };

const QString Gs = QStringLiteral("\x1d");
const QString Astral = QString::fromUtf8("\xf0\x9f\x98\x80"); // U+1F600, two UTF-16 units

} // namespace

TEST_P(IdentificationField, TakesThirtyOneCharactersAndQuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(IntroductionCsv::identificationField(GetParam().code), GetParam().field);
    // The document's line takes the same field, whichever way it is built.
    EXPECT_EQ(IntroductionCsv::dataLine(GetParam().code, true), GetParam().field.toUtf8() + ",,,,,,,");
}

// QuoteAtCharacter31 has 30 x's and a quote as its 31 characters, so the cut field ends in a
// quote, which is doubled and quoted. QuoteAfterCharacter31 has its quote and comma past the cut,
// so nothing is quoted.
INSTANTIATE_TEST_SUITE_P(Cases, IdentificationField,
    ::testing::Values(FieldCase { "Plain", "0104650117240408215Qbag!" + Gs + "93Zjqw" + Gs + "9100",
                          "0104650117240408215Qbag!" + Gs + "93Zjqw" },
        FieldCase { "Short", "01046501", "01046501" }, FieldCase { "Empty", "", "" },
        FieldCase { "Comma", "0104650117240408215a,b", "\"0104650117240408215a,b\"" },
        FieldCase { "DoubleQuote", "0104650117240408215a\"b\"", "\"0104650117240408215a\"\"b\"\"\"" },
        FieldCase { "Apostrophe", "0104650117240408215a'b", "\"0104650117240408215a'b\"" },
        FieldCase { "Less", "21a<b", "\"21a<b\"" }, FieldCase { "Greater", "21a>b", "\"21a>b\"" },
        FieldCase { "Ampersand", "21a&b", "\"21a&b\"" },
        FieldCase { "QuoteAtCharacter31", QString(30, 'x') + "\"yyy", "\"" + QString(30, 'x') + "\"\"\"" },
        FieldCase { "QuoteAfterCharacter31", QString(31, 'x') + "\",", QString(31, 'x') },
        FieldCase { "NothingElseEscaped", "21 a;b\tc|d\\e%1", "21 a;b\tc|d\\e%1" },
        FieldCase { "CyrillicCountsCharacters", QString(40, QChar(0x0416)), QString(31, QChar(0x0416)) },
        // A character beyond U+FFFF is one character, never cut in half.
        FieldCase { "AstralAtCharacter31", QString(30, 'x') + Astral + "yz", QString(30, 'x') + Astral },
        FieldCase { "AstralCountsOnce", Astral.repeated(40), Astral.repeated(31) }),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// dataLine's second argument says whether the line ends the file; false adds CR LF. Lines are
// UTF-8, so two U+0416 characters become four bytes.
TEST(IntroductionCsvLines, EndInCrLfExceptTheFilesLastLine)
{
    EXPECT_EQ(IntroductionCsv::dataLine("21a,b", false), QByteArray("\"21a,b\",,,,,,,\r\n"));
    EXPECT_EQ(IntroductionCsv::dataLine("21ab", true), QByteArray("21ab,,,,,,,"));
    EXPECT_EQ(
        IntroductionCsv::dataLine(QString(2, QChar(0x0416)), true), QByteArray("\xd0\x96\xd0\x96,,,,,,,"));
    EXPECT_EQ(IntroductionCsv::dataLine(QString(30, 'x') + Astral + "yz", true),
        QByteArray(30, 'x') + "\xf0\x9f\x98\x80,,,,,,,");
}

// A space and a literal %1 in the INN stay untouched; split names add _ and the number.
TEST(IntroductionCsvNames, HoldTheInnAsTypedAndTheFileNumberInPlainDecimal)
{
    EXPECT_EQ(IntroductionCsv::singleFileName("7701 234%1"), "mark_7701 234%1.csv");
    EXPECT_EQ(IntroductionCsv::splitFileName("7701%1", 12), "mark_7701%1_12.csv");
    EXPECT_EQ(IntroductionCsv::splitFileName(" ", 1), "mark_ _1.csv");
}

// Refused are . and .. and any INN with a slash or backslash; three dots, a leading dot, Cyrillic
// or a colon pass.
TEST(IntroductionCsvNames, RefuseAnInnThatCouldLeaveTheFolder)
{
    for (const QString inn : { "..", ".", "../x", "a/b", "/", "a\\b", "\\" })
        EXPECT_FALSE(IntroductionCsv::unsafeInnReason(inn).isEmpty()) << inn.toStdString();
    EXPECT_EQ(IntroductionCsv::unsafeInnReason("a/b"), "ИНН не может содержать символы / и \\");
    for (const QString inn : { "7701234567", " ", "...", ".7", "ИНН", "a:b" })
        EXPECT_TRUE(IntroductionCsv::unsafeInnReason(inn).isEmpty()) << inn.toStdString();
}
