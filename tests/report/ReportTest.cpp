/*
 * Exercises the report engine from template to paper: loading XML or a file, refusing damaged
 * templates with a worded error, preparing pages through the OnGetValue handler and a user data
 * set, sizing text, and printing or previewing. Most tests use the ReportTest fixture, whose SetUp
 * registers frxUserDataSet1 with a fresh report, and build templates with templateXml around the
 * shared LabelPage or SheetPage bodies. The usual order is loadFromXml, then setText or a handler
 * on the template's objects, then PrepareReport, then preparedPages, Print or ShowReport. A failed
 * load or preparation is expected to leave the pages or prepared pages empty.
 */
#include "ServiceDoubles.h"
#include "SymbolReader.h"
#include "TextInk.h"

#include "RecordingPrintTarget.h"
#include "UnprivilegedFileAccess.h"
#include "common/Error.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/ReportFile.h"

#include <QTemporaryDir>

#include <climits>

#include <gtest/gtest.h>

namespace {

QByteArray templateXml(const QString &body, const QString &rootAttributes = QString())
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilloryReport version=\"1\"%1>\n")
                .arg(rootAttributes)
        + body + QStringLiteral("\n</QuilloryReport>\n"))
        .toUtf8();
}

// A 40 by 30 mm label with a 1 mm left and 2 mm top margin: Memo1 holds three bracketed
// expressions, Memo3 has expressions switched off so its brackets stay literal, and the barcode at
// (1, 1) lands at (2, 3) on the page once the margins are added.
const QString LabelPage = QStringLiteral(
    "<Page name=\"Page1\" width=\"40\" height=\"30\" marginLeft=\"1\" marginTop=\"2\">"
    "<Barcode2D name=\"Barcode2D1\" left=\"1\" top=\"1\" width=\"20\" height=\"20\" gs1=\"true\" "
    "module=\"0.5\"/>"
    "<Text name=\"Memo3\" left=\"22\" top=\"1\" width=\"16\" height=\"8\" expressions=\"false\">№: [N]</Text>"
    "<Text name=\"Memo1\" left=\"22\" top=\"10\" width=\"16\" height=\"8\">A [Первое] B [Второе] "
    "[Первое]</Text>"
    "</Page>");

class ReportTest : public testing::Test {
protected:
    report::TfrxReport report;
    report::TfrxUserDataSet dataSet { QStringLiteral("frxUserDataSet1") };
    // The tests use its onModal to answer modal dialogs and its modalShown to count them.
    ServiceDoubles services;

    void SetUp() override { report.addDataSet(&dataSet); }
};

TEST_F(ReportTest, MissingFileEmptiesTheReportWithoutError)
{
    report.loadFromXml(templateXml(LabelPage));
    ASSERT_NE(report.FindObject(QStringLiteral("Memo1")), nullptr);

    // With false, a missing file is expected to clear the pages loaded just before without
    // throwing; with true the same path must throw.
    EXPECT_NO_THROW(report.LoadFromFile(QStringLiteral("/nonexistent/label.fr3"), false));
    EXPECT_TRUE(report.pages.empty());
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1")), nullptr);
    EXPECT_THROW(report.LoadFromFile(QStringLiteral("/nonexistent/label.fr3"), true), common::Error);
}

