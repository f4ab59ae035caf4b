// One print run end to end: real codes in Marking.mdb, "Печать не напечатанного" on the CUPS
// queue of the cups-pdf backend, every job read back from its PDF.
#include "CupsPdf.h"
#include "PrintingFixture.h"
#include "SymbolReader.h"

#include "printing/PrintRun.h"
#include "report/PreparedReport.h"
#include "report/PrintTarget.h"
#include "report/Report.h"

#include <QPrinterInfo>

#include <map>

using namespace printingtest;

namespace {

constexpr int Labels = 30;

class PrintRunOnCups : public PrintingScreenTest {
protected:
    ~PrintRunOnCups() override { cupspdf::removePdfs(m_title); }

    QString m_title;
};

} // namespace

TEST_F(PrintRunOnCups, ThirtyCodesPrintAsThirtyJobsInOrderAndAreFlagged)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(cupspdf::Queue).isNull())
        << "no CUPS queue \"PDF\": start CUPS with scripts/start-cups.sh";
    // The real printer in place of the fixture's recording one.
    report::installPrintTarget(nullptr);
    m_title = giveTemplateAUniqueTitle(3);

    QList<QByteArray> codes;
    for (int i = 0; i < Labels; ++i) {
        codes << sampleMarkCode(i);
        ASSERT_EQ(codes.last().size(), 126);
        marktable::insertMark(i + 1, QString::fromLatin1(codes.last()));
    }
    SavedSettings settings;
    settings.printer = cupspdf::Queue;
    writeConfig(settings);
    openScreen();
    chooseType(printing::PrintType::NotPrinted);

    clickPrint();

    EXPECT_EQ(services.messagesShown, QStringList { "Готово!" });
    EXPECT_TRUE(services.errorsShown.isEmpty()) << services.errorsShown.join('\n').toStdString();
    EXPECT_EQ(flaggedNumbers().size(), Labels);
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 30 из 30");

    QString problem;
    const std::map<int, QString> pdfs = cupspdf::waitForPdfs(m_title, Labels, problem);
    ASSERT_EQ(pdfs.size(), size_t(Labels)) << problem.toStdString();
    // The symbol's object, its quiet zone included.
    const QRect symbolArea = report::pixelRect(
        window->frxReport1->preparedPages().front().findObject(QStringLiteral("Barcode2D1"))->bounds(), 300);
    int label = 0;
    for (const auto &[job, pdf] : pdfs) {
        SCOPED_TRACE(job);
        const DecodedSymbol symbol = readDataMatrix(cupspdf::rasteriseWithPoppler(pdf, 300), symbolArea);
        ASSERT_TRUE(symbol.found);
        EXPECT_EQ(symbol.text, codes.value(label++));
        EXPECT_EQ(symbol.symbologyIdentifier, "]d2");
    }
}
