#include "printing/PrintRun.h"

#include "common/Error.h"
#include "common/WholeNumber.h"
#include "labelfill/A4Sheet.h"
#include "labelfill/LabelFill.h"
#include "platform/GuardedApplication.h"
#include "platform/Services.h"
#include "printing/PrintingScreen.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit8.h"

#include <algorithm>
#include <optional>

using store::MarkGridRow;
using store::YesNoText::No;
using store::YesNoText::Yes;

using labelfill::A4Record;
using labelfill::formatIndex;
using labelfill::loadTemplate;
using labelfill::showA4Sheet;

namespace printing {
namespace {

bool isOn(const QLabel &switchField)
{
    return switchField.text() == QLatin1String("1");
}

bool isUnset(const QLabel &field, const char *designCaption)
{
    return field.text() == QLatin1String(designCaption) || field.text() == QLatin1String("-1");
}

} // namespace

PrintRun::PrintRun(TFrame8 &screen, store::LocalConnection &connection, const labelfill::ReportPair &pair)
    : m_screen(screen), ui(screen.form()), m_grid(screen.grid()), m_connection(connection),
      m_report(pair.frxReport1), m_dataSet(pair.frxUserDataSet1), m_a4(pair.a4)
{
}

void PrintRun::Image5Click()
{
    start();
    if (!passesChecks() || !connect())
        return;
    // The load itself is not guarded: a template that cannot be read goes to the error box.
    loadTemplate(m_report, formatIndex(ui.Label3->text()));
    if (!passesStartChecks())
        return;
    Walk walk = Walk::Stopped;
    try {
        walk = walkRows();
    } catch (...) {
        // A field that is no whole number: the error box, and the run ends where it stood.
        platform::reportUnhandledException(std::current_exception());
    }
    if (walk == Walk::Completed)
        normalEnd();
    else
        showCollectedSheet();
}

void PrintRun::start()
{
    m_a4.arr.assign(static_cast<size_t>(std::max(m_grid.rowCount() - 1, 0)), A4Record {});
    m_a4.len = 0;
    ui.Label13->setText(QStringLiteral("0"));
    m_batch = 0;
}

void PrintRun::stop(const QString &message)
{
    platform::messages().showMessage(message);
}

bool PrintRun::passesChecks()
{
    const QString type = ui.ComboBox1->currentText();
    if (m_grid.rowCount() <= 1 && m_screen.listUnread())
        stop(QStringLiteral("Не удалось прочитать список марок из базы! Откройте экран печати заново"));
    else if (m_grid.rowCount() <= 1)
        stop(QStringLiteral("Список пуст! Загрузите файл с марками"));
    else if (type == PrintType::Interval && (ui.Edit1->text().isEmpty() || ui.Edit2->text().isEmpty()))
        stop(QStringLiteral("Заполните поля интервала"));
    else if (type.isEmpty())
        stop(QStringLiteral("Выберите тип печати"));
    else if (isUnset(*ui.Label4, "Label4"))
        stop(QStringLiteral("Выберите в настройках принтер для печати!"));
    else if (isUnset(*ui.Label3, "Label3"))
        stop(QStringLiteral("Выберите в настройках формат этикетки!"));
    else
        return true;
    return false;
}

bool PrintRun::connect()
{
    m_connection.close();
    if (!m_connection.open()) {
        stop(QStringLiteral("Ошибка связи с базой!"));
        return false;
    }
    m_marks.emplace(m_connection);
    return true;
}

bool PrintRun::passesStartChecks()
{
    const QString type = ui.ComboBox1->currentText();
    if (type == PrintType::NotPrinted && !ui.CheckBox3->isChecked()) {
        bool anyUnprinted = false;
        for (int r = 1; r < m_grid.rowCount() && !anyUnprinted; ++r)
            anyUnprinted = m_grid.cell(MarkGridRow::Print, r) == No;
        if (!anyUnprinted) {
            stop(QStringLiteral("Все этикетки распечатаны"));
            return false;
        }
    }
    if (type == PrintType::ByCount && ui.Edit1->text().isEmpty()) {
        stop(QStringLiteral("Укажите кол-во позиций"));
        return false;
    }
    return true;
}

bool PrintRun::meetsFlagConditions(int row) const
{
    if (ui.CheckBox2->isChecked() && m_grid.cell(MarkGridRow::Unload, row) != Yes)
        return false;
    return ui.CheckBox3->isChecked() || m_grid.cell(MarkGridRow::Print, row) == No;
}

bool PrintRun::meetsModelFilter(int row) const
{
    const QString model = ui.ComboBox2->currentText();
    return model.isEmpty() || m_grid.cell(MarkGridRow::Model, row) == model;
}

bool PrintRun::isA4() const
{
    return ui.Label3->text() == QLatin1String("7");
}

PrintRun::Walk PrintRun::walkRows()
{
    const QString type = ui.ComboBox1->currentText();
    if (type == PrintType::NotPrinted)
        return notPrintedLoop();
    if (type == PrintType::Interval)
        return intervalLoop();
    if (type == PrintType::ByCount)
        return countLoop();
    return Walk::Completed;
}

PrintRun::Walk PrintRun::notPrintedLoop()
{
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        if (meetsConditions(r) && !printStep(r))
            return Walk::Stopped;
    }
    return Walk::Completed;
}

