#include "printing/PrintingScreen.h"

#include "common/Error.h"
#include "common/ExecutableFolder.h"
#include "common/SettingsRecord.h"
#include "labelfill/LabelFill.h"
#include "platform/Services.h"
#include "printing/PrintRun.h"
#include "report/Report.h"
#include "widgets/MarkGridLayout.h"
#include "widgets/PicturePair.h"
#include "widgets/ScreenHost.h"
#include "widgets/ScreenTitle.h"
#include "widgets/StringGrid.h"

#include "ui_Unit8.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QUuid>

using store::MarkGridRow;

namespace {

const QStringList PrintTypes = { QString(), printing::PrintType::NotPrinted, printing::PrintType::ByCount,
    printing::PrintType::Interval };

const QString QueryFailed = QStringLiteral("Ошибка запроса!");
const QString PrintFailed = QStringLiteral("Ошибка печати!");
const QString PreviewWarning = QStringLiteral(
    "Внимение! Если распечатать этикетку из просмотра, то информация о печати в базу не запишется");

// The column a search text of this length is compared with. Nothing is fixed for 8 to 12
// characters; they go to the running number like the shorter texts, so a long number is
// still found and a partial code or barcode finds nothing.
int searchColumn(qsizetype length)
{
    if (length == 13)
        return MarkGridRow::Barcode;
    if (length >= 14)
        return MarkGridRow::Marking;
    return MarkGridRow::Namber;
}

// The cells of grid row j that a label shows.
labelfill::LabelRow labelRowFromGrid(const widgets::StringGrid &grid, int j)
{
    return labelfill::LabelRow { grid.cell(MarkGridRow::Namber, j), grid.cell(MarkGridRow::Marking, j),
        grid.cell(MarkGridRow::Model, j), grid.cell(MarkGridRow::Size, j),
        grid.cell(MarkGridRow::GoodName, j), grid.cell(MarkGridRow::GoodCode, j) };
}

} // namespace

TFrame8::TFrame8(const labelfill::ReportPair &pair, widgets::ScreenHost &host, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrame8>()), m_report(pair), m_host(host),
      ADOConnection1(QStringLiteral("TFrame8.ADOConnection1.") + QUuid::createUuid().toString())
{
    ui->setupUi(this);
    widgets::showScreenTitle(*ui->Label5);

    m_preview = new widgets::PicturePair(
        ui->Image1, ui->Image6, widgets::Glyph::Magnifier, QStringLiteral("Просмотр"), this);
    m_print = new widgets::PicturePair(
        ui->Image2, ui->Image5, widgets::Glyph::Printer, QStringLiteral("Печать"), this);
    m_close = new widgets::PicturePair(
        ui->Image3, ui->Image4, widgets::Glyph::Close, QStringLiteral("Закрыть"), this);
    connect(m_preview, &widgets::PicturePair::clicked, this, &TFrame8::Image6Click);
    connect(m_print, &widgets::PicturePair::clicked, this, &TFrame8::Image5Click);
    connect(m_close, &widgets::PicturePair::clicked, this, &TFrame8::Image4Click);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TFrame8::ComboBox1Change);
    connect(ui->StringGrid1, &widgets::StringGrid::cellDoubleClicked, this, &TFrame8::StringGrid1DblClick);
    ui->StringGrid1->freezeFirstColumn();
    ui->Search->installEventFilter(this);
}

TFrame8::~TFrame8() = default;

widgets::StringGrid &TFrame8::grid()
{
    return *ui->StringGrid1;
}

void TFrame8::open()
{
    widgets::layOutMarkGrid(grid(), MarkGridRow::Variant::Printing);
    ui->ComboBox1->addItems(PrintTypes);
    ui->ComboBox1->setCurrentIndex(-1);
    ui->Label12->setText(QStringLiteral("0"));
    if (QFileInfo::exists(store::databasePath()) && !readMarks())
        return;
    readSettings();
    showCounter();
}

bool TFrame8::readMarks()
{
    // Stays set when the read ends early, by a failed query or by the error box.
    m_listUnread = true;
    // Opening the file is not guarded: a file that is no database goes to the error box.
    ADOConnection1.openOrThrow();
    auto fail = [this] {
        platform::messages().showMessage(QueryFailed);
        ADOConnection1.close();
        return false;
    };
    store::MarkStore marks(ADOConnection1);
    // The model list comes with the marks when their values tell it, else from its own query.
    std::optional<QStringList> models;
    const bool read = store::readGridRows(
        marks, store::MarkOrder::ByNumber, MarkGridRow::Variant::Printing, grid().cells(), &models);
    if (!read)
        return fail();
    if (!models)
        models = marks.models();
    if (!models)
        return fail();
    ui->ComboBox2->addItem(QString());
    ui->ComboBox2->addItems(*models);
    ADOConnection1.close();
    m_listUnread = false;
    return true;
}

