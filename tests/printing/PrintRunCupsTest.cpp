// One print run end to end: real codes in Marking.mdb, "Печать не напечатанного" on the CUPS
// queue of the cups-pdf backend, every job read back from its PDF.
#include "PrintingFixture.h"
#include "SymbolReader.h"

#include "printing/PrintRun.h"
#include "report/PreparedReport.h"
#include "report/PrintTarget.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <pwd.h>
#include <unistd.h>

using namespace printingtest;

namespace {

const QString Queue = QStringLiteral("PDF");
constexpr int Labels = 30;

QString cupsPdfFolder()
{
    const passwd *user = getpwuid(geteuid());
    return QStringLiteral("/var/spool/cups-pdf/") + QString::fromLocal8Bit(user ? user->pw_name : "root");
}

// The PDFs of jobs with this title, by CUPS job number. cups-pdf names each file after the
// job title and adds the job number.
std::map<int, QString> pdfsTitled(const QString &title)
{
    static const QRegularExpression jobNumber(QStringLiteral("job_(\\d+)"));
    std::map<int, QString> files;
    const QDir folder(cupsPdfFolder());
    for (const QString &name : folder.entryList({ "*" + title + "*.pdf" }, QDir::Files)) {
        const QRegularExpressionMatch match = jobNumber.match(name);
        if (match.hasMatch())
            files[match.captured(1).toInt()] = folder.filePath(name);
    }
    return files;
}

QImage rasterise(const QString &pdf, const QString &folder)
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), { "-r", "300", "-png", "-singlefile", pdf, folder + "/page" });
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return QImage();
    return QImage(folder + "/page.png");
}

// Reads every PDF back, retrying files that the backend has not finished yet, for at most
// two minutes in all.
std::map<int, DecodedSymbol> readAll(const QString &title, QString &problem)
{
    std::map<int, DecodedSymbol> read;
    QTemporaryDir work;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
        for (const auto &[job, pdf] : pdfsTitled(title)) {
            if (read.count(job))
                continue;
            const QImage page = rasterise(pdf, work.path());
            if (page.isNull())
                continue;
            const DecodedSymbol symbol
                = readDataMatrix(page, report::pixelRect(QRectF(1.5, 1.5, 21.5, 21.5), 300));
            if (symbol.found)
                read[job] = symbol;
        }
        if (read.size() >= size_t(Labels))
            return read;
        QThread::msleep(250);
    }
    problem = QStringLiteral("%1 of %2 PDFs titled %3 read in %4 within two minutes")
                  .arg(read.size())
                  .arg(Labels)
                  .arg(title, cupsPdfFolder());
    return read;
}

class PrintRunOnCups : public PrintingScreenTest {
protected:
    ~PrintRunOnCups() override
    {
        for (const auto &[job, pdf] : pdfsTitled(m_title))
            QFile::remove(pdf);
    }

    // The template's name is the job title: a title of its own keeps this run's PDFs apart
    // from every other job on the queue.
    void giveTemplateAUniqueTitle()
    {
        m_title = QStringLiteral("quilloryrun%1x%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QDateTime::currentMSecsSinceEpoch());
        QFile file(folder.file("label/Barcodelable58x40.fr3"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        ASSERT_TRUE(xml.contains("name=\"Barcodelable58x40\""));
        xml.replace("name=\"Barcodelable58x40\"", "name=\"" + m_title.toLatin1() + "\"");
        folder.writeFile("label/Barcodelable58x40.fr3", xml);
    }

    QString m_title;
};

} // namespace

TEST_F(PrintRunOnCups, ThirtyCodesPrintAsThirtyJobsInOrderAndAreFlagged)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(Queue).isNull())
        << "no CUPS queue \"PDF\": start CUPS with scripts/start-cups.sh";
    // The real printer in place of the fixture's recording one.
    report::installPrintTarget(nullptr);
    giveTemplateAUniqueTitle();

    QList<QByteArray> codes;
    for (int i = 0; i < Labels; ++i) {
        codes << sampleMarkCode(i);
        ASSERT_EQ(codes.last().size(), 126);
        marktable::insertMark(i + 1, QString::fromLatin1(codes.last()));
    }
    SavedSettings settings;
    settings.printer = Queue;
    writeConfig(settings);
    openScreen();
    chooseType(printing::PrintType::NotPrinted);

    clickPrint();

    EXPECT_EQ(services.messagesShown, QStringList { "Готово!" });
    EXPECT_TRUE(services.errorsShown.isEmpty()) << services.errorsShown.join('\n').toStdString();
    EXPECT_EQ(flaggedNumbers().size(), Labels);
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 30 из 30");

    QString problem;
    const std::map<int, DecodedSymbol> read = readAll(m_title, problem);
    ASSERT_EQ(read.size(), size_t(Labels)) << problem.toStdString();
    int label = 0;
    for (const auto &[job, symbol] : read) {
        SCOPED_TRACE(job);
        EXPECT_EQ(symbol.text, codes.value(label++));
        EXPECT_EQ(symbol.symbologyIdentifier, "]d2");
    }
}
