#include "SettingsFixture.h"

#include <QAbstractButton>
#include <QFont>
#include <QPrinterInfo>

#include <optional>

namespace {

using SettingsOpener = SettingsFixture;

struct OpenerCase {
    const char *name;
    std::optional<QByteArray> file; // no config.ini when empty
    int format;
    QString label3;
    QStringList edits; // Edit1 to Edit6
    bool roll, microinvest, model;
    bool treeShown;
    QString label12;
};

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

TEST_F(SettingsOpener, FillsTheScreenFromWhatTheFileHolds)
{
    const OpenerCase cases[] = {
        { "no file", std::nullopt, -1, "Label3", { "", "", "", "", "0", "0" }, false, false, false, false,
            "Label12" },
        { "no keys", QByteArray("[settings]\r\n"), -1, "", { "", "", "", "", "", "" }, false, false, false,
            false, "Label12" },
        { "no format chosen; switches 2, yes and 0x10",
            QByteArray("[settings]\r\nLableFromat=LTE=\r\nLableFromat8=2\r\nLableFromat2=yes\r\n"
                       "LableFromat11=0x10\r\n"),
            -1, "", { "", "", "", "", "", "" }, true, false, true, false, "Label12" },
        { "every key",
            QByteArray("[settings]\r\nLableFromat=Ng==\r\nLableFromat1=TGFiZWwgcHJpbnRlcg==\r\n"
                       "LableFromat2=1\r\nLableFromat8=0\r\nLableFromat11=0\r\nLableFromat4=c3J2XFNRTA==\r\n"
                       "LableFromat5=c2E=\r\nLableFromat6=b2xk\r\nLableFromat7=c2hvcA==\r\n"
                       "LableFromat9=NQ==\r\nLableFromat10=5\r\nLableFromat12=-\r\nLableFromat13=0\r\n"),
            6, "Label printer", { "srv\\SQL", "sa", "old", "shop", "5", "" }, false, true, false, false,
            "Label12" },
        { "group tree kept with the exchange off",
            QByteArray("[settings]\r\nLableFromat=Nw==\r\nLableFromat12=001,007\r\nLableFromat13=1\r\n"), 7,
            "", { "", "", "", "", "", "" }, false, false, false, true, "001,007" },
        { "format out of range", QByteArray("[settings]\r\nLableFromat=OA==\r\nLableFromat13=2\r\n"), -1, "",
            { "", "", "", "", "", "" }, false, false, false, false, "Label12" },
    };
    const QStringList formats
        = { "Этикетка 30\u044520", "Этикетка 40\u044525", "Этикетка 40\u044530", "Этикетка 58\u044540",
              "Этикетка 58\u044560", "Этикетка 58\u0445100", "Этикетка 58\u044530", "Формат \u04104" };
    for (const OpenerCase &c : cases) {
        SCOPED_TRACE(c.name);
        services.clear();
        QFile::remove(folder.file("config.ini"));
        if (c.file)
            writeConfig(*c.file);
        ASSERT_NE(openSettings(), nullptr);
        Ui::TFrame7 &form = ui();

        EXPECT_EQ(itemsOf(form.ComboBox1), formats);
        EXPECT_EQ(form.ComboBox1->currentIndex(), c.format);
        EXPECT_EQ(itemsOf(form.ComboBox2), QPrinterInfo::availablePrinterNames());
        EXPECT_EQ(form.ComboBox2->currentIndex(), -1);
        EXPECT_EQ(form.Label3->text(), c.label3);
        const QLineEdit *edits[] = { form.Edit1, form.Edit2, form.Edit3, form.Edit4, form.Edit5, form.Edit6 };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(edits[i]->text(), c.edits[i]) << "Edit" << i + 1;
        EXPECT_EQ(form.CheckBox2->isChecked(), c.roll);
        EXPECT_EQ(form.Edit5->isEnabled(), c.roll);
        EXPECT_EQ(form.Edit6->isEnabled(), c.roll);
        EXPECT_EQ(form.CheckBox1->isChecked(), c.microinvest);
        EXPECT_EQ(form.CheckBox3->isChecked(), c.model);
        const QList<QWidget *> connectionControls = { form.Label4, form.Edit1, form.Label6, form.Edit2,
            form.Label7, form.Edit3, form.Label8, form.Edit4, form.Button4, form.Button5 };
        for (const QWidget *control : connectionControls)
            EXPECT_EQ(control->isVisible(), c.microinvest) << control->objectName().toStdString();
        EXPECT_FALSE(form.Button6->isVisible());
        EXPECT_EQ(form.Label11->isVisible(), c.treeShown);
        EXPECT_EQ(form.CHGGTV->isVisible(), c.treeShown);
        EXPECT_EQ(form.CHGGTV->Items().count(), 0);
        EXPECT_EQ(form.Label12->text(), c.label12);
        EXPECT_FALSE(form.Label3->isVisible());
        EXPECT_FALSE(form.Label12->isVisible());
        // A shown tree is filled from the Microinvest database, which no server field reaches here.
        EXPECT_EQ(services.shown,
            c.treeShown ? QStringList { "message: Ошибка создание таблицы печати!" } : QStringList())
            << services.shown.join(" | ").toStdString();
    }
}

TEST_F(SettingsOpener, SelectsTheSavedPrinterOnlyWhenItIsInstalled)
{
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    ASSERT_FALSE(printers.isEmpty()) << "no printer: start CUPS with scripts/start-cups.sh";
    const QString last = printers.back();
    writeConfig("[settings]\r\nLableFromat1=" + last.toLatin1().toBase64() + "\r\n");
    openSettings();
    EXPECT_EQ(ui().ComboBox2->currentIndex(), int(printers.size()) - 1);
    EXPECT_EQ(ui().ComboBox2->currentText(), last);

    // Names are compared exactly.
    writeConfig("[settings]\r\nLableFromat1=" + (last + " ").toLatin1().toBase64() + "\r\n");
    openSettings();
    EXPECT_EQ(ui().Label3->text(), last + " ");
    EXPECT_EQ(ui().ComboBox2->currentIndex(), -1);
}

TEST_F(SettingsOpener, AStoredFormatThatIsNoNumberStopsTheOpenerInTheErrorBox)
{
    writeConfig("[settings]\r\nLableFromat=YWJj\r\nLableFromat1=UERG\r\nLableFromat8=1\r\n"
                "LableFromat12=001\r\nLableFromat13=1\r\n");
    ASSERT_NE(openSettings(), nullptr);
    EXPECT_EQ(services.errorsShown, QStringList({ "'abc' is not a valid integer value" }));
    // What came before the format is on the screen; nothing after it.
    EXPECT_TRUE(ui().CheckBox2->isChecked());
    EXPECT_TRUE(ui().Edit5->isEnabled());
    EXPECT_EQ(ui().ComboBox1->currentIndex(), -1);
    EXPECT_EQ(ui().Label3->text(), "Label3");
    EXPECT_EQ(ui().ComboBox2->count(), 0);
    EXPECT_FALSE(ui().CHGGTV->isVisible());
    EXPECT_EQ(ui().Label12->text(), "Label12");
}

TEST_F(SettingsOpener, RollFieldsFollowTheirBoxAndTheExchangeSwitchShowsItsFields)
{
    writeConfig("[settings]\r\nLableFromat8=1\r\nLableFromat13=1\r\n");
    openSettings();
    Ui::TFrame7 &form = ui();
    EXPECT_TRUE(form.Edit5->isEnabled());
    form.CheckBox2->click();
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.Edit5->isEnabled());
    EXPECT_FALSE(form.Edit6->isEnabled());
    form.CheckBox2->click();
    EXPECT_TRUE(form.Edit5->isEnabled());
    EXPECT_TRUE(form.Edit6->isEnabled());

