/*
 * Checks the A4 sheet format and the value handler that fills its cells. The fixtures copy the
 * label templates into a temporary executable folder, and service doubles count the modal
 * previews. A sheet test loads template 7, fills `a4.arr` through `produceLabel` or `a4Record`,
 * and calls `showA4Sheet`. It then renders the prepared pages and reads each DataMatrix symbol
 * back. The handler tests call `serveA4Label` over small inline sheets, either while the report is
 * prepared or outside that walk.
 */
#include "ServiceDoubles.h"
#include "SymbolReader.h"
#include "TempExeFolder.h"

#include "common/Error.h"
#include "labelfill/A4Sheet.h"
#include "labelfill/LabelFill.h"
#include "labelfill/ReportComponents.h"
#include "report/Report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds the i-th sample row: number i + 1, the i-th sample mark code, a model text ending in i,
// and a size that cycles through 36..45 (i = 12 gives 38). The last two fields stay empty.
labelfill::LabelRow rowNumber(int i)
{
    return labelfill::LabelRow { QString::number(i + 1), QString::fromLatin1(sampleMarkCode(i)),
        QStringLiteral("Остатки. Обувь. Женская. Произведен в РФ %1").arg(i), QString::number(36 + i % 10),
        {}, {} };
}

const report::TfrxMemoView &memo(const report::TfrxView *view)
{
    // The reference cast throws std::bad_cast for a view of another kind, so a wrong object fails
    // the test instead of giving a null pointer.
    return dynamic_cast<const report::TfrxMemoView &>(*view);
}

// The report components as the main window places them at start-up.
class MainWindowReport : public testing::Test {
protected:
    // Holds the templates that SetUp copies, so `loadTemplate` in the tests can find them.
    TempExeFolder folder;
    // Counts the modal previews `showA4Sheet` opens, as `modalShown`.
    ServiceDoubles services;
    report::TfrxReport frxReport1;
    report::TfrxUserDataSet frxUserDataSet1 { QStringLiteral("frxUserDataSet1") };
    // The record buffer that format 7 writes into and `showA4Sheet` reads from.
    labelfill::A4Data a4;
    // Holds references to the three members above; it must stay declared after them, because
    // members are initialised in declaration order.
    const labelfill::ReportPair pair { frxReport1, frxUserDataSet1, a4 };

    void SetUp() override
    {
        folder.copyLabelTemplates();
        // Lays out the default page and objects that StartsWithTheDefaultPage checks, before any
        // template is loaded.
        labelfill::placeReportComponents(pair);
    }
    report::TfrxReport &report() { return frxReport1; }
};

// The start-up page is a 30 x 20 mm label with 1 mm margins. Its symbol is non-GS1 with no quiet
// zone, and its two 90-degree rotated texts are empty. The report also carries the template
// password and the default printer.
TEST_F(MainWindowReport, StartsWithTheDefaultPage)
{
    ASSERT_EQ(report().pages.size(), 1u);
    const report::TfrxReportPage &page = *report().pages.front();
    EXPECT_EQ(page.name, QStringLiteral("Page1"));
    EXPECT_EQ(page.paperSizeMm, QSizeF(30, 20));
    EXPECT_EQ(page.marginsMm, QMarginsF(1, 1, 1, 1));
    auto *barcode
        = dynamic_cast<report::TfrxBarcode2DView *>(report().FindObject(QStringLiteral("Barcode2D1")));
    ASSERT_NE(barcode, nullptr);
    EXPECT_FALSE(barcode->gs1);
    EXPECT_EQ(barcode->quietZone, 0);
    EXPECT_EQ(barcode->bounds().topLeft(), QPointF(7.63, 0.68));
    for (const QString &name : { QStringLiteral("Memo3"), QStringLiteral("Memo4") }) {
        auto *text = dynamic_cast<report::TfrxMemoView *>(report().FindObject(name));
        ASSERT_NE(text, nullptr) << name.toStdString();
        EXPECT_EQ(text->rotation, 90);
        EXPECT_TRUE(text->text().isEmpty());
    }
    EXPECT_EQ(report().ReportOptions.HiddenPassword, labelfill::templatePassword());
    EXPECT_EQ(report().PrintOptions.Printer, QStringLiteral("Default"));

    // Without a saved format the fill works on the default page; its symbol is plain, so even
    // the header row prints.
    labelfill::fillLabel(report(),
        labelfill::LabelRow { QStringLiteral("№"), QStringLiteral("Марка"), {}, {}, {}, {} },
        labelfill::LabelSettings { QStringLiteral("-1"), {}, {}, {} });
    // Preparing turns the filled objects into a prepared page that can be searched by name and
    // rendered.
    report().PrepareReport(true);
    const report::PreparedPage &prepared = report().preparedPages().front();
    EXPECT_EQ(memo(prepared.findObject(QStringLiteral("Memo3"))).text(), QStringLiteral("№: №"));
    // The default symbol has no quiet zone of its own: read it with the white paper around it.
    const auto &symbol
        = dynamic_cast<const report::TfrxBarcode2DView &>(*prepared.findObject(QStringLiteral("Barcode2D1")));
    // The symbol's side in millimetres is its module count times the module size; for example, 14
    // modules of 0.5 mm give 7 mm.
    const double sideMm = symbol.symbol()->width * symbol.moduleMm;
    // Widens the symbol's box by 1 mm on each side, so the reader gets a white margin. The width
    // and height therefore grow by 2 mm.
    const QRectF around(symbol.bounds().topLeft() - QPointF(1, 1), QSizeF(sideMm + 2, sideMm + 2));
    // The page is rendered at 300 dpi, and `pixelRect` maps the millimetre rectangle onto the same
    // pixel grid.
    const DecodedSymbol read = readDataMatrix(prepared.toImage(300), report::pixelRect(around, 300));
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.text, QStringLiteral("Марка").toUtf8());
}

