#pragma once

namespace report {
class TfrxReport;
class TfrxUserDataSet;
} // namespace report

namespace labelfill {

struct ReportPair;

// Sets up the main window's report component as the program starts: the data set the A4
// template walks, the value handler serving the A4 data, the templates' password and the
// default page Page1.
void placeReportComponents(const ReportPair &pair);

// Replaces the report's content by the default page Page1 (a 30 x 20 mm label).
void buildDefaultPage(report::TfrxReport &report);

} // namespace labelfill
