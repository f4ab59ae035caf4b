#include "labelfill/A4Sheet.h"

#include "common/Error.h"
#include "labelfill/LabelFill.h"
#include "report/Report.h"

namespace labelfill {

bool sameValueName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

void serveA4Label(report::TfrxReport &report, const report::TfrxUserDataSet &dataSet,
    const std::vector<A4Record> &arr, const QString &VarName, QVariant &Value)
{
    // Outside the sheet's walk no record is current; an old record must not reach a label.
    if (!dataSet.isWalking())
        return;
    const int i = dataSet.RecNo();
    // A sheet longer than its records would repeat the last label's code.
    if (i < 0 || size_t(i) >= arr.size())
        throw common::Error(QStringLiteral("Нет записи %1 для листа А4").arg(i + 1));
    const A4Record &record = arr[size_t(i)];
    if (sameValueName(VarName, QStringLiteral("Модель:")))
        Value = record[0];
    if (sameValueName(VarName, QStringLiteral("Размер:")))
        Value = record[1];
    barcodeObject(report, QStringLiteral("Barcode2D1")).setText(record[2]);
    textObject(report, QStringLiteral("Memo4")).setText(identificationCode(record[2]));
    textObject(report, QStringLiteral("Memo3")).setText(record[3]);
}

void showA4Sheet(report::TfrxReport &report, report::TfrxUserDataSet &dataSet, int records)
{
    dataSet.RangeEnd = report::reCount;
    dataSet.RangeEndCount = records;
    report.ShowReport(true);
}

} // namespace labelfill