// Twenty-five records on format 7 must spread over two A4 pages, and each cell must read back as
// its own record in order.
TEST_F(MainWindowReport, SheetOf25RecordsReadsBackLabelByLabel)
{
    labelfill::loadTemplate(report(), 7);
    // Sizes `arr` to 25 empty records before `produceLabel` writes into them by index.
    a4.arr.assign(25, labelfill::A4Record {});
    // Uses `a4.len` as the loop counter, so after the loop it is 25, the count that `showA4Sheet`
    // receives.
    for (a4.len = 0; a4.len < 25; ++a4.len)
        labelfill::produceLabel(pair, rowNumber(a4.len),
            labelfill::LabelSettings { QStringLiteral("7"), QStringLiteral("PDF"), QStringLiteral("0"), {} },
            a4.len);
    labelfill::showA4Sheet(report(), frxUserDataSet1, a4.len);

    EXPECT_EQ(services.modalShown, 1);
    // Shows the sheet as a counted range: RangeEnd is `reCount` and RangeEndCount is the record
    // count.
    EXPECT_EQ(frxUserDataSet1.RangeEnd, report::reCount);
    EXPECT_EQ(frxUserDataSet1.RangeEndCount, 25);
    const report::PreparedPages &pages = report().preparedPages();
    // Twenty-five cells do not fit on one A4 page, so the sheet takes two.
    ASSERT_EQ(pages.size(), 2u);
    int label = 0;
    for (const report::PreparedPage &page : pages) {
        EXPECT_EQ(page.paperSizeMm, QSizeF(210, 297));
        const QImage image = page.toImage(300);
        const auto symbols = page.objectsNamed(QStringLiteral("Barcode2D1"));
        const auto numbers = page.objectsNamed(QStringLiteral("Memo3"));
        const auto codes = page.objectsNamed(QStringLiteral("Memo4"));
        const auto details = page.objectsNamed(QStringLiteral("Memo5"));
        // `label` runs on across pages, so the first cell of the second page continues the
        // numbering of the first page.
        for (size_t k = 0; k < symbols.size(); ++k, ++label) {
            const DecodedSymbol read = readDataMatrix(image, report::pixelRect(symbols[k]->bounds(), 300));
            ASSERT_TRUE(read.found) << label;
            // The cell holds the symbol at the template's module size, and its texts whole.
            const auto &symbol = dynamic_cast<const report::TfrxBarcode2DView &>(*symbols[k]);
            EXPECT_EQ(darkWidthDots(image, report::pixelRect(symbols[k]->bounds(), 300)),
                symbol.symbol()->width * int(std::lround(symbol.moduleMm * 300 / 25.4)));
            for (const report::TfrxView *text : { numbers[k], codes[k], details[k] }) {
                // Each cell text's measured size at 300 dpi must fit inside its object's bounds.
                const QSizeF needed = memo(text).textSizeMm(300);
                EXPECT_LE(needed.width(), text->bounds().width()) << text->name().toStdString();
                EXPECT_LE(needed.height(), text->bounds().height()) << text->name().toStdString();
            }
            EXPECT_EQ(read.text, sampleMarkCode(label)) << label;
            // "]d2" is the symbology identifier of a GS1 DataMatrix, so the cell symbol is encoded
            // as GS1.
            EXPECT_EQ(read.symbologyIdentifier, QStringLiteral("]d2"));
            EXPECT_EQ(memo(numbers[k]).text(), QStringLiteral("№ этикетки: %1").arg(label + 1));
            // The identification text is the first 31 characters of the mark code.
            EXPECT_EQ(memo(codes[k]).text(), QString::fromLatin1(sampleMarkCode(label).left(31)));
            // Memo5 holds the model and the size text on two lines.
            EXPECT_EQ(memo(details[k]).text(),
                QStringLiteral("Остатки. Обувь. Женская. Произведен в РФ %1\nРазмер: %2")
                    .arg(label)
                    .arg(36 + label % 10));
        }
    }
    EXPECT_EQ(label, 25);
}

