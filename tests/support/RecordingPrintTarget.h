#pragma once

#include "report/PrintTarget.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QStringList>

namespace report {

struct RecordedPage {
    QSizeF paperSizeMm;
    QImage image; // rendered at the target's dpi (when asked for)
    QList<QPair<QString, QString>> texts; // name and text of every text and barcode object

    // The text of the first object of that name, or a null string.
    QString text(const QString &name) const;
};

struct RecordedJob {
    QString printerName;
    QString title;
    QList<RecordedPage> pages;
};

// A printer for tests: installed while it lives, it records every job instead of printing.
class RecordingPrintTarget final : public PrintTarget {
public:
    explicit RecordingPrintTarget(double dpi = 203);
    ~RecordingPrintTarget() override;
    RecordingPrintTarget(const RecordingPrintTarget &) = delete;
    RecordingPrintTarget &operator=(const RecordingPrintTarget &) = delete;

    QList<RecordedJob> jobs;
    // When not empty, a job for any other name fails as for a printer not installed.
    QStringList installedPrinters;
    // The 1-based number of the job that fails (0: none); a failed job is not recorded.
    int failAtJob = 0;
    // Page images cost time; switch them off when only the texts matter.
    bool renderImages = true;
    double dpi;

    void print(const PreparedPages &pages, const QString &printerName, const QString &jobTitle) override;

private:
    int m_attempts = 0;
    PrintTarget *m_previous;
};

} // namespace report
