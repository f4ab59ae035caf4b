// Every shipped template through a print run on the CUPS queue of the cups-pdf backend, each
// PDF turned into a printer's raster by Ghostscript at the dots of the usual label printers:
// the symbol's dark modules come out as wide as its light ones, the symbol keeps its size, and
// two decoders read every label back.
#include "CupsPdf.h"
#include "PrintingFixture.h"
#include "SymbolReader.h"

#include "printing/PrintRun.h"
#include "report/PreparedReport.h"
#include "report/PreviewWindow.h"
#include "report/PrintTarget.h"
#include "report/Report.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace printingtest;

namespace {

struct PrintedTemplate {
    const char *name;
    int format;
};

void PrintTo(const PrintedTemplate &printed, std::ostream *os)
{
    *os << printed.name;
}

const PrintedTemplate Templates[] = {
    { "Label30x20", 0 },
    { "Label40x25", 1 },
    { "Label40x30", 2 },
    { "Label58x40", 3 },
    { "Label58x60", 4 },
    { "Label58x100", 5 },
    { "Label58x30", 6 },
    { "A4Sheet", 7 },
};

// A code of 31 characters (no crypto tail) up to the longest one a template must hold.
const int CodeLengths[] = { 31, 85, 126, 150 };
// The usual thermal label printers.
const int Resolutions[] = { 203, 300 };

// The width that most runs have.
int mostCommon(const QList<int> &runs)
{
    std::map<int, int> counts;
    for (int run : runs)
        ++counts[run];
    return std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.second < b.second;
    })->first;
}

QString widths(const ClockTracks &tracks)
{
    const auto describe = [](const QList<int> &runs) {
        const auto [narrowest, widest] = std::minmax_element(runs.begin(), runs.end());
        return QStringLiteral("%1 px (%2 to %3)").arg(mostCommon(runs)).arg(*narrowest).arg(*widest);
    };
    return QStringLiteral("dark %1, light %2")
        .arg(describe(tracks.topDark + tracks.rightDark), describe(tracks.topLight + tracks.rightLight));
}

// The modules across the symbol of the code on that object, and its width in dots as the
// program draws it at that resolution.
std::pair<int, int> drawnSymbol(const report::TfrxBarcode2DView &barcode, const QByteArray &code, double dpi)
{
    const std::unique_ptr<report::TfrxView> copy = barcode.clone();
    auto &alone = dynamic_cast<report::TfrxBarcode2DView &>(*copy);
    alone.setText(QString::fromLatin1(code));
    alone.encode();
    const QRect area = report::pixelRect(alone.bounds(), dpi);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    alone.draw(painter, report::DeviceFrame { dpi, dpi, -QPointF(area.topLeft()) });
    painter.end();
    return { alone.symbol()->width, darkWidthDots(image, image.rect()) };
}

// One label as printed: its code, its page among the jobs' pages, and where its symbol stands
// on the page.
struct PrintedLabel {
    QByteArray code;
    int page = 0;
    const report::TfrxBarcode2DView *barcode = nullptr;
};

class PrintedSymbol : public PrintingScreenTest, public testing::WithParamInterface<PrintedTemplate> {
protected:
    ~PrintedSymbol() override { cupspdf::removePdfs(m_title); }

    // The printing screen's run over the codes; the A4 sheet is printed from its preview on
    // the queue, as the operator does.
    void printRun(const QList<QByteArray> &codes)
    {
        for (int i = 0; i < codes.size(); ++i)
            marktable::insertMark(i + 1, QString::fromLatin1(codes[i]));
        SavedSettings settings;
        settings.format = QString::number(GetParam().format);
        settings.printer = cupspdf::Queue;
        writeConfig(settings);
        services.onModal = [](QDialog &dialog) {
            if (auto *preview = dynamic_cast<report::PreviewWindow *>(&dialog))
                preview->printPages();
            if (auto *choice = dynamic_cast<QPrintDialog *>(&dialog)) {
                choice->printer()->setPrinterName(cupspdf::Queue);
                choice->setResult(QDialog::Accepted);
            }
        };
        openScreen();
        chooseType(printing::PrintType::NotPrinted);
        clickPrint();
    }

    QString m_title;
};