TEST_F(MainWindowReport, SheetWithoutTemplateShowsNoLabel)
{
    // Deleting the label folder makes the template 7 load find no file.
    QDir(folder.path() + QStringLiteral("label")).removeRecursively();
    labelfill::loadTemplate(report(), 7);
    a4.arr.assign(2, labelfill::a4Record(rowNumber(0), QStringLiteral("0")));
    // Without a template the preview still opens once, but no page is prepared.
    labelfill::showA4Sheet(report(), frxUserDataSet1, 2);
    EXPECT_EQ(services.modalShown, 1);
    EXPECT_TRUE(report().preparedPages().empty());
}

// A one-cell sheet whose text asks for one name; the handler serves it from arr.
QByteArray sheetAsking(const QString &name, bool withMemo4 = true)
{
    // %1 inserts Memo4 or nothing, and %2 is the value name that Memo5 asks for in brackets. Memo3
    // and Memo4 have expressions off, so their text is not evaluated and can only change when the
    // handler sets it. The band repeats once per record of frxUserDataSet1.
    return QStringLiteral(
        "<QuilloryReport version=\"1\"><Page width=\"100\" height=\"50\">"
        "<DataBand dataSet=\"frxUserDataSet1\" width=\"50\" height=\"40\">"
        "<Barcode2D name=\"Barcode2D1\" left=\"1\" top=\"1\" width=\"20\" height=\"20\" gs1=\"true\"/>"
        "<Text name=\"Memo3\" left=\"1\" top=\"22\" width=\"40\" height=\"5\" "
        "expressions=\"false\">keep</Text>"
        "%1<Text name=\"Memo5\" left=\"22\" top=\"1\" width=\"25\" height=\"20\">[%2]</Text>"
        "</DataBand></Page></QuilloryReport>")
        .arg(withMemo4 ? QStringLiteral("<Text name=\"Memo4\" left=\"1\" top=\"28\" width=\"40\" "
                                        "height=\"5\" expressions=\"false\"/>")
                       : QString(),
            name)
        .toUtf8();
}

// A report whose value handler is the A4 one, over its own data set.
struct HandledReport {
    report::TfrxReport report;
    report::TfrxUserDataSet dataSet { QStringLiteral("frxUserDataSet1") };
    // The records the handler serves, in band order.
    std::vector<labelfill::A4Record> arr;

    HandledReport()
    {
        report.addDataSet(&dataSet);
        // The lambda captures `this`, so a HandledReport must not be copied or moved once it is
        // built.
        report.OnGetValue = [this](const QString &name, QVariant &value) {
            labelfill::serveA4Label(report, dataSet, arr, name, value);
        };
        // With a counted range, each test sets RangeEndCount to the number of bands to print
        // before preparing.
        dataSet.RangeEnd = report::reCount;
    }
};

struct NameCase {
    const char *name;
    const char *answer; // null: not answered
};

// Names each parameter in gtest's output by the name it asks for.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class ValueHandlerNames : public testing::TestWithParam<NameCase> { };