PrintRun::Walk PrintRun::intervalLoop()
{
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        const int number = common::StrToInt(m_grid.cell(MarkGridRow::Namber, r));
        const int first = common::StrToInt(ui.Edit1->text());
        const int last = common::StrToInt(ui.Edit2->text());
        if (first <= number && number <= last && meetsConditions(r) && !printStep(r))
            return Walk::Stopped;
    }
    return Walk::Completed;
}

PrintRun::Walk PrintRun::countLoop()
{
    const bool rollControl = isOn(*ui.Label7);
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        if (!meetsFlagConditions(r))
            continue;
        if (rollControl && common::StrToInt(ui.Label13->text()) >= common::StrToInt(ui.Label9->text())) {
            stop(QStringLiteral("Контроль рулона! Проверьте рулон"));
            return Walk::Stopped;
        }
        if (m_batch == common::StrToInt(ui.Edit1->text())) {
            if (!rollControl)
                return Walk::Stopped;
            platform::sleeper().sleepMs(qint64(common::StrToInt(ui.Label8->text())) * 60000);
            m_batch = 0;
        }
        // A row of another model takes its place in the batch without a label.
        if (meetsModelFilter(r) && !printStep(r))
            return Walk::Stopped;
        ++m_batch;
    }
    return Walk::Completed;
}

bool PrintRun::printStep(int row)
{
    try {
        if (!m_screen.Print(row, m_a4.len))
            return false;
        ++m_a4.len;
    } catch (const std::exception &e) {
        common::logFailure("Label", e);
        stop(QStringLiteral("Ошибка печати!"));
        return false;
    }
    // The flag is written at once, so a run that stops later keeps it.
    if (!m_marks->setPrinted(m_grid.cell(MarkGridRow::Id, row))) {
        m_marks.reset();
        stop(store::FlagWriteFailed);
        m_connection.close();
        return false;
    }
    return true;
}

void PrintRun::normalEnd()
{
    m_marks.reset();
    m_connection.close();
    {
        std::optional<store::CommitBatch> batch;
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            if (m_grid.cell(MarkGridRow::Print, r) != Yes)
                continue;
            // Reconnecting is not guarded: a failure goes to the error box.
            m_connection.openOrThrow();
            if (!batch) {
                // The flags stand already; rewriting all of them costs one commit per
                // thousand rows instead of one per row.
                m_marks.emplace(m_connection);
                batch.emplace(*m_marks);
            }
            if (!m_marks->setPrinted(m_grid.cell(MarkGridRow::Id, r)) || !batch->rowDone())
                return failFlagRewrite(batch);
        }
        if (batch && !batch->finish())
            return failFlagRewrite(batch);
    }
    m_marks.reset();
    if (isA4()) {
        try {
            showA4Sheet(m_report, m_dataSet, m_a4.len);
        } catch (const std::exception &e) {
            common::logFailure("A4 sheet", e);
            stop(QStringLiteral("Ошибка печати!"));
            return;
        }
    }
    m_connection.close();
    stop(QStringLiteral("Готово!"));
}

void PrintRun::failFlagRewrite(std::optional<store::CommitBatch> &batch)
{
    batch.reset();
    m_marks.reset();
    stop(store::FlagWriteFailed);
    m_connection.close();
    showCollectedSheet();
}

void PrintRun::showCollectedSheet()
{
    if (!isA4() || m_a4.len == 0)
        return;
    try {
        showA4Sheet(m_report, m_dataSet, m_a4.len);
    } catch (const std::exception &e) {
        common::logFailure("A4 sheet", e);
        stop(QStringLiteral("Ошибка печати!"));
    }
}

} // namespace printing
