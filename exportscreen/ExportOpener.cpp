#include "exportscreen/ExportOpener.h"

#include "export/ExportChoices.h"

#include "common/ExecutableFolder.h"
#include "common/SettingsRecord.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/ExportTargets.h"
#include "exportscreen/GatewayGroupSource.h"
#include "microinvest/MicroinvestDatabase.h"
#include "platform/Services.h"
#include "store/MarkStore.h"
#include "widgets/MarkGridLayout.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include <vector>

using store::MarkGridRow;

namespace exportscreen {

namespace {

const QString LocalQueryFailed = QStringLiteral("Ошибка запроса!");

// Fills a pick-only list and leaves no item chosen; the list's own handler does not run.
void fillWithoutChoice(QComboBox &list, const QStringList &items)
{
    const QSignalBlocker quiet(list);
    list.addItems(items);
    list.setCurrentIndex(-1);
}

} // namespace

ExportSettings ExportSettings::read(const QString &folder)
{
    using common::Setting;
    ExportSettings settings;
    const std::optional<common::SettingsRecord> record = common::SettingsRecord::read(folder);
    if (!record)
        return settings;
    settings.microinvestOn = record->isOn(Setting::MicroinvestOn);
    settings.fields.server = record->text(Setting::SqlServer);
    settings.fields.user = record->text(Setting::SqlUser);
    settings.fields.database = record->text(Setting::SqlDatabase);
    // Nothing connects while the exchange is off: the credential store is not asked then.
    if (settings.microinvestOn)
        settings.fields.password = record->sqlServerPassword();
    settings.groupTree = { record->text(Setting::GroupTreeShown), record->text(Setting::GroupCodes) };
    return settings;
}

MicroinvestConnectionText MicroinvestConnectionText::of(const microinvest::ConnectionFields &fields)
{
    return { QStringLiteral("Provider = SQLOLEDB.1; Password = ") + fields.password,
        QStringLiteral("; persist security info = False; User id = ") + fields.user,
        QStringLiteral("; Initial catalog = ") + fields.database,
        QStringLiteral("; Data Source =") + fields.server };
}

QString MicroinvestConnectionText::whole() const
{
    return passwordPart + userPart + databasePart + serverPart;
}

ExportOpener::ExportOpener(TFrame11 &screen, store::LocalConnection &connection, QObject &dataOwner)
    : m_screen(screen), m_connection(connection), m_dataOwner(dataOwner)
{
}

void ExportOpener::run()
{
    const ExportSettings settings = ExportSettings::read(common::executableFolder());
    m_screen.form().CheckBox1->setChecked(settings.microinvestOn);
    fillLists(settings.microinvestOn);
    resetGrid();
    if (QFileInfo::exists(store::databasePath()) && !readLocalDatabase())
        return;
    if (settings.microinvestOn && !readMicroinvest(settings))
        return;
    showCounters();
}

void ExportOpener::fillLists(bool microinvestOn)
{
    Ui::TFrame11 &ui = m_screen.form();
    QStringList targets;
    if (microinvestOn) {
        for (QWidget *control : { static_cast<QWidget *>(ui.Label4), static_cast<QWidget *>(ui.ComboBox4),
                 static_cast<QWidget *>(ui.CheckBox2), static_cast<QWidget *>(ui.CHGGTV) })
            control->show();
        targets << Target::Microinvest;
    }
    targets << Target::Sigma << Target::Atol << Target::Introduction;
    fillWithoutChoice(*ui.ComboBox1, targets);
    fillWithoutChoice(*ui.ComboBox2, { exporting::AllModels });
    fillWithoutChoice(*ui.ComboBox3,
        { exporting::IntroductionFilter::Everything, exporting::IntroductionFilter::OnlyPrinted,
            exporting::IntroductionFilter::OnlyHandedOn });
}

void ExportOpener::resetGrid()
{
    // The tree may have just been shown: the grid takes its width before the code column.
    m_screen.layout()->activate();
    widgets::layOutMarkGrid(m_screen.grid(), MarkGridRow::Variant::Export);
}

bool ExportOpener::readLocalDatabase()
{
    const auto fail = [this] {
        platform::messages().showMessage(LocalQueryFailed);
        m_connection.close();
        return false;
    };
    // A file that cannot be opened (no database, or locked) fails like its queries.
    if (!m_connection.open())
        return fail();
    // The model list comes before the marks. It comes with them when their values tell it,
    // else from its own query; when that fails, no mark is shown.
    store::MarkStore marks(m_connection);
    widgets::StringGrid &grid = m_screen.grid();
    std::optional<QStringList> models;
    const bool read = store::readGridRows(
        marks, store::MarkOrder::AsStored, MarkGridRow::Variant::Export, grid.cells(), &models);
    if (!models)
        models = marks.models();
    if (!models) {
        grid.setRowCount(1);
        return fail();
    }
    fillWithoutChoice(*m_screen.form().ComboBox2, *models);
    if (!read)
        return fail();
    m_connection.close();
    return true;
}

bool ExportOpener::readMicroinvest(const ExportSettings &settings)
{
    m_connection.close();
    Ui::TFrame11 &ui = m_screen.form();
    const MicroinvestConnectionText connectionText = MicroinvestConnectionText::of(settings.fields);
    ui.Label6->setText(connectionText.passwordPart);
    ui.Label7->setText(connectionText.userPart);
    ui.Label8->setText(connectionText.databasePart);
    ui.Label9->setText(connectionText.serverPart);
    ui.Edit1->setText(connectionText.whole());
    m_screen.setMicroinvestFields(settings.fields);

    // The gateway's connection goes when it does, on every way out.
    microinvest::MicroinvestDatabase gateway(settings.fields);
    const auto fail = [] {
        platform::messages().showMessage(microinvest::GroupsQueryFailed);
        return false;
    };
    if (!gateway.connect())
        return fail();
    GatewayGroupSource groups(gateway);
    if (!m_screen.FillGroupTree(settings.groupTree, groups, m_dataOwner))
        return false;
    QStringList objects;
    if (!gateway.objectNames(objects))
        return fail();
    fillWithoutChoice(*ui.ComboBox4, objects);
    return true;
}

void ExportOpener::showCounters()
{
    const widgets::StringGrid &grid = m_screen.grid();
    const int marks = grid.rowCount() - 1;
    const auto show = [&](int column, QLabel &count, QLabel &counter, const QString &caption) {
        int yes = 0;
        for (int r = 1; r < grid.rowCount(); ++r)
            yes += grid.cell(column, r) == store::YesNoText::Yes;
        count.setText(QString::number(yes));
        counter.setText(caption + QString::number(yes) + QStringLiteral(" из ") + QString::number(marks));
    };
    Ui::TFrame11 &ui = m_screen.form();
    show(MarkGridRow::Price, *ui.Label12, *ui.Label13, QStringLiteral("В обороте "));
    show(MarkGridRow::Print, *ui.Label14, *ui.Label16, QStringLiteral("Напечатано "));
    show(MarkGridRow::Unload, *ui.Label15, *ui.Label17, QStringLiteral("Выгружено "));
}

} // namespace exportscreen
