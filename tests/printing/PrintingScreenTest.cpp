#include "PrintingFixture.h"

#include "printing/PrintRun.h"
#include "store/MarkRows.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace printingtest;
using store::MarkGridRow;

namespace {

using PrintingScreen = PrintingScreenTest;

QStringList items(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

QStringList hiddenFields(Ui::TFrame8 &ui)
{
    return { ui.Label3->text(), ui.Label4->text(), ui.Label6->text(), ui.Label7->text(), ui.Label8->text(),
        ui.Label9->text(), ui.Label10->text(), ui.Label12->text(), ui.Label13->text() };
}

const QStringList DesignCaptions
    = { "Label3", "Label4", "0", "Label7", "Label8", "Label9", "0", "0", "Label13" };

} // namespace

TEST_F(PrintingScreen, OpensWithTheMarksInNumberOrderAndTheSavedSettings)
{
    // Stored out of order, with flags and goods data; 100000 must not read as "1e+05".
    marktable::exec("INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload,"
                    " goodid, goodname, goodcode, objectid) VALUES"
                    " (100000, 'C3', 'B', '42', 'Да', 'BC3', '1', '0', 'g3', 'Name 3', 'K3', 'o3'),"
                    " (2, 'C2', 'A', '-', 'Нет', 'BC2', '0', '1', '0', '0', '0', '0'),"
                    " (1, 'C1', 'A', '-', 'Нет', 'BC1', '0', '0', '0', '0', '0', '0')");
    SavedSettings settings;
    settings.rollControl = "1";
    settings.labelsPerRoll = "500";
    settings.pauseMinutes = "5";
    settings.microinvest = "1";
    settings.modelBeforeNumber = "1";
    writeConfig(settings);
    openScreen();

    ASSERT_EQ(grid().rowCount(), 4);
    ASSERT_EQ(grid().columnCount(), 12);
    EXPECT_EQ(grid().cells().rowCount(), 4);
    QStringList headers;
    for (int c = 0; c < 12; ++c)
        headers << grid().cell(c, 0);
    EXPECT_EQ(headers,
        QStringList({ "№", "Марка", "Модель", "Размер", "В обороте", "Штрих Код", "Напечатано", "id",
            "Выгружено", "Выгружено", "Выгружено", "Выгружено" }));
    const QString id3 = marktable::rows("select id from Marking where Namber = 100000")[0][0].toString();
    QStringList last;
    for (int c = 0; c < 12; ++c)
        last << grid().cell(c, 3);
    EXPECT_EQ(last,
        QStringList({ "100000", "C3", "B", "42", "Да", "BC3", "Да", id3, "Нет", "g3", "Name 3", "K3" }));
    EXPECT_EQ(column(MarkGridRow::Namber), QStringList({ "№", "1", "2", "100000" }));
    EXPECT_EQ(column(MarkGridRow::Print), QStringList({ "Напечатано", "Нет", "Нет", "Да" }));
    EXPECT_EQ(column(MarkGridRow::Unload), QStringList({ "Выгружено", "Нет", "Да", "Нет" }));

    EXPECT_EQ(grid().columnWidth(0), widgets::StringGrid::DefaultColumnWidth);
    EXPECT_EQ(grid().columnWidth(1), grid().width() - 725);
    QList<int> widths;
    for (int c = 2; c < 12; ++c)
        widths << grid().columnWidth(c);
    EXPECT_EQ(widths, QList<int>({ 250, 50, 75, 100, 75, 0, 100, 0, 0, 0 }));

    EXPECT_EQ(items(*ui().ComboBox1),
        QStringList({ "", "Печать не напечатанного", "Печать по кол-ву", "Печать инетрвала" }));
    EXPECT_EQ(ui().ComboBox1->currentText(), "");
    EXPECT_EQ(items(*ui().ComboBox2), QStringList({ "", "A", "B" }));
    EXPECT_EQ(ui().Search->text(), "Поиск");
    EXPECT_FALSE(ui().CheckBox1->isChecked() || ui().CheckBox2->isChecked() || ui().CheckBox3->isChecked());

    EXPECT_EQ(hiddenFields(ui()), QStringList({ "3", "Label printer", "1", "1", "5", "500", "1", "1", "0" }));
    for (QLabel *hidden : { ui().Label3, ui().Label4, ui().Label6, ui().Label7, ui().Label8, ui().Label9,
             ui().Label10, ui().Label12, ui().Label13 })
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 1 из 3");
}

TEST_F(PrintingScreen, AnEmptyTableGivesTheHeaderRowAndTheEmptyModel)
{
    openScreen();
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(items(*ui().ComboBox2), QStringList({ "" }));
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 0 из 0");
}

TEST_F(PrintingScreen, SettingsFileMissingOrIncomplete)
{
    insertMarks("x.");
    openScreen();
    EXPECT_EQ(hiddenFields(ui()),
        QStringList({ "Label3", "Label4", "0", "Label7", "Label8", "Label9", "0", "1", "Label13" }));
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 1 из 2");

    // Missing keys read "0": plain keys keep it, Base64 keys decode it to the empty text.
    SavedSettings partial;
    partial.format.reset();
    partial.rollControl.reset();
    partial.labelsPerRoll.reset();
    partial.modelBeforeNumber.reset();
    writeConfig(partial);
    openScreen();
    EXPECT_EQ(
        hiddenFields(ui()), QStringList({ "", "Label printer", "0", "0", "0", "", "0", "1", "Label13" }));
}

TEST_F(PrintingScreen, AMissingStoreIsNoError)
{
    writeConfig({});
    ASSERT_TRUE(QFile::remove(folder.file("Marking.mdb")));
    openScreen();
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(ui().ComboBox2->count(), 0);
    EXPECT_EQ(ui().Label3->text(), "3");
    EXPECT_EQ(ui().Label11->text(), "Напечатанно 0 из 0");
    EXPECT_TRUE(services.messagesShown.isEmpty());
    EXPECT_TRUE(services.errorsShown.isEmpty());
}

TEST_F(PrintingScreen, FailingQueriesEndTheOpenerAndKeepWhatWasRead)
{
    struct Store {
        const char *name;
        const char *setup;
        QStringList numbers;
        int models;
    };
    const Store stores[] = {
        { "no table", "drop table Marking", { "№" }, 0 },
        // The marks query reads the rows by position; the model query then fails.
        { "table without a model column",
            "drop table Marking; create table Marking (id integer primary key, Namber real);"
            " insert into Marking (Namber) values (2), (1)",
            { "№", "1", "2" }, 0 },
    };
    writeConfig({});
    for (const Store &store : stores) {
        SCOPED_TRACE(store.name);
        QFile::remove(folder.file("Marking.mdb"));
        store::creatBased();
        for (const QString &statement : QString(store.setup).split("; "))
            marktable::exec(statement);
        services.clear();
        openScreen();
        EXPECT_EQ(services.messagesShown, QStringList { "Ошибка запроса!" });
        EXPECT_EQ(column(MarkGridRow::Namber), store.numbers);
        EXPECT_EQ(ui().ComboBox2->count(), store.models);
        EXPECT_EQ(hiddenFields(ui()), DesignCaptions);
        EXPECT_EQ(ui().Label11->text(), "Label11");
    }
}

TEST_F(PrintingScreen, AStoreThatIsNoDatabaseGoesToTheErrorBox)
{
    writeConfig({});
    QFile::remove(folder.file("Marking.mdb"));
    folder.writeFile("Marking.mdb", QByteArray(4096, 'x'));
    openScreen();
    EXPECT_EQ(services.errorsShown.size(), 1);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(ui().ComboBox1->count(), 4);
    EXPECT_EQ(hiddenFields(ui()), DesignCaptions);
}

TEST_F(PrintingScreen, ThePrintTypeShowsItsFieldsAndKeepsTheirTexts)
{
    openScreen();
    struct Shown {
        QString type;
        bool first;
        bool second;
        QString caption;
    };
    const Shown steps[] = {
        { printing::PrintType::Interval, true, true, "Печать с" },
        { printing::PrintType::ByCount, true, false, "Кол-во" },
        { printing::PrintType::NotPrinted, false, false, "Кол-во" },
        { "", false, false, "Кол-во" },
        { printing::PrintType::Interval, true, true, "Печать с" },
    };
    ui().Edit1->setText("5");
    ui().Edit2->setText("7");
    for (const Shown &step : steps) {
        SCOPED_TRACE(step.type.toStdString());
        chooseType(step.type);
        for (QWidget *field : { static_cast<QWidget *>(ui().Label2), static_cast<QWidget *>(ui().Edit1) }) {
            EXPECT_EQ(!field->isHidden(), step.first);
            EXPECT_EQ(field->isEnabled(), step.first);
        }
        for (QWidget *field : { static_cast<QWidget *>(ui().Label14), static_cast<QWidget *>(ui().Edit2) }) {
            EXPECT_EQ(!field->isHidden(), step.second);
            EXPECT_EQ(field->isEnabled(), step.second);
        }
        EXPECT_EQ(ui().Label2->text(), step.caption);
        EXPECT_EQ(ui().Edit1->text(), "5");
        EXPECT_EQ(ui().Edit2->text(), "7");
    }
}

TEST_F(PrintingScreen, ResizingFitsTheCodeColumn)
{
    openScreen();
    for (QSize size : { QSize(1600, 700), QSize(1000, 650) }) {
        window->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid().columnWidth(1), std::max(grid().width() - 725, 0));
        EXPECT_EQ(grid().columnWidth(2), 250);
    }
}

