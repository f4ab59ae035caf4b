// The export screen's file operations run through "Выгрузить" on a real Marking.mdb: the
// messages, the grid's flag cells, the counters and the files.
#include "export/ExportScreen.h"

#include "common/MarkGrid.h"
#include "common/StringGrid.h"
#include "export/ExportTargets.h"
#include "export/SigmaWorkbook.h"
#include "store/MarkStore.h"

#include "ui_Unit11.h"

#include "ExportGridFromStore.h"
#include "MarkTable.h"
#include "PriceFlagsOnFile.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"
#include "XlrdReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using common::MarkGridRow;
namespace Target = exporting::Target;

namespace {

const QString Yes = QStringLiteral("Да");
const QString No = QStringLiteral("Нет");
const QString All = QStringLiteral("Все");
const QString Inn = QStringLiteral("7701234567");

struct Mark {
    QString model;
    QString price = QStringLiteral("Нет");
    QString unload = QStringLiteral("0");
};

QString codeOf(int id)
{
    return QStringLiteral("0104600000000%1215abc").arg(id, 3, 10, QLatin1Char('0'));
}

bool screenConnectionOpen()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("TFrame11.ADOConnection1."))
            && QSqlDatabase::database(name, false).isOpen())
            return true;
    return false;
}

class ExportOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        store::creatBased();
        screen.resize(992, 545);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }

    Ui::TFrame11 &ui() { return screen.form(); }

    // Marking rows with ids 1, 2, ... and their codes; the screen then opened on them.
    void open(const QList<Mark> &marks, const QStringList &models)
    {
        int id = 0;
        for (const Mark &mark : marks) {
            ++id;
            marktable::exec(
                QStringLiteral("INSERT INTO Marking (Namber, Marking, model, size, price, barcode,"
                               " print, unload, goodid, goodname, goodcode, objectid)"
                               " VALUES (?, ?, ?, '-', ?, ?, '0', ?, '0', '0', '0', '0')"),
                { id, codeOf(id), mark.model, mark.price, QStringLiteral("46000000000%1").arg(id),
                    mark.unload });
        }
        loadExportGrid(screen.grid().cells());
        ui().ComboBox1->addItems({ Target::Sigma, Target::Atol, Target::Introduction });
        ui().ComboBox2->addItem(All);
        ui().ComboBox2->addItems(models);
        ui().ComboBox3->addItems({ "Всё", "Только напечатанные", "Только выгруженные" });
    }
    void run(const QString &target, const QString &model)
    {
        ui().ComboBox1->setCurrentText(target);
        ui().ComboBox2->setCurrentText(model);
        services.clear();
        QTest::mouseClick(ui().Button1, Qt::LeftButton);
    }
    void introduce(const QString &model, std::optional<int> perFile = std::nullopt)
    {
        ui().ComboBox3->setCurrentText(QStringLiteral("Всё"));
        ui().Edit3->setText(Inn);
        ui().CheckBox3->setChecked(perFile.has_value());
        if (perFile)
            ui().Edit4->setText(QString::number(*perFile));
        run(Target::Introduction, model);
    }

    QStringList gridColumn(int column)
    {
        QStringList texts;
        for (int r = 1; r < screen.grid().rowCount(); ++r)
            texts << screen.grid().cell(column, r);
        return texts;
    }
    static QStringList storedColumn(const QString &column)
    {
        QStringList texts;
        for (const QVariantList &row :
            marktable::rows(QStringLiteral("select %1 from Marking order by id").arg(column)))
            texts << row.value(0).toString();
        return texts;
    }
    // The codes on the data lines of an introduction document.
    QStringList codesIn(const QString &fileName)
    {
        QFile file(folder.file(fileName));
        if (!file.open(QIODevice::ReadOnly))
            return { QStringLiteral("<missing>") };
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QStringList codes;
        for (const QString &line : lines.mid(3))
            codes << line.section(QLatin1Char(','), 0, 0);
        return codes;
    }
    QStringList counters()
    {
        return { ui().Label12->text(), ui().Label13->text(), ui().Label15->text(), ui().Label17->text() };
    }

    TempExeFolder folder;
    ServiceDoubles services;
    TFrame11 screen;
};

} // namespace

TEST_F(ExportOperations, SigmaFlagsTheGridAndCountsTheHandedOnMarks)
{
    open({ { "A" }, { "B", No, "1" }, { "C" }, { "A" } }, { "A", "B", "C" });
    run(Target::Sigma, QStringLiteral("A"));
    EXPECT_EQ(services.shown, QStringList({ "message: Готово!" }));
    EXPECT_EQ(gridColumn(MarkGridRow::Unload), QStringList({ Yes, Yes, No, Yes }));
    EXPECT_EQ(storedColumn("unload"), QStringList({ "1", "1", "0", "1" }));
    EXPECT_EQ(ui().Label15->text(), "3");
    EXPECT_EQ(ui().Label17->text(), "Выгруженно 3 из 4");
    EXPECT_EQ(readWithXlrd(folder.file("Сигма товары_A .xls")).value(0).rows, 1 + 2);

    run(Target::Sigma, All);
    EXPECT_EQ(services.shown, QStringList({ "message: Готово!" }));
    EXPECT_EQ(gridColumn(MarkGridRow::Unload), QStringList(4, Yes));
    EXPECT_EQ(ui().Label17->text(), "Выгруженно 4 из 4");
    EXPECT_EQ(readWithXlrd(folder.file("Сигма товары_Все .xls")).value(0).rows, 1 + 4);
    EXPECT_FALSE(screenConnectionOpen());
}

TEST_F(ExportOperations, SigmaOnAnEmptyTableLeavesTheCounter)
{
    open({}, {});
    run(Target::Sigma, All);
    EXPECT_EQ(services.shown, QStringList({ "message: Готово!" }));
    EXPECT_EQ(ui().Label15->text(), "0");
    EXPECT_EQ(ui().Label17->text(), "Label17");
    EXPECT_EQ(readWithXlrd(folder.file("Сигма товары_Все .xls")).value(0).rows, 1);
}

TEST_F(ExportOperations, SigmaFailuresShowTheirMessages)
{
    open({ { "A" }, { "a/b" } }, { "A", "a/b" });

    run(Target::Sigma, QStringLiteral("a/b"));
    EXPECT_EQ(services.shown, QStringList({ "message: Ошибка выгрузки!" }));
    EXPECT_TRUE(QDir(folder.path()).entryList({ "*.xls" }, QDir::Files).isEmpty());

    {
        const TableLock lock(TableLock::Kind::Write);
        run(Target::Sigma, All);
    }
    EXPECT_EQ(services.shown, QStringList({ "message: Ошибка записи Флага выгрузки!", "message: Готово!" }));
    EXPECT_TRUE(QFileInfo::exists(folder.file("Сигма товары_Все .xls")));

    EXPECT_EQ(gridColumn(MarkGridRow::Unload), QStringList({ No, No }));
    EXPECT_EQ(storedColumn("unload"), QStringList({ "0", "0" }));
    EXPECT_EQ(ui().Label15->text(), "0");
    EXPECT_EQ(ui().Label17->text(), "Label17");
    EXPECT_FALSE(screenConnectionOpen());
}
