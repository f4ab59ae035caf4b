/*
 * Checks the export screen's own behaviour without the opener: the design-time captions, places
 * and visibility of its controls, the grid's thirteen columns and their widths, the layout as the
 * window resizes or the tree is hidden, the target switch that moves the object list and shows the
 * introduction fields, and the dispatch behind Button1. Lists are filled by fillLists as the
 * opener would leave them. RecordingFrame11 stands in for the four operations, logging each name
 * and whether the screen's database connection was open at that moment, and throwing or showing a
 * message on request. ServiceDoubles collects what the screen shows, so each test compares
 * messages and errors exactly.
 */
#include "exportscreen/ExportScreen.h"
#include "common/Error.h"
#include "exportscreen/ExportTargets.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "MarkTable.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>

namespace Target = exportscreen::Target;

namespace {

// The message the dispatch shows when a required choice is missing.
const QString FillInAllFields = QStringLiteral("Заполните все поля");

// Reads the visible text by widget kind; any other kind yields ?, which no table entry expects, so
// it fails the text check.
QString textOf(const QWidget *control)
{
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *list = qobject_cast<const QComboBox *>(control))
        return list->currentText();
    return QStringLiteral("?");
}

// Whether the connection registered under the screen's class name is open.
bool screenConnectionOpen()
{
    return marktable::screenConnectionOpen("TFrame11");
}

// The screen with its operations recorded instead of run.
class RecordingFrame11 : public TFrame11 {
public:
    QStringList ran;
    // Sampled on each call, so after a run it tells whether the database was open while the last
    // operation ran.
    bool connectionOpenDuringRun = false;
    // Switches that make Sigma or Microinvest throw after recording, to test how the dispatch
    // reports each failure.
    bool sigmaFails = false;
    bool microinvestFails = false;

private:
    void record(const QString &operation)
    {
        ran << operation;
        connectionOpenDuringRun = screenConnectionOpen();
    }
    void Microinvest() override
    {
        record(QStringLiteral("Microinvest"));
        if (microinvestFails)
            throw common::Error(QStringLiteral("Сервер недоступен"));
    }
    bool Sigma() override
    {
        record(QStringLiteral("Sigma"));
        if (sigmaFails)
            throw common::Error(QStringLiteral("Книга не сохранена"));
        return true;
    }
    void Oborot() override
    {
        record(QStringLiteral("Oborot"));
        // An operation's own message (a missing INN) does not keep "готово" away.
        platform::messages().showMessage(QStringLiteral("Введите ИНН"));
    }
    void OborotN() override { record(QStringLiteral("OborotN")); }
};

class ExportScreen : public ::testing::Test {
protected:
    // Shows the screen at 992×545 and waits for exposure, so every place and width below comes
    // from a laid-out window.
    void SetUp() override
    {
        screen.resize(992, 545);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }

    Ui::TFrame11 &ui() { return screen.form(); }
    // Looks a control up by object name; a null result fails the table test's assertion.
    QWidget *control(const char *name) { return screen.findChild<QWidget *>(QString::fromLatin1(name)); }
    // Maps to the screen's own coordinates, so places compare across nested layouts.
    QPoint placeOf(const QWidget *widget) { return widget->mapTo(&screen, QPoint(0, 0)); }