TEST_F(ReportTest, MalformedTemplatesFailAndLeaveTheReportEmpty)
{
    // Each body is wrong in one way: a misspelt attribute, a height that is not a number, an
    // unknown element, an unsupported barcode type, a 45 degree rotation, a band with neither name
    // nor data set, and a tag left open.
    const QString broken[] = {
        QStringLiteral("<Page width=\"40\" height=\"30\"><Text name=\"M\" heigth=\"3\"/></Page>"),
        QStringLiteral("<Page width=\"40\" height=\"x\"/>"),
        QStringLiteral("<Page width=\"40\" height=\"30\"><Circle name=\"C\"/></Page>"),
        QStringLiteral("<Page width=\"40\" height=\"30\"><Barcode2D name=\"B\" type=\"QR\"/></Page>"),
        QStringLiteral("<Page width=\"40\" height=\"30\"><Text name=\"M\" rotation=\"45\"/></Page>"),
        QStringLiteral("<Page width=\"40\" height=\"30\"><DataBand width=\"10\" height=\"10\"/></Page>"),
        QStringLiteral("<Page width=\"40\" height=\"30\"><Text name=\"M\">unclosed</Page>"),
    };
    for (const QString &body : broken) {
        // Loading the good label first makes the emptiness check meaningful: a failed load has to
        // discard the previous pages, not merely add none.
        report.loadFromXml(templateXml(LabelPage));
        EXPECT_THROW(report.loadFromXml(templateXml(body), QStringLiteral("t.fr3")), common::Error)
            << body.toStdString();
        EXPECT_TRUE(report.pages.empty());
    }
    // A document without the expected root element is rejected too.
    EXPECT_THROW(report.loadFromXml("<Report/>"), common::Error);
}

TEST_F(ReportTest, ATemplateThatCannotBeReadIsSaidInWords)
{
    // Another user's template: the folder may be entered, the file not read.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("label.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(templateXml(LabelPage));
    file.close();
    // Others may search the folder, but the file keeps only owner read and write, so the file's
    // own permission is what stops the read.
    QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFileDevice::ExeOther);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        UnprivilegedFileAccess asNobody;
        report.LoadFromFile(path);
        ADD_FAILURE() << "read";
    } catch (const common::Error &e) {
        // The error must name the path and a missing access right, not just a failed load.
        EXPECT_EQ(e.message(), "Шаблон " + path + " не открывается: нет прав доступа")
            << e.message().toStdString();
    }

    struct Case {
        const char *what;
        QByteArray xml;
        QString reason;
    };
    const QByteArray whole = templateXml(LabelPage);
    // Each case pairs damaged XML with the reason the message must end with; the first is cut just
    // before the first Text element, so the document stops unfinished.
    const Case cases[] = {
        { "cut short", whole.left(whole.indexOf("<Text")), "файл обрывается до конца разметки" },
        { "a tag left open",
            templateXml(QStringLiteral("<Page width=\"40\" height=\"30\"><Text name=\"M\">unclosed</Page>")),
            "нарушена разметка XML" },
        { "an element inside a text",
            templateXml(
                QStringLiteral("<Page width=\"40\" height=\"30\"><Text name=\"M\">a<b/>c</Text></Page>")),
            "элемент внутри текста объекта" },
    };
    for (const Case &c : cases) {
        try {
            report.loadFromXml(c.xml, QStringLiteral("t.fr3"));
            ADD_FAILURE() << c.what << ": read";
        } catch (const common::Error &e) {
            // The message starts with the name passed to loadFromXml and a line number, and ends
            // with the reason after a colon.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Шаблон t.fr3 не прочитан: строка ")))
                << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(": " + c.reason)) << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST_F(ReportTest, NumbersThatAreNotFiniteOrOutOfRangeAreNotRead)
{
    const QString band = QStringLiteral(
        "<DataBand name=\"B\" dataSet=\"frxUserDataSet1\" width=\"%1\" height=\"10\" columns=\"%2\"/>");
    // Every value is NaN, an infinity, too large for its field or, in the last band, so thin that
    // the cells per sheet would overflow; each must fail with a line number and leave no pages.
    const QString damaged[] = {
        QStringLiteral("<Text name=\"M\" width=\"nan\"/>"),
        QStringLiteral("<Text name=\"M\" left=\"inf\"/>"),
        QStringLiteral("<Text name=\"M\" top=\"-inf\"/>"),
        QStringLiteral("<Text name=\"M\" height=\"1e300\"/>"),
        QStringLiteral("<Text name=\"M\" size=\"1e300\"/>"),
        QStringLiteral("<Text name=\"M\" size=\"NaN\"/>"),
        QStringLiteral("<Barcode2D name=\"B\" module=\"inf\"/>"),
        QStringLiteral("<Barcode2D name=\"B\" quietZone=\"2147483647\"/>"),
        band.arg(QStringLiteral("nan"), QStringLiteral("3")),
        band.arg(QStringLiteral("10"), QStringLiteral("536870912")),
        // Cells a hair thin: more than a sheet can sensibly hold.
        QStringLiteral("<DataBand name=\"B\" dataSet=\"frxUserDataSet1\" width=\"10\" height=\"1e-300\"/>"),
    };
    for (const QString &object : damaged) {
        const QByteArray xml = templateXml(
            QStringLiteral("<Page width=\"100\" height=\"60\">\n") + object + QStringLiteral("\n</Page>"));
        try {
            report.loadFromXml(xml, QStringLiteral("t.fr3"));
            ADD_FAILURE() << "read: " << object.toStdString();
        } catch (const common::Error &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Шаблон t.fr3 не прочитан: строка ")))
                << e.message().toStdString();
        }
        EXPECT_TRUE(report.pages.empty());
    }
    // Page attributes are checked the same way as the objects on the page.
    const QString pages[] = { QStringLiteral("width=\"inf\""), QStringLiteral("height=\"1e300\""),
        QStringLiteral("width=\"40\" marginLeft=\"nan\"") };
    for (const QString &page : pages)
        EXPECT_THROW(report.loadFromXml(templateXml(QStringLiteral("<Page %1/>").arg(page))), common::Error)
            << page.toStdString();
    // The line of the damaged value is named.
    try {
        report.loadFromXml(templateXml(QStringLiteral("<Page>\n<Text name=\"M\" size=\"inf\"/>\n</Page>")));
        ADD_FAILURE();
    } catch (const common::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("строка 4:"))) << e.message().toStdString();
    }
}

