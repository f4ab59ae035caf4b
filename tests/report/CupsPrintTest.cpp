#include "CupsPdf.h"
#include "SymbolReader.h"

#include "report/Report.h"

#include <QPrinterInfo>

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(CupsPrint, LabelPrintedByQueueNameReadsBackFromThePdf)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(cupspdf::Queue).isNull())
        << "no CUPS queue \"PDF\": start CUPS with scripts/start-cups.sh";

    report::TfrxReport report;
    report.loadFromXml(QStringLiteral(
        "<QuilloryReport version=\"1\"><Page width=\"58\" height=\"40\" marginLeft=\"1\" marginTop=\"1\">"
        "<Barcode2D name=\"Barcode2D1\" left=\"0.5\" top=\"0.5\" width=\"21.5\" height=\"21.5\" gs1=\"true\" "
        "module=\"0.5\"/>"
        "<Text name=\"Memo3\" left=\"0\" top=\"29\" width=\"56\" height=\"8\" size=\"10\">№: 1</Text>"
        "</Page></QuilloryReport>")
                           .toUtf8());
    const QByteArray code = sampleMarkCode(5);
    static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
        ->setText(QString::fromLatin1(code));
    const QString title = cupspdf::uniqueTitle(QStringLiteral("quillorytest"));
    report.ReportOptions.Name = title;
    report.PrepareReport(true);
    report.PrintOptions.Printer = cupspdf::Queue;
    report.PrintOptions.ShowDialog = false;
    report.Print();

    QString problem;
    const std::map<int, QString> pdfs = cupspdf::waitForPdfs(title, 1, problem);
    ASSERT_EQ(pdfs.size(), 1u) << problem.toStdString();
    const QImage page = cupspdf::rasteriseWithPoppler(pdfs.begin()->second, 300);
    cupspdf::removePdfs(title);
    ASSERT_FALSE(page.isNull());
    // One page of the label's own size: 58 x 40 mm at 300 dpi.
    EXPECT_NEAR(page.width(), 685, 2);
    EXPECT_NEAR(page.height(), 472, 2);

    const DecodedSymbol read = readDataMatrix(page, report::pixelRect(QRectF(1.5, 1.5, 21.5, 21.5), 300));
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.text, code);
    EXPECT_EQ(read.symbologyIdentifier, QStringLiteral("]d2"));
}

} // namespace