    form.CheckBox1->click();
    EXPECT_TRUE(form.Edit3->isVisible());
    EXPECT_TRUE(form.Button5->isVisible());
    EXPECT_EQ(form.Edit3->echoMode(), QLineEdit::Password);
    form.CheckBox1->click();
    EXPECT_FALSE(form.Edit3->isVisible());
    EXPECT_FALSE(form.Button4->isVisible());
    // The tree and its notice are not the switch's.
    EXPECT_TRUE(form.CHGGTV->isVisible());
    EXPECT_TRUE(form.Label11->isVisible());
}

TEST_F(SettingsOpener, HintsShowOnceThePointerHasBeenOverTheirBox)
{
    openSettings();
    Ui::TFrame7 &form = ui();
    EXPECT_TRUE(form.CheckBox2->toolTip().isEmpty());
    EXPECT_TRUE(form.CheckBox3->toolTip().isEmpty());
    mouse::move(form.CheckBox2);
    EXPECT_EQ(form.CheckBox2->toolTip(), "Печатать не больше чем задано в настройке");
    EXPECT_TRUE(form.CheckBox3->toolTip().isEmpty());
    mouse::move(form.CheckBox3);
    EXPECT_EQ(form.CheckBox3->toolTip(), "Печатать взамен номера модель на этикетках 40*30 и 40*25");
}

