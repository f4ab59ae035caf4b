/*
 * Holds the process-wide print target and the QPrinter drawing loop that the real target uses. The
 * pointer to the target lives in a function-local static, reached through installed(). realTarget
 * caches the built-in PrinterTarget so that passing null can restore it. printOnPrinter gives
 * every page its own zero-margin paper size and draws it at the printer's logical resolution.
 */
#include "report/PrintTarget.h"

#include "common/Error.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {
namespace {

// Returns a reference to the static pointer itself, so assigning to the result switches the
// target.
PrintTarget *&installed()
{
    static PrinterTarget real;
    static PrintTarget *current = &real;
    return current;
}

PrintTarget &realTarget()
{
    // The cache is filled once, from the first value of installed().
    static PrintTarget *real = installed();
    return *real;
}

QPageLayout pageLayout(const QSizeF &paperMm)
{
    // ExactMatch keeps a custom label size as given instead of snapping it to a nearby standard
    // paper.
    return QPageLayout(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

PrintTarget &printTarget()
{
    return *installed();
}

PrintTarget *installPrintTarget(PrintTarget *target)
{
    // Called before anything is replaced, so the cache above captures the built-in printer.
    // Otherwise the first install would be cached as the real target.
    realTarget();
    PrintTarget *previous = installed();
    installed() = target ? target : &realTarget();
    return previous;
}

QString printerNotInstalledMessage(const QString &printerName)
{
    return QStringLiteral("Принтер \"%1\" не установлен").arg(printerName);
}

void PrinterTarget::print(const PreparedPages &pages, const QString &printerName, const QString &jobTitle)
{
    // QPrinter would quietly fall back to a PDF without a file for an unknown name.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // An empty name is refused too, so a job never reaches an unnamed default.
    if (printerName.isEmpty() || info.isNull())
        throw common::Error(printerNotInstalledMessage(printerName));
    QPrinter printer(info, QPrinter::HighResolution);
    printOnPrinter(printer, pages, jobTitle);
}

void printOnPrinter(QPrinter &printer, const PreparedPages &pages, const QString &jobTitle)
{
    if (pages.empty())
        throw common::Error(QStringLiteral("Нет страниц для печати"));
    printer.setDocName(jobTitle.isEmpty() ? QStringLiteral("Quillory") : jobTitle);
    printer.setFullPage(true);
    // The first page's layout has to be set before begin(); later pages change it before
    // newPage().
    printer.setPageLayout(pageLayout(pages.front().paperSizeMm));

    QPainter painter;
    if (!painter.begin(&printer))
        throw common::Error(QStringLiteral("Печать на принтере \"%1\" не начата").arg(printer.printerName()));
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(pageLayout(pages[i].paperSizeMm));
            // The painter is ended before throwing, so the job is not left open on the printer.
            if (!printer.newPage()) {
                painter.end();
                throw common::Error(QStringLiteral("Печать прервана на странице %1").arg(i + 1));
            }
        }
        // The resolution is read per page because it may change with the page layout.
        const double dpiX = printer.logicalDpiX();
        const double dpiY = printer.logicalDpiY();
        pages[i].render(painter, DeviceFrame { dpiX, dpiY, QPointF() });
    }
    if (!painter.end())
        throw common::Error(
            QStringLiteral("Печать на принтере \"%1\" не завершена").arg(printer.printerName()));
}

} // namespace report
