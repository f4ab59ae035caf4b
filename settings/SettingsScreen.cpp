#include "settings/SettingsScreen.h"

#include "app/MainWindow.h"
#include "common/Base64.h"
#include "common/ProfileFile.h"
#include "common/SettingsKeys.h"
#include "common/WholeNumber.h"
#include "platform/Error.h"
#include "platform/ExecutableFolder.h"
#include "platform/Services.h"
#include "printing/LabelFill.h"
#include "report/Report.h"
#include "settings/PasswordStore.h"
#include "settings/SampleLabel.h"

#include "ui_Unit7.h"

#include <QEvent>
#include <QPrinterInfo>

namespace keys = common::keys;

namespace {

// The entries' letter between the numbers is the Cyrillic х, and "А4" has the Cyrillic А.
const QStringList FormatEntries = {
    QStringLiteral("Этикетка 30х20"),
    QStringLiteral("Этикетка 40х25"),
    QStringLiteral("Этикетка 40х30"),
    QStringLiteral("Этикетка 58х40"),
    QStringLiteral("Этикетка 58х60"),
    QStringLiteral("Этикетка 58х100"),
    QStringLiteral("Этикетка 58х30"),
    QStringLiteral("Формат А4"),
};

const QString RollHint = QStringLiteral("Печатать не больше чем задано в настройке");
const QString ModelHint = QStringLiteral("Печатать взамен номера модель на этикетках 40*30 и 40*25");
const QString NoPasswordStore = QStringLiteral(
    "Хранилище паролей недоступно: пароль SQL Server не сохранён и будет действовать только до "
    "закрытия программы.");

common::ProfileFile settingsFile()
{
    return common::ProfileFile(platform::executableFolder() + keys::FileName);
}

QString decoded(const common::ProfileFile &config, const QString &key, const QString &defaultValue)
{
    return common::DecodeBase64(config.readString(keys::Section, key, defaultValue));
}

// The report component and its data set stand on the main window.
report::TfrxReport &mainReport()
{
    return *Form1->frxReport1;
}
report::TfrxUserDataSet &mainDataSet()
{
    return *Form1->frxUserDataSet1;
}

} // namespace

TFrame7::TFrame7(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TFrame7>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TFrame7::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TFrame7::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TFrame7::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TFrame7::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TFrame7::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TFrame7::Button6Click);
    // Like the click handlers of the original boxes, these run whenever the state changes,
    // by the operator or by the opener.
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TFrame7::CheckBox1Click);
    connect(ui->CheckBox2, &QCheckBox::toggled, this, &TFrame7::CheckBox2Click);
    ui->CheckBox2->installEventFilter(this);
    ui->CheckBox3->installEventFilter(this);
}

TFrame7::~TFrame7() = default;

void TFrame7::open()
{
    ui->ComboBox1->addItems(FormatEntries);
    ui->ComboBox1->setCurrentIndex(-1);
    if (settingsFile().exists())
        readSettings();
    fillPrinterList();
    CheckBox2Click();
}

void TFrame7::readSettings()
{
    const common::ProfileFile config = settingsFile();
    const QString format = decoded(config, keys::LabelFormat, QStringLiteral("0"));
    const QString printer = decoded(config, keys::Printer, QString());
    ui->Edit1->setText(decoded(config, keys::SqlServer, QString()));
    ui->Edit2->setText(decoded(config, keys::SqlUser, QString()));
    ui->Edit3->setText(settings::sqlServerPassword(config));
    ui->Edit4->setText(decoded(config, keys::SqlDatabase, QString()));
    ui->Edit5->setText(decoded(config, keys::LabelsPerRoll, QStringLiteral("0")));
    ui->Edit6->setText(decoded(config, keys::PauseMinutes, QStringLiteral("0")));

    ui->CheckBox2->setChecked(config.readBool(keys::Section, keys::RollControl, false));
    ui->CheckBox1->setChecked(config.readBool(keys::Section, keys::MicroinvestOn, false));
    ui->CheckBox3->setChecked(config.readBool(keys::Section, keys::ModelBeforeNumber, false));

    // A stored format that is no number stops the opener here, in the default error box.
    const int index = format.isEmpty() ? -1 : common::StrToInt(format);
    ui->ComboBox1->setCurrentIndex(index >= 0 && index < FormatEntries.size() ? index : -1);

    ui->Label3->setText(printer);

    const QString treeShown = config.readString(keys::Section, keys::GroupTreeShown, QString());
    const QString groupCodes = config.readString(keys::Section, keys::GroupCodes, QString());
    if (treeShown == QLatin1String("1")) {
        ui->Label12->setText(groupCodes);
        ui->Label11->show();
        ui->CHGGTV->show();
        Button6Click();
    }
}

