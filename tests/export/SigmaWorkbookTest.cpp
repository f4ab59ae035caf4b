/*
 * Tests the export of goods workbooks for a model. A run writes an .xls file into a temporary
 * executable folder, then flags that model's marks both in the Marking table and in the grid. Each
 * test fills Marking through marktable and loads the grid from it. It then runs write or
 * failureOf, and checks the workbook through xlrd, the stored unload column, the grid's Unload
 * column and that the connection is closed. Failures are provoked by ScriptedExcel refusing save
 * formats, a null application, a renamed column or file, unsafe model names, too many pairs, and a
 * TableLock during the flags.
 */
#include "export/SigmaWorkbook.h"

#include "store/MarkRows.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"
#include "workbook/ExcelApplication.h"

#include "ExportGridFromStore.h"
#include "MarkTable.h"
#include "TempExeFolder.h"
#include "XlrdReader.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using exporting::SigmaOutcome;
using exporting::SigmaWorkbook;
using store::MarkGridRow;

namespace {

using Goods = QList<std::pair<QString, QString>>; // model, barcode

// unload defaults to "0", the stored value the tests expect for a mark not yet flagged.
struct Mark {
    QString model;
    QString barcode;
    QString unload = QStringLiteral("0");
};

// The grid shows Yes and No. All, passed as the model, selects the marks of every model.
const QString Yes = QStringLiteral("Да");
const QString No = QStringLiteral("Нет");
const QString All = QStringLiteral("Все");

// Each mark becomes one row with price 'Нет' and print '0'. Only model, barcode and unload are
// bound, in that order.
void addMarks(const QList<Mark> &marks)
{
    for (const Mark &mark : marks)
        marktable::exec(
            QStringLiteral("INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print,"
                           " unload, goodid, goodname, goodcode, objectid)"
                           " VALUES (1, 'code', ?, '-', 'Нет', ?, '0', ?, '0', '0', '0', '0')"),
            { mark.model, mark.barcode, mark.unload });
}

// `count` marks of one model, each with its own barcode, in one transaction.
void addDistinctPairs(int count)
{
    // Barcodes count up from 4600000000000: a count of 3 gives ...000, ...001 and ...002. Under
    // the one model 'M' each makes a distinct pair.
    QList<QVariantList> barcodes;
    for (int i = 0; i < count; ++i)
        barcodes.append({ QString::number(4600000000000LL + i) });
    marktable::execRows(
        QStringLiteral("INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print,"
                       " unload, goodid, goodname, goodcode, objectid)"
                       " VALUES (1, 'code', 'M', '-', 'Нет', ?, '0', '0', '0', '0', '0', '0')"),
        barcodes);
}

QStringList storedFlags()
{
    QStringList flags;
    // Ordered by id, so the list follows insertion order and can be compared with a case's
    // flagsAfter.
    for (const QVariantList &row : marktable::rows(QStringLiteral("select unload from Marking order by id")))
        flags << row.value(0).toString();
    return flags;
}

QStringList goodsRow(const QString &model, const QString &barcode)
{
    // The expected goods row: model in A, an empty article in B, barcode in D and price "0" in G.
    return { model, QString(), QStringLiteral("штука"), barcode, QStringLiteral("Главный экран"),
        QStringLiteral("Без НДС"), QStringLiteral("0") };
}

// The workbook as xlrd reads it: headers, one text row per pair, the widths of A, C, D and
// E, and the number format "0" in column D.
void expectGoodsWorkbook(const QString &path, const Goods &goods)
{
    const QList<XlrdSheet> sheets = readWithXlrd(path);
    ASSERT_EQ(sheets.size(), 1);
    const XlrdSheet &sheet = sheets.first();
    QList<QStringList> expected
        = { { "Наименование", "Артикул", "Единица измерения", "Штрихкод", "Категория", "НДС", "Цена" } };
    for (const auto &[model, barcode] : goods)
        expected << goodsRow(model, barcode);
    QList<QStringList> read;
    // Rows and columns are 1-based, with row 1 the header. A cell xlrd did not return reads as an
    // empty value, so short rows still give seven entries.
    for (int r = 1; r <= sheet.rows; ++r) {
        QStringList row;
        for (int c = 1; c <= 7; ++c)
            row << sheet.cells.value({ r, c }).value;
        read << row;
    }
    EXPECT_EQ(read, expected);
    // Every cell, barcodes and the price "0" included, must be text, and column D must also carry
    // the number format "0".
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it) {
        EXPECT_EQ(it->type, XlrdText) << "row " << it.key().first << " column " << it.key().second;
        if (it.key().second == 4) {
            EXPECT_EQ(it->format, "0") << "row " << it.key().first;
        }
    }
    // Excel's own widths for 35 and 20 characters (see excelShownWidth).
    const QMap<int, int> widths = { { 1, 9142 }, { 3, 5302 }, { 4, 5302 }, { 5, 5302 } };
    EXPECT_EQ(sheet.widths, widths);
    EXPECT_DOUBLE_EQ(excelShownWidth(sheet.widths.value(1)), 35.0);
    EXPECT_DOUBLE_EQ(excelShownWidth(sheet.widths.value(4)), 20.0);
}

