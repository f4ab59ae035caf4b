/*
 * Builds the settings screen from its form and carries the operator's settings between the form
 * and the settings record in the program's folder. The constructor wires the buttons and boxes.
 * open() then fills the format list, reads the record into the fields, lists the printers so the
 * saved one can be picked, and syncs the roll fields. The sample buttons put one format's template
 * on the shared report pair. The save gathers every field into a new record, refuses it whole when
 * any value cannot be stored, writes it, restarts the program and asks the host to close this
 * copy.
 */
#include "settings/SettingsScreen.h"

#include "common/Error.h"
#include "common/ExecutableFolder.h"
#include "common/SettingsRecord.h"
#include "common/WholeNumber.h"
#include "controls/TreeNodes.h"
#include "labelfill/LabelFill.h"
#include "labelfill/SampleLabel.h"
#include "platform/Services.h"
#include "report/Report.h"
#include "widgets/ScreenHost.h"

#include "ui_Unit7.h"

#include <QEvent>
#include <QPrinterInfo>

using common::Setting;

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

// The field that holds a setting the file keeps in Base64, by the name the operator reads.
QString fieldName(Setting setting)
{
    // Only the text settings have a name here; the flags and the group settings get an empty text,
    // and refused group codes get their own message.
    switch (setting) {
    case Setting::LabelFormat:
        return QStringLiteral("Формат этикетки");
    case Setting::Printer:
        return QStringLiteral("Принтер");
    case Setting::SqlServer:
        return QStringLiteral("Сервер");
    case Setting::SqlUser:
        return QStringLiteral("Пользователь");
    case Setting::SqlPassword:
        return QStringLiteral("Пароль");
    case Setting::SqlDatabase:
        return QStringLiteral("База данных");
    case Setting::LabelsPerRoll:
        return QStringLiteral("Кол-во этикеток в рулоне, шт");
    case Setting::PauseMinutes:
        return QStringLiteral("Время паузы печати, мин");
    case Setting::MicroinvestOn:
    case Setting::RollControl:
    case Setting::ModelBeforeNumber:
    case Setting::GroupCodes:
    case Setting::GroupTreeShown:
        break;
    }
    return QString();
}

QString unstorableMessage(Setting setting)
{
    return QStringLiteral("Поле «%1» содержит символы, которые нельзя сохранить в настройках (например, "
                          "русские буквы). Настройки не сохранены.")
        .arg(fieldName(setting));
}

// Names the first of the groups whose code the file cannot hold, as the tree shows it.
QString unstorableGroupMessage(const QList<const TTreeNode *> &groups)
{
    // Groups are tried in tree order, so when several codes are refused the topmost is named; the
    // text is empty when every code can be held.
    for (const TTreeNode *group : groups) {
        if (!common::SettingsRecord::holdsGroupCode(group->treeData()->TGOS))
            return QStringLiteral("Код группы «%1» содержит символы, которые нельзя сохранить в настройках. "
                                  "Настройки не сохранены.")
                .arg(group->text(0));
    }
    return QString();
}

} // namespace

TFrame7::TFrame7(const labelfill::ReportPair &pair, widgets::ScreenHost &host, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrame7>()), m_report(pair), m_host(host)
{
    // setupUi must run first, since every connection and filter below uses the widgets it creates.
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TFrame7::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TFrame7::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TFrame7::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TFrame7::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TFrame7::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TFrame7::Button6Click);
    // These follow every change of the boxes' state, whether the operator or the opener
    // made it, so the fields always match the boxes.
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TFrame7::CheckBox1Click);
    connect(ui->CheckBox2, &QCheckBox::toggled, this, &TFrame7::CheckBox2Click);
    // Mouse moves on the two boxes reach eventFilter, which sets each box's hint.
    ui->CheckBox2->installEventFilter(this);
    ui->CheckBox3->installEventFilter(this);
}

TFrame7::~TFrame7() = default;

void TFrame7::open()
{
    ui->ComboBox1->addItems(FormatEntries);
    // No format starts chosen, so chosenFormat sees an empty text until the saved format or the
    // operator picks one.
    ui->ComboBox1->setCurrentIndex(-1);
    // Without a record, the fields keep their form values and no format or printer is chosen.
    if (const std::optional<common::SettingsRecord> settings
        = common::SettingsRecord::read(common::executableFolder()))
        readSettings(*settings);
    // This runs after readSettings, because the list picks the printer name that readSettings put
    // into Label3.
    fillPrinterList();
    // Called directly because toggled fires only on a change: a box that stays unchecked would
    // otherwise leave the roll fields enabled.
    CheckBox2Click();
}

void TFrame7::readSettings(const common::SettingsRecord &settings)
{
    const QString format = settings.text(Setting::LabelFormat);
    const QString printer = settings.text(Setting::Printer);
    ui->Edit1->setText(settings.text(Setting::SqlServer));
    ui->Edit2->setText(settings.text(Setting::SqlUser));
    ui->Edit3->setText(settings.sqlServerPassword());
    ui->Edit4->setText(settings.text(Setting::SqlDatabase));
    ui->Edit5->setText(settings.text(Setting::LabelsPerRoll));
    ui->Edit6->setText(settings.text(Setting::PauseMinutes));

    // Setting a box's state fires its toggled connection, so the dependent fields follow from
    // here.
    ui->CheckBox2->setChecked(settings.isOn(Setting::RollControl));
    ui->CheckBox1->setChecked(settings.isOn(Setting::MicroinvestOn));
    ui->CheckBox3->setChecked(settings.isOn(Setting::ModelBeforeNumber));

    // A stored format that is no number stops the opener here, in the default error box.
    const int index = format.isEmpty() ? -1 : common::StrToInt(format);
    // For example, a stored "7" picks "Формат А4", while "9" or "-2" leaves no format chosen.
    ui->ComboBox1->setCurrentIndex(index >= 0 && index < FormatEntries.size() ? index : -1);

    // Label3 keeps the saved name even when that printer is not installed; fillPrinterList looks
    // it up.
    ui->Label3->setText(printer);

    const QString treeShown = settings.text(Setting::GroupTreeShown);
    const QString groupCodes = settings.text(Setting::GroupCodes);
    // The tree is shown only for "1". Label12 gets the saved codes before Button6Click fills the
    // tree.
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
    // findText gives -1 when the saved printer is not in the list, which leaves none chosen, so
    // the test print asks for one.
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
    // The filter only watches: the base returns false, so each event still goes on to its box.
    return QWidget::eventFilter(watched, event);
}