    // The lists as the opener leaves them; the Microinvest part only when the switch is on.
    void fillLists(bool microinvest)
    {
        // Shows the four Microinvest controls as the opener does when the switch is on.
        if (microinvest) {
            for (QWidget *shown :
                { static_cast<QWidget *>(ui().Label4), static_cast<QWidget *>(ui().ComboBox4),
                    static_cast<QWidget *>(ui().CheckBox2), static_cast<QWidget *>(ui().CHGGTV) })
                shown->show();
            ui().ComboBox1->addItem(Target::Microinvest);
            ui().ComboBox4->addItems({ "Магазин 1", "Склад" });
            // No index chosen, matching the opener, which leaves every list without a choice.
            ui().ComboBox4->setCurrentIndex(-1);
        }
        ui().ComboBox1->addItems({ Target::Sigma, Target::Atol, Target::Introduction });
        ui().ComboBox1->setCurrentIndex(-1);
        ui().ComboBox2->addItems({ "Все", "Остатки. Обувь. Ботинки. Ввод" });
        ui().ComboBox2->setCurrentIndex(-1);
        ui().ComboBox3->addItems({ "Всё", "Только напечатанные", "Только выгруженные" });
        ui().ComboBox3->setCurrentIndex(-1);
        // Anything shown while filling is dropped, so tests see only their own messages.
        services.clear();
    }
    // Picks the item by text; on these pick-only lists that changes the index and so drives the
    // target switch.
    void chooseTarget(const QString &target) { ui().ComboBox1->setCurrentText(target); }
    // The header row's texts, column by column.
    QStringList headers()
    {
        QStringList texts;
        for (int c = 0; c < screen.grid().columnCount(); ++c)
            texts << screen.grid().cell(c, 0);
        return texts;
    }

    TempExeFolder folder;
    ServiceDoubles services;
    RecordingFrame11 screen;
};

} // namespace

