#pragma once

#include <QString>

namespace report {
class TfrxReport;
class TfrxUserDataSet;
} // namespace report

// The sample label of the settings screen: fixed texts on the template of a chosen format,
// to preview it or to try the printer.
namespace settings {

// GS1 shapes without group separators: 01 + GTIN, a middle part, 91 and 92.
extern const QString PreviewSampleCode; // 135 characters
extern const QString TestPrintSampleCode; // 126 characters, 01 + GTIN, 21 + serial, 91, 92

// Loads the template of the format (0 to 7) and puts the sample on it. The A4 sheet gets a
// whole sheet of sample records in printing::arr, which the value handler serves while the
// data set walks them. Throws platform::Error when an object to fill is missing.
void prepareSample(
    report::TfrxReport &report, report::TfrxUserDataSet &dataSet, int formatIndex, const QString &code);

} // namespace settings
