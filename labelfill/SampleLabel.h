#pragma once

#include <QString>

// The sample label of the settings screen: fixed texts on the template of a chosen format,
// to preview it or to try the printer.
namespace labelfill {

struct ReportPair;

// GS1 shapes without group separators: 01 + GTIN, a middle part, 91 and 92.
extern const QString PreviewSampleCode; // 135 characters
extern const QString TestPrintSampleCode; // 126 characters, 01 + GTIN, 21 + serial, 91, 92

// Loads the template of the format (0 to 7) on the report and puts the sample on it. The A4
// sheet gets a whole sheet of sample records in the A4 data, which the value handler serves
// while the data set walks them. Throws common::Error when an object to fill is missing.
void prepareSample(const ReportPair &pair, int formatIndex, const QString &code);

} // namespace labelfill