TEST_P(PrintedSymbol, DarkAndLightModulesKeepOneWidthAndEveryLabelReadsBack)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(cupspdf::Queue).isNull())
        << "no CUPS queue \"PDF\": start CUPS with scripts/start-cups.sh";
    report::installPrintTarget(nullptr);
    m_title = giveTemplateAUniqueTitle(GetParam().format);
    QList<QByteArray> codes;
    for (int length : CodeLengths)
        codes << sampleMarkCodeOfLength(length, int(codes.size()));

    printRun(codes);
    EXPECT_EQ(services.errorsShown, QStringList());
    EXPECT_EQ(flaggedNumbers(), QList<int>({ 1, 2, 3, 4 }));

    const bool sheet = GetParam().format == 7;
    QString problem;
    const std::map<int, QString> pdfs = cupspdf::waitForPdfs(m_title, sheet ? 1 : int(codes.size()), problem);
    ASSERT_EQ(pdfs.size(), sheet ? 1u : size_t(codes.size())) << problem.toStdString();

    // Where each symbol stands: every label of a template in the same place, the sheet's
    // labels in its cells.
    const report::PreparedPages &prepared = window->frxReport1->preparedPages();
    ASSERT_EQ(prepared.size(), 1u);
    const auto symbols = prepared.front().objectsNamed(QStringLiteral("Barcode2D1"));
    ASSERT_EQ(symbols.size(), sheet ? size_t(codes.size()) : 1u);
    QStringList files;
    for (const auto &[job, pdf] : pdfs)
        files << pdf;
    std::map<int, QList<QImage>> pages;
    for (int dpi : Resolutions) {
        pages[dpi] = cupspdf::rasteriseWithGhostscript(files, dpi);
        ASSERT_EQ(pages[dpi].size(), files.size()) << files.join(' ').toStdString();
    }
    QList<PrintedLabel> labels;
    for (int i = 0; i < codes.size(); ++i)
        labels << PrintedLabel { codes[i], sheet ? 0 : i,
            &dynamic_cast<const report::TfrxBarcode2DView &>(*symbols[sheet ? size_t(i) : 0]) };
    // The program draws at the resolution Qt gives the queue, in whole dots of it per module.
    const double printerDpi
        = QPrinter(QPrinterInfo::printerInfo(cupspdf::Queue), QPrinter::HighResolution).resolution();

    for (const PrintedLabel &label : labels) {
        const auto [modules, symbolDots] = drawnSymbol(*label.barcode, label.code, printerDpi);
        for (int dpi : Resolutions) {
            const QString where = QStringLiteral("%1 characters, %2 modules, %3 dpi")
                                      .arg(label.code.size())
                                      .arg(modules)
                                      .arg(dpi);
            SCOPED_TRACE(where.toStdString());
            const QImage &page = pages[dpi][label.page];
            const QRect area = report::pixelRect(label.barcode->bounds(), dpi);

            const ClockTracks tracks = measureClockTracks(page, area, modules);
            ASSERT_EQ(tracks.topDark.size(), modules / 2);
            ASSERT_EQ(tracks.rightDark.size(), modules / 2);
            const QList<int> runs = tracks.allRuns();
            const auto [narrowest, widest] = std::minmax_element(runs.begin(), runs.end());
            RecordProperty(QStringLiteral("code%1_dpi%2").arg(label.code.size()).arg(dpi).toStdString(),
                widths(tracks).toStdString());
            EXPECT_LE(*widest - *narrowest, 1) << widths(tracks).toStdString();
            // The symbol keeps the size the program draws it in, sampled by pixel centres. (Its
            // place on the page is not compared: the backend rounds the paper to whole points,
            // which moves everything up by a fraction of a point.)
            const double size = symbolDots * dpi / printerDpi;
            EXPECT_LT(std::abs(tracks.extent.width() - size), 1.0)
                << tracks.extent.width() << " for " << size;
            EXPECT_LT(std::abs(tracks.extent.height() - size), 1.0)
                << tracks.extent.height() << " for " << size;

            // The symbol with the quiet zone the template gives it.
            const int quietZone = int(std::ceil(double(tracks.extent.width()) / modules));
            const QRect symbol = tracks.extent.adjusted(-quietZone, -quietZone, quietZone, quietZone);
            const std::pair<const char *, DecodedSymbol> reads[]
                = { { "zxing-cpp", readDataMatrix(page, symbol) },
                      { "libdmtx", readDataMatrixWithDmtx(page, symbol) } };
            for (const auto &[decoder, read] : reads) {
                EXPECT_TRUE(read.found) << decoder;
                EXPECT_EQ(read.text, label.code) << decoder;
                EXPECT_EQ(read.symbologyIdentifier, QStringLiteral("]d2")) << decoder;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, PrintedSymbol, testing::ValuesIn(Templates),
    [](const testing::TestParamInfo<PrintedTemplate> &printed) { return std::string(printed.param.name); });

} // namespace
