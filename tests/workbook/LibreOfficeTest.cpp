#include "WorkbookFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace workbook;
using namespace workbook_test;

namespace {

class LibreOfficeTest : public WorkbookTest { };

// A second, independent reader: LibreOffice Calc converts the workbook to CSV.
TEST_F(LibreOfficeTest, CalcReadsTheGoodsWorkbook)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(soffice.isEmpty()) << "libreoffice-calc-nogui is not installed";
    const Goods goods = {
        { QStringLiteral("Кроссовки Альфа"), QStringLiteral("4601234567890") },
        { QStringLiteral("Boots 01"), QStringLiteral("0000000000017") },
    };
    {
        ExcelApplication excel;
        Workbook &book = fillGoodsWorkbook(excel, goods);
        excel.setDisplayAlerts(false);
        ASSERT_TRUE(book.saveas(file(QStringLiteral("book.xls")), ExcelApplication::xlExcel9795))
            << excel.lastError().toStdString();
        excel.Quit();
    }

    QProcess calc;
    // A profile of its own: conversions sharing one profile silently write nothing.
    calc.start(soffice,
        { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(file("profile")).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
            file(QStringLiteral("out")), file(QStringLiteral("book.xls")) });
    ASSERT_TRUE(calc.waitForFinished(180000)) << "LibreOffice did not finish";
    ASSERT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();

    QFile csv(file(QStringLiteral("out/book.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << calc.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList expected = { GoodsHeaders.join(QLatin1Char(',')) };
    for (const auto &[model, barcode] : goods)
        expected << goodsRow(model, barcode).join(QLatin1Char(','));
    EXPECT_EQ(lines, expected);
}

} // namespace