void TFrame7::fillPrinterList()
{
    ui->ComboBox2->addItems(QPrinterInfo::availablePrinterNames());
    ui->ComboBox2->setCurrentIndex(
        ui->ComboBox2->findText(ui->Label3->text(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TFrame7::CheckBox2Click()
{
    const bool rollControl = ui->CheckBox2->isChecked();
    ui->Edit5->setEnabled(rollControl);
    ui->Edit6->setEnabled(rollControl);
}

void TFrame7::CheckBox2MouseMove()
{
    ui->CheckBox2->setToolTip(RollHint);
}

void TFrame7::CheckBox3MouseMove()
{
    ui->CheckBox3->setToolTip(ModelHint);
}

bool TFrame7::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == ui->CheckBox2)
            CheckBox2MouseMove();
        else if (watched == ui->CheckBox3)
            CheckBox3MouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrame7::CheckBox1Click()
{
    const QList<QWidget *> connectionControls = { ui->Label4, ui->Label6, ui->Label7, ui->Label8, ui->Edit1,
        ui->Edit2, ui->Edit3, ui->Edit4, ui->Button4, ui->Button5 };
    for (QWidget *control : connectionControls)
        control->setVisible(ui->CheckBox1->isChecked());
}

int TFrame7::chosenFormat() const
{
    if (ui->ComboBox1->currentText().isEmpty()) {
        platform::messages().showMessage(QStringLiteral("Выберите формат этикетки"));
        return -1;
    }
    return ui->ComboBox1->currentIndex();
}

void TFrame7::Button1Click()
{
    const int index = chosenFormat();
    if (index < 0)
        return;
    settings::prepareSample(mainReport(), mainDataSet(), index, settings::PreviewSampleCode);
    mainReport().ShowReport(true);
}

void TFrame7::Button2Click()
{
    const int index = chosenFormat();
    if (index < 0)
        return;
    const QString printer = ui->ComboBox2->currentText();
    if (printer.isEmpty()) {
        platform::messages().showMessage(QStringLiteral("Выберите принтер"));
        return;
    }
    settings::prepareSample(mainReport(), mainDataSet(), index, settings::TestPrintSampleCode);
    printing::prepareAndPrint(mainReport(), printer);
}

QString TFrame7::checkedGroupCodes() const
{
    QStringList codes;
    const TTreeNodes &nodes = ui->CHGGTV->Items();
    for (int i = 0; i < nodes.count(); ++i) {
        const TTreeNode *node = nodes.node(i);
        if (node->stateIndex() == STATE_CHECKED && node->treeData())
            codes << node->treeData()->TGOS;
    }
    return codes.join(QLatin1Char(','));
}

void TFrame7::Button3Click()
{
    common::ProfileFile config = settingsFile();
    auto writeBase64 = [&config](const QString &key, const QString &value) {
        config.writeString(keys::Section, key, common::EncodeBase64(value));
    };
    writeBase64(keys::LabelFormat, QString::number(ui->ComboBox1->currentIndex()));
    writeBase64(keys::Printer, ui->ComboBox2->currentText());
    config.writeBool(keys::Section, keys::MicroinvestOn, ui->CheckBox1->isChecked());
    config.writeBool(keys::Section, keys::RollControl, ui->CheckBox2->isChecked());
    config.writeBool(keys::Section, keys::ModelBeforeNumber, ui->CheckBox3->isChecked());
    writeBase64(keys::SqlServer, ui->Edit1->text());
    writeBase64(keys::SqlUser, ui->Edit2->text());
    // The password goes to the credential store; the file's key is emptied so that no
    // password read from an older file stays there.
    writeBase64(keys::SqlPassword, QString());
    const QString password = ui->Edit3->text();
    const bool passwordLost = !settings::storePassword(password) && !password.isEmpty();
    writeBase64(keys::SqlDatabase, ui->Edit4->text());
    writeBase64(keys::LabelsPerRoll, ui->Edit5->text());
    writeBase64(keys::PauseMinutes, ui->Edit6->text());
    const bool treeShown = !ui->CHGGTV->isHidden();
    config.writeString(
        keys::Section, keys::GroupCodes, treeShown ? checkedGroupCodes() : QStringLiteral("-"));
    config.writeString(
        keys::Section, keys::GroupTreeShown, treeShown ? QStringLiteral("1") : QStringLiteral("0"));

    if (passwordLost)
        platform::messages().showMessage(NoPasswordStore);
    platform::messages().showMessage(QStringLiteral("Сохранено!"));
    platform::launcher().restartExecutable();
    // The screen goes once this handler has returned; the main window closes after it.
    if (Form1) {
        Form1->releaseScreen(this);
        Form1->close();
    }
}