void TFrame8::readSettings()
{
    using common::Setting;
    const std::optional<common::SettingsRecord> settings
        = common::SettingsRecord::read(common::executableFolder());
    if (!settings)
        return;
    ui->Label3->setText(settings->text(Setting::LabelFormat));
    ui->Label4->setText(settings->text(Setting::Printer));
    ui->Label6->setText(settings->text(Setting::MicroinvestOn));
    ui->Label7->setText(settings->text(Setting::RollControl));
    ui->Label8->setText(settings->text(Setting::PauseMinutes));
    ui->Label9->setText(settings->text(Setting::LabelsPerRoll));
    ui->Label10->setText(settings->text(Setting::ModelBeforeNumber));
    if (ui->Label7->text() == QLatin1String("1"))
        ui->Label13->setText(QStringLiteral("0"));
}

void TFrame8::showCounter()
{
    int printed = 0;
    const widgets::StringGrid &cells = grid();
    for (int r = 1; r < cells.rowCount(); ++r)
        printed += cells.cell(MarkGridRow::Print, r) == store::YesNoText::Yes;
    ui->Label12->setText(QString::number(printed));
    showPrintedOf();
}

void TFrame8::showPrintedOf()
{
    ui->Label11->setText(QStringLiteral("Напечатанно ") + ui->Label12->text() + QStringLiteral(" из ")
        + QString::number(grid().rowCount() - 1));
}

void TFrame8::ComboBox1Change()
{
    const QString type = ui->ComboBox1->currentText();
    const bool byCount = type == printing::PrintType::ByCount;
    const bool interval = type == printing::PrintType::Interval;
    if (byCount)
        ui->Label2->setText(QStringLiteral("Кол-во"));
    else if (interval)
        ui->Label2->setText(QStringLiteral("Печать с"));
    for (QWidget *field : { static_cast<QWidget *>(ui->Label2), static_cast<QWidget *>(ui->Edit1) }) {
        field->setVisible(byCount || interval);
        field->setEnabled(byCount || interval);
    }
    for (QWidget *field : { static_cast<QWidget *>(ui->Label14), static_cast<QWidget *>(ui->Edit2) }) {
        field->setVisible(interval);
        field->setEnabled(interval);
    }
}

void TFrame8::FrameResize()
{
    widgets::fitCodeColumn(grid());
}

void TFrame8::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has already given the grid its new size.
    FrameResize();
}

void TFrame8::SearchClick()
{
    ui->Search->clear();
}

void TFrame8::SearchKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QString text = ui->Search->text();
    const int column = searchColumn(text.size());
    widgets::StringGrid &cells = grid();
    for (int r = 1; r < cells.rowCount(); ++r) {
        if (cells.cell(column, r) != text)
            continue;
        cells.setTopRow(r);
        cells.selectCells(r, MarkGridRow::Namber, MarkGridRow::Id);
        if (ui->CheckBox1->isChecked())
            ui->Search->clear();
        return;
    }
}

bool TFrame8::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Search) {
        if (event->type() == QEvent::KeyPress)
            SearchKeyDown(static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            SearchClick();
    }
    // The key goes on to the search box: it is not consumed.
    return QWidget::eventFilter(watched, event);
}

void TFrame8::Image4Click()
{
    // The screen is being clicked: it goes once the click has been handled.
    m_host.releaseScreen(this);
}

labelfill::LabelSettings TFrame8::labelSettings() const
{
    return { ui->Label3->text(), ui->Label4->text(), ui->Label6->text(), ui->Label10->text() };
}

bool TFrame8::Print(int j, int len)
{
    try {
        labelfill::produceLabel(m_report, labelRowFromGrid(grid(), j), labelSettings(), len);
        grid().setCell(MarkGridRow::Print, j, store::YesNoText::Yes);
    } catch (const std::exception &e) {
        common::logFailure("Label", e);
        platform::messages().showMessage(PrintFailed);
        return false;
    }
    if (ui->Label7->text() == QLatin1String("1"))
        ui->Label13->setText(QString::number(ui->Label13->text().toInt() + 1));
    ui->Label12->setText(QString::number(ui->Label12->text().toInt() + 1));
    showPrintedOf();
    return true;
}

void TFrame8::Image5Click()
{
    printing::PrintRun run(*this, ADOConnection1, m_report);
    run.Image5Click();
}

void TFrame8::Image6Click()
{
    preview();
}

void TFrame8::StringGrid1DblClick()
{
    preview();
}

void TFrame8::preview()
{
    platform::messages().showMessage(PreviewWarning);
    const int format = labelfill::formatIndex(ui->Label3->text());
    if (format >= 0)
        labelfill::loadTemplate(m_report.frxReport1, format);
    Priw(grid().row());
}

void TFrame8::Priw(int j)
{
    report::TfrxReport &report = m_report.frxReport1;
    const labelfill::LabelRow row = labelRowFromGrid(grid(), j);
    try {
        if (ui->Label3->text() != QLatin1String("7")) {
            labelfill::fillLabel(report, row, labelSettings());
            report.ShowReport(true);
        } else {
            m_report.a4.arr.assign(1, labelfill::a4Record(row, ui->Label6->text()));
            labelfill::showA4Sheet(report, m_report.frxUserDataSet1, 1);
        }
    } catch (const std::exception &e) {
        common::logFailure("Preview", e);
        platform::messages().showMessage(PrintFailed);
    }
}
