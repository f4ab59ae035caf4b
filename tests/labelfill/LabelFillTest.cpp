/*
 * Checks the single-label fill, the texts it derives, the shipped templates and how a label is
 * printed or stored. `fillLabel` writes a set of objects chosen by the format text F and the two
 * switches in LabelSettings. Inline templates from `fullTemplate` give every object a known text,
 * so a test can tell which objects a format wrote. The template tests load files from a temporary
 * executable folder, prepare and render them at 203 and 300 dpi, and check the symbol, its ink and
 * the text fit. `produceLabel` is checked against a recording print target and the A4 record
 * buffer.
 */
#include "ServiceDoubles.h"
#include "SymbolReader.h"
#include "TempExeFolder.h"
#include "TextInk.h"

#include "RecordingPrintTarget.h"
#include "common/Error.h"
#include "common/ExecutableFolder.h"
#include "labelfill/LabelFill.h"
#include "report/Report.h"

#include <QFile>

#include <cmath>

#include <gtest/gtest.h>
#include <optional>

namespace {

using labelfill::LabelRow;
using labelfill::LabelSettings;

const QString Model = QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ");
// The text every `fullTemplate` object starts with; an object still holding it was not written by
// the fill.
const QString Untouched = QStringLiteral("template text");

LabelRow sampleRow()
{
    // The fields are number, mark code (C), model, size, goods name (G) and goods code (K).
    return LabelRow { QStringLiteral("17"), QString::fromLatin1(sampleMarkCode()), Model,
        QStringLiteral("42"), QStringLiteral("Ботинки"), QStringLiteral("1001") };
}

// A template holding every object the fill may look up, each with its own text.
QByteArray fullTemplate(const QString &leftOut = QString(), const QString &asBarcode = QString())
{
    // Every object gets the same 20 x 20 mm box at 1,1; only its text matters here.
    QString objects;
    for (const QString &name :
        { QStringLiteral("Barcode2D1"), QStringLiteral("Memo1"), QStringLiteral("Memo2"),
            QStringLiteral("Memo3"), QStringLiteral("Memo4"), QStringLiteral("Memo8") }) {
        // `leftOut` drops one object, to test a missing lookup.
        if (name == leftOut)
            continue;
        // Barcode2D1 is a barcode unless `asBarcode` names it, and any other object is a barcode
        // only when named. So `fullTemplate(QString(), "Memo3")` turns Memo3 into a barcode, and
        // naming Barcode2D1 turns it into a text.
        const bool barcode = name == QStringLiteral("Barcode2D1") ? asBarcode != name : asBarcode == name;
        objects += QStringLiteral("<%1 name=\"%2\" left=\"1\" top=\"1\" width=\"20\" height=\"20\">%3</%1>")
                       .arg(barcode ? QStringLiteral("Barcode2D") : QStringLiteral("Text"), name, Untouched);
    }
    return QStringLiteral(
        "<QuilloryReport version=\"1\"><Page width=\"58\" height=\"40\">%1</Page></QuilloryReport>")
        .arg(objects)
        .toUtf8();
}

// Reads a memo's or a barcode's text. An absent object gives "<missing>", so the mismatch shows in
// the assertion instead of crashing.
QString textOf(report::TfrxReport &report, const QString &name)
{
    report::TfrxView *object = report.FindObject(name);
    if (auto *memo = dynamic_cast<report::TfrxMemoView *>(object))
        return memo->text();
    if (auto *barcode = dynamic_cast<report::TfrxBarcode2DView *>(object))
        return barcode->text();
    return QStringLiteral("<missing>");
}

struct FillCase {
    const char *F;
    const char *Label6;
    const char *Label10;
    // Expected texts; null: the object keeps the template's text.
    std::optional<QString> memo3, memo4, memo1, memo2, memo8;
};

const QString Number = QStringLiteral("№: 17");
// Formats 1 and 2 put the model before the number when Label10 is "1".
const QString ModelNumber = Model + QStringLiteral(" №: 17");
// The identification text keeps only the first 31 characters of the code.
const QString Identification = QString::fromLatin1(sampleMarkCode().left(31));
const QString ModelText = QStringLiteral("Модель: ") + Model;
const QString SizeText = QStringLiteral("Размер: 42");
const QString GoodsText = QStringLiteral("Ботинки Код:1001");

void PrintTo(const FillCase &c, std::ostream *os)
{
    *os << "F=\"" << c.F << "\" Label6=" << c.Label6 << " Label10=" << c.Label10;
}

class LabelFillTable : public testing::TestWithParam<FillCase> { };

TEST_P(LabelFillTable, SetsTheObjectsOfTheFormatAndLeavesTheRest)
{
    const FillCase &c = GetParam();
    report::TfrxReport report;
    report.loadFromXml(fullTemplate());
    labelfill::fillLabel(
        report, sampleRow(), LabelSettings { c.F, QStringLiteral("PDF"), c.Label6, c.Label10 });

    // Every format that fills anything sets the barcode to the row's code.
    EXPECT_EQ(textOf(report, QStringLiteral("Barcode2D1")), sampleRow().C);
    EXPECT_EQ(textOf(report, QStringLiteral("Memo3")), c.memo3.value_or(Untouched));
    EXPECT_EQ(textOf(report, QStringLiteral("Memo4")), c.memo4.value_or(Untouched));
    EXPECT_EQ(textOf(report, QStringLiteral("Memo1")), c.memo1.value_or(Untouched));
    EXPECT_EQ(textOf(report, QStringLiteral("Memo2")), c.memo2.value_or(Untouched));
    EXPECT_EQ(textOf(report, QStringLiteral("Memo8")), c.memo8.value_or(Untouched));
}

const auto none = std::nullopt;

// For formats 3, 4 and 6, Label6 chooses Memo2: "0" gives the size text and "1" the goods text.
// Format 5 leaves Memo4 alone, gives Memo1 the bare model and puts the size in Memo8. F is
// compared as exact text, so "03", "8" and "Label3" select no format.
INSTANTIATE_TEST_SUITE_P(Formats, LabelFillTable,
    testing::Values(FillCase { "0", "1", "1", Number, none, none, none, none },
        FillCase { "1", "0", "0", Number, Identification, none, none, none },
        FillCase { "1", "0", "1", ModelNumber, Identification, none, none, none },
        FillCase { "2", "1", "1", ModelNumber, Identification, none, none, none },
        FillCase { "2", "0", "0", Number, Identification, none, none, none },
        FillCase { "3", "0", "1", Number, Identification, ModelText, SizeText, none },
        FillCase { "3", "1", "0", Number, Identification, ModelText, GoodsText, none },
        FillCase { "4", "0", "0", Number, Identification, ModelText, SizeText, none },
        FillCase { "4", "1", "1", Number, Identification, ModelText, GoodsText, none },
        // The 58 x 100 label keeps the size with the Microinvest switch on, and the model bare.
        FillCase { "5", "1", "1", Number, none, Model, none, SizeText },
        FillCase { "6", "0", "1", Number, Identification, ModelText, SizeText, none },
        FillCase { "6", "1", "0", Number, Identification, ModelText, GoodsText, none },
        // Texts that select no format set only the code and the number.
        FillCase { "", "1", "1", Number, none, none, none, none },
        FillCase { "-1", "0", "1", Number, none, none, none, none },
        FillCase { "Label3", "1", "1", Number, none, none, none, none },
        FillCase { "8", "0", "1", Number, none, none, none, none },
        FillCase { "03", "0", "1", Number, none, none, none, none },
        // Only exactly "1" switches.
        FillCase { "3", "Label6", "1", Number, Identification, ModelText, SizeText, none },
        FillCase { "1", "0", "true", Number, Identification, none, none, none }));

// Format 7 fills its cells through the value handler, so `fillLabel` leaves even the barcode
// untouched.
TEST(LabelFill, TheSheetFormatHasNoLabelFill)
{
    report::TfrxReport report;
    report.loadFromXml(fullTemplate());
    labelfill::fillLabel(report, sampleRow(),
        LabelSettings { QStringLiteral("7"), {}, QStringLiteral("1"), QStringLiteral("1") });
    for (const QString &name :
        { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo4") })
        EXPECT_EQ(textOf(report, name), Untouched);
}

TEST(LabelFill, DerivedTexts)
{
    LabelRow row = sampleRow();
    row.G = QStringLiteral("0");
    row.K = QStringLiteral("0");
    // Switch "1" gives the goods name and code as "G Код:K", while "0" gives the size. With G and
    // K both "0" this is "0 Код:0".
    EXPECT_EQ(labelfill::sizeText(row, QStringLiteral("1")), QStringLiteral("0 Код:0"));
    EXPECT_EQ(labelfill::sizeText(row, QStringLiteral("0")), QStringLiteral("Размер: 42"));
    // A code of 31 characters or fewer passes through whole.
    EXPECT_EQ(labelfill::identificationCode(QStringLiteral("0104601234567893")),
        QStringLiteral("0104601234567893"));
    // An ASCII group separator (0x1d) counts as one character in the cut: 16 digits, the separator
    // and 14 nines make 31.
    const QString exactly31 = QString::fromLatin1(sampleMarkCode().left(31));
    EXPECT_EQ(labelfill::identificationCode(exactly31), exactly31);
    // A group separator within the first 31 characters stays.
    EXPECT_EQ(
        labelfill::identificationCode(QStringLiteral("0104601234567893\x1d") + QString(40, QLatin1Char('9'))),
        QStringLiteral("0104601234567893\x1d") + QString(14, QLatin1Char('9')));
    // With switch "0" the record holds the model, the size text, the full code and the number as
    // "№ этикетки: 17".
    EXPECT_EQ(labelfill::a4Record(sampleRow(), QStringLiteral("0")),
        (labelfill::A4Record {
            Model, QStringLiteral("Размер: 42"), sampleRow().C, QStringLiteral("№ этикетки: 17") }));
}

// Each object in turn is left out or swapped to the other kind. The fill must throw only when the
// format uses that object; formats "0" and "-1" use just the barcode and Memo3.
TEST(LabelFill, MissingObjectOrOneOfAnotherKindFailsOnlyWhereTheFormatNeedsIt)
{
    const QStringList all { QStringLiteral("Barcode2D1"), QStringLiteral("Memo1"), QStringLiteral("Memo2"),
        QStringLiteral("Memo3"), QStringLiteral("Memo4"), QStringLiteral("Memo8") };
    const std::map<QString, QStringList> needs {
        { QStringLiteral("0"), { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3") } },
        { QStringLiteral("1"),
            { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo4") } },
        { QStringLiteral("2"),
            { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo4") } },
        { QStringLiteral("3"),
            { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo4"),
                QStringLiteral("Memo1"), QStringLiteral("Memo2") } },
        { QStringLiteral("4"),
            { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo4"),
                QStringLiteral("Memo1"), QStringLiteral("Memo2") } },
        { QStringLiteral("5"),
            { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo1"),
                QStringLiteral("Memo8") } },
        { QStringLiteral("6"),
            { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3"), QStringLiteral("Memo4"),
                QStringLiteral("Memo1"), QStringLiteral("Memo2") } },
        { QStringLiteral("-1"), { QStringLiteral("Barcode2D1"), QStringLiteral("Memo3") } },
    };
    for (const auto &[F, needed] : needs) {
        for (const QString &name : all) {
            for (const bool otherKind : { false, true }) {
                report::TfrxReport report;
                // `otherKind` keeps every object but changes the kind of the one named.
                report.loadFromXml(otherKind ? fullTemplate(QString(), name) : fullTemplate(name));
                // Both switches are "0", so the object sets follow the `needs` map and not the
                // switch variants.
                const LabelSettings settings { F, QStringLiteral("PDF"), QStringLiteral("0"),
                    QStringLiteral("0") };
                if (needed.contains(name))
                    EXPECT_THROW(labelfill::fillLabel(report, sampleRow(), settings), common::Error)
                        << F.toStdString() << " " << name.toStdString() << " " << otherKind;
                else
                    EXPECT_NO_THROW(labelfill::fillLabel(report, sampleRow(), settings))
                        << F.toStdString() << " " << name.toStdString() << " " << otherKind;
            }
        }
    }
}

struct ShippedLabel {
    int index;
    QSizeF paperMm;
};

void PrintTo(const ShippedLabel &label, std::ostream *os)
{
    *os << label.paperMm.width() << "x" << label.paperMm.height();
}

// Copies the shipped templates before each case.
class ShippedTemplate : public testing::TestWithParam<ShippedLabel> {
protected:
    TempExeFolder folder;
    report::TfrxReport report;

    void SetUp() override { folder.copyLabelTemplates(); }
};

TEST_P(ShippedTemplate, LabelReadsBackAsTheMarkCodeWithGs1Identifier)
{
    const ShippedLabel label = GetParam();
    labelfill::loadTemplate(report, label.index);
    ASSERT_FALSE(report.pages.empty()) << labelfill::templateFileName(label.index).toStdString();

    LabelRow row = sampleRow();
    // Gives each template index its own sample code, so each label must read back its own code.
    row.C = QString::fromLatin1(sampleMarkCode(label.index));
    const QString F = QString::number(label.index);
    labelfill::fillLabel(
        report, row, LabelSettings { F, QStringLiteral("PDF"), QStringLiteral("0"), QStringLiteral("1") });
    report.PrepareReport(true);
    ASSERT_EQ(report.preparedPages().size(), 1u);
    const report::PreparedPage &page = report.preparedPages().front();
    EXPECT_EQ(page.paperSizeMm, label.paperMm);

    // Renders at 203 dpi, a common thermal label printer resolution.
    const double dpi = 203;
    const QImage image = page.toImage(dpi);
    const QRect symbolArea = report::pixelRect(page.findObject(QStringLiteral("Barcode2D1"))->bounds(), dpi);
    const DecodedSymbol read = readDataMatrix(image, symbolArea);
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.text, sampleMarkCode(label.index));
    EXPECT_EQ(read.symbologyIdentifier, QStringLiteral("]d2"));

    // The symbol: at least 15 mm on the 58 mm labels, and drawn at the template's module size
    // (a box too tight for the symbol and its quiet zone would shrink it).
    const auto &barcode
        = dynamic_cast<const report::TfrxBarcode2DView &>(*page.findObject(QStringLiteral("Barcode2D1")));
    // Converts the ink width from dots to millimetres (dots × 25.4 / dpi). It must reach 15 mm on
    // the 58 mm wide papers and 10 mm on the narrower ones.
    EXPECT_GE(darkWidthDots(image, symbolArea) * 25.4 / dpi, label.paperMm.width() >= 58 ? 15.0 : 10.0);
    // At both printer resolutions the ink spans exactly the modules times the rounded dots per
    // module.
    for (const double printerDpi : { 203.0, 300.0 })
        EXPECT_EQ(darkWidthDots(page.toImage(printerDpi), report::pixelRect(barcode.bounds(), printerDpi)),
            barcode.symbol()->width * int(std::lround(barcode.moduleMm * printerDpi / 25.4)))
            << printerDpi;
    // Every text object stays on the paper.
    for (const auto &object : page.objects)
        EXPECT_TRUE(QRectF(QPointF(), label.paperMm).contains(object->bounds()))
            << object->name().toStdString();
}

// The longest texts the objects get: a six-digit number, the longest model, a 100-character
// goods name with a 20-character code.
const QString LongestGoodsName
    = QStringLiteral("Полуботинки мужские кожаные ШИРОКИЕ арт. ").repeated(3).left(100);
const QString LongestGoodsCode = QStringLiteral("12345678901234567890");
const QString LongestNumber = QStringLiteral("999999");
// The model texts of the four kinds, used as the longest models.
QStringList longestModels()
{
    QStringList models;
    for (const char *kind : { "Мужская", "Женская", "Детская", "Унисекс" })
        models << QStringLiteral("Остатки. Обувь. ") + QString::fromUtf8(kind)
                + QStringLiteral(". Произведен в РФ");
    return models;
}

// Every text object's ink stays inside it: nothing is cut off at its edges.
void expectInkInside(const report::TfrxMemoView &memo, const std::string &what)
{
    // A text rotated by 90 or 270 degrees runs across its box, so the box's width and height are
    // swapped before comparing.
    const QSizeF box = memo.rotation % 180 ? memo.bounds().size().transposed() : memo.bounds().size();
    const QSizeF needed = memo.textSizeMm(203);
    EXPECT_LE(needed.width(), box.width()) << what;
    EXPECT_LE(needed.height(), box.height()) << what;
    // Equal ink with and without clipping at both resolutions means no pixel falls outside the
    // object.
    for (const double dpi : { 203.0, 300.0 })
        EXPECT_EQ(inkOf(memo, dpi), inkWithoutClipping(memo, dpi)) << what << " at " << dpi;
}

TEST_P(ShippedTemplate, LongestTextsFitTheirObjects)
{
    const ShippedLabel label = GetParam();
    labelfill::loadTemplate(report, label.index);
    ASSERT_FALSE(report.pages.empty());
    for (const QString &model : longestModels()) {
        LabelRow row { LongestNumber, QString::fromLatin1(sampleMarkCode()), model, QStringLiteral("44,5"),
            LongestGoodsName, LongestGoodsCode };
        // Tries all four combinations of the two switches for every model.
        for (const char *goods : { "0", "1" }) {
            for (const char *modelFirst : { "0", "1" }) {
                labelfill::fillLabel(report, row,
                    LabelSettings { QString::number(label.index), QStringLiteral("PDF"), goods,
                        QString::fromLatin1(modelFirst) });
                // Prepares again after each fill, because `fillLabel` changes the template objects
                // in place.
                report.PrepareReport(true);
                for (const auto &object : report.preparedPages().front().objects)
                    if (const auto *memo = dynamic_cast<const report::TfrxMemoView *>(object.get()))
                        expectInkInside(*memo, memo->name().toStdString() + " " + goods + modelFirst);
            }
        }
    }
}

// The sheet cells are not prepared here: their texts are set directly on the template objects,
// with Memo5 holding the model, a newline and the longest goods text.
TEST(ShippedTemplates, TheSheetCellsLongestTextsFit)
{
    TempExeFolder folder;
    folder.copyLabelTemplates();
    report::TfrxReport report;
    labelfill::loadTemplate(report, 7);
    ASSERT_FALSE(report.pages.empty());
    const QString code = QString::fromLatin1(sampleMarkCode());
    for (const QString &model : longestModels()) {
        const QString sizeText = LongestGoodsName + QStringLiteral(" Код:") + LongestGoodsCode;
        labelfill::textObject(report, QStringLiteral("Memo5")).setText(model + QLatin1Char('\n') + sizeText);
        labelfill::textObject(report, QStringLiteral("Memo4")).setText(labelfill::identificationCode(code));
        labelfill::textObject(report, QStringLiteral("Memo3"))
            .setText(QStringLiteral("№ этикетки: ") + LongestNumber);
        for (const char *name : { "Memo5", "Memo4", "Memo3" })
            expectInkInside(labelfill::textObject(report, QString::fromLatin1(name)), name);
    }
}

// Indexes 0 to 6 are the single labels with their paper sizes; index 7 is the sheet and is tested
// apart.
INSTANTIATE_TEST_SUITE_P(Formats, ShippedTemplate,
    testing::Values(ShippedLabel { 0, { 30, 20 } }, ShippedLabel { 1, { 40, 25 } },
        ShippedLabel { 2, { 40, 30 } }, ShippedLabel { 3, { 58, 40 } }, ShippedLabel { 4, { 58, 60 } },
        ShippedLabel { 5, { 58, 100 } }, ShippedLabel { 6, { 58, 30 } }));

// The dark pixels' bounding box inside an area of the image.
QRect inkBox(const QImage &image, const QRect &area)
{
    // Starts as a null rectangle, so an area with no dark pixel gives a null result.
    QRect ink;
    // Clips the area to the image, so a box reaching past the render reads no pixel outside it.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Covers indexes 0 to 7, including the sheet template.
class EveryShippedTemplate : public testing::TestWithParam<int> {
protected:
    TempExeFolder folder;
    report::TfrxReport report;

    void SetUp() override { folder.copyLabelTemplates(); }
};

TEST_P(EveryShippedTemplate, EveryCodeUpTo150CharactersPrintsAtFullModuleSizeWithItsQuietZone)
{
    labelfill::loadTemplate(report, GetParam());
    ASSERT_FALSE(report.pages.empty());
    auto *shipped
        = dynamic_cast<report::TfrxBarcode2DView *>(report.FindObject(QStringLiteral("Barcode2D1")));
    ASSERT_NE(shipped, nullptr);
    // 150 characters: the longest tail a mark code gets, and a symbol of 44 x 44 modules.
    const QByteArray code = sampleMarkCode() + QByteArray("Zq9/Xw3+Lm7=Pk2Rt5Yh8Vn4");
    ASSERT_EQ(code.size(), 150);
    // Works on a copy, so the template's own object keeps its text for the overlap check below.
    report::TfrxBarcode2DView barcode(*shipped);
    barcode.setText(QString::fromLatin1(code));
    // The symbol is encoded only after `encode`, which sets `symbol()` and its module count.
    barcode.encode();
    ASSERT_EQ(barcode.symbol()->width, 44);
    EXPECT_GE(barcode.quietZone, 1);

    for (const double dpi : { 203.0, 300.0 }) {
        // Dots per module, rounded; for example, a 0.4 mm module at 203 dpi is 3.2 dots and rounds
        // to 3.
        const int dots = int(std::lround(barcode.moduleMm * dpi / 25.4));
        if (dpi == 203.0) {
            EXPECT_GE(dots, 3);
        }
        report::PreparedPage page;
        // The page is just large enough to hold the symbol, with 2 mm to its right and below it.
        page.paperSizeMm = QSizeF(barcode.bounds().right() + 2, barcode.bounds().bottom() + 2);
        page.objects.push_back(barcode.clone());
        const QImage image = page.toImage(dpi);
        const QRect box = report::pixelRect(barcode.bounds(), dpi);
        const QRect ink = inkBox(image, box);
        EXPECT_EQ(ink.width(), 44 * dots) << dpi;
        // The quiet zone lies inside the object on every side.
        const int quiet = barcode.quietZone * dots;
        EXPECT_GE(ink.left() - box.left(), quiet) << dpi;
        EXPECT_GE(ink.top() - box.top(), quiet) << dpi;
        EXPECT_GE(box.right() - ink.right(), quiet) << dpi;
        EXPECT_GE(box.bottom() - ink.bottom(), quiet) << dpi;
        const DecodedSymbol read = readDataMatrix(image, box);
        ASSERT_TRUE(read.found) << dpi;
        EXPECT_EQ(read.text, code);
    }
    // No text object lies over the symbol's box.
    for (const auto &page : report.pages) {
        // A page with a band keeps its objects in the band, so the check reads them there.
        const report::ViewList &objects = page->band ? page->band->objects : page->objects;
        for (const auto &object : objects)
            if (object.get() != shipped) {
                EXPECT_FALSE(object->bounds().intersects(shipped->bounds())) << object->name().toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryShippedTemplate, testing::Range(0, 8));

// Each template file stores only a "sha256:" hash, never the build password in plain text. Loading
// with another password throws and leaves the report without pages.
TEST(ShippedTemplates, CarryOnlyTheHashOfTheBuildPasswordAndRefuseAnother)
{
    TempExeFolder folder;
    folder.copyLabelTemplates();
    ASSERT_EQ(labelfill::templatePassword().size(), 14);
    for (int index = 0; index <= 7; ++index) {
        const QString path = common::executableFolder() + labelfill::templateFileName(index);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.contains("password=\"sha256:"));
        EXPECT_FALSE(content.contains(labelfill::templatePassword().toUtf8()));

        report::TfrxReport report;
        report.ReportOptions.HiddenPassword = QStringLiteral("AnotherPasswd1");
        EXPECT_THROW(report.LoadFromFile(path, false), common::Error);
        EXPECT_TRUE(report.pages.empty());
    }
    // The names of indexes 4 and 5 hold the Cyrillic х.
    EXPECT_EQ(labelfill::templateFileName(4),
        QStringLiteral("label/Barcodelable58\u0445"
                       "60.fr3"));
    EXPECT_EQ(labelfill::templateFileName(5),
        QStringLiteral("label/Barcodelable58\u0445"
                       "100.fr3"));
    EXPECT_EQ(labelfill::templateFileName(3), QStringLiteral("label/Barcodelable58x40.fr3"));
    // Indexes outside 0 to 7 have no file name.
    EXPECT_TRUE(labelfill::templateFileName(8).isEmpty());
    EXPECT_TRUE(labelfill::templateFileName(-1).isEmpty());
}

// A missing file empties the pages but keeps the template password. The following fill throws,
// because its objects are gone.
TEST(TemplateLoading, MissingFileEmptiesTheReportAndTheFillThenFails)
{
    TempExeFolder folder; // no label folder
    report::TfrxReport report;
    report.loadFromXml(fullTemplate());
    labelfill::loadTemplate(report, 3);
    EXPECT_TRUE(report.pages.empty());
    EXPECT_EQ(report.ReportOptions.HiddenPassword, labelfill::templatePassword());
    EXPECT_THROW(labelfill::fillLabel(report, sampleRow(), LabelSettings { QStringLiteral("3"), {}, {}, {} }),
        common::Error);

    // A format without a template loads nothing: the report keeps what it holds.
    report.loadFromXml(fullTemplate());
    // Index -1 has no file, so `loadTemplate` returns before touching the report.
    labelfill::loadTemplate(report, -1);
    EXPECT_NE(report.FindObject(QStringLiteral("Memo8")), nullptr);
}

// Filling succeeds, but the shipped templates encode their symbol as GS1, and preparing it with
// the header's text throws. The plain default symbol prints the same header.
TEST(TemplateLoading, HeaderRowOnAShippedTemplateFailsThePreparation)
{
    TempExeFolder folder;
    folder.copyLabelTemplates();
    report::TfrxReport report;
    labelfill::loadTemplate(report, 3);
    const LabelRow header { QStringLiteral("№"), QStringLiteral("Марка"), QStringLiteral("Модель"),
        QStringLiteral("Размер"), QStringLiteral("Выгружено"), QStringLiteral("Выгружено") };
    labelfill::fillLabel(report, header, LabelSettings { QStringLiteral("3"), {}, {}, {} });
    EXPECT_THROW(report.PrepareReport(true), common::Error);
}

class ProduceLabel : public testing::Test {
protected:
    TempExeFolder folder;
    report::RecordingPrintTarget printer;
    report::TfrxReport report;
    report::TfrxUserDataSet dataSet { QStringLiteral("frxUserDataSet1") };
    labelfill::A4Data a4;
    const labelfill::ReportPair pair { report, dataSet, a4 };

    void SetUp() override
    {
        folder.copyLabelTemplates();
        // Records the jobs without rendering page images.
        printer.renderImages = false;
        // Three empty records, so indexes 0 to 2 are valid targets.
        a4.arr.assign(3, labelfill::A4Record {});
    }
};

// Each call prints one job on the printer named in the settings, and Label6 chooses the goods or
// the size text. The report is set to keep its forms and print without a dialog. A non-sheet
// format leaves `arr` untouched.
TEST_F(ProduceLabel, PrintsOneJobOnTheSavedPrinter)
{
    labelfill::loadTemplate(report, 6);
    labelfill::produceLabel(pair, sampleRow(),
        LabelSettings { QStringLiteral("6"), QStringLiteral("Zebra"), QStringLiteral("1"), {} }, 0);
    labelfill::produceLabel(pair, sampleRow(),
        LabelSettings { QStringLiteral("6"), QStringLiteral("Zebra"), QStringLiteral("0"), {} }, 1);

    ASSERT_EQ(printer.jobs.size(), 2);
    EXPECT_EQ(printer.jobs[0].printerName, QStringLiteral("Zebra"));
    ASSERT_EQ(printer.jobs[0].pages.size(), 1);
    EXPECT_EQ(printer.jobs[0].pages[0].text(QStringLiteral("Memo2")), GoodsText);
    EXPECT_EQ(printer.jobs[1].pages[0].text(QStringLiteral("Memo2")), SizeText);
    EXPECT_EQ(printer.jobs[1].pages[0].text(QStringLiteral("Barcode2D1")), sampleRow().C);
    EXPECT_FALSE(report.EngineOptions.DestroyForms);
    EXPECT_FALSE(report.PrintOptions.ShowDialog);
    EXPECT_EQ(a4.arr[0], labelfill::A4Record {});
}

// The settings name a printer missing from the installed list, so `produceLabel` throws before
// sending any job.
TEST_F(ProduceLabel, PrinterNotInstalledFailsTheLabel)
{
    printer.installedPrinters = QStringList { QStringLiteral("PDF") };
    labelfill::loadTemplate(report, 0);
    EXPECT_THROW(labelfill::produceLabel(pair, sampleRow(),
                     LabelSettings { QStringLiteral("0"), QStringLiteral("Gone"), {}, {} }, 0),
        common::Error);
    EXPECT_TRUE(printer.jobs.isEmpty());
}

// Format 7 prints nothing. It writes the record built with the row's switch into the given index
// and leaves the other records empty.
TEST_F(ProduceLabel, SheetFormatStoresTheRecordInsteadOfPrinting)
{
    labelfill::loadTemplate(report, 7);
    labelfill::produceLabel(pair, sampleRow(),
        LabelSettings { QStringLiteral("7"), QStringLiteral("Zebra"), QStringLiteral("0"), {} }, 2);
    EXPECT_TRUE(printer.jobs.isEmpty());
    EXPECT_EQ(a4.arr[2], labelfill::a4Record(sampleRow(), QStringLiteral("0")));
    EXPECT_EQ(a4.arr[1], labelfill::A4Record {});
}

} // namespace
