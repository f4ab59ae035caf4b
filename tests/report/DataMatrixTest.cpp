#include "SymbolReader.h"

#include "platform/Error.h"
#include "report/DataMatrix.h"
#include "report/PreparedReport.h"
#include "report/ReportObjects.h"

#include <gtest/gtest.h>

namespace {

struct BracketCase {
    const char *raw;
    const char *bracketed;
};

void PrintTo(const BracketCase &c, std::ostream *os)
{
    *os << c.bracketed;
}

class Gs1BracketedTest : public testing::TestWithParam<BracketCase> { };

TEST_P(Gs1BracketedTest, SplitsAtGroupSeparatorsAndFixedLengthIdentifiers)
{
    EXPECT_EQ(report::gs1Bracketed(GetParam().raw), QByteArray(GetParam().bracketed));
}

INSTANTIATE_TEST_SUITE_P(Cases, Gs1BracketedTest,
    testing::Values(BracketCase { "010460123456789321abc\x1d"
                                  "91EE07\x1d"
                                  "92tail",
                        "[01]04601234567893[21]abc[91]EE07[92]tail" },
        // Without separators a variable identifier runs to the end.
        BracketCase { "010460123456789321abc91EE0792tail", "[01]04601234567893[21]abc91EE0792tail" },
        // Fixed-length identifiers are followed directly by the next one.
        BracketCase { "0104601234567893172501011012AB", "[01]04601234567893[17]250101[10]12AB" },
        BracketCase { "00123456789012345678", "[00]123456789012345678" },
        BracketCase { "8005000100\x1d"
                      "21X",
            "[8005]000100[21]X" },
        BracketCase { "3103000150", "[3103]000150" }, BracketCase { "2401", "[240]1" }));

TEST(Gs1Bracketed, RefusesWhatDoesNotBeginWithAnIdentifier)
{
    for (const QByteArray &raw : { QByteArray("Марка"), QByteArray("ABC"),
             QByteArray("01046\x1d\x1d"
                        "21x"),
             QByteArray("\x1d"
                        "0104601234567893"),
             QByteArray("5512"), QByteArray("21[91]x"), QByteArray("7") })
        EXPECT_THROW(report::gs1Bracketed(raw), platform::Error) << raw.toStdString();
}

// Draws a symbol alone on a white image, as a label object would.
QImage drawSymbol(const QByteArray &data, bool gs1, double moduleMm = 0.5, double dpi = 203)
{
    report::TfrxBarcode2DView view;
    view.setText(QString::fromUtf8(data));
    view.gs1 = gs1;
    view.moduleMm = moduleMm;
    view.setBounds(QRectF(2, 2, 30, 30));
    view.encode();
    report::PreparedPage page;
    page.paperSizeMm = QSizeF(34, 34);
    page.objects.push_back(view.clone());
    return page.toImage(dpi);
}

TEST(DataMatrix, Gs1SymbolReadsBackAsTheRawCodeWithGs1Identifier)
{
    const QByteArray withSeparators = sampleMarkCode();
    QByteArray withoutSeparators = withSeparators;
    withoutSeparators.replace('\x1d', "");
    for (const QByteArray &code : { withSeparators, withoutSeparators }) {
        const DecodedSymbol read = readDataMatrix(drawSymbol(code, true));
        ASSERT_TRUE(read.found);
        EXPECT_EQ(read.text, code);
        EXPECT_EQ(read.symbologyIdentifier, QStringLiteral("]d2"));
    }
}

TEST(DataMatrix, PlainSymbolCarriesTheBytesAsTheyAre)
{
    const QByteArray code = sampleMarkCode(3);
    const DecodedSymbol read = readDataMatrix(drawSymbol(code, false));
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.text, code);
    EXPECT_EQ(read.symbologyIdentifier, QStringLiteral("]d1"));
}

TEST(DataMatrix, ModulesAreWholeDotsWithoutGreyEdges)
{
    const QImage image = drawSymbol(sampleMarkCode(), true, 0.5, 203);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x << "," << y;
        }
    const report::DataMatrixSymbol symbol = report::encodeDataMatrix(sampleMarkCode(), true);
    EXPECT_EQ(symbol.width, 40);
    EXPECT_EQ(symbol.height, 40);
}

TEST(DataMatrix, DataThatNoSymbolHoldsFailsWithTheCauseInWords)
{
    struct Case {
        QByteArray data;
        bool gs1;
        QString message;
    };
    const QString tooLong = QStringLiteral("DataMatrix: данные не помещаются в символ");
    const Case cases[] = {
        { QByteArray(4000, '7'), false, tooLong },
        { QByteArray(), false, QStringLiteral("Нет данных для DataMatrix") },
        { "21" + QByteArray(3000, 'A'), true, tooLong },
        { QStringLiteral("01Код").toUtf8(), true,
            QStringLiteral("DataMatrix: данные не годятся для символа") },
    };
    for (const Case &c : cases) {
        try {
            report::encodeDataMatrix(c.data, c.gs1);
            ADD_FAILURE() << "encoded: " << c.data.left(20).toStdString();
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.message(), c.message) << e.message().toStdString();
        }
    }
}

} // namespace
