#include "SettingsFixture.h"

#include "common/PasswordStore.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTimer>

namespace {

class SettingsSave : public SettingsFixture {
protected:
    void save()
    {
        services.clear();
        mouse::click(ui().Button3);
    }
    // The value of a key line of the saved file, or a null string.
    QString savedValue(const QString &key) const
    {
        for (const QByteArray &line : configBytes().split('\n')) {
            const QString text = QString::fromLatin1(line).trimmed();
            if (text.startsWith(key + "="))
                return text.mid(key.size() + 1);
        }
        return {};
    }
};

// Records, in the services' list, when the screen goes out of sight and when the main
// window is asked to close.
class StepRecorder : public QObject {
public:
    StepRecorder(QStringList &steps, QWidget *screen, TForm1 &window)
        : m_steps(steps), m_screen(screen), m_window(window)
    {
        screen->installEventFilter(this);
        window.installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_screen && event->type() == QEvent::Hide)
            m_steps << "screen released";
        if (watched == &m_window && event->type() == QEvent::Close)
            m_steps << (m_window.Frame71.isNull() ? "window closed" : "window closed with the screen");
        return false;
    }

private:
    QStringList &m_steps;
    QWidget *m_screen;
    TForm1 &m_window;
};

} // namespace

TEST_F(SettingsSave, NewFileHoldsEveryKeyInWritingOrderWithThePasswordInTheStore)
{
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    ASSERT_FALSE(printers.isEmpty()) << "no printer: start CUPS with scripts/start-cups.sh";
    openSettings();
    Ui::TFrame7 &form = ui();
    form.ComboBox1->setCurrentIndex(3);
    form.ComboBox2->setCurrentIndex(0);
    form.CheckBox1->setChecked(true);
    form.CheckBox2->setChecked(true);
    form.Edit1->setText("srv\\SQL");
    form.Edit2->setText("sa");
    form.Edit3->setText("s3cret");
    form.Edit4->setText("shop");
    form.Edit5->setText("100");
    form.Edit6->setText("x"); // saved as typed
    save();

    EXPECT_EQ(configBytes(),
        "[settings]\r\n"
        "LableFromat=Mw==\r\n"
        "LableFromat1="
            + printers[0].toLatin1().toBase64()
            + "\r\n"
              "LableFromat2=1\r\n"
              "LableFromat8=1\r\n"
              "LableFromat11=0\r\n"
              "LableFromat4=c3J2XFNRTA==\r\n"
              "LableFromat5=c2E=\r\n"
              "LableFromat6=\r\n"
              "LableFromat7=c2hvcA==\r\n"
              "LableFromat9=MTAw\r\n"
              "LableFromat10=eA==\r\n"
              "LableFromat12=-\r\n"
              "LableFromat13=0\r\n");
    EXPECT_EQ(common::readStoredPassword(), std::optional<QString>("s3cret"));
    EXPECT_EQ(services.messagesShown, QStringList({ "Сохранено!" }));

    // The next opening finds it all again.
    window.show();
    openSettings();
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 3);
    EXPECT_EQ(ui().ComboBox2->currentIndex(), 0);
    EXPECT_EQ(ui().Edit3->text(), "s3cret");
    EXPECT_EQ(ui().Edit6->text(), "x");
    EXPECT_TRUE(ui().Edit1->isVisible());
}

TEST_F(SettingsSave, ExistingFileHasItsLinesReplacedInPlaceAndTheOldPasswordMovesToTheStore)
{
    writeConfig("[other]\r\nLableFromat=keep\r\n"
                "[settings]\r\nLableFromat13=1\r\nLableFromat6=b2xk\r\n; note\r\nLableFromat=LTE=\r\n"
                "Unknown=1\r\n\r\n"
                "[tail]\r\nx=y\r\n");
    openSettings();
    EXPECT_EQ(ui().Edit3->text(), "old");
    save();
    EXPECT_EQ(configBytes(),
        "[other]\r\nLableFromat=keep\r\n"
        "[settings]\r\nLableFromat13=1\r\nLableFromat6=\r\n; note\r\nLableFromat=LTE=\r\n"
        "Unknown=1\r\n"
        "LableFromat1=\r\n"
        "LableFromat2=0\r\n"
        "LableFromat8=0\r\n"
        "LableFromat11=0\r\n"
        "LableFromat4=\r\n"
        "LableFromat5=\r\n"
        "LableFromat7=\r\n"
        "LableFromat9=\r\n"
        "LableFromat10=\r\n"
        "LableFromat12=\r\n"
        "\r\n"
        "[tail]\r\nx=y\r\n");
    EXPECT_EQ(common::readStoredPassword(), std::optional<QString>("old"));
}

