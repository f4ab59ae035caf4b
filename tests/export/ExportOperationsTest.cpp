// The export screen's file operations run through "Выгрузить" on a real Marking.mdb: the
// messages, the grid's flag cells, the counters and the files.
#include "exportscreen/ExportScreen.h"

#include "export/SigmaWorkbook.h"
#include "exportscreen/ExportTargets.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "ExportGridFromStore.h"
#include "MarkTable.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"
#include "XlrdReader.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using store::MarkGridRow;
namespace Target = exportscreen::Target;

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
    return marktable::screenConnectionOpen("TFrame11");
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

TEST_F(ExportOperations, IntroductionWritesTheDocumentsFlagsAndCounter)
{
    struct Case {
        const char *what;
        std::optional<int> perFile;
        QMap<QString, QStringList> files;
    };
    const Case cases[] = {
        { "one document", std::nullopt, { { "mark_7701234567.csv", { codeOf(1), codeOf(2), codeOf(4) } } } },
        { "documents of two marks", 2,
            { { "mark_7701234567_1.csv", { codeOf(1), codeOf(2) } },
                { "mark_7701234567_2.csv", { codeOf(4) } } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        marktable::exec(QStringLiteral("delete from Marking"));
        ui().ComboBox1->clear();
        ui().ComboBox2->clear();
        ui().ComboBox3->clear();
        open({ { "M" }, { "M" }, { "N" }, { "M" }, { "N", Yes } }, { "M", "N" });

        introduce(QStringLiteral("M"), c.perFile);
        EXPECT_EQ(services.shown, QStringList({ "message: готово" }));
        for (auto it = c.files.begin(); it != c.files.end(); ++it)
            EXPECT_EQ(codesIn(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList({ "*.csv" }, QDir::Files).size(), c.files.size());
        EXPECT_EQ(storedColumn("price"), QStringList({ Yes, Yes, No, Yes, Yes }));
        EXPECT_EQ(gridColumn(MarkGridRow::Price), QStringList({ Yes, Yes, No, Yes, Yes }));
        EXPECT_EQ(ui().Label12->text(), "4");
        EXPECT_EQ(ui().Label13->text(), "В обороте 4 из 5");
        EXPECT_FALSE(screenConnectionOpen());
        for (const QString &name : QDir(folder.path()).entryList({ "*.csv" }, QDir::Files))
            QFile::remove(folder.file(name));
    }
}

TEST_F(ExportOperations, IntroductionStopsAtAFailingFlagWrite)
{
    struct Case {
        const char *what;
        bool lockTable;
        QStringList codes;
        QStringList stored;
        QStringList grid;
    };
    const Case cases[] = {
        { "the third mark's write fails", false, { codeOf(1), codeOf(2), codeOf(3) }, { Yes, Yes, No, No },
            { Yes, Yes, Yes, No } },
        { "the table locked by another connection", true, { codeOf(1) }, { No, No, No, No },
            { Yes, No, No, No } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        marktable::exec(QStringLiteral("delete from Marking"));
        marktable::exec(QStringLiteral("delete from sqlite_sequence"));
        ui().ComboBox1->clear();
        ui().ComboBox2->clear();
        ui().ComboBox3->clear();
        open({ { "M" }, { "M" }, { "M" }, { "M" } }, { "M" });
        marktable::exec(
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS refuse_third BEFORE UPDATE OF price ON Marking"
                           " WHEN NEW.id = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        {
            std::optional<TableLock> lock;
            if (c.lockTable)
                lock.emplace(TableLock::Kind::Write);
            introduce(All);
        }
        EXPECT_EQ(services.shown, QStringList({ "message: Ошибка записи Флага печати!", "message: готово" }));
        // The failing mark's line ends the file with its line break.
        EXPECT_EQ(codesIn("mark_7701234567.csv"), c.codes + QStringList({ "" }));
        EXPECT_EQ(storedColumn("price"), c.stored);
        EXPECT_EQ(gridColumn(MarkGridRow::Price), c.grid);
        EXPECT_EQ(counters().mid(0, 2), QStringList({ "0", "В обороте" })) << "the counter is not recounted";
        EXPECT_FALSE(screenConnectionOpen());
    }
}

TEST_F(ExportOperations, ADocumentThatCannotBeCreatedGoesToTheErrorBox)
{
    open({ { "M" }, { "M" } }, { "M" });
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("mark_7701234567.csv")));
    introduce(All);
    EXPECT_EQ(services.errorsShown,
        QStringList({ "Не удалось создать файл \"" + folder.file("mark_7701234567.csv")
            + "\": на месте файла находится папка." }));
    EXPECT_TRUE(services.messagesShown.isEmpty()) << "no \"готово\"";
    EXPECT_EQ(storedColumn("price"), QStringList({ No, No }));
    EXPECT_EQ(gridColumn(MarkGridRow::Price), QStringList({ No, No }));
    EXPECT_EQ(counters().mid(0, 2), QStringList({ "0", "В обороте" }));
    EXPECT_FALSE(screenConnectionOpen());
}

TEST_F(ExportOperations, AnInnWithAPastedControlCharacterIsRefusedBeforeAnythingIsWritten)
{
    open({ { "M" }, { "M" } }, { "M" });
    const QString refused
        = QStringLiteral("ИНН не может содержать переводы строк, табуляцию и другие управляющие символы");
    const QString pastes[] = { QStringLiteral("77") + QChar(0) + QStringLiteral("x"),
        Inn + QStringLiteral("\r\nКИ,x"), Inn + QStringLiteral("\n") };
    for (const bool split : { false, true }) {
        for (const QString &pasted : pastes) {
            SCOPED_TRACE(pasted.toStdString());
            ui().Edit3->clear();
            QGuiApplication::clipboard()->setText(pasted);
            ui().Edit3->paste();
            ASSERT_EQ(ui().Edit3->text(), pasted) << "the edit keeps what is pasted";
            ui().ComboBox3->setCurrentText(QStringLiteral("Всё"));
            ui().CheckBox3->setChecked(split);
            ui().Edit4->setText(QStringLiteral("1"));
            run(Target::Introduction, All);
            EXPECT_EQ(services.shown, QStringList({ "message: " + refused, "message: готово" }));
        }
    }
    EXPECT_EQ(QDir(folder.path()).entryList({ "mark_*" }, QDir::Files), QStringList());
    EXPECT_EQ(storedColumn("price"), QStringList({ No, No }));
    EXPECT_EQ(gridColumn(MarkGridRow::Price), QStringList({ No, No }));
    EXPECT_FALSE(screenConnectionOpen());
}

TEST_F(ExportOperations, AWorkbookRunThatFailsLeavesNoFileNoFlagAndNoOpenConnection)
{
    const QString cut = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    open({ { cut }, { "B" } }, { cut, "B" });
    // Both saves of the workbook find a folder in its place.
    ASSERT_TRUE(QDir(folder.path()).mkdir(exporting::SigmaWorkbook::fileName(All)));
    for (const QString &model : { cut, All }) {
        SCOPED_TRACE(model.toStdString());
        run(Target::Sigma, model);
        EXPECT_EQ(services.shown, QStringList({ "message: Ошибка выгрузки!" }));
        EXPECT_EQ(QDir(folder.path()).entryList({ QStringLiteral("Сигма*") }, QDir::Files), QStringList());
        EXPECT_EQ(storedColumn("unload"), QStringList({ "0", "0" }));
        EXPECT_EQ(gridColumn(MarkGridRow::Unload), QStringList({ No, No }));
        EXPECT_FALSE(screenConnectionOpen());
        // The file's journal and shared memory go with its last connection.
        EXPECT_FALSE(QFileInfo::exists(folder.file("Marking.mdb-wal")));
        EXPECT_FALSE(QFileInfo::exists(folder.file("Marking.mdb-shm")));
    }
}
