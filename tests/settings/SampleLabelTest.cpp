#include "SettingsFixture.h"

#include "SymbolReader.h"

#include "RecordingPrintTarget.h"
#include "labelfill/LabelFill.h"
#include "labelfill/SampleLabel.h"
#include "report/Report.h"

#include <QPrinterInfo>

#include <map>

namespace {

constexpr int A4 = 7;
constexpr double Dpi = 300;
// The shipped A4 template lays out 3 columns by 8 rows.
constexpr int A4LabelsPerSheet = 24;

const QString MenModel = "Остатки. Обувь. Мужская. Ввезен в РФ";
const QString NumberText = "№ этикетки: 666 ";

// The texts that the sample puts on a format; every other text object keeps its template's.
std::map<QString, QString> sampleTexts(int format)
{
    std::map<QString, QString> texts = { { "Memo3", NumberText } };
    if (format == 3 || format == 4) {
        texts["Memo1"] = MenModel;
        texts["Memo2"] = "Размер: --";
        texts["Memo4"] = "0000000000000000000";
    } else if (format == 5) {
        texts["Memo1"] = "Остатки. Обувь. Женская. Ввезен в РФ";
    }
    return texts;
}

QString textOf(const report::TfrxView *object)
{
    const auto *memo = dynamic_cast<const report::TfrxMemoView *>(object);
    return memo ? memo->text() : QString();
}

QRect symbolArea(const report::TfrxView *barcode)
{
    return report::pixelRect(barcode->bounds().adjusted(-1, -1, 1, 1), Dpi);
}

class SampleLabel : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        folder.copyLabelTemplates();
        openSettings();
    }
    report::TfrxReport &report() { return *window.frxReport1; }

    void click(QPushButton *button, int format)
    {
        ui().ComboBox1->setCurrentIndex(format);
        services.clear();
        mouse::click(button);
    }

    // Each label of a formats 0 to 6 page against the template as shipped.
    void expectSingleLabel(
        const report::PreparedPage &page, const QImage &image, int format, const QString &code)
    {
        report::TfrxReport shipped;
        labelfill::loadTemplate(shipped, format);
        const std::map<QString, QString> sample = sampleTexts(format);
        for (const auto &object : page.objects) {
            const auto *memo = dynamic_cast<const report::TfrxMemoView *>(object.get());
            if (!memo)
                continue;
            const auto given = sample.find(memo->name());
            const QString expected
                = given != sample.end() ? given->second : textOf(shipped.FindObject(memo->name()));
            EXPECT_EQ(memo->text(), expected) << memo->name().toStdString();
        }
        const report::TfrxView *barcode = page.findObject("Barcode2D1");
        ASSERT_NE(barcode, nullptr);
        const DecodedSymbol symbol = readDataMatrix(image, symbolArea(barcode));
        EXPECT_TRUE(symbol.found);
        EXPECT_EQ(QString::fromLatin1(symbol.text), code);
    }

    // A whole A4 sheet of sample labels, served by the value handler.
    void expectSampleSheet(const report::PreparedPage &page, const QImage &image, const QString &code)
    {
        const auto barcodes = page.objectsNamed("Barcode2D1");
        ASSERT_EQ(barcodes.size(), size_t(A4LabelsPerSheet));
        for (const report::TfrxView *barcode : barcodes) {
            const DecodedSymbol symbol = readDataMatrix(image, symbolArea(barcode));
            EXPECT_EQ(QString::fromLatin1(symbol.text), code);
        }
        for (const report::TfrxView *memo : page.objectsNamed("Memo3"))
            EXPECT_EQ(textOf(memo), NumberText);
        for (const report::TfrxView *memo : page.objectsNamed("Memo4"))
            EXPECT_EQ(textOf(memo), code.left(31));
        for (const report::TfrxView *memo : page.objectsNamed("Memo5"))
            EXPECT_EQ(textOf(memo), MenModel + "\nРазмер: --");
    }
};

} // namespace

