#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

namespace report {
class TfrxReport;
class TfrxUserDataSet;
} // namespace report

// The A4 sheet: many labels on one report through frxUserDataSet1 and the value handler.
namespace labelfill {

// Model, size text, mark code, "№ этикетки: " + number.
using A4Record = std::array<QString, 4>;

// The A4 data set of the program: the records of the current print run or preview, and the
// labels produced by Print in the current run (the index of the next A4 record).
struct A4Data {
    std::vector<A4Record> arr;
    int len = 0;
};

// What the main window owns and hands to every screen that prints: the report component of
// every label, the data set the A4 template walks and the A4 data its value handler serves.
struct ReportPair {
    report::TfrxReport &frxReport1;
    report::TfrxUserDataSet &frxUserDataSet1;
    A4Data &a4;
};

// The report's value handler. On every call during a walk of the data set it answers
// "Модель:" and "Размер:" and sets Barcode2D1, Memo4 and Memo3 from the current record of
// arr; it throws common::Error when one of them is missing or of another kind, or when the
// record is past the end of arr. Outside a walk it changes nothing.
void serveA4Label(report::TfrxReport &report, const report::TfrxUserDataSet &dataSet,
    const std::vector<A4Record> &arr, const QString &VarName, QVariant &Value);

// Name comparison of the value handler: only Latin a-z fold to upper case.
bool sameValueName(const QString &a, const QString &b);

// RangeEnd := reCount, RangeEndCount := records, then ShowReport(true). Throws on failure.
void showA4Sheet(report::TfrxReport &report, report::TfrxUserDataSet &dataSet, int records);

} // namespace labelfill