TEST_F(PrintingScreen, TheGridKeepsItsNumberColumnInViewWhenScrolledSideways)
{
    openScreen();
    EXPECT_TRUE(grid().firstColumnFrozen());
}

TEST_F(PrintingScreen, CloseFreesTheScreenAfterTheClickAndTheNextOpeningWorks)
{
    insertMarks("..");
    openScreen();
    QPointer<TFrame8> closing = window->Frame81;
    mouse::clickPicture(ui().Image3, ui().Image4);
    EXPECT_TRUE(window->Frame81.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());

    openScreen();
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_EQ(screen().parentWidget(), window->clientArea());
}

TEST_F(PrintingScreen, PicturePairsSwapOnHoverAndShowTheirHints)
{
    openScreen();
    struct Pair {
        QLabel *plain;
        QLabel *twin;
        const char *hint;
    };
    for (const Pair &pair : { Pair { ui().Image1, ui().Image6, "Просмотр" },
             Pair { ui().Image2, ui().Image5, "Печать" }, Pair { ui().Image3, ui().Image4, "Закрыть" } }) {
        EXPECT_TRUE(pair.twin->isHidden());
        mouse::move(pair.plain);
        EXPECT_TRUE(pair.plain->isHidden());
        EXPECT_FALSE(pair.twin->isHidden());
        EXPECT_TRUE(pair.twin->toolTip().isEmpty());
        mouse::move(pair.twin);
        EXPECT_EQ(pair.twin->toolTip(), pair.hint);
        mouse::leave(pair.twin);
        EXPECT_FALSE(pair.plain->isHidden());
        EXPECT_TRUE(pair.twin->isHidden());
    }
}