TEST(DataBandLayout, AHairThinCellSaturatesInsteadOfOverflowing)
{
    // Builds the page by hand, without loading, so the counts are checked at values a template
    // load would refuse.
    report::TfrxReportPage page;
    page.band = std::make_unique<report::TfrxDataBand>();
    page.band->cellSizeMm = QSizeF(10, 1e-300);
    page.band->columns = 1000;
    // Too many rows or labels to hold in an int saturate at INT_MAX rather than wrapping.
    EXPECT_EQ(page.bandRowsPerSheet(), INT_MAX);
    EXPECT_EQ(page.labelsPerSheet(), INT_MAX);
    page.band->cellSizeMm = QSizeF(10, 1e-6);
    EXPECT_EQ(page.labelsPerSheet(), INT_MAX);
    page.band->cellSizeMm = QSizeF(10, 10);
    // With 10 by 10 mm cells the expected count is 27 rows of the 1000 columns.
    EXPECT_EQ(page.labelsPerSheet(), 27 * 1000);
}

TEST_F(ReportTest, PasswordIsStoredAsHashAndMustMatch)
{
    // Salted with s1; the stored value must not contain the plain password.
    const QString stored = report::passwordHash(QStringLiteral("Secret#Label14"), QStringLiteral("s1"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret")));
    const QByteArray xml = templateXml(LabelPage, QStringLiteral(" password=\"%1\"").arg(stored));

    report.ReportOptions.HiddenPassword = QStringLiteral("Secret#Label14");
    EXPECT_NO_THROW(report.loadFromXml(xml));
    EXPECT_FALSE(report.pages.empty());

    // The check is case-sensitive, an empty hidden password does not open a protected template,
    // and each refusal empties the pages.
    for (const QString &wrong : { QStringLiteral("secret#label14"), QString() }) {
        report.ReportOptions.HiddenPassword = wrong;
        EXPECT_THROW(report.loadFromXml(xml), common::Error);
        EXPECT_TRUE(report.pages.empty());
    }
    // A template saved without a password loads whatever the hidden password.
    EXPECT_NO_THROW(report.loadFromXml(templateXml(LabelPage)));
}

TEST_F(ReportTest, ExpressionsAreAskedOnceEachBeforeObjectsAreTaken)
{
    report.loadFromXml(templateXml(LabelPage));
    QStringList asked;
    // Records each expression name in the order asked and sets the barcode's text meanwhile; that
    // text reaching the prepared page shows objects are copied only after every expression is
    // asked.
    report.OnGetValue = [&](const QString &name, QVariant &value) {
        asked << name;
        if (name == QStringLiteral("Первое"))
            value = QStringLiteral("1");
        // The handler may still change the objects about to be drawn.
        static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
            ->setText(QStringLiteral("0104601234567893213"));
    };
    report.PrepareReport(true);

    // Первое is asked twice because Memo1 holds it twice; Memo3's [N] is never asked.
    EXPECT_EQ(asked,
        (QStringList { QStringLiteral("Первое"), QStringLiteral("Второе"), QStringLiteral("Первое") }));
    ASSERT_EQ(report.preparedPages().size(), 1u);
    const report::PreparedPage &page = report.preparedPages().front();
    // Второе stays unset and becomes empty, leaving both blanks around it: "A 1 B  1".
    EXPECT_EQ(static_cast<const report::TfrxMemoView *>(page.findObject(QStringLiteral("Memo1")))->text(),
        QStringLiteral("A 1 B  1"));
    EXPECT_EQ(static_cast<const report::TfrxMemoView *>(page.findObject(QStringLiteral("Memo3")))->text(),
        QStringLiteral("№: [N]"));
    EXPECT_EQ(
        static_cast<const report::TfrxBarcode2DView *>(page.findObject(QStringLiteral("Barcode2D1")))->text(),
        QStringLiteral("0104601234567893213"));
    // Page coordinates: the margins are added to the object's place.
    EXPECT_EQ(page.findObject(QStringLiteral("Memo3"))->bounds(), QRectF(23, 3, 16, 8));
}

TEST_F(ReportTest, DataThatCannotBeEncodedFailsThePreparation)
{
    report.loadFromXml(templateXml(LabelPage));
    static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
        ->setText(QStringLiteral("0104601234567893213"));
    // A GS1 digit string prepares; the Cyrillic text set next cannot be encoded.
    report.PrepareReport(true);
    ASSERT_EQ(report.preparedPages().size(), 1u);

    static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
        ->setText(QStringLiteral("Марка"));
    EXPECT_THROW(report.PrepareReport(true), common::Error);
    // The failed preparation discards the earlier prepared pages, so Print has nothing to send and
    // throws as well.
    EXPECT_TRUE(report.preparedPages().empty());
    EXPECT_THROW(report.Print(), common::Error);
}

// Dark pixels of a text object drawn alone at 203 dpi.
int inkOfText(const QString &text, const QSizeF &boxMm, int rotation = 0)
{
    report::TfrxMemoView memo;
    memo.setText(text);
    memo.fontSizePt = 6;
    memo.rotation = rotation;
    memo.setBounds(QRectF(QPointF(1, 1), boxMm));
    report::PreparedPage page;
    // The memo sits 1 mm in from the paper's corner on paper 2 mm larger in each direction,
    // leaving a border around its box.
    page.paperSizeMm = boxMm + QSizeF(2, 2);
    page.objects.push_back(memo.clone());
    const QImage image = page.toImage(203);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(TextObject, AWordLongerThanTheLineBreaksInsteadOfRunningOut)
{
    // A mark code's first 31 characters hold no blank.
    const QString code = QString::fromLatin1(sampleMarkCode().left(31));
    // The one-line ink in an 80 mm box is the reference: text lost off the edge of the narrow box
    // or the 90 degree rotated one would drop ink below the 10 per cent allowed.
    const int oneLine = inkOfText(code, QSizeF(80, 10));
    ASSERT_GT(oneLine, 0);
    EXPECT_NEAR(inkOfText(code, QSizeF(20, 16)), oneLine, oneLine / 10);
    EXPECT_NEAR(inkOfText(code, QSizeF(16, 20), 90), oneLine, oneLine / 10);

    report::TfrxMemoView memo;
    memo.setText(code);
    memo.fontSizePt = 6;
    memo.setBounds(QRectF(0, 0, 20, 16));
    const QSizeF needed = memo.textSizeMm(203);
    // The measured width stays within the 20 mm box, so the word is broken rather than measured as
    // one overlong line.
    EXPECT_LE(needed.width(), 20.0);
    // On one line it needs less height than on the two lines of the narrow object.
    memo.setBounds(QRectF(0, 0, 80, 10));
    EXPECT_LT(memo.textSizeMm(203).height(), needed.height() * 0.7);
}

TEST(TextObject, ATextTooLongForItsObjectIsSetSmallerDownToSixPoints)
{
    report::TfrxMemoView memo;
    memo.fontSizePt = 8;
    memo.bold = true;
    memo.setBounds(QRectF(0, 0, 38, 16));
    const QString goods = QString(QStringLiteral("Полуботинки мужские кожаные ")).repeated(4).left(100)
        + QStringLiteral(" Код:") + QStringLiteral("12345678901234567890");
    memo.setText(goods);
    // The size shrinks from the set 8 pt while the text is taller than the 16 mm box, but not
    // below 6 pt; equal ink with and without clipping shows nothing is cut.
    const double fitted = memo.fittingFontSizePt(203);
    EXPECT_LT(fitted, 8.0);
    EXPECT_GE(fitted, 6.0);
    EXPECT_LE(memo.textSizeMm(203).height(), 16.0);
    EXPECT_EQ(inkOf(memo, 203), inkWithoutClipping(memo, 203));

    memo.setText(QStringLiteral("Размер: 42"));
    // A text that already fits keeps the set size.
    EXPECT_EQ(memo.fittingFontSizePt(203), 8.0);
    // Below 6 pt no label is legible: a text that does not fit even so is clipped.
    memo.setText(goods.repeated(4));
    EXPECT_EQ(memo.fittingFontSizePt(203), 6.0);
    EXPECT_LT(inkOf(memo, 203), inkWithoutClipping(memo, 203));
    memo.fontSizePt = 5;
    // The 6 pt floor limits only shrinking: a size set below it is returned unchanged.
    EXPECT_EQ(memo.fittingFontSizePt(203), 5.0);
}

// A 100 by 60 mm sheet with 5 mm side and 4 mm top and bottom margins, a title row and a band of
// 30 by 24 mm cells in three columns, 4 mm below the top margin, with no gap between rows.
const QString SheetPage = QStringLiteral(
    "<Page width=\"100\" height=\"60\" marginLeft=\"5\" marginTop=\"4\" marginRight=\"5\" marginBottom=\"4\">"
    "<Text name=\"Title\" left=\"0\" top=\"0\" width=\"90\" height=\"4\">Лист</Text>"
    "<DataBand name=\"Band\" dataSet=\"frxUserDataSet1\" width=\"30\" height=\"24\" top=\"4\" columns=\"3\" "
    "rowGap=\"0\">"
    "<Barcode2D name=\"Barcode2D1\" left=\"0\" top=\"0\" width=\"18\" height=\"18\" gs1=\"true\" "
    "module=\"0.4\"/>"
    "<Text name=\"Memo3\" left=\"0\" top=\"19\" width=\"30\" height=\"5\" expressions=\"false\"/>"
    "<Text name=\"Memo5\" left=\"19\" top=\"0\" width=\"11\" height=\"18\">[Модель:]</Text>"
    "</DataBand></Page>");

TEST_F(ReportTest, DataBandLaysCellsOutInRowsAndContinuesOnNewPages)
{
    report.loadFromXml(templateXml(SheetPage));
    QList<int> recordsAsked;
    // Runs while the data set is walked, once per record since Memo5 holds the only expression,
    // and fills that record's number and mark code into the template objects before they are
    // copied.
    report.OnGetValue = [&](const QString &, QVariant &value) {
        ASSERT_TRUE(dataSet.isWalking());
        recordsAsked << dataSet.RecNo();
        value = QStringLiteral("model %1").arg(dataSet.RecNo());
        static_cast<report::TfrxMemoView *>(report.FindObject(QStringLiteral("Memo3")))
            ->setText(QStringLiteral("№ %1").arg(dataSet.RecNo()));
        static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
            ->setText(QString::fromLatin1(sampleMarkCode(dataSet.RecNo())));
    };
    // reCount with RangeEndCount 7 limits the walk to seven records, numbered 0 to 6.
    dataSet.RangeEnd = report::reCount;
    dataSet.RangeEndCount = 7;
    report.PrepareReport(true);
    EXPECT_FALSE(dataSet.isWalking());

    // 52 mm of printable height below the band's top take two rows of three cells.
    EXPECT_EQ(recordsAsked, (QList<int> { 0, 1, 2, 3, 4, 5, 6 }));
    const report::PreparedPages &pages = report.preparedPages();
    // Seven records at six cells a sheet take two pages: six cells, then one, with the title
    // repeated.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].objectsNamed(QStringLiteral("Memo3")).size(), 6u);
    EXPECT_EQ(pages[1].objectsNamed(QStringLiteral("Memo3")).size(), 1u);
    EXPECT_NE(pages[1].findObject(QStringLiteral("Title")), nullptr);
    const auto cells = pages[0].objectsNamed(QStringLiteral("Barcode2D1"));
    // First cell: left margin 5, and top margin 4 plus the band's top 4, gives (5, 8); the third
    // is two 30 mm columns over at 65; the fifth opens the second row 24 mm lower at 32, in the
    // second column at 35.
    EXPECT_EQ(cells[0]->bounds().topLeft(), QPointF(5, 8));
    EXPECT_EQ(cells[2]->bounds().topLeft(), QPointF(65, 8));
    EXPECT_EQ(cells[4]->bounds().topLeft(), QPointF(35, 32));

    const QImage image = pages[0].toImage(300);
    for (int i = 0; i < 6; ++i) {
        // Each barcode is read back from a 300 dpi render inside its own cell's pixel rectangle,
        // so a misplaced or wrongly filled cell fails here.
        const DecodedSymbol read = readDataMatrix(image, report::pixelRect(cells[size_t(i)]->bounds(), 300));
        ASSERT_TRUE(read.found) << i;
        EXPECT_EQ(read.text, sampleMarkCode(i)) << i;
        EXPECT_EQ(static_cast<const report::TfrxMemoView *>(
                      pages[0].objectsNamed(QStringLiteral("Memo5"))[size_t(i)])
                      ->text(),
            QStringLiteral("model %1").arg(i));
    }
}

TEST_F(ReportTest, BandOverAnUnknownDataSetFails)
{
    // The template loads; the unknown data set name only fails the preparation.
    report.loadFromXml(
        templateXml(QString(SheetPage).replace(QStringLiteral("frxUserDataSet1"), QStringLiteral("Other"))));
    EXPECT_THROW(report.PrepareReport(true), common::Error);
}

TEST_F(ReportTest, EmptyDataSetGivesOnePageWithoutCells)
{
    report.loadFromXml(templateXml(SheetPage));
    bool asked = false;
    report.OnGetValue = [&](const QString &, QVariant &) { asked = true; };
    dataSet.RangeEnd = report::reCount;
    dataSet.RangeEndCount = 0;
    // A walk of no records still yields one page, with no band cells and no handler call.
    report.PrepareReport(true);
    ASSERT_EQ(report.preparedPages().size(), 1u);
    EXPECT_TRUE(report.preparedPages()[0].objectsNamed(QStringLiteral("Memo3")).empty());
    EXPECT_FALSE(asked);
}

TEST_F(ReportTest, PrintSendsOneJobToTheNamedPrinter)
{
    report::RecordingPrintTarget printer;
    // The path only supplies the job title, without its folder and .fr3 extension.
    report.loadFromXml(templateXml(LabelPage), QStringLiteral("/x/Barcodelable40x30.fr3"));
    static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
        ->setText(QString::fromLatin1(sampleMarkCode()));
    report.PrepareReport(true);
    report.PrintOptions.Printer = QStringLiteral("Zebra");
    report.Print();

    ASSERT_EQ(printer.jobs.size(), 1);
    const report::RecordedJob &job = printer.jobs.front();
    EXPECT_EQ(job.printerName, QStringLiteral("Zebra"));
    EXPECT_EQ(job.title, QStringLiteral("Barcodelable40x30"));
    ASSERT_EQ(job.pages.size(), 1);
    // The paper size comes from the template's 40 by 30 mm page.
    EXPECT_EQ(job.pages[0].paperSizeMm, QSizeF(40, 30));
    EXPECT_EQ(job.pages[0].text(QStringLiteral("Barcode2D1")), QString::fromLatin1(sampleMarkCode()));
    const DecodedSymbol read
        = readDataMatrix(job.pages[0].image, report::pixelRect(QRectF(2, 3, 20, 20), 203));
    EXPECT_EQ(read.text, sampleMarkCode());
}

TEST_F(ReportTest, PrinterThatIsNotInstalledFailsWithoutFallback)
{
    report.loadFromXml(templateXml(LabelPage));
    static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
        ->setText(QString::fromLatin1(sampleMarkCode()));
    report.PrepareReport(true);
    report::PrinterTarget real;
    // Neither an unknown name nor an empty one may fall back to another printer; each throws the
    // message for that exact name.
    for (const QString &name : { QStringLiteral("No such printer 7f3a"), QString() }) {
        try {
            real.print(report.preparedPages(), name, QStringLiteral("t"));
            ADD_FAILURE() << "printed on " << name.toStdString();
        } catch (const common::Error &e) {
            EXPECT_EQ(e.message(), report::printerNotInstalledMessage(name));
        }
    }
}

TEST_F(ReportTest, ShowReportPreparesAfreshAndShowsTheModalPreview)
{
    report.loadFromXml(templateXml(SheetPage));
    dataSet.RangeEnd = report::reCount;
    dataSet.RangeEndCount = 7;
    report.OnGetValue = [&](const QString &, QVariant &) {
        static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
            ->setText(QString::fromLatin1(sampleMarkCode(dataSet.RecNo())));
    };
    int pagesShown = 0;
    QImage secondPage;
    // Runs while the preview is open: records its page count, moves to the second page, index 1,
    // and takes its image.
    services.onModal = [&](QDialog &dialog) {
        auto *preview = dynamic_cast<report::PreviewWindow *>(&dialog);
        ASSERT_NE(preview, nullptr);
        pagesShown = preview->pageCount();
        preview->setCurrentPage(1);
        secondPage = preview->pageImage(1);
    };
    report.ShowReport(true);
    EXPECT_EQ(services.modalShown, 1);
    // Seven records give two pages, as in the band layout test.
    EXPECT_EQ(pagesShown, 2);
    EXPECT_FALSE(secondPage.isNull());
}

TEST_F(ReportTest, PreviewPrintsNothingWhenThePrinterChoiceIsCancelled)
{
    report::RecordingPrintTarget printer;
    report.loadFromXml(templateXml(LabelPage));
    static_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")))
        ->setText(QString::fromLatin1(sampleMarkCode()));
    report.PrepareReport(true);
    report::PreviewWindow preview(report.preparedPages(), QStringLiteral("t"));

    // Rejecting the dialog that printPages opens stands for cancelling the printer choice, so no
    // job may be recorded.
    services.onModal = [](QDialog &dialog) { dialog.reject(); };
    preview.printPages();
    EXPECT_TRUE(printer.jobs.isEmpty());
}

} // namespace