// Records the formats of the saves and fails those it is told to.
class ScriptedExcel : public workbook::ExcelApplication {
public:
    // m_tried refers to the test's list, so the formats tried stay readable after the application
    // is destroyed.
    ScriptedExcel(QList<int> failing, QList<int> &tried) : m_failing(std::move(failing)), m_tried(tried) { }

protected:
    bool writeWorkbook(const workbook::Workbook &book, const QString &fileName, int fileFormat) override
    {
        // The format is recorded before the decision, so failed saves show up in tried as well.
        m_tried << fileFormat;
        if (m_failing.contains(fileFormat))
            return fail(QStringLiteral("Сохранение в формате %1 не удалось").arg(fileFormat));
        return ExcelApplication::writeWorkbook(book, fileName, fileFormat);
    }

private:
    QList<int> m_failing;
    QList<int> &m_tried;
};

class SigmaWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override { store::creatBased(); }

    using ApplicationFactory = exporting::GoodsWorkbook::ApplicationFactory;

    // A run that saves its workbook.
    SigmaOutcome write(
        const QString &model, ApplicationFactory application = exporting::GoodsWorkbook::defaultApplication())
    {
        // Every run builds a new SigmaWorkbook over the same cells and connection. A missing
        // outcome is reported as a failure and a default outcome is returned.
        SigmaWorkbook sigma(cells, connection, std::move(application));
        const std::optional<SigmaOutcome> outcome = sigma.write(model);
        if (!outcome) {
            ADD_FAILURE() << "no workbook: " << sigma.lastError().toStdString();
            return {};
        }
        return *outcome;
    }
    // Why a run saved no workbook; empty when it did.
    QString failureOf(
        const QString &model, ApplicationFactory application = exporting::GoodsWorkbook::defaultApplication())
    {
        SigmaWorkbook sigma(cells, connection, std::move(application));
        if (sigma.write(model))
            return {};
        EXPECT_FALSE(sigma.lastError().isEmpty());
        return sigma.lastError();
    }
    QStringList gridFlags() const
    {
        QStringList flags;
        // Starts at row 1, so row 0 is left out and the list holds one flag per mark row.
        for (int r = 1; r < grid.rowCount(); ++r)
            flags << grid.cell(MarkGridRow::Unload, r);
        return flags;
    }
    QString book(const QString &model) const { return folder.file(SigmaWorkbook::fileName(model)); }
    // The workbooks, and any file a cut name left.
    QStringList workbooksInFolder() const
    {
        // The prefix pattern also catches a file whose name was cut short after the prefix.
        return QDir(folder.path()).entryList({ QStringLiteral("Сигма товары_*") }, QDir::Files);
    }
    // A run that failed before the flags: no workbook, the store and the grid as before, and
    // the connection closed with the file's journal and shared memory gone.
    void expectNothingChanged(const QStringList &flagsBefore)
    {
        EXPECT_TRUE(workbooksInFolder().isEmpty()) << workbooksInFolder().join(", ").toStdString();
        EXPECT_EQ(storedFlags(), flagsBefore);
        EXPECT_EQ(gridFlags(), QStringList(flagsBefore.size(), No));
        // The -wal and -shm files must be gone as well, which shows the store's connection was
        // fully closed.
        EXPECT_FALSE(connection.isOpen());
        EXPECT_FALSE(QFileInfo::exists(store::databasePath() + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(store::databasePath() + QStringLiteral("-shm")));
    }

    // The members are constructed in declaration order, so grid exists before cells takes a
    // reference to it.
    TempExeFolder folder;
    common::StringGridModel grid;
    exporting::GridCellsOf<common::StringGridModel> cells { grid };
    store::LocalConnection connection { QStringLiteral("sigma-test") };
};

} // namespace