// Only the exact names "Модель:" and "Размер:" get an answer. Whatever name Memo5 asks for, the
// handler still sets Memo3, Memo4 and the symbol from the record.
TEST_P(ValueHandlerNames, AnswersOnlyTheExactNamesAndFillsTheLabelOnEveryCall)
{
    HandledReport sheet;
    report::TfrxReport &report = sheet.report;
    // The A4Record fields are, in order: model, size text, mark code and number text.
    sheet.arr = { labelfill::A4Record { QStringLiteral("Туфли"), QStringLiteral("Размер: 38"),
        QString::fromLatin1(sampleMarkCode(9)), QStringLiteral("№ этикетки: 5") } };
    report.loadFromXml(sheetAsking(QString::fromUtf8(GetParam().name)));
    sheet.dataSet.RangeEndCount = 1;
    report.PrepareReport(true);

    const report::PreparedPage &page = report.preparedPages().front();
    // A name that gets no answer leaves Memo5 with an empty text.
    EXPECT_EQ(memo(page.findObject(QStringLiteral("Memo5"))).text(),
        GetParam().answer ? QString::fromUtf8(GetParam().answer) : QString());
    EXPECT_EQ(memo(page.findObject(QStringLiteral("Memo3"))).text(), QStringLiteral("№ этикетки: 5"));
    EXPECT_EQ(memo(page.findObject(QStringLiteral("Memo4"))).text(),
        QString::fromLatin1(sampleMarkCode(9).left(31)));
    EXPECT_EQ(dynamic_cast<const report::TfrxBarcode2DView &>(*page.findObject(QStringLiteral("Barcode2D1")))
                  .text(),
        QString::fromLatin1(sampleMarkCode(9)));
}

// The unanswered cases are other letter cases in Cyrillic, a missing colon, a trailing or leading
// space, the Latin spelling and the empty name.
INSTANTIATE_TEST_SUITE_P(Names, ValueHandlerNames,
    testing::Values(NameCase { "Модель:", "Туфли" }, NameCase { "Размер:", "Размер: 38" },
        NameCase { "модель:", nullptr }, NameCase { "МОДЕЛЬ:", nullptr }, NameCase { "Модель", nullptr },
        NameCase { "Модель: ", nullptr }, NameCase { " Размер:", nullptr }, NameCase { "РАЗМЕР:", nullptr },
        NameCase { "Model:", nullptr }, NameCase { "", nullptr }));

// `sameValueName` folds case only for ASCII letters. Cyrillic and accented letters must match
// exactly. '[' and '{' differ by 32, just as 'A' and 'a' do, yet they stay different because they
// are not letters.
TEST(ValueHandler, NameComparisonFoldsOnlyLatinLetters)
{
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    const Case cases[] = {
        { "abc:", "ABC:", true },
        { "Model:", "mODEL:", true },
        { "Модель:", "Модель:", true },
        { "модель:", "Модель:", false },
        { "é", "É", false },
        { "ё", "Ё", false },
        { "a", "a ", false },
        { "[", "{", false },
        { "z", "Z", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(labelfill::sameValueName(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same)
            << c.a << " " << c.b;
}

// The data set is neither added to the report nor being walked. A direct call therefore leaves
// both the passed value and the object texts as they were.
TEST(ValueHandler, OutsideTheSheetsWalkChangesNothing)
{
    report::TfrxReport report;
    report::TfrxUserDataSet dataSet(QStringLiteral("frxUserDataSet1"));
    report.loadFromXml(sheetAsking(QStringLiteral("Модель:")));
    const std::vector<labelfill::A4Record> arr = { labelfill::A4Record { QStringLiteral("M"),
        QStringLiteral("S"), QStringLiteral("0104601234567893"), QStringLiteral("№ этикетки: 1") } };
    QVariant value = QStringLiteral("as passed");
    labelfill::serveA4Label(report, dataSet, arr, QStringLiteral("Модель:"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("as passed"));
    EXPECT_EQ(dynamic_cast<report::TfrxMemoView &>(*report.FindObject(QStringLiteral("Memo3"))).text(),
        QStringLiteral("keep"));
}

// Preparation throws common::Error when the sheet lacks Memo4, and also when the band count
// exceeds the records.
TEST(ValueHandler, MissingObjectOrRecordFailsThePreparation)
{
    HandledReport sheet;
    report::TfrxReport &report = sheet.report;
    report::TfrxUserDataSet &dataSet = sheet.dataSet;
    sheet.arr = { labelfill::A4Record { QStringLiteral("M"), QStringLiteral("S"),
        QString::fromLatin1(sampleMarkCode()), QStringLiteral("№ этикетки: 1") } };

    // The sheet without Memo4 lacks an object the handler writes.
    report.loadFromXml(sheetAsking(QStringLiteral("Модель:"), false));
    dataSet.RangeEndCount = 1;
    EXPECT_THROW(report.PrepareReport(true), common::Error);

    // More labels than records would repeat the last code.
    report.loadFromXml(sheetAsking(QStringLiteral("Модель:")));
    dataSet.RangeEndCount = 2;
    EXPECT_THROW(report.PrepareReport(true), common::Error);
    dataSet.RangeEndCount = 1;
    // With one band over one record the same sheet prepares without error.
    EXPECT_NO_THROW(report.PrepareReport(true));
}

} // namespace
