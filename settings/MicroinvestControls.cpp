// The settings screen's Microinvest controls: the connection test, the emptying of
// EGAISExcise and the goods-group tree with the saved checks.
#include "settings/SettingsScreen.h"

#include "controls/XPCheckTreeView.h"
#include "microinvest/MicroinvestDatabase.h"
#include "platform/Services.h"
#include "settings/DelimitedList.h"

#include "ui_Unit7.h"

namespace {

const QString ConnectionError = QStringLiteral("Ошибка подключения!");
const QString TableError = QStringLiteral("Ошибка создание таблицы печати!");
const QString GroupListError = QStringLiteral("Ошибка получения списка групп");

// The tree is offered only above this many goods groups.
constexpr int GroupTreeThreshold = 5000;

void tell(const QString &text)
{
    platform::messages().showMessage(text);
}

microinvest::ConnectionFields connectionFields(const Ui::TFrame7 &form)
{
    return microinvest::ConnectionFields { form.Edit1->text(), form.Edit2->text(), form.Edit3->text(),
        form.Edit4->text() };
}

// One top-level node per group, in the given order, with its data object owned by the
// screen. A node whose code is among the saved codes is checked directly, without events.
void addGroupNodes(TXPCheckTreeView &tree, QObject &owner, const QList<microinvest::GroupRow> &groups,
    const QStringList &savedCodes)
{
    TTreeNodes &nodes = tree.Items();
    nodes.beginUpdate();
    for (const microinvest::GroupRow &group : groups) {
        auto *data = new TTreeViewData(&owner);
        data->TGOI = group.id;
        data->TGOS = group.code;
        TTreeNode *node = nodes.addRoot(group.name, data);
        if (savedCodes.contains(group.code, Qt::CaseSensitive))
            node->setStateIndex(STATE_CHECKED);
    }
    nodes.endUpdate();
}

// Fills the tree with the top-level groups. False when their query cannot run; a group that
// cannot be read is told here, and the groups before it stay.
bool fillTopLevelGroups(microinvest::MicroinvestDatabase &database, TXPCheckTreeView &tree, QObject &owner,
    const QStringList &savedCodes)
{
    microinvest::GroupList groups;
    if (!database.topLevelGroups(groups))
        return false;
    addGroupNodes(tree, owner, groups.rows, savedCodes);
    if (groups.stoppedAtRow) {
        tell(GroupListError);
        database.disconnect();
    }
    return true;
}

} // namespace

void TFrame7::Button4Click()
{
    microinvest::MicroinvestDatabase database(connectionFields(*ui));
    if (!database.connect()) {
        tell(ConnectionError);
        return;
    }
    if (!database.excisePresent() && !database.createExcise()) {
        tell(TableError);
        return;
    }
    int groupCount = 0;
    if (!database.countGroups(groupCount)) {
        tell(TableError);
        return;
    }
    if (groupCount > GroupTreeThreshold) {
        ui->CHGGTV->show();
        ui->Label11->show();
        ui->CHGGTV->Items().clear();
        if (!fillTopLevelGroups(database, *ui->CHGGTV, *this, {})) {
            tell(TableError);
            return;
        }
    } else {
        ui->CHGGTV->hide();
        ui->Label11->hide();
    }
    database.disconnect();
    tell(QStringLiteral("Тест пройден успешно"));
}

void TFrame7::Button5Click()
{
    if (!platform::messages().askYesCancel(QStringLiteral("Уверены, что хотите очистить таблицу с марками?")))
        return;
    microinvest::MicroinvestDatabase database(connectionFields(*ui));
    if (!database.connect()) {
        tell(ConnectionError);
        return;
    }
    if (!database.clearExcise()) {
        tell(TableError);
        return;
    }
    database.disconnect();
    tell(QStringLiteral("Таблица очищена"));
}

void TFrame7::Button6Click()
{
    // Runs only on a freshly opened screen, whose tree is empty: it is not cleared first.
    microinvest::MicroinvestDatabase database(connectionFields(*ui));
    int groupCount = 0;
    if (!database.connect() || !database.countGroups(groupCount)) {
        tell(TableError);
        return;
    }
    if (groupCount > GroupTreeThreshold) {
        const QStringList savedCodes = settings::delimitedItems(ui->Label12->text());
        if (!fillTopLevelGroups(database, *ui->CHGGTV, *this, savedCodes)) {
            tell(TableError);
            return;
        }
    }
}