TEST_F(ExportScreen, ControlsStartWithTheirCaptionsPlacesAndVisibility)
{
    struct Expected {
        const char *name;
        const char *text;
        int left;
        int top;
        int width; // -1: not fixed
        int height; // -1: not fixed
        bool shown;
        bool enabled;
    };
    // Captions, places, sizes and visibility as designed; a left of -1 skips the place check.
    const Expected table[] = {
        { "Label5", "Выгрузка", 11, 3, -1, -1, true, true },
        { "Label1", "Для чего выгружаем", 11, 44, -1, -1, true, true },
        { "ComboBox1", "", 11, 71, 190, -1, true, true },
        { "Label2", "Что выгружаем", 11, 98, -1, -1, true, true },
        { "ComboBox2", "", 11, 117, 190, -1, true, true },
        { "CheckBox2", "Скрыть список групп", 11, 144, -1, -1, false, true },
        { "Label4", "Объект", 224, 44, -1, -1, false, true },
        { "ComboBox4", "", 224, 71, 185, -1, false, true },
        { "Label10", "Фильтр", 224, 44, -1, -1, false, true },
        { "ComboBox3", "", 224, 71, 185, -1, false, true },
        { "Label3", "ИНН организации", 224, 98, -1, -1, false, true },
        { "Edit3", "", 224, 117, 185, -1, false, true },
        { "CheckBox3", "Разбить документ ввода", 426, 62, -1, -1, false, true },
        { "Label11", "Кол-во марок в файле", 426, 98, -1, -1, false, true },
        { "Edit4", "0", 426, 117, 121, -1, false, false },
        { "Button1", "Выгрузить", 824, 15, 141, 50, true, true },
        { "Label13", "В обороте", 8, 520, -1, -1, true, true },
        { "Label16", "Label16", 191, 520, -1, -1, true, true },
        { "Label17", "Label17", 351, 520, -1, -1, true, true },
        { "CheckBox1", "CheckBox1", -1, -1, -1, -1, false, true },
        { "Label6", "Label6", -1, -1, -1, -1, false, true },
        { "Label7", "Label7", -1, -1, -1, -1, false, true },
        { "Label8", "Label8", -1, -1, -1, -1, false, true },
        { "Label9", "Label9", -1, -1, -1, -1, false, true },
        { "Edit1", "Edit1", -1, -1, -1, -1, false, true },
        { "Label12", "0", -1, -1, -1, -1, false, true },
        { "Label14", "0", -1, -1, -1, -1, false, true },
        { "Label15", "0", -1, -1, -1, -1, false, true },
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(e.name);
        QWidget *widget = control(e.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(textOf(widget), QString::fromUtf8(e.text));
        if (e.left >= 0) {
            EXPECT_EQ(placeOf(widget), QPoint(e.left, e.top));
        }
        if (e.width >= 0) {
            EXPECT_EQ(widget->width(), e.width);
        }
        if (e.height >= 0) {
            EXPECT_EQ(widget->height(), e.height);
        }
        EXPECT_EQ(!widget->isHidden(), e.shown);
        EXPECT_EQ(widget->isEnabled(), e.enabled);
        if (auto *box = qobject_cast<QAbstractButton *>(widget)) {
            EXPECT_FALSE(box->isChecked());
        }
        if (auto *list = qobject_cast<QComboBox *>(widget)) {
            // The lists are pick-only and start empty.
            EXPECT_FALSE(list->isEditable()) << "pick-only";
            EXPECT_EQ(list->count(), 0);
        }
    }

    // Polished first so style settings are in effect before the font and palette are read.
    ui().Label5->ensurePolished();
    EXPECT_EQ(ui().Label5->font().family(), "Tahoma");
    EXPECT_EQ(ui().Label5->font().pixelSize(), 20);
    // The title is drawn in the palette's highlight colour.
    EXPECT_EQ(ui().Label5->palette().color(QPalette::WindowText),
        ui().Label5->palette().color(QPalette::Highlight));

    EXPECT_TRUE(ui().CHGGTV->isHidden());
    EXPECT_EQ(ui().CHGGTV->indentation(), 19);
    EXPECT_EQ(ui().CHGGTV->Items().count(), 0);
}

TEST_F(ExportScreen, TheGridHasTheThirteenExportColumns)
{
    EXPECT_EQ(screen.grid().rowCount(), 1);
    EXPECT_EQ(headers(),
        QStringList({ "№", "Марка", "Модель", "Размер", "В обороте", "Штрих Код", "Напечатано", "id",
            "Выгружено", "goodid", "Наименование", "Код", "objectid" }));
    QList<int> widths;
    for (int c = 0; c < 13; ++c)
        widths << screen.grid().columnWidth(c);
    // Column 1 is 992 − 725 = 267 wide; the zero-width columns, headed id, goodid, Наименование,
    // Код and objectid, stay out of view.
    EXPECT_EQ(widths,
        QList<int>({ widgets::StringGrid::DefaultColumnWidth, 992 - 725, 250, 50, 75, 100, 75, 0, 100, 0, 0,
            0, 0 }));
    // With the tree hidden the grid takes the whole width between the bands.
    EXPECT_EQ(ui().StringGrid1->geometry(), QRect(0, 177, 992, 545 - 177 - 37));
}

TEST_F(ExportScreen, TheTreeStandsLeftOfTheGridBetweenTheBands)
{
    ui().CHGGTV->show();
    // Activated so the new geometry is applied before it is read.
    screen.layout()->activate();
    // The tree is 185 wide on the left, and the grid starts where it ends.
    EXPECT_EQ(ui().CHGGTV->geometry(), QRect(0, 177, 185, 545 - 177 - 37));
    EXPECT_EQ(ui().StringGrid1->geometry(), QRect(185, 177, 992 - 185, 545 - 177 - 37));
}

TEST_F(ExportScreen, ShownTogetherNoControlsOverlapAndEveryCaptionFits)
{
    fillLists(true);
    // For each shown control: it is visible, a label or button is at least as wide as its size
    // hint, and its rectangle meets no other shown control's.
    const auto check = [this](const QList<QWidget *> &shown) {
        for (QWidget *control : shown) {
            const std::string name = control->objectName().toStdString();
            EXPECT_TRUE(control->isVisible()) << name;
            // The split switch has 164 pixels before the object list's place beside the
            // introduction fields; the wider fonts that stand in for Tahoma need a few more.
            const bool roomFixedByPlaces = control == ui().CheckBox3;
            if ((qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control))
                && !roomFixedByPlaces) {
                EXPECT_GE(control->width(), control->sizeHint().width()) << name;
            }
            const QRect place(placeOf(control), control->size());
            for (QWidget *other : shown) {
                if (other != control) {
                    EXPECT_FALSE(place.intersects(QRect(placeOf(other), other->size())))
                        << name << " and " << other->objectName().toStdString();
                }
            }
        }
    };
    // Controls shown for every target with the switch on.
    const QList<QWidget *> always = { ui().Label5, ui().Label1, ui().ComboBox1, ui().Label2, ui().ComboBox2,
        ui().CheckBox2, ui().Label4, ui().ComboBox4, ui().Button1, ui().Label13, ui().Label16, ui().Label17 };
    // Checked with the test font and with Tahoma 8, since caption widths depend on the font.
    for (const QFont &font : { QApplication::font(), QFont(QStringLiteral("Tahoma"), 8) }) {
        SCOPED_TRACE(font.toString().toStdString());
        screen.setFont(font);
        chooseTarget(Target::Sigma);
        check(always);
        // The introduction adds seven fields, which must fit among the controls shown for every
        // target.
        chooseTarget(Target::Introduction);
        check(always
            + QList<QWidget *>({ ui().Label10, ui().ComboBox3, ui().Label3, ui().Edit3, ui().CheckBox3,
                ui().Label11, ui().Edit4 }));
    }
}

