#include "WorkbookFixture.h"
#include "XlrdReader.h"
#include "workbook/AutomationError.h"

#include <functional>

using namespace workbook;
using namespace workbook_test;

namespace {

class ExcelApplicationTest : public WorkbookTest { };

TEST_F(ExcelApplicationTest, GoodsWorkbookReadsBackWithTextCellsWidthsAndFormat)
{
    const QString gs(QChar(0x1D));
    const Goods goods = {
        { QStringLiteral("Кроссовки Альфа"), QStringLiteral("4601234567890") },
        { QStringLiteral("Boots ") + gs + QStringLiteral("01"), QStringLiteral("0000000000017") },
        { QStringLiteral("Туфли «Зима» №5"), QStringLiteral("2900000") + gs + QStringLiteral("123") },
    };
    ExcelApplication excel;
    Workbook &book = fillGoodsWorkbook(excel, goods);
    excel.setDisplayAlerts(false);
    ASSERT_TRUE(book.saveas(file(QStringLiteral("Сигма товары_Все .xls")), ExcelApplication::xlExcel9795))
        << excel.lastError().toStdString();
    excel.Quit();

    const auto sheets = readWithXlrd(file(QStringLiteral("Сигма товары_Все .xls")));
    ASSERT_EQ(sheets.size(), 1);
    const XlrdSheet &sheet = sheets[0];
    EXPECT_EQ(sheet.rows, 1 + goods.size());
    EXPECT_EQ(sheet.columns, 7);

    QList<QStringList> expected = { GoodsHeaders };
    for (const auto &[model, barcode] : goods)
        expected.append(goodsRow(model, barcode));
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < 7; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c + 1);
            const auto cell = sheet.cells.constFind({ r + 1, c + 1 });
            if (expected[r][c].isEmpty()) {
                EXPECT_EQ(cell, sheet.cells.constEnd()) << "an empty text leaves the cell empty";
                continue;
            }
            ASSERT_NE(cell, sheet.cells.constEnd());
            EXPECT_EQ(cell->type, XlrdText);
            EXPECT_EQ(cell->value, expected[r][c]);
            EXPECT_EQ(cell->format, c == 3 ? QStringLiteral("0") : QStringLiteral("General"));
        }
    }
    // What Excel stores for 35 and 20 characters: 250 and 145 pixels of Arial 10 (7-pixel
    // digits and 5 pixels of padding) in 1/256 of a digit. 256 × 35 would show as 34.29.
    const QMap<int, int> widths = { { 1, 9142 }, { 3, 5302 }, { 4, 5302 }, { 5, 5302 } };
    EXPECT_EQ(sheet.widths, widths) << "B, F and G keep the default width";
    EXPECT_DOUBLE_EQ(excelShownWidth(35 * 256), 34.29) << "the reading the stored widths are checked by";
    for (auto it = widths.begin(); it != widths.end(); ++it)
        EXPECT_DOUBLE_EQ(excelShownWidth(sheet.widths.value(it.key())), it.key() == 1 ? 35.0 : 20.0)
            << it.key();
}

TEST_F(ExcelApplicationTest, EmptySheetAndHeaderOnlySheetAreSaved)
{
    {
        ExcelApplication excel;
        excel.Workbooks().Add();
        excel.Workbooks(1).WorkSheets(1);
        excel.setDisplayAlerts(false);
        ASSERT_TRUE(excel.Workbooks(1).saveas(file(QStringLiteral("empty.xls")), ExcelApplication::xlExcel8))
            << excel.lastError().toStdString();
    }
    const auto empty = readWithXlrd(file(QStringLiteral("empty.xls")));
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].rows, 0);
    EXPECT_TRUE(empty[0].cells.isEmpty());
    EXPECT_TRUE(empty[0].widths.isEmpty());

    {
        ExcelApplication excel;
        ASSERT_TRUE(fillGoodsWorkbook(excel, {}).saveas(
            file(QStringLiteral("headers.xls")), ExcelApplication::xlExcel8))
            << excel.lastError().toStdString();
    }
    const auto headers = readWithXlrd(file(QStringLiteral("headers.xls")));
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].rows, 1);
    EXPECT_EQ(headers[0].cells.size(), 7);
    EXPECT_EQ(headers[0].cells.value({ 1, 4 }).value, QStringLiteral("Штрихкод"));
}

