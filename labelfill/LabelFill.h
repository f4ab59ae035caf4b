#pragma once

#include "labelfill/A4Sheet.h"

#include <QString>

namespace report {
class TfrxReport;
class TfrxMemoView;
class TfrxBarcode2DView;
} // namespace report

// Label templates and the label fill: one row of the printing grid put onto the objects
// of the loaded template. Shared by the printing screen's Print and Priw and by the
// settings screen's sample.
namespace labelfill {

// The cells of one grid row (MarkGridRow) that a label shows.
struct LabelRow {
    QString N; // column 0: running number as the grid shows it
    QString C; // column 1: mark code
    QString M; // column 2: model
    QString S; // column 3: size
    QString G; // column 10: goods name
    QString K; // column 11: goods code
};

// The printing screen's hidden fields that the fill and Print read, as their texts.
struct LabelSettings {
    QString F; // Label3: label format index "0".."7"; any other text selects no format
    QString Label4; // printer name
    QString Label6; // "1": goods name and code in place of the size
    QString Label10; // "1": the model in front of the label number on formats "1" and "2"
};

// "Размер: " + S, or G + " Код:" + K when Label6 is "1".
QString sizeText(const LabelRow &row, const QString &Label6);
// The first 31 characters of the mark code, or all of it when shorter.
QString identificationCode(const QString &C);
// "№ этикетки: " + N.
QString labelNumberText(const QString &N);
// The A4 record of a row: M, the size text, C, the label number text.
A4Record a4Record(const LabelRow &row, const QString &Label6);

// 0..7 for the texts "0".."7", -1 for any other text.
int formatIndex(const QString &F);
// "label/<template file>" of a format index, empty for an index without a template.
QString templateFileName(int index);
// The templates' password (a build setting).
QString templatePassword();

// Template loading: sets the hidden password and loads the format's template from the
// executable folder; a missing file leaves the report empty. An index without a template
// loads nothing. A file that cannot be read throws common::Error.
void loadTemplate(report::TfrxReport &report, int index);

// Objects found by name; throw common::Error when missing or of another kind.
report::TfrxMemoView &textObject(report::TfrxReport &report, const QString &name);
report::TfrxBarcode2DView &barcodeObject(report::TfrxReport &report, const QString &name);

// The label fill of one row for the format text F. Throws common::Error when an object
// the format needs is missing or of another kind. Nothing to do for F = "7".
void fillLabel(report::TfrxReport &report, const LabelRow &row, const LabelSettings &settings);

// PrepareReport(true), DestroyForms off, the printer by name, no dialog, Print: one job.
void prepareAndPrint(report::TfrxReport &report, const QString &printerName);

// The guarded part of Print before the grid cell: for F other than "7" the fill and the
// print on Label4; for "7" record `index` of the A4 data (arr grows to hold it). Throws on
// failure.
void produceLabel(const ReportPair &pair, const LabelRow &row, const LabelSettings &settings, int index);

} // namespace labelfill