void TFrame7::CheckBox1Click()
{
    const QList<QWidget *> connectionControls = { ui->Label4, ui->Label6, ui->Label7, ui->Label8, ui->Edit1,
        ui->Edit2, ui->Edit3, ui->Edit4, ui->Button4, ui->Button5 };
    // Each connection control is shown exactly while the Microinvest box is checked.
    for (QWidget *control : connectionControls)
        control->setVisible(ui->CheckBox1->isChecked());
}

int TFrame7::chosenFormat() const
{
    // The text is tested rather than the index: with no entry chosen the text is empty and the
    // index is -1.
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
    // The preview uses the longer sample code, and the test print uses the shorter one.
    labelfill::prepareSample(m_report, index, labelfill::PreviewSampleCode);
    m_report.frxReport1.ShowReport(true);
}

void TFrame7::Button2Click()
{
    const int index = chosenFormat();
    if (index < 0)
        return;
    const QString printer = ui->ComboBox2->currentText();
    // The text is empty when no printers are listed or the saved one was not found.
    if (printer.isEmpty()) {
        platform::messages().showMessage(QStringLiteral("Выберите принтер"));
        return;
    }
    labelfill::prepareSample(m_report, index, labelfill::TestPrintSampleCode);
    labelfill::prepareAndPrint(m_report.frxReport1, printer);
}

QList<const TTreeNode *> TFrame7::checkedGroups() const
{
    QList<const TTreeNode *> groups;
    const TTreeNodes &nodes = ui->CHGGTV->Items();
    for (int i = 0; i < nodes.count(); ++i) {
        const TTreeNode *node = nodes.node(i);
        // Nodes without tree data are skipped, so callers can read treeData() of every node
        // returned.
        if (node->stateIndex() == STATE_CHECKED && node->treeData())
            groups << node;
    }
    return groups;
}

void TFrame7::Button3Click()
{
    // The record is built from the form alone, with every setting set below.
    common::SettingsRecord settings;
    // With no format chosen this stores "-1", which readSettings turns back into no format.
    settings.setText(Setting::LabelFormat, QString::number(ui->ComboBox1->currentIndex()));
    settings.setText(Setting::Printer, ui->ComboBox2->currentText());
    settings.setOn(Setting::MicroinvestOn, ui->CheckBox1->isChecked());
    settings.setOn(Setting::RollControl, ui->CheckBox2->isChecked());
    settings.setOn(Setting::ModelBeforeNumber, ui->CheckBox3->isChecked());
    settings.setText(Setting::SqlServer, ui->Edit1->text());
    settings.setText(Setting::SqlUser, ui->Edit2->text());
    // The password goes to the credential store; the file's key is emptied so that no
    // password read from an older file stays there.
    settings.setSqlServerPassword(ui->Edit3->text());
    settings.setText(Setting::SqlDatabase, ui->Edit4->text());
    settings.setText(Setting::LabelsPerRoll, ui->Edit5->text());
    settings.setText(Setting::PauseMinutes, ui->Edit6->text());
    // isHidden reflects only an explicit hide or show, so it still tells whether the tree was
    // shown even when the screen itself is not visible.
    const bool treeShown = !ui->CHGGTV->isHidden();
    const QList<const TTreeNode *> groups = treeShown ? checkedGroups() : QList<const TTreeNode *>();
    if (treeShown) {
        QStringList codes;
        for (const TTreeNode *group : groups)
            codes << group->treeData()->TGOS;
        settings.setGroupCodes(codes);
    } else {
        // When the tree is hidden, "-" is stored in place of the codes.
        settings.setText(Setting::GroupCodes, QStringLiteral("-"));
    }
    settings.setText(Setting::GroupTreeShown, treeShown ? QStringLiteral("1") : QStringLiteral("0"));
    // The file cannot hold every character, nor a group code every one: such a save is refused
    // whole, so the file keeps its values and the operator the typed ones.
    if (const std::optional<Setting> refused = settings.unstorable()) {
        platform::messages().showMessage(
            *refused == Setting::GroupCodes ? unstorableGroupMessage(groups) : unstorableMessage(*refused));
        return;
    }
    // A false result from write is taken to mean the password did not reach the credential store.
    // The file counts as saved either way, and the restart still follows.
    const bool passwordLost = !settings.write(common::executableFolder());

    if (passwordLost)
        platform::messages().showMessage(NoPasswordStore);
    platform::messages().showMessage(QStringLiteral("Сохранено!"));
    // The new copy is started before this screen is released and the program closed.
    platform::launcher().restartExecutable();
    // The screen goes once this handler has returned; the main window closes after it.
    m_host.releaseScreen(this);
    m_host.closeProgram();
}