TEST_F(SettingsOpener, EveryCaptionFitsAndNoControlsOverlapInTheThreeColumns)
{
    writeConfig("[settings]\r\nLableFromat2=1\r\nLableFromat8=1\r\nLableFromat13=1\r\n");
    openSettings();
    Ui::TFrame7 &form = ui();
    const QList<QWidget *> left = { form.Label1, form.ComboBox1, form.Label2, form.ComboBox2, form.CheckBox1,
        form.Label4, form.Edit1, form.Label6, form.Edit2, form.Label7, form.Edit3, form.Label8, form.Edit4,
        form.Button4, form.Button5 };
    const QList<QWidget *> middle = { form.CheckBox2, form.Label10, form.Edit5, form.Label9, form.Edit6,
        form.CheckBox3, form.Label11, form.CHGGTV };
    const QList<QWidget *> right = { form.Button1, form.Button2, form.Button3 };
    // A control stands left of every control of the next column that shares a row with it.
    const auto apart = [](const QList<QWidget *> &before, const QList<QWidget *> &after) {
        for (const QWidget *a : before) {
            for (const QWidget *b : after) {
                const QRect r = a->geometry();
                const QRect s = b->geometry();
                if (r.top() <= s.bottom() && s.top() <= r.bottom()) {
                    EXPECT_LT(r.right(), s.left())
                        << a->objectName().toStdString() << " and " << b->objectName().toStdString();
                }
            }
        }
    };
    apart(left, middle);
    apart(middle, right);
    EXPECT_EQ(form.Button1->y(), form.Label1->y());
    EXPECT_EQ(form.Button2->y(), form.Label2->y());
    EXPECT_EQ(form.Button3->y(), form.CheckBox1->y());
    // The group tree, its notice and the saved codes stand where the form places them; the
    // Microinvest switch is wider than the form's 145 pixels, for its caption.
    EXPECT_EQ(form.Label11->pos(), QPoint(200, 182));
    EXPECT_EQ(form.CHGGTV->geometry(), QRect(200, 204, 305, 261));
    EXPECT_EQ(form.Label12->pos(), QPoint(200, 472));
    EXPECT_EQ(form.CheckBox1->geometry().topLeft(), QPoint(32, 142));

    // The fonts of the tests and of the program (Tahoma, with whatever stands in for it).
    for (const QFont &font : { QApplication::font(), QFont(QStringLiteral("Tahoma"), 8) }) {
        SCOPED_TRACE(font.toString().toStdString());
        window.Frame71->setFont(font);
        for (const QList<QWidget *> &column : { left, middle, right }) {
            for (QWidget *control : column) {
                const std::string name = control->objectName().toStdString();
                EXPECT_TRUE(control->isVisible()) << name;
                if (qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control)) {
                    EXPECT_GE(control->width(), control->sizeHint().width()) << name;
                    EXPECT_GE(control->height(), control->sizeHint().height()) << name;
                }
                for (const QWidget *other : left + middle + right) {
                    if (other == control)
                        continue;
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << name << " and " << other->objectName().toStdString();
                }
            }
        }
    }
}