TEST(SampleCodes, HaveTheGs1ShapesOfMarkCodesWithoutSeparators)
{
    const QString &preview = labelfill::PreviewSampleCode;
    const QString &test = labelfill::TestPrintSampleCode;
    EXPECT_EQ(preview.size(), 135);
    EXPECT_EQ(test.size(), 126);
    EXPECT_TRUE(preview.startsWith("01") && preview.mid(40, 2) == "91" && preview.mid(46, 2) == "92");
    EXPECT_TRUE(test.startsWith("01") && test.mid(16, 2) == "21" && test.mid(31, 2) == "91"
        && test.mid(37, 2) == "92");
    EXPECT_NE(preview.mid(2, 14), test.mid(2, 14));
    EXPECT_EQ(preview.right(87), test.right(87));
    EXPECT_FALSE(preview.contains(QChar(0x1d)) || test.contains(QChar(0x1d)));
}

TEST_F(SampleLabel, PreviewOfEveryFormatShowsTheSampleThatReadsBack)
{
    for (int format = 0; format <= A4; ++format) {
        SCOPED_TRACE(format);
        click(ui().Button1, format);
        EXPECT_EQ(services.shown, QStringList({ "modal" }));
        const report::PreparedPages &pages = report().preparedPages();
        ASSERT_EQ(pages.size(), 1u);
        const QImage image = pages[0].toImage(Dpi);
        if (format == A4)
            expectSampleSheet(pages[0], image, labelfill::PreviewSampleCode);
        else
            expectSingleLabel(pages[0], image, format, labelfill::PreviewSampleCode);
    }
}

TEST_F(SampleLabel, TestPrintOfEveryFormatReadsBackFromThePrintedLabel)
{
    ASSERT_FALSE(QPrinterInfo::availablePrinterNames().isEmpty())
        << "no printer: start CUPS with scripts/start-cups.sh";
    ui().ComboBox2->setCurrentIndex(0);
    const QString printer = ui().ComboBox2->currentText();
    for (int format = 0; format <= A4; ++format) {
        SCOPED_TRACE(format);
        report::RecordingPrintTarget target(Dpi);
        click(ui().Button2, format);
        EXPECT_TRUE(services.shown.isEmpty());
        ASSERT_EQ(target.jobs.size(), 1);
        EXPECT_EQ(target.jobs[0].printerName, printer);
        ASSERT_EQ(target.jobs[0].pages.size(), 1);
        const QImage &printed = target.jobs[0].pages[0].image;
        const report::PreparedPage &page = report().preparedPages().at(0);
        if (format == A4)
            expectSampleSheet(page, printed, labelfill::TestPrintSampleCode);
        else
            expectSingleLabel(page, printed, format, labelfill::TestPrintSampleCode);
    }
}

TEST_F(SampleLabel, NothingIsLoadedWithoutAFormatOrForATestPrintWithoutAPrinter)
{
    report::RecordingPrintTarget target(Dpi);
    const QString held = report().ReportOptions.Name;
    click(ui().Button1, -1);
    EXPECT_EQ(services.shown, QStringList({ "message: Выберите формат этикетки" }));
    click(ui().Button2, -1);
    EXPECT_EQ(services.shown, QStringList({ "message: Выберите формат этикетки" }));
    click(ui().Button2, 3);
    EXPECT_EQ(services.shown, QStringList({ "message: Выберите принтер" }));
    EXPECT_EQ(report().ReportOptions.Name, held);
    EXPECT_TRUE(target.jobs.isEmpty());
}

TEST_F(SampleLabel, AMissingTemplateStopsPreviewAndTestPrintInTheErrorBox)
{
    ASSERT_FALSE(QPrinterInfo::availablePrinterNames().isEmpty())
        << "no printer: start CUPS with scripts/start-cups.sh";
    ui().ComboBox2->setCurrentIndex(0);
    for (const int format : { 3, A4 }) {
        QFile::remove(folder.file(labelfill::templateFileName(format)));
        for (QPushButton *button : { ui().Button1, ui().Button2 }) {
            SCOPED_TRACE(QString("%1 of format %2").arg(button->objectName()).arg(format).toStdString());
            report::RecordingPrintTarget target(Dpi);
            click(button, format);
            EXPECT_EQ(services.errorsShown.size(), 1);
            EXPECT_EQ(services.modalShown, 0);
            EXPECT_TRUE(target.jobs.isEmpty());
        }
    }
}