TEST_F(ExcelApplicationTest, CellKeepsTheLastTextAndAnEmptyTextClearsIt)
{
    ExcelApplication excel;
    excel.Workbooks().Add();
    Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
    sheet.cells(3, 2) = QStringLiteral("первый");
    sheet.cells(3, 2) = QStringLiteral("второй");
    sheet.cells(2, 5) = QStringLiteral("стёртый");
    sheet.cells(2, 5) = QString();
    sheet.cells(3, 1) = QStringLiteral("левый"); // written after a cell to its right
    excel.setDisplayAlerts(false);
    ASSERT_TRUE(excel.Workbooks(1).saveas(file(QStringLiteral("cells.xls")), ExcelApplication::xlExcel8))
        << excel.lastError().toStdString();

    const auto sheets = readWithXlrd(file(QStringLiteral("cells.xls")));
    ASSERT_EQ(sheets.size(), 1);
    ASSERT_EQ(sheets[0].cells.size(), 2);
    EXPECT_EQ(sheets[0].cells.value({ 3, 2 }).value, QStringLiteral("второй"));
    EXPECT_EQ(sheets[0].cells.value({ 3, 1 }).value, QStringLiteral("левый"));
    EXPECT_EQ(sheets[0].rows, 3);
}

TEST_F(ExcelApplicationTest, CornerCellsOfTheSheetAreWritten)
{
    ExcelApplication excel;
    excel.Workbooks().Add();
    Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
    sheet.cells(MaxRows, 1) = QStringLiteral("последняя строка");
    sheet.cells(1, MaxColumns) = QStringLiteral("последний столбец");
    sheet.Columns().Range(QStringLiteral("iv:IV")).setColumnWidth(0);
    excel.setDisplayAlerts(false);
    ASSERT_TRUE(excel.Workbooks(1).saveas(file(QStringLiteral("corners.xls")), ExcelApplication::xlExcel8))
        << excel.lastError().toStdString();

    const auto sheets = readWithXlrd(file(QStringLiteral("corners.xls")));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].rows, MaxRows);
    EXPECT_EQ(sheets[0].columns, MaxColumns);
    EXPECT_EQ(sheets[0].cells.value({ MaxRows, 1 }).value, QStringLiteral("последняя строка"));
    EXPECT_EQ(sheets[0].cells.value({ 1, MaxColumns }).value, QStringLiteral("последний столбец"));
    EXPECT_EQ(sheets[0].widths.value(MaxColumns, -1), 0);
}

TEST_F(ExcelApplicationTest, ARangeOfColumnsTakesWidthAndFormatInEachColumn)
{
    ExcelApplication excel;
    excel.Workbooks().Add();
    Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
    sheet.Columns().Range(QStringLiteral("D:B")).setColumnWidth(8.9);
    sheet.Columns().Range(QStringLiteral("C:E")).setNumberFormat(QStringLiteral("0.00"));
    sheet.Columns().Range(QStringLiteral("D:D")).setNumberFormat(QString());
    sheet.Columns().Range(QStringLiteral("E:E")).setNumberFormat(QStringLiteral("General"));
    for (int c = 1; c <= 5; ++c)
        sheet.cells(1, c) = QStringLiteral("x");
    excel.setDisplayAlerts(false);
    ASSERT_TRUE(excel.Workbooks(1).saveas(file(QStringLiteral("range.xls")), ExcelApplication::xlExcel8))
        << excel.lastError().toStdString();

    const auto sheets = readWithXlrd(file(QStringLiteral("range.xls")));
    ASSERT_EQ(sheets.size(), 1);
    // Excel keeps whole pixels: 8.9 characters become 62 pixels and show as 8.86.
    const QMap<int, int> widths = { { 2, 2450 }, { 3, 2450 }, { 4, 2450 } };
    EXPECT_EQ(sheets[0].widths, widths);
    EXPECT_DOUBLE_EQ(excelShownWidth(2450), 8.86);
    const QStringList formats = { "General", "General", "0.00", "General", "General" };
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(sheets[0].cells.value({ 1, c }).format, formats[c - 1]) << "column " << c;
}