TEST_F(SettingsSave, GroupKeysComeFromTheCheckedNodesOfAShownTree)
{
    struct TreeCase {
        const char *name;
        bool shown;
        QList<int> states; // roots 001, 002, 003; the last entry is the child 005 of 001
        QString codes, shownFlag;
    };
    const TreeCase cases[] = {
        { "checked, partly checked and a checked child", true, { 2, 3, 2, 2 }, "001,005,003", "1" },
        { "none checked", true, { 1, 1, -1, 0 }, "", "1" },
        { "hidden", false, { 2, 2, 2, 2 }, "-", "0" },
    };
    for (const TreeCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.shown ? "[settings]\r\nLableFromat13=1\r\n" : "[settings]\r\n");
        window.show();
        openSettings();
        TXPCheckTreeView *tree = ui().CHGGTV;
        ASSERT_EQ(tree->isVisible(), c.shown);
        QList<TTreeNode *> nodes;
        for (const char *code : { "001", "002", "003" }) {
            auto *data = new TTreeViewData(window.Frame71);
            data->TGOS = code;
            nodes << tree->Items().addRoot(QStringLiteral("Группа ") + code, data);
        }
        auto *childData = new TTreeViewData(window.Frame71);
        childData->TGOS = "005";
        nodes << tree->Items().addChild(nodes[0], "Подгруппа", childData);
        for (int i = 0; i < nodes.size(); ++i)
            nodes[i]->setStateIndex(c.states[i]);
        save();
        EXPECT_EQ(savedValue("LableFromat12"), c.codes);
        EXPECT_EQ(savedValue("LableFromat13"), c.shownFlag);
    }
}

TEST_F(SettingsSave, SavesThenRestartsThenFreesTheScreenThenClosesTheWindow)
{
    QPointer<TFrame7> screen = openSettings();
    StepRecorder recorder(services.shown, screen, window);
    save();
    EXPECT_EQ(services.shown,
        QStringList({ "message: Сохранено!", "restart", "screen released", "window closed" }));
    EXPECT_EQ(services.restarts, 1);
    EXPECT_FALSE(window.isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());
}

TEST_F(SettingsSave, NoFormatAndAPrinterNoLongerInstalledAreSavedAsTheyStand)
{
    writeConfig("[settings]\r\nLableFromat=MQ==\r\nLableFromat1=Tm8gc3VjaCBwcmludGVy\r\n");
    openSettings();
    EXPECT_EQ(ui().Label3->text(), "No such printer");
    EXPECT_EQ(ui().ComboBox2->currentIndex(), -1);
    ui().ComboBox1->setCurrentIndex(-1);
    save();
    EXPECT_EQ(savedValue("LableFromat"), "LTE=");
    EXPECT_EQ(savedValue("LableFromat1"), "");
}

TEST_F(SettingsSave, AFolderInPlaceOfTheFileStopsTheSaveWithTheWriteError)
{
    ASSERT_TRUE(QDir().mkdir(folder.file("config.ini")));
    openSettings();
    save();
    EXPECT_EQ(services.shown, QStringList({ "error: Unable to write to " + folder.file("config.ini") }));
    EXPECT_EQ(services.restarts, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.Frame71.isNull());
}

TEST_F(SettingsSave, AWriteThatFailsMidwayLeavesTheFileAsItWasAndTheStoreUnasked)
{
    writeConfig("[settings]\r\nLableFromat=Mw==\r\n");
    openSettings();
    ui().Edit3->setText("s3cret");
    // The database name comes after the password's key and does not fit on the disk.
    ui().Edit4->setText(QString(300, 'd'));
    {
        FileSizeLimit fullDisk(200);
        save();
    }
    EXPECT_EQ(services.shown, QStringList({ "error: Unable to write to " + folder.file("config.ini") }));
    EXPECT_EQ(configBytes(), "[settings]\r\nLableFromat=Mw==\r\n");
    EXPECT_EQ(common::readStoredPassword(), std::nullopt);
    EXPECT_EQ(services.restarts, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.Frame71.isNull());
}

TEST_F(SettingsSave, AFieldTheFileCannotHoldRefusesTheSaveAndTheFileKeepsItsValues)
{
    const QByteArray before = "[settings]\r\nLableFromat2=1\r\nLableFromat4=c3J2\r\nLableFromat5=c2E=\r\n"
                              "LableFromat7=c2hvcA==\r\nLableFromat9=MTAw\r\nLableFromat10=NQ==\r\n";
    struct Case {
        const char *field;
        QLineEdit *Ui::TFrame7::*edit;
        QString text;
    };
    const Case cases[] = {
        { "Сервер", &Ui::TFrame7::Edit1, QStringLiteral("Сервер\\SQL") },
        { "Пользователь", &Ui::TFrame7::Edit2, QStringLiteral("Пользователь1") },
        { "База данных", &Ui::TFrame7::Edit4, QStringLiteral("Магазин") },
        { "Кол-во этикеток в рулоне, шт", &Ui::TFrame7::Edit5, QStringLiteral("сто") },
        { "Время паузы печати, мин", &Ui::TFrame7::Edit6, QStringLiteral("5 мин") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        writeConfig(before);
        window.show();
        openSettings();
        ui().Edit3->setText("s3cret");
        (ui().*c.edit)->setText(c.text);
        save();
        EXPECT_EQ(services.shown,
            QStringList({ QStringLiteral("message: Поле «%1» содержит символы, которые нельзя сохранить в "
                                         "настройках (например, русские буквы). Настройки не сохранены.")
                              .arg(QString::fromUtf8(c.field)) }));
        EXPECT_EQ(configBytes(), before);
        EXPECT_EQ(common::readStoredPassword(), std::nullopt);
        EXPECT_EQ(services.restarts, 0);
        ASSERT_FALSE(window.Frame71.isNull());
        EXPECT_EQ((ui().*c.edit)->text(), c.text);
    }
    // Latin-1 beyond ASCII is held and comes back.
    ui().Edit2->setText(QStringLiteral("Müller"));
    ui().Edit6->setText(QStringLiteral("5"));
    save();
    EXPECT_EQ(services.messagesShown, QStringList({ "Сохранено!" }));
    window.show();
    openSettings();
    EXPECT_EQ(ui().Edit2->text(), QStringLiteral("Müller"));
}