TEST_F(ExportScreen, ButtonStaysRightAndCountersBottomLeftWhenResized)
{
    screen.resize(1300, 700);
    screen.layout()->activate();
    // The button keeps a 27-pixel right margin: 1300 − 27 − 141 = 1132.
    EXPECT_EQ(placeOf(ui().Button1), QPoint(1300 - 27 - 141, 15));
    // Counters sit 25 pixels above the bottom edge, 675 here, while the title keeps its place.
    EXPECT_EQ(placeOf(ui().Label13), QPoint(8, 700 - 25));
    EXPECT_EQ(placeOf(ui().Label17), QPoint(351, 700 - 25));
    EXPECT_EQ(placeOf(ui().Label5), QPoint(11, 3));
}

TEST_F(ExportScreen, TargetSwitchMovesTheObjectListAndShowsTheIntroductionFields)
{
    struct Case {
        const QString target;
        bool introduction;
    };
    // The introduction alternates with each other target, so every way back from it is checked.
    const Case cases[]
        = { { Target::Introduction, true }, { Target::Sigma, false }, { Target::Introduction, true },
              { Target::Microinvest, false }, { Target::Introduction, true }, { Target::Atol, false } };
    const QList<QWidget *> introductionFields
        = { ui().Edit3, ui().Label3, ui().ComboBox3, ui().Edit4, ui().Label11, ui().CheckBox3, ui().Label10 };
    // Off first: the opener only ever shows the Microinvest controls.
    for (bool microinvest : { false, true }) {
        SCOPED_TRACE(microinvest ? "Microinvest on" : "Microinvest off");
        // Cleared since fillLists appends to the target list.
        ui().ComboBox1->clear();
        fillLists(microinvest);
        for (const Case &c : cases) {
            // Without the switch the Microinvest target is not in the list.
            if (!microinvest && c.target == Target::Microinvest)
                continue;
            SCOPED_TRACE(c.target.toStdString());
            chooseTarget(c.target);
            for (QWidget *field : introductionFields) {
                EXPECT_EQ(!field->isHidden(), c.introduction) << field->objectName().toStdString();
            }
            // The introduction moves the object list and its label from x 224 to 590 and disables
            // the list.
            const int left = c.introduction ? 590 : 224;
            EXPECT_EQ(placeOf(ui().ComboBox4), QPoint(left, 71));
            EXPECT_EQ(placeOf(ui().Label4), QPoint(left, 44));
            EXPECT_EQ(ui().ComboBox4->isEnabled(), !c.introduction);
            // The object list's own visibility is the switch's, not the target's.
            EXPECT_EQ(!ui().ComboBox4->isHidden(), microinvest);
            EXPECT_EQ(!ui().Label4->isHidden(), microinvest);
        }
    }
}

