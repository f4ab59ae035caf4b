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
namespace printing {

// Model, size text, mark code, "№ этикетки: " + number.
using A4Record = std::array<QString, 4>;

// The A4 records of the current print run or preview.
extern std::vector<A4Record> arr;
// Labels produced by Print in the current run; the index of the next A4 record.
extern int len;

// The report's value handler (OnGetValue of Form1->frxReport1): serves the label of the
// current record of Form1->frxUserDataSet1 from arr.
void frxReport1GetValue(const QString &VarName, QVariant &Value);

// The same on a given report and data set. On every call during a walk of the data set it
// answers "Модель:" and "Размер:" and sets Barcode2D1, Memo4 and Memo3 from the current
// record; it throws platform::Error when one of them is missing or of another kind, or when
// the record is past the end of arr. Outside a walk it changes nothing.
void serveA4Label(report::TfrxReport &report, const report::TfrxUserDataSet &dataSet, const QString &VarName,
    QVariant &Value);

// Name comparison of the value handler: only Latin a-z fold to upper case.
bool sameValueName(const QString &a, const QString &b);

// RangeEnd := reCount, RangeEndCount := records, then ShowReport(true). Throws on failure.
void showA4Sheet(report::TfrxReport &report, report::TfrxUserDataSet &dataSet, int records);

} // namespace printing