namespace {

struct SearchCase {
    const char *name;
    QString text;
    int row; // 0: no hit
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

// Row r (from 1) holds running number r; rows 40 and 41 carry the same code.
QString searchCode(int r)
{
    return r == 41 ? codeOf(40) : codeOf(r);
}

const SearchCase SearchCases[] = {
    { "RunningNumber", "37", 37 },
    { "BarcodeOfThirteenCharacters", codeOf(30).mid(3, 13), 30 },
    { "MarkCode", codeOf(25), 25 },
    { "FirstOfTwoEqualCodes", codeOf(40), 40 },
    { "LongRunningNumber", "12345678", 100 },
    { "EmptyText", "", 0 },
    { "CaseMatters", codeOf(25).toLower(), 0 },
    { "TwelveCharactersOfACode", codeOf(25).left(12), 0 },
    { "WholeTextOnly", "3", 3 },
};

class Search : public PrintingScreenTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override
    {
        for (int r = 1; r <= 99; ++r)
            marktable::insertMark(r, searchCode(r));
        marktable::insertMark(12345678, codeOf(100));
        openScreen();
    }
    void enter(const QString &text)
    {
        ui().Search->setText(text);
        QTest::keyClick(ui().Search, Qt::Key_Return);
    }
    QList<QPoint> selected()
    {
        QList<QPoint> cells;
        for (const QModelIndex &index : grid().selectionModel()->selectedIndexes())
            cells << QPoint(index.column(), index.row());
        std::sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
        return cells;
    }
};

} // namespace

TEST_P(Search, FindsTheFirstRowWhoseCellEqualsTheText)
{
    const SearchCase &c = GetParam();
    enter(c.text);
    if (c.row == 0) {
        EXPECT_TRUE(selected().isEmpty());
        EXPECT_EQ(grid().rowAt(0), 0);
    } else {
        QList<QPoint> expected;
        for (int column = 0; column <= 7; ++column)
            expected << QPoint(column, c.row);
        EXPECT_EQ(selected(), expected);
        EXPECT_EQ(grid().row(), c.row);
        // Near the end the view cannot scroll the row to the top.
        if (c.row <= 50) {
            EXPECT_EQ(grid().rowAt(0), c.row);
        }
    }
    EXPECT_EQ(ui().Search->text(), c.text);
    EXPECT_TRUE(services.messagesShown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Texts, Search, ::testing::ValuesIn(SearchCases),
    [](const ::testing::TestParamInfo<SearchCase> &test) { return std::string(test.param.name); });

TEST_F(PrintingScreen, SearchBoxIsEmptiedByAClickAndAfterAHitWhenAsked)
{
    insertMarks("...");
    openScreen();
    mouse::click(ui().Search);
    EXPECT_EQ(ui().Search->text(), "");

    ui().CheckBox1->setChecked(true);
    // The search box still gets the key.
    QSignalSpy entered(ui().Search, &QLineEdit::returnPressed);
    ui().Search->setText("9");
    QTest::keyClick(ui().Search, Qt::Key_Enter);
    EXPECT_EQ(ui().Search->text(), "9");
    EXPECT_EQ(entered.count(), 1);
    ui().Search->setText("2");
    QTest::keyClick(ui().Search, Qt::Key_Enter);
    EXPECT_EQ(ui().Search->text(), "");
    EXPECT_EQ(grid().row(), 2);
    // Other keys do not search.
    ui().Search->setText("3");
    QTest::keyClick(ui().Search, Qt::Key_Tab);
    EXPECT_EQ(grid().row(), 2);
}