struct RejectedCall {
    const char *what;
    std::function<void(ExcelApplication &, Worksheet &)> call;
};

void PrintTo(const RejectedCall &call, std::ostream *os)
{
    *os << call.what;
}

class RejectedCallTest : public testing::TestWithParam<RejectedCall> { };

TEST_P(RejectedCallTest, RaisesAutomationError)
{
    ExcelApplication excel;
    excel.Workbooks().Add();
    Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
    EXPECT_THROW(GetParam().call(excel, sheet), AutomationError);
}

const RejectedCall rejectedCalls[] = {
    { "row 0", [](ExcelApplication &, Worksheet &s) { s.cells(0, 1) = QStringLiteral("x"); } },
    { "row past the sheet",
        [](ExcelApplication &, Worksheet &s) { s.cells(MaxRows + 1, 1) = QStringLiteral("x"); } },
    { "column 0", [](ExcelApplication &, Worksheet &s) { s.cells(1, 0) = QStringLiteral("x"); } },
    { "column past the sheet",
        [](ExcelApplication &, Worksheet &s) { s.cells(1, MaxColumns + 1) = QStringLiteral("x"); } },
    { "text past the cell limit",
        [](ExcelApplication &, Worksheet &s) {
            s.cells(1, 1) = QString(MaxTextLength + 1, QLatin1Char('x'));
        } },
    { "cell address as a range",
        [](ExcelApplication &, Worksheet &s) { s.Columns().Range(QStringLiteral("A1")); } },
    { "empty range", [](ExcelApplication &, Worksheet &s) { s.Columns().Range(QString()); } },
    { "column past IV",
        [](ExcelApplication &, Worksheet &s) { s.Columns().Range(QStringLiteral("IW:IW")); } },
    { "negative width",
        [](ExcelApplication &, Worksheet &s) {
            s.Columns().Range(QStringLiteral("A:A")).setColumnWidth(-1);
        } },
    { "width past 255",
        [](ExcelApplication &, Worksheet &s) {
            s.Columns().Range(QStringLiteral("A:A")).setColumnWidth(255.5);
        } },
    { "number format past 255 characters",
        [](ExcelApplication &, Worksheet &s) {
            s.Columns().Range(QStringLiteral("A:A")).setNumberFormat(QString(256, QLatin1Char('0')));
        } },
    { "sheet 2", [](ExcelApplication &e, Worksheet &) { e.Workbooks(1).WorkSheets(2); } },
    { "workbook 2", [](ExcelApplication &e, Worksheet &) { e.Workbooks(2); } },
    { "workbook 0", [](ExcelApplication &e, Worksheet &) { e.Workbooks(0); } },
    { "workbooks after quit",
        [](ExcelApplication &e, Worksheet &) {
            e.Quit();
            e.Workbooks();
        } },
    { "save after quit",
        [](ExcelApplication &e, Worksheet &) {
            Workbook &book = e.Workbooks(1);
            e.setDisplayAlerts(false);
            e.Quit();
            QTemporaryDir folder;
            static_cast<void>(
                book.saveas(folder.filePath(QStringLiteral("after-quit.xls")), ExcelApplication::xlExcel8));
        } },
};

INSTANTIATE_TEST_SUITE_P(Calls, RejectedCallTest, testing::ValuesIn(rejectedCalls),
    [](const testing::TestParamInfo<RejectedCall> &param) {
        std::string name;
        for (const char *c = param.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(ExcelApplicationSettings, VisibleAndDisplayAlertsKeepWhatWasSet)
{
    ExcelApplication excel;
    EXPECT_TRUE(excel.displayAlerts());
    excel.setVisible(false);
    excel.setDisplayAlerts(false);
    EXPECT_FALSE(excel.visible());
    EXPECT_FALSE(excel.displayAlerts());
}

} // namespace
