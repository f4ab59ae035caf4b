#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// The CUPS queue that scripts/start-cups.sh adds on the cups-pdf backend, and the PDFs that
// the backend writes, one per job, named after the job title with the job number added.
namespace cupspdf {

inline const QString Queue = QStringLiteral("PDF");

// Where the backend writes the PDFs of this user.
QString folder();

// A job title no other job on the queue has: a template named so keeps a test's PDFs apart.
QString uniqueTitle(const QString &prefix);

// The PDFs of jobs with this title, by job number.
std::map<int, QString> pdfsTitled(const QString &title);

// The finished PDFs of `count` jobs with this title, by job number, once all of them are done.
// Fewer when the queue stopped moving first: `problem` then says so.
std::map<int, QString> waitForPdfs(const QString &title, int count, QString &problem);

// Removes the PDFs of jobs with this title.
void removePdfs(const QString &title);

// Every page of the PDFs, in order, at that resolution in 8-bit grey, by Ghostscript as a
// printer's CUPS filters turn a job into its raster; none when it fails.
QList<QImage> rasteriseWithGhostscript(const QStringList &pdfs, int dpi);
// The first page of the PDF so by Poppler; a null image when it fails.
QImage rasteriseWithPoppler(const QString &pdf, int dpi);

} // namespace cupspdf