TEST_F(ExportScreen, HiddenIntroductionFieldsKeepWhatWasEntered)
{
    fillLists(true);
    chooseTarget(Target::Introduction);
    ui().Edit3->setText("7701234567");
    ui().ComboBox3->setCurrentIndex(1);
    ui().CheckBox3->setChecked(true);
    ui().Edit4->setText("500");
    // Going to another target and back hides and shows the fields; their contents must stay.
    chooseTarget(Target::Sigma);
    chooseTarget(Target::Introduction);
    EXPECT_EQ(ui().Edit3->text(), "7701234567");
    EXPECT_EQ(ui().ComboBox3->currentText(), "Только напечатанные");
    EXPECT_TRUE(ui().CheckBox3->isChecked());
    EXPECT_EQ(ui().Edit4->text(), "500");
}

TEST_F(ExportScreen, SplitSwitchEnablesTheCountExactlyWhileTicked)
{
    fillLists(false);
    chooseTarget(Target::Introduction);
    // Real clicks, so the count's enabled state follows the box as a user would see it.
    QTest::mouseClick(ui().CheckBox3, Qt::LeftButton);
    EXPECT_TRUE(ui().CheckBox3->isChecked());
    EXPECT_TRUE(ui().Edit4->isEnabled());
    QTest::mouseClick(ui().CheckBox3, Qt::LeftButton);
    EXPECT_FALSE(ui().CheckBox3->isChecked());
    EXPECT_FALSE(ui().Edit4->isEnabled());
}

