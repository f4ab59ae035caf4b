#pragma once

#include "report/PreparedReport.h"

#include <QString>

class QPrinter;

namespace report {

// Where the report component sends its prepared pages. The real target prints through
// Qt's printer support on the printer of that name (CUPS); tests install a recording one.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // Prints all pages as one job. Throws common::Error when the printer is not
    // installed or the job cannot be started; there is no fallback to another printer.
    virtual void print(const PreparedPages &pages, const QString &printerName, const QString &jobTitle) = 0;
};

// The target in force: the real printer unless a test installed another.
PrintTarget &printTarget();
// Installs a target; null restores the real one. Returns the previous one.
PrintTarget *installPrintTarget(PrintTarget *target);

// Prints on a printer by name through QPrinter, each page at the printer's resolution.
class PrinterTarget final : public PrintTarget {
public:
    void print(const PreparedPages &pages, const QString &printerName, const QString &jobTitle) override;
};

// Draws the pages on an opened-for-use printer, each page at its own paper size, as one
// job. Throws common::Error when the printer cannot take the job.
void printOnPrinter(QPrinter &printer, const PreparedPages &pages, const QString &jobTitle);

// The message of a print on a printer name that is not installed.
QString printerNotInstalledMessage(const QString &printerName);

} // namespace report
