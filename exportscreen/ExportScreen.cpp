#include "exportscreen/ExportScreen.h"

#include "common/Error.h"
#include "export/IntroductionDocuments.h"
#include "export/MicroinvestExchange.h"
#include "export/SigmaWorkbook.h"
#include "export/StorePriceFlags.h"
#include "exportscreen/ExportOpener.h"
#include "exportscreen/ExportTargets.h"
#include "exportscreen/GroupTreeBuilder.h"
#include "microinvest/MicroinvestDatabase.h"
#include "platform/Services.h"
#include "store/ExchangeLock.h"
#include "widgets/MarkGridLayout.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include <QLayout>
#include <QScopeGuard>
#include <QUuid>

#include <exception>
#include <stdexcept>

using store::MarkGridRow;
namespace Target = exportscreen::Target;

namespace {

const QString FillInAllFields = QStringLiteral("Заполните все поля");

// The object list's place, and where it goes while the fields of "Ввод в оборот" take it.
constexpr int ObjectListLeft = 224;
constexpr int ObjectListLeftBesideIntroduction = 590;

// The ids of the checked groups (partially checked ones add nothing), each node before its
// children.
QList<int> checkedGroupIds(const TTreeNodes &nodes)
{
    QList<int> ids;
    for (int i = 0; i < nodes.count(); ++i) {
        const TTreeNode *node = nodes.node(i);
        if (node->stateIndex() == STATE_CHECKED && node->treeData())
            ids << node->treeData()->TGOI;
    }
    return ids;
}

} // namespace

TFrame11::TFrame11(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrame11>()),
      ADOConnection1(QStringLiteral("TFrame11.ADOConnection1.") + QUuid::createUuid().toString())
{
    ui->setupUi(this);
    widgets::layOutMarkGrid(grid(), MarkGridRow::Variant::Export);

    connect(ui->Button1, &QPushButton::clicked, this, &TFrame11::Button1Click);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TFrame11::ComboBox1Change);
    // A check box's click handler runs on every change of state, also one made by code.
    connect(ui->CheckBox2, &QCheckBox::toggled, this, &TFrame11::CheckBox2Click);
    connect(ui->CheckBox3, &QCheckBox::toggled, this, &TFrame11::CheckBox3Click);
}

TFrame11::~TFrame11() = default;

widgets::StringGrid &TFrame11::grid()
{
    return *ui->StringGrid1;
}

void TFrame11::ComboBox1Change()
{
    const bool introduction = ui->ComboBox1->currentText() == Target::Introduction;
    // A pick-only list keeps its chosen object when the text is not one of its items.
    ui->ComboBox4->setCurrentText(introduction ? QStringLiteral("--") : QString());
    ui->ComboBox4->setEnabled(!introduction);
    const QList<QWidget *> introductionFields
        = { ui->Edit3, ui->Label3, ui->ComboBox3, ui->Edit4, ui->Label11, ui->CheckBox3, ui->Label10 };
    for (QWidget *field : introductionFields)
        field->setVisible(introduction);
    const int left = introduction ? ObjectListLeftBesideIntroduction : ObjectListLeft;
    ui->ComboBox4->move(left, ui->ComboBox4->y());
    ui->Label4->move(left, ui->Label4->y());
}

void TFrame11::CheckBox2Click()
{
    ui->CHGGTV->setHidden(ui->CheckBox2->isChecked());
    // The grid takes or gives back the tree's place now, not at the next layout pass.
    layout()->activate();
    FrameResize();
}

void TFrame11::CheckBox3Click()
{
    ui->Edit4->setEnabled(ui->CheckBox3->isChecked());
}

void TFrame11::FrameResize()
{
    widgets::fitCodeColumn(grid());
}

void TFrame11::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has already given the grid its new size.
    FrameResize();
}

void TFrame11::open(QObject &dataOwner)
{
    exportscreen::ExportOpener(*this, ADOConnection1, dataOwner).run();
}

bool TFrame11::FillGroupTree(
    const exportscreen::GroupTreeChoice &choice, exportscreen::GoodsGroupSource &groups, QObject &dataOwner)
{
    exportscreen::GroupTreeBuilder builder(ui->CHGGTV->Items(), dataOwner);
    const exportscreen::GroupTreeOutcome outcome = builder.build(choice, groups);
    if (outcome == exportscreen::GroupTreeOutcome::Built)
        return true;
    if (!builder.lastError().isEmpty())
        common::logFailure("goods-group tree", builder.lastError());
    platform::messages().showMessage(exportscreen::failureMessage(outcome));
    return false;
}

bool TFrame11::choicesMade() const
{
    const bool noTarget = ui->ComboBox1->currentText().isEmpty();
    const bool noModel = ui->ComboBox2->currentText().isEmpty();
    const bool noObject = !ui->ComboBox4->isHidden() && ui->ComboBox4->currentText().isEmpty()
        && ui->ComboBox1->currentText() != Target::Introduction;
    if (noTarget || noModel || noObject) {
        platform::messages().showMessage(FillInAllFields);
        return false;
    }
    return true;
}