TEST_F(ExportScreen, HidingTheTreeGivesTheGridItsPlaceAndRefitsTheCodeColumn)
{
    fillLists(true);
    screen.layout()->activate();
    // With the tree shown the grid starts 185 pixels in and is 807 wide.
    ASSERT_EQ(ui().StringGrid1->width(), 992 - 185);

    QTest::mouseClick(ui().CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(ui().CHGGTV->isHidden());
    EXPECT_EQ(ui().StringGrid1->width(), 992);
    // Column 1 follows the grid width: 992 − 725 = 267 here, and 807 − 725 = 82 once the tree is
    // back.
    EXPECT_EQ(screen.grid().columnWidth(1), 992 - 725);

    QTest::mouseClick(ui().CheckBox2, Qt::LeftButton);
    EXPECT_FALSE(ui().CHGGTV->isHidden());
    EXPECT_EQ(ui().StringGrid1->width(), 992 - 185);
    EXPECT_EQ(screen.grid().columnWidth(1), 992 - 185 - 725);
}

TEST_F(ExportScreen, ResizingKeepsTheCodeColumnAtTheGridWidthLess725)
{
    for (int width : { 1400, 1000, 700 }) {
        SCOPED_TRACE(width);
        screen.resize(width, 545);
        // At 700 pixels 700 − 725 is negative, and the width is expected clamped to 0.
        EXPECT_EQ(screen.grid().columnWidth(1), std::max(ui().StringGrid1->width() - 725, 0));
    }
    screen.resize(1400, 545);
    // With the tree hidden the grid spans the whole screen width.
    EXPECT_EQ(ui().StringGrid1->width(), 1400);
    EXPECT_EQ(screen.grid().columnWidth(1), 1400 - 725);
}

TEST_F(ExportScreen, DispatchChecksTheChoicesInOrderThenRunsTheTarget)
{
    store::creatBased(); // "Ввод в оборот" opens the local database
    struct Case {
        const char *what;
        bool microinvest;
        QString target;
        QString model;
        QString object;
        bool split;
        QStringList ran;
        QStringList messages;
    };
    const QString all = QStringLiteral("Все");
    const QString shop = QStringLiteral("Магазин 1");
    // Sigma's success message, Готово!, differs from this one in case and punctuation.
    const QString ready = QStringLiteral("готово");
    // Cases follow the order of the dispatch's checks: target, then model, then an empty shown
    // object list, which only the introduction may pass, then Atol, which only reports that it is
    // in development, then the split switch, which runs OborotN instead of Oborot.
    const Case cases[] = {
        { "no target", true, "", all, shop, false, {}, { FillInAllFields } },
        { "no model, even for Atol", false, Target::Atol, "", "", false, {}, { FillInAllFields } },
        { "no model for the introduction", false, Target::Introduction, "", "", false, {},
            { FillInAllFields } },
        { "object list shown and empty: Sigma", true, Target::Sigma, all, "", false, {},
            { FillInAllFields } },
        { "object list shown and empty: Microinvest", true, Target::Microinvest, all, "", false, {},
            { FillInAllFields } },
        { "object list shown and empty: Atol", true, Target::Atol, all, "", false, {}, { FillInAllFields } },
        { "the introduction needs no object", true, Target::Introduction, all, "", false, { "Oborot" },
            { "Введите ИНН", ready } },
        { "no object list: Sigma", false, Target::Sigma, all, "", false, { "Sigma" }, { "Готово!" } },
        { "Microinvest", true, Target::Microinvest, "Остатки. Обувь. Ботинки. Ввод", shop, false,
            { "Microinvest" }, { ready } },
        { "Atol is still in development", true, Target::Atol, all, shop, false, {}, { "В разработке" } },
        { "split introduction", false, Target::Introduction, all, "", true, { "OborotN" }, { ready } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFrame11 frame;
        Ui::TFrame11 &form = frame.form();
        // Only ComboBox4 is shown, the control the empty-object cases rely on.
        if (c.microinvest) {
            form.ComboBox4->show();
            form.ComboBox1->addItem(Target::Microinvest);
            form.ComboBox4->addItems({ shop, "Склад" });
        }
        form.ComboBox1->addItems({ Target::Sigma, Target::Atol, Target::Introduction });
        form.ComboBox2->addItems({ all, "Остатки. Обувь. Ботинки. Ввод" });
        // findText of an empty string finds no item, so such a case leaves the list with no
        // choice.
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(c.target));
        form.ComboBox2->setCurrentIndex(form.ComboBox2->findText(c.model));
        form.ComboBox4->setCurrentIndex(form.ComboBox4->findText(c.object));
        form.CheckBox3->setChecked(c.split);
        // One mark row with Нет in the price column; no dispatch may change it.
        frame.grid().setRowCount(2);
        frame.grid().setCell(store::MarkGridRow::Price, 1, QStringLiteral("Нет"));
        services.clear();

        frame.Button1Click();
        EXPECT_EQ(frame.ran, c.ran);
        EXPECT_EQ(services.messagesShown, c.messages);
        EXPECT_TRUE(services.errorsShown.isEmpty());
        EXPECT_EQ(frame.grid().cell(store::MarkGridRow::Price, 1), "Нет");
        // An introduction that ran must have had the screen's connection open, and every case
        // leaves it closed afterwards.
        if (c.target == Target::Introduction && !c.ran.isEmpty()) {
            EXPECT_TRUE(frame.connectionOpenDuringRun) << "the local database is open for the operation";
        }
        EXPECT_FALSE(screenConnectionOpen());
    }
}

TEST_F(ExportScreen, SigmaErrorsAreShownOthersGoToTheErrorBox)
{
    fillLists(true);
    // Model 0 and object 0 stay chosen for all three clicks.
    ui().ComboBox2->setCurrentIndex(0);
    ui().ComboBox4->setCurrentIndex(0);

    screen.sigmaFails = true;
    chooseTarget(Target::Sigma);
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    // A Sigma failure shows a fixed message in place of the thrown text.
    EXPECT_EQ(services.shown, QStringList({ "message: Ошибка выгрузки!" }));

    services.clear();
    screen.microinvestFails = true;
    chooseTarget(Target::Microinvest);
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    // A Microinvest failure's own text goes to the error box.
    EXPECT_EQ(services.shown, QStringList({ "error: Сервер недоступен" }));

    // Marking.mdb missing: the introduction cannot open it, and no operation runs.
    services.clear();
    chooseTarget(Target::Introduction);
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    ASSERT_EQ(services.errorsShown.size(), 1);
    EXPECT_TRUE(services.messagesShown.isEmpty());
    // The log holds only the two earlier clicks' operations.
    EXPECT_EQ(screen.ran, QStringList({ "Sigma", "Microinvest" }));
}