TEST_F(SigmaWorkbookTest, ListsEachPairOnceAndFlagsTheModelsMarks)
{
    struct Case {
        const char *what;
        QList<Mark> marks;
        QString model;
        Goods goods;
        QStringList flagsAfter;
        QStringList gridAfter;
    };
    // In the chosen-model case "a" differs from "A" only in case, so the stored flags become 1, 0,
    // 1, 0. In the duplicate case one goods row covers two marks, yet both marks are flagged.
    const Case cases[] = {
        { "an empty table: the header row only", {}, All, {}, {}, {} },
        { "two marks of one model and barcode: one goods row",
            { { "Ботинки", "4600000000017" }, { "Ботинки", "4600000000017" } }, All,
            { { "Ботинки", "4600000000017" } }, { "1", "1" }, { Yes, Yes } },
        { "one barcode under two models: two goods rows",
            { { "Ботинки", "4600000000017" }, { "Туфли", "4600000000017" } }, All,
            { { "Ботинки", "4600000000017" }, { "Туфли", "4600000000017" } }, { "1", "1" }, { Yes, Yes } },
        { "a chosen model: its pairs and rows only, the case exact",
            { { "A", "1" }, { "B", "2" }, { "A", "3" }, { "a", "4" } }, "A", { { "A", "1" }, { "A", "3" } },
            { "1", "0", "1", "0" }, { Yes, No, Yes, No } },
        { "a model already handed on is listed and flagged again", { { "A", "1", "1" }, { "B", "2" } }, "A",
            { { "A", "1" } }, { "1", "0" }, { Yes, No } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store and folder, so the table is emptied before each case and the
        // workbook removed after it.
        marktable::exec(QStringLiteral("delete from Marking"));
        addMarks(c.marks);
        loadExportGrid(grid);

        const SigmaOutcome outcome = write(c.model);
        EXPECT_EQ(outcome.end, SigmaOutcome::End::Flagged);
        // handedOn must equal the number of grid rows turned to Yes: 2 in the chosen-model case, 0
        // for the empty table.
        EXPECT_EQ(outcome.handedOn, c.gridAfter.count(Yes));
        expectGoodsWorkbook(book(c.model), c.goods);
        EXPECT_EQ(storedFlags(), c.flagsAfter);
        EXPECT_EQ(gridFlags(), c.gridAfter);
        EXPECT_FALSE(connection.isOpen());
        QFile::remove(book(c.model));
    }
}

TEST_F(SigmaWorkbookTest, ARepeatedRunReplacesTheWorkbookAndKeepsTheCount)
{
    addMarks({ { "A", "1" }, { "B", "2" } });
    loadExportGrid(grid);
    EXPECT_EQ(write(All).handedOn, 2);
    // C goes into the store only after the grid was loaded. The second run lists and stores it,
    // yet still counts 2.
    addMarks({ { "C", "3" } });

    const SigmaOutcome again = write(All);
    EXPECT_EQ(again.handedOn, 2) << "the grid is the copy taken at opening";
    expectGoodsWorkbook(book(All), { { "A", "1" }, { "B", "2" }, { "C", "3" } });
    EXPECT_EQ(storedFlags(), QStringList({ "1", "1", "1" }));
    // One file remains, so the second save replaced the first.
    EXPECT_EQ(workbooksInFolder(), QStringList({ SigmaWorkbook::fileName(All) }));
}

TEST_F(SigmaWorkbookTest, AFailedFirstSaveIsRepeatedInTheSecondFormat)
{
    addMarks({ { "A", "1" } });
    loadExportGrid(grid);
    QList<int> tried;
    const SigmaOutcome outcome
        = write(All, [&tried] { return std::make_unique<ScriptedExcel>(QList<int> { 43 }, tried); });
    EXPECT_EQ(tried, QList<int>({ 43, 56 }));
    EXPECT_EQ(outcome.end, SigmaOutcome::End::Flagged);
    expectGoodsWorkbook(book(All), { { "A", "1" } });
    EXPECT_EQ(storedFlags(), QStringList({ "1" }));
    EXPECT_EQ(gridFlags(), QStringList({ Yes }));
}

TEST_F(SigmaWorkbookTest, FailuresBeforeTheFlagsSayWhyAndChangeNothing)
{
    addMarks({ { "A", "1" }, { "B", "2" } });
    loadExportGrid(grid);
    const QStringList before = storedFlags();

    QList<int> tried;
    // With both formats failing, the reported error is the one from format 56, the last one tried.
    EXPECT_EQ(failureOf(All,
                  [&tried] {
                      return std::make_unique<ScriptedExcel>(QList<int> { 43, 56 }, tried);
                  }),
        "Сохранение в формате 56 не удалось")
        << "the second save failing";
    EXPECT_EQ(tried, QList<int>({ 43, 56 }));
    expectNothingChanged(before);

    // A factory that returns a null pointer stands for an application that cannot start.
    EXPECT_EQ(failureOf(All, [] { return std::unique_ptr<workbook::ExcelApplication>(); }),
        "Приложение для книги Excel не запустилось")
        << "no spreadsheet application";
    expectNothingChanged(before);

    // Renaming barcode makes the run's query fail. The name is restored before the checks, which
    // read the table again.
    marktable::exec(QStringLiteral("ALTER TABLE Marking RENAME COLUMN barcode TO barcode2"));
    EXPECT_TRUE(failureOf(All).startsWith("Ошибка работы с файлом Marking.mdb")) << "a failing query";
    marktable::exec(QStringLiteral("ALTER TABLE Marking RENAME COLUMN barcode2 TO barcode"));
    expectNothingChanged(before);

    // With the file moved away, the error names the expected path. The file is moved back so
    // expectNothingChanged can read it.
    ASSERT_TRUE(QFile::rename(store::databasePath(), folder.file("elsewhere.mdb")));
    EXPECT_EQ(failureOf(All), "Не найден файл базы данных " + store::databasePath()) << "Marking.mdb missing";
    EXPECT_TRUE(workbooksInFolder().isEmpty());
    ASSERT_TRUE(QFile::rename(folder.file("elsewhere.mdb"), store::databasePath()));
    expectNothingChanged(before);
}

TEST_F(SigmaWorkbookTest, AModelThatWouldLeaveTheFolderOrCutTheNameIsRefused)
{
    const QString escaping = QStringLiteral("x/../../sigma-escaped");
    // A NUL would cut the name to "Сигма товары_a", a line break split it.
    const QStringList controls
        = { QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a\nb"),
              QStringLiteral("a\rb"), QStringLiteral("a\tb"), QStringLiteral("a") + QChar(0x7F) };
    addMarks({ { escaping, "1" }, { "a\\b", "2" } });
    for (const QString &model : controls)
        addMarks({ { model, "3" } });
    loadExportGrid(grid);
    // Seven marks, two named plus five with control characters, all still "0".
    const QStringList before(2 + controls.size(), QStringLiteral("0"));
    // With this folder present the name would resolve beside the executable folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Сигма товары_x")));
    const QString outside
        = QFileInfo(folder.path() + QStringLiteral("../sigma-escaped .xls")).absoluteFilePath();
    for (const QString &model : QStringList { escaping, QStringLiteral("a\\b") } + controls) {
        SCOPED_TRACE(model.toStdString());
        // Each name is refused before anything is written, and the message quotes the model as
        // given.
        EXPECT_EQ(failureOf(model), "Модель \"" + model + "\" не годится для имени файла");
        expectNothingChanged(before);
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_TRUE(QDir(folder.file(QStringLiteral("Сигма товары_x"))).isEmpty());
    }
}

TEST_F(SigmaWorkbookTest, MorePairsThanASheetHoldsFailWithoutFlags)
{
    // Row 1 holds the headers, so 65 535 pairs fill the sheet and one more cannot go in.
    addDistinctPairs(65536);
    // 65536 pairs plus the header row would need 65537 rows, one more than a 65536-row Excel
    // 97–2003 sheet holds. Not one unload value may have changed.
    EXPECT_EQ(failureOf(All), "Товаров 65536, а лист Excel 97–2003 вмещает 65535");
    EXPECT_TRUE(workbooksInFolder().isEmpty());
    EXPECT_EQ(
        marktable::rows(QStringLiteral("select count(*) from Marking where unload<>'0'")).value(0).value(0),
        0);

    // Deleting the row with the highest id leaves 65535 pairs, which fit exactly.
    marktable::exec(QStringLiteral("delete from Marking where id = (select max(id) from Marking)"));
    EXPECT_EQ(write(All).end, SigmaOutcome::End::Flagged) << "65 535 pairs fit";
    EXPECT_EQ(workbooksInFolder(), QStringList({ SigmaWorkbook::fileName(All) }));
}

TEST_F(SigmaWorkbookTest, AFailingFlagStatementKeepsTheWorkbookAndChangesNoFlag)
{
    addMarks({ { "A", "1" }, { "B", "2" } });
    loadExportGrid(grid);
    SigmaOutcome outcome;
    {
        // The lock keeps the run's connection from writing while the workbook is saved and the
        // flags are set. It is released at the end of the scope, before the checks read the table.
        const TableLock lock(TableLock::Kind::Write);
        outcome = write(All);
    }
    // The workbook is kept, but both the store and the grid keep every flag at its old value.
    EXPECT_EQ(outcome.end, SigmaOutcome::End::FlagWriteFailed);
    expectGoodsWorkbook(book(All), { { "A", "1" }, { "B", "2" } });
    EXPECT_EQ(storedFlags(), QStringList({ "0", "0" }));
    EXPECT_EQ(gridFlags(), QStringList({ No, No }));
    EXPECT_FALSE(connection.isOpen());
}
