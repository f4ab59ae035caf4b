#include "labelfill/SampleLabel.h"

#include "labelfill/A4Sheet.h"
#include "labelfill/LabelFill.h"
#include "report/Report.h"

namespace labelfill {

const QString PreviewSampleCode = QStringLiteral(
    "0104607018550209215Rb3QXK7mJt2aPL9WzC4hN91EE0692c2FtcGxlIGNyeXB0byB0YWlsIG9mIHRoZSBzZXR0aW5nc"
    "yBzY3JlZW4gbGFiZWwsIGZpeGVkIGZvciBwcmV2aWV");
const QString TestPrintSampleCode
    = QStringLiteral("0104650117240408215Rb3QXK7mJt2a91EE0792c2FtcGxlIGNyeXB0byB0YWlsIG9mIHRoZSBzZXR0aW5nc"
                     "yBzY3JlZW4gbGFiZWwsIGZpeGVkIGZvciBwcmV2aWV");

namespace {

constexpr int A4Format = 7;

const QString NumberText = QStringLiteral("№ этикетки: 666 ");
const QString MenModel = QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ");
const QString WomenModel = QStringLiteral("Остатки. Обувь. Женская. Ввезен в РФ");
const QString SizeText = QStringLiteral("Размер: --");
const QString ZeroCode = QStringLiteral("0000000000000000000");

// How many labels the data band of the loaded A4 template lays out on one sheet.
int labelsPerSheet(const report::TfrxReport &report)
{
    for (const auto &page : report.pages) {
        if (page->band)
            return std::max(1, page->labelsPerSheet());
    }
    return 1;
}

void prepareSheet(const ReportPair &pair, const QString &code)
{
    report::TfrxUserDataSet &dataSet = pair.frxUserDataSet1;
    // The record's number text is "№ этикетки: " + number, so the number is "666 ".
    const A4Record record = { MenModel, SizeText, code, NumberText };
    const int labels = labelsPerSheet(pair.frxReport1);
    pair.a4.arr.assign(static_cast<size_t>(labels), record);
    dataSet.RangeEnd = report::reCount;
    dataSet.RangeEndCount = labels;
}

} // namespace

void prepareSample(const ReportPair &pair, int formatIndex, const QString &code)
{
    report::TfrxReport &report = pair.frxReport1;
    loadTemplate(report, formatIndex);
    // A template that did not load has neither object: nothing empty reaches the preview or
    // the printer, the A4 sheet included.
    report::TfrxBarcode2DView &barcode = barcodeObject(report, QStringLiteral("Barcode2D1"));
    report::TfrxMemoView &number = textObject(report, QStringLiteral("Memo3"));
    if (formatIndex == A4Format)
        return prepareSheet(pair, code);

    if (formatIndex == 3 || formatIndex == 4) {
        report::TfrxMemoView &model = textObject(report, QStringLiteral("Memo1"));
        report::TfrxMemoView &size = textObject(report, QStringLiteral("Memo2"));
        report::TfrxMemoView &identification = textObject(report, QStringLiteral("Memo4"));
        model.setText(MenModel);
        size.setText(SizeText);
        identification.setText(ZeroCode);
    } else if (formatIndex == 5) {
        textObject(report, QStringLiteral("Memo1")).setText(WomenModel);
    }
    barcode.setText(code);
    number.setText(NumberText);
}

} // namespace labelfill
