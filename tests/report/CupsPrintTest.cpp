#include "SymbolReader.h"

#include "report/Report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The queue that scripts/start-cups.sh adds on the cups-pdf backend.
const QString Queue = QStringLiteral("PDF");

QString cupsPdfFolder()
{
    const passwd *user = getpwuid(geteuid());
    return QStringLiteral("/var/spool/cups-pdf/") + QString::fromLocal8Bit(user ? user->pw_name : "root");
}

// Waits for cups-pdf to write the job's file, named after the job title.
QString waitForPdf(const QString &title)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        const QStringList found
            = QDir(cupsPdfFolder()).entryList({ title + QStringLiteral("*.pdf") }, QDir::Files);
        if (!found.isEmpty()) {
            const QString path = QDir(cupsPdfFolder()).filePath(found.front());
            // The backend writes the file in one go; wait until its size settles.
            qint64 size = -1;
            while (QFileInfo(path).size() != size) {
                size = QFileInfo(path).size();
                QThread::msleep(200);
            }
            return path;
        }
        QThread::msleep(200);
    }
    return QString();
}

QImage rasterise(const QString &pdf, int dpi, const QString &folder)
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            pdf, folder + QStringLiteral("/page") });
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return QImage();
    return QImage(folder + QStringLiteral("/page.png"));
}

TEST(CupsPrint, LabelPrintedByQueueNameReadsBackFromThePdf)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(Queue).isNull())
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
    const QString title = QStringLiteral("quillorytest%1x%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QDateTime::currentMSecsSinceEpoch());
    report.ReportOptions.Name = title;
    report.PrepareReport(true);
    report.PrintOptions.Printer = Queue;
    report.PrintOptions.ShowDialog = false;
    report.Print();

    const QString pdf = waitForPdf(title);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF for job " << title.toStdString() << " in "
                                << cupsPdfFolder().toStdString();
    QTemporaryDir work;
    const QImage page = rasterise(pdf, 300, work.path());
    QFile::remove(pdf);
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
