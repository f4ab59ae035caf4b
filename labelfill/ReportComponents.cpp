#include "labelfill/ReportComponents.h"

#include "labelfill/A4Sheet.h"
#include "labelfill/LabelFill.h"
#include "report/Report.h"

namespace labelfill {
namespace {

// Character heights of the designer's fonts, given in screen pixels (96 per inch).
double pointsOfPixels(double pixels)
{
    return pixels * 72.0 / 96.0;
}

std::unique_ptr<report::TfrxMemoView> rotatedMemo(
    const QString &name, const QRectF &bounds, double fontPixels)
{
    auto memo = std::make_unique<report::TfrxMemoView>();
    memo->setName(name);
    memo->setBounds(bounds);
    memo->fontFamily = QStringLiteral("Arial");
    memo->fontSizePt = pointsOfPixels(fontPixels);
    memo->rotation = 90;
    memo->allowExpressions = false;
    return memo;
}

} // namespace

void buildDefaultPage(report::TfrxReport &report)
{
    report.clear();
    auto page = std::make_unique<report::TfrxReportPage>();
    page->name = QStringLiteral("Page1");
    page->paperSizeMm = QSizeF(30, 20);
    page->marginsMm = QMarginsF(1, 1, 1, 1);

    auto barcode = std::make_unique<report::TfrxBarcode2DView>();
    barcode->setName(QStringLiteral("Barcode2D1"));
    // Pixel size 4 at zoom 0.37 on a 96-per-inch screen; the box takes the symbol.
    barcode->moduleMm = report::mmOfDots(4 * 0.37, 96.0);
    barcode->quietZone = 0;
    barcode->gs1 = false;
    barcode->setBounds(QRectF(7.63, 0.68, 17.3, 17.3));
    page->objects.push_back(std::move(barcode));
    page->objects.push_back(rotatedMemo(QStringLiteral("Memo3"), QRectF(1, 0, 7, 15), 7));
    page->objects.push_back(rotatedMemo(QStringLiteral("Memo4"), QRectF(26, 1, 8, 17), 8));
    report.pages.push_back(std::move(page));
}

void placeReportComponents(const ReportPair &pair)
{
    report::TfrxReport &report = pair.frxReport1;
    report.addDataSet(&pair.frxUserDataSet1);
    report.OnGetValue = [&report, &dataSet = pair.frxUserDataSet1, &a4 = pair.a4](const QString &VarName,
                            QVariant &Value) { serveA4Label(report, dataSet, a4.arr, VarName, Value); };
    report.ReportOptions.HiddenPassword = templatePassword();
    buildDefaultPage(report);
}

} // namespace labelfill
