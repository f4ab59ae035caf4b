#include "RecordingPrintTarget.h"

#include "common/Error.h"

namespace report {

QString RecordedPage::text(const QString &name) const
{
    for (const auto &entry : texts)
        if (entry.first == name)
            return entry.second;
    return QString();
}

RecordingPrintTarget::RecordingPrintTarget(double dotsPerInch)
    : dpi(dotsPerInch), m_previous(installPrintTarget(this))
{
}

RecordingPrintTarget::~RecordingPrintTarget()
{
    installPrintTarget(m_previous);
}

void RecordingPrintTarget::print(
    const PreparedPages &pages, const QString &printerName, const QString &jobTitle)
{
    ++m_attempts;
    if (!installedPrinters.isEmpty() && !installedPrinters.contains(printerName))
        throw common::Error(printerNotInstalledMessage(printerName));
    if (m_attempts == failAtJob)
        throw common::Error(QStringLiteral("Сбой принтера \"%1\"").arg(printerName));

    RecordedJob job { printerName, jobTitle, {} };
    for (const PreparedPage &page : pages) {
        RecordedPage recorded;
        recorded.paperSizeMm = page.paperSizeMm;
        if (renderImages)
            recorded.image = page.toImage(dpi);
        for (const auto &object : page.objects) {
            if (const auto *memo = dynamic_cast<const TfrxMemoView *>(object.get()))
                recorded.texts.append({ memo->name(), memo->text() });
            else if (const auto *barcode = dynamic_cast<const TfrxBarcode2DView *>(object.get()))
                recorded.texts.append({ barcode->name(), barcode->text() });
        }
        job.pages << recorded;
    }
    jobs << job;
}

} // namespace report
