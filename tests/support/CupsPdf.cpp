#include "CupsPdf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace cupspdf {
namespace {

// Job numbers of the queue's jobs that are not finished yet.
QList<int> unfinishedJobs()
{
    static const QRegularExpression jobId(
        QStringLiteral("^") + Queue + QStringLiteral("-(\\d+)\\s"), QRegularExpression::MultilineOption);
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), { QStringLiteral("-o"), Queue });
    lpstat.waitForFinished(30000);
    QList<int> jobs;
    auto matches = jobId.globalMatch(QString::fromLocal8Bit(lpstat.readAllStandardOutput()));
    while (matches.hasNext())
        jobs << matches.next().captured(1).toInt();
    return jobs;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

QString folder()
{
    const passwd *user = getpwuid(geteuid());
    return QStringLiteral("/var/spool/cups-pdf/") + QString::fromLocal8Bit(user ? user->pw_name : "root");
}

QString uniqueTitle(const QString &prefix)
{
    return QStringLiteral("%1%2x%3")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch());
}

std::map<int, QString> pdfsTitled(const QString &title)
{
    static const QRegularExpression jobNumber(QStringLiteral("job_(\\d+)"));
    std::map<int, QString> files;
    const QDir pdfs(folder());
    for (const QString &name : pdfs.entryList({ "*" + title + "*.pdf" }, QDir::Files)) {
        const QRegularExpressionMatch match = jobNumber.match(name);
        if (match.hasMatch())
            files[match.captured(1).toInt()] = pdfs.filePath(name);
    }
    return files;
}

std::map<int, QString> waitForPdfs(const QString &title, int count, QString &problem)
{
    // Other tests share the queue: waiting ends only when it stands still for a minute.
    QElapsedTimer still;
    still.start();
    QList<int> lastUnfinished;
    std::map<int, QString> finished;
    while (still.elapsed() < 60000) {
        // The backend writes the file while the job runs: a file is whole once its job is done.
        const QList<int> unfinished = unfinishedJobs();
        const size_t before = finished.size();
        finished.clear();
        for (const auto &[job, pdf] : pdfsTitled(title))
            if (!unfinished.contains(job))
                finished[job] = pdf;
        if (finished.size() >= size_t(count))
            return finished;
        if (finished.size() != before || unfinished != lastUnfinished)
            still.restart();
        lastUnfinished = unfinished;
        QThread::msleep(100);
    }
    problem = QStringLiteral("%1 of %2 PDFs titled %3 finished in %4; the queue stood still for a minute")
                  .arg(finished.size())
                  .arg(count)
                  .arg(title, folder());
    return finished;
}

void removePdfs(const QString &title)
{
    for (const auto &[job, pdf] : pdfsTitled(title))
        QFile::remove(pdf);
}

QList<QImage> rasteriseWithGhostscript(const QStringList &pdfs, int dpi)
{
    // One run for all of them: starting Ghostscript takes longer than a label.
    QTemporaryDir work;
    if (!run(QStringLiteral("gs"),
            QStringList { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pnggray"),
                QStringLiteral("-r%1").arg(dpi),
                QStringLiteral("-sOutputFile=") + work.filePath(QStringLiteral("page%d.png")) }
                + pdfs))
        return {};
    QList<QImage> images;
    for (int page = 1; QFile::exists(work.filePath(QStringLiteral("page%1.png").arg(page))); ++page)
        images << QImage(work.filePath(QStringLiteral("page%1.png").arg(page)))
                      .convertToFormat(QImage::Format_Grayscale8);
    return images;
}

QImage rasteriseWithPoppler(const QString &pdf, int dpi)
{
    QTemporaryDir work;
    if (!run(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, work.filePath(QStringLiteral("page")) }))
        return QImage();
    return QImage(work.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace cupspdf