void TFrame11::Button1Click()
{
    ADOConnection1.close();
    if (!choicesMade())
        return;
    const QString target = ui->ComboBox1->currentText();
    if (target == Target::Microinvest)
        runMicroinvest();
    else if (target == Target::Sigma)
        runSigma();
    else if (target == Target::Atol)
        platform::messages().showMessage(QStringLiteral("В разработке"));
    else if (target == Target::Introduction)
        runIntroduction();
}

void TFrame11::runMicroinvest()
{
    // Two copies of the program would deal the same marks and stock twice.
    const store::ExchangeLock lock;
    if (!lock.isHeld()) {
        platform::messages().showMessage(lock.refusal());
        return;
    }
    // What Microinvest lets out is not caught: it goes to the error box, without "готово".
    Microinvest();
    platform::messages().showMessage(QStringLiteral("готово"));
}

void TFrame11::runSigma()
{
    bool saved = false;
    try {
        saved = Sigma();
    } catch (const std::exception &error) {
        common::logFailure("Sigma workbook", error);
    }
    platform::messages().showMessage(saved ? exporting::SigmaMessage::Done : exporting::SigmaMessage::Failed);
}

void TFrame11::runIntroduction()
{
    // Opening the local database is not guarded: a failure goes to the error box.
    ADOConnection1.openOrThrow();
    {
        const auto closeAfter = qScopeGuard([this] { ADOConnection1.close(); });
        if (ui->CheckBox3->isChecked())
            OborotN();
        else
            Oborot();
    }
    platform::messages().showMessage(QStringLiteral("готово"));
}

void TFrame11::Microinvest()
{
    exporting::GridCellsOf cells(grid().cells());
    microinvest::MicroinvestDatabase gateway(m_microinvestFields);
    exporting::MicroinvestExchange exchange(cells, gateway, ADOConnection1);
    const exporting::AttachOutcome attached = exchange.attachMarks(
        { ui->ComboBox4->currentText(), ui->ComboBox2->currentText(), checkedGroupIds(ui->CHGGTV->Items()) });
    if (!attached.message.isEmpty())
        platform::messages().showMessage(attached.message);
    if (attached.writeBackFollows) {
        const exporting::WriteBackOutcome written = exchange.writeBack();
        if (!written.message.isEmpty())
            platform::messages().showMessage(written.message);
        if (written.handedOn > 0) {
            ui->Label15->setText(QString::number(written.handedOn));
            ui->Label17->setText(exporting::handedOnCounterText(written.handedOn, grid().rowCount() - 1));
        }
    }
    for (const QString &passedOver : { exporting::goodsNotStorableText(attached.goodsNotStorable),
             exporting::codesNotCarriedText(attached.codesNotCarried) }) {
        if (!passedOver.isEmpty())
            platform::messages().showMessage(passedOver);
    }
}

bool TFrame11::Sigma()
{
    exporting::GridCellsOf cells(ui->StringGrid1->cells());
    exporting::SigmaWorkbook sigma(cells, ADOConnection1);
    const std::optional<exporting::SigmaOutcome> outcome = sigma.write(ui->ComboBox2->currentText());
    if (!outcome) {
        common::logFailure("Sigma workbook", sigma.lastError());
        return false;
    }
    if (outcome->end == exporting::SigmaOutcome::End::FlagWriteFailed) {
        platform::messages().showMessage(exporting::SigmaMessage::FlagWriteFailed);
        return true;
    }
    if (outcome->handedOn >= 1) {
        ui->Label15->setText(QString::number(outcome->handedOn));
        ui->Label17->setText(exporting::handedOnCounterText(outcome->handedOn, cells.rowCount() - 1));
    }
    return true;
}

void TFrame11::Oborot()
{
    writeIntroduction(false);
}

void TFrame11::OborotN()
{
    writeIntroduction(true);
}

void TFrame11::writeIntroduction(bool split)
{
    exporting::GridCellsOf cells(ui->StringGrid1->cells());
    const exporting::IntroductionRequest request { ui->ComboBox2->currentText(), ui->ComboBox3->currentText(),
        ui->Edit3->text(), ui->Edit4->text() };
    // The flags' statements end before the connection may close below.
    const exporting::IntroductionOutcome outcome = [&] {
        exporting::StorePriceFlags flags(ADOConnection1);
        exporting::IntroductionDocuments documents(cells, flags);
        return split ? documents.writeSplit(request) : documents.writeSingle(request);
    }();
    // A document that cannot be written goes to the default error box, without "готово".
    if (outcome.end == exporting::IntroductionOutcome::End::FileFailed)
        throw common::Error(outcome.message);
    if (!outcome.message.isEmpty())
        platform::messages().showMessage(outcome.message);
    if (outcome.end == exporting::IntroductionOutcome::End::FlagWriteFailed)
        ADOConnection1.close();
    if (outcome.end == exporting::IntroductionOutcome::End::Written) {
        const int inCirculation = exporting::inCirculationCount(cells);
        ui->Label12->setText(QString::number(inCirculation));
        ui->Label13->setText(
            QStringLiteral("В обороте %1 из %2").arg(inCirculation).arg(cells.rowCount() - 1));
    }
}
