#include "CupsPdf.h"
#include "SymbolReader.h"

#include "common/Error.h"
#include "report/DataMatrix.h"
#include "report/PreparedReport.h"
#include "report/ReportObjects.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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
        EXPECT_THROW(report::gs1Bracketed(raw), common::Error) << raw.toStdString();
}

// A page with a symbol alone, as a label holds it.
report::PreparedPage symbolPage(
    const QByteArray &data, bool gs1, double moduleMm, const QColor &color = Qt::black)
{
    report::TfrxBarcode2DView view;
    view.setText(QString::fromUtf8(data));
    view.gs1 = gs1;
    view.moduleMm = moduleMm;
    view.color = color;
    view.setBounds(QRectF(2, 2, 30, 30));
    view.encode();
    report::PreparedPage page;
    page.paperSizeMm = QSizeF(34, 34);
    page.objects.push_back(view.clone());
    return page;
}

// Draws a symbol alone on a white image, as a label object would.
QImage drawSymbol(const QByteArray &data, bool gs1, double moduleMm = 0.5, double dpi = 203)
{
    return symbolPage(data, gs1, moduleMm).toImage(dpi);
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

struct PlacedSymbol {
    double dpi;
    QRect extent; // the dark part of the 40 x 40 symbol of 0.5 mm modules in the object at 2 mm
};

void PrintTo(const PlacedSymbol &placed, std::ostream *os)
{
    *os << placed.dpi << " dpi";
}

class SymbolPlace : public testing::TestWithParam<PlacedSymbol> { };

// One quiet zone in from the object's corner, which is rounded to the nearest dot, and every
// module whole dots: 0.5 mm is 4 dots at 203 dpi and 6 at 300.
TEST_P(SymbolPlace, SymbolStandsOneQuietZoneInFromTheObjectsCornerInWholeDots)
{
    const PlacedSymbol placed = GetParam();
    const QImage image = drawSymbol(sampleMarkCode(), true, 0.5, placed.dpi);
    const ClockTracks tracks = measureClockTracks(image, image.rect(), 40);
    EXPECT_EQ(tracks.extent, placed.extent);
    const int module = placed.extent.width() / 40;
    EXPECT_EQ(tracks.allRuns(), QList<int>(tracks.allRuns().size(), module));
    EXPECT_EQ(tracks.topDark.size(), 20);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SymbolPlace,
    testing::Values(
        PlacedSymbol { 203, QRect(20, 20, 160, 160) }, PlacedSymbol { 300, QRect(30, 30, 240, 240) }),
    [](const testing::TestParamInfo<PlacedSymbol> &placed) {
        return std::to_string(int(placed.param.dpi)) + "dpi";
    });

struct PdfSymbol {
    const char *name;
    QColor color;
    bool oneBit;
};

void PrintTo(const PdfSymbol &symbol, std::ostream *os)
{
    *os << symbol.name;
}

class SymbolInPdf : public testing::TestWithParam<PdfSymbol> { };

// Qt's PDF engine, which prints through CUPS: the symbol goes in as an image that no reader
// smooths and that keeps its modules, one bit deep in black; Ghostscript, which makes a
// printer's raster of it, then gives dark and light modules one width.
TEST_P(SymbolInPdf, SymbolIsAnUnsmoothedLosslessImageThatKeepsItsModules)
{
    const report::PreparedPage page = symbolPage(sampleMarkCode(), true, 0.5, GetParam().color);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("symbol.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(page.paperSizeMm, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        page.render(painter, report::DeviceFrame { 1200, 1200, QPointF() });
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("/Subtype /Image"));
    EXPECT_EQ(bytes.contains("/BitsPerComponent 1"), GetParam().oneBit);
    EXPECT_FALSE(bytes.contains("/Interpolate true"));
    EXPECT_FALSE(bytes.contains("/DCTDecode"));

    for (int dpi : { 203, 300 }) {
        SCOPED_TRACE(dpi);
        const QImage raster = cupspdf::rasteriseWithGhostscript({ pdf }, dpi).value(0);
        ASSERT_FALSE(raster.isNull());
        const ClockTracks tracks = measureClockTracks(raster, raster.rect(), 40);
        const QList<int> runs = tracks.allRuns();
        ASSERT_EQ(tracks.topDark.size(), 20);
        EXPECT_LE(
            *std::max_element(runs.begin(), runs.end()) - *std::min_element(runs.begin(), runs.end()), 1);
        const DecodedSymbol read = readDataMatrixWithDmtx(raster);
        EXPECT_EQ(read.text, sampleMarkCode());
    }
}

INSTANTIATE_TEST_SUITE_P(Colors, SymbolInPdf,
    testing::Values(
        PdfSymbol { "Black", Qt::black, true }, PdfSymbol { "DarkRed", QColor(128, 0, 0), false }),
    [](const testing::TestParamInfo<PdfSymbol> &symbol) { return std::string(symbol.param.name); });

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
        } catch (const common::Error &e) {
            EXPECT_EQ(e.message(), c.message) << e.message().toStdString();
        }
    }
}

} // namespace
