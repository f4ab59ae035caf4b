#include "widgets/StringGrid.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Grid : ::testing::Test {
    Grid()
    {
        grid.resize(400, 300);
        grid.setColumnCount(3);
        grid.setRowCount(1);
        grid.cells().appendRows({ { "1", "a", "x" }, { "2", "b", "y" }, { "3", "c", "z" } });
        grid.show();
        grid.setRow(2);
    }
    QPoint centreOf(int row, int column)
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }

    widgets::StringGrid grid;
};

} // namespace

TEST_F(Grid, KeepsCellsAsStringsAddressedByColumnAndRow)
{
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(1, 3), "c");
    grid.setCell(2, 1, "changed");
    EXPECT_EQ(grid.cell(2, 1), "changed");
    EXPECT_EQ(grid.cell(5, 1), ""); // outside: empty, no failure
    EXPECT_EQ(grid.cell(0, 99), "");
    grid.setRowCount(2);
    EXPECT_EQ(grid.cell(1, 1), "a");
    EXPECT_EQ(grid.cell(1, 2), "");
}

TEST_F(Grid, ManyRowsOfAColumnTakeOneTextAndTheViewsHearOfThemOnce)
{
    grid.cells().appendRows({ { "4", "d", "w" }, { "5", "e", "v" } });
    QSignalSpy changed(&grid.cells(), &QAbstractItemModel::dataChanged);
    const int rows[] = { 4, 2, 99, -1, 3 };
    grid.cells().setCells(2, rows, QStringLiteral("Да"));
    EXPECT_EQ(
        QStringList({ grid.cell(2, 1), grid.cell(2, 2), grid.cell(2, 3), grid.cell(2, 4), grid.cell(2, 5) }),
        QStringList({ "x", "Да", "Да", "Да", "v" }));
    EXPECT_EQ(grid.cell(1, 3), "c");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), grid.model()->index(2, 2));
    EXPECT_EQ(changed[0][1].toModelIndex(), grid.model()->index(4, 2));
    // Rows all outside, or a column outside: nothing changes, nothing is heard.
    const int outside[] = { 0 - 5, 6 };
    grid.cells().setCells(2, outside, QStringLiteral("Нет"));
    grid.cells().setCells(3, rows, QStringLiteral("Нет"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(grid.cell(2, 5), "v");
}

TEST(StringGridCells, KeepEveryTextThroughCutsGrowthAndColumnChanges)
{
    // Rows over several blocks, texts of every width, one longer than a packing block.
    common::StringGridModel cells;
    cells.setColumnCount(3);
    const QString longText(1 << 20, QChar(0x416));
    std::vector<QStringList> rows;
    for (int r = 0; r < 10000; ++r)
        rows.push_back(
            { QString::number(r), r % 2 ? QStringLiteral("Ж%1").arg(r) : QStringLiteral("é%1").arg(r),
                r == 5000 ? longText : QStringLiteral("x") });
    cells.appendRows(rows);
    auto rowAt = [&](int r) { return QStringList({ cells.cell(0, r), cells.cell(1, r), cells.cell(2, r) }); };
    for (int r : { 0, 1, 4095, 4096, 5000, 9999 })
        EXPECT_EQ(rowAt(r), rows[size_t(r)]) << r;

    cells.setCell(1, 4096, QStringLiteral("changed"));
    EXPECT_EQ(cells.cell(1, 4096), "changed");
    EXPECT_EQ(cells.cell(1, 4097), rows[4097][1]);

    // Cut, then grown again: the new rows are empty, the kept ones whole.
    cells.setRowCount(4097);
    cells.setRowCount(6000);
    EXPECT_EQ(rowAt(4096), QStringList({ "4096", "changed", "x" }));
    EXPECT_EQ(rowAt(4097), QStringList({ "", "", "" }));
    EXPECT_EQ(rowAt(5999), QStringList({ "", "", "" }));

    // A column more keeps the texts and adds empty cells; fewer cuts them.
    cells.setColumnCount(4);
    EXPECT_EQ(cells.cell(1, 4095), rows[4095][1]);
    EXPECT_EQ(cells.cell(3, 4095), "");
    cells.setCell(3, 4095, QStringLiteral("four"));
    cells.setColumnCount(2);
    cells.setColumnCount(4);
    EXPECT_EQ(cells.cell(3, 4095), "");
    EXPECT_EQ(rowAt(4095), QStringList({ "4095", rows[4095][1], "" }));
    cells.appendRows({ { "a", "b", longText, "d", "cut" } });
    EXPECT_EQ(cells.rowCount(), 6001);
    EXPECT_EQ(rowAt(6000), QStringList({ "a", "b", longText }));
    EXPECT_EQ(cells.cell(3, 6000), "d");
    EXPECT_EQ(cells.cell(4, 6000), "");
}

TEST(StringGridCells, TextsTakenFromKeptBytesReadBackBesideCopiedOnesAndOutliveACut)
{
    // Kept bytes over three packing blocks; texts packed before and after them by copy, those
    // after filling several blocks of their own.
    QByteArray bytes(5 << 20, 'k');
    for (qsizetype i = 0; i < bytes.size(); i += 7)
        bytes[i] = char('a' + i % 26);
    const QByteArray original(bytes.constData(), bytes.size());
    const struct {
        qsizetype at;
        qsizetype size;
    } views[] = { { 0, 1 }, { 100, 80 }, { (2 << 20) - 40, 80 }, { bytes.size() - 3, 3 }, { 0, 3 << 20 } };
    const auto wide = [](qsizetype at) { return QString(1 << 19, QChar(0x410 + int(at % 32))); };

    common::StringGridModel cells;
    cells.setColumnCount(3);
    {
        common::StringGridModel::RowAppender rows(cells);
        rows.startRow();
        rows.setPacked(0, QStringLiteral("before"));
        rows.keepLatin1(bytes);
        for (const auto &v : views) {
            rows.startRow();
            rows.setPackedLatin1(0, QLatin1StringView("copied after"));
            rows.setPackedLatin1(1, QLatin1StringView(bytes.constData() + v.at, v.size));
            rows.setPacked(2, wide(v.at));
        }
        rows.finish();
    }
    const auto check = [&] {
        EXPECT_EQ(cells.cell(0, 0), "before");
        for (int r = 1; r < cells.rowCount(); ++r) {
            const auto &v = views[size_t(r - 1)];
            EXPECT_EQ(cells.cell(0, r), "copied after") << r;
            EXPECT_EQ(cells.cell(1, r), QLatin1StringView(original.constData() + v.at, v.size)) << r;
            EXPECT_EQ(cells.cell(2, r), wide(v.at)) << r;
        }
    };
    ASSERT_EQ(cells.rowCount(), 6);
    check();
    EXPECT_TRUE(bytes == original); // nothing packed into them

    // Cut: the kept texts are copied out and the grid lets the bytes go.
    bytes = QByteArray();
    cells.setRowCount(5);
    check();
}

TEST(StringGridCells, RowsNeverFinishedGoWithTheKeptBytesAndTheGridTakesNewOnes)
{
    common::StringGridModel cells;
    cells.setColumnCount(2);
    cells.appendRows({ { "shown", "before" } });
    QByteArray bytes(3 << 20, 'k');
    bytes[100] = 'x';
    {
        // As when a step throws before the rows are shown.
        common::StringGridModel::RowAppender rows(cells);
        rows.keepLatin1(bytes);
        for (int i = 0; i < 3; ++i) {
            rows.startRow();
            rows.setPackedLatin1(0, QLatin1StringView(bytes.constData() + 100, 5));
            rows.setPacked(1, QString(1 << 19, QChar(0x416)));
        }
    }
    ASSERT_EQ(cells.rowCount(), 1);
    // A text within the same bytes, taken after they were let go, is copied: no handle may
    // point into what the grid no longer holds.
    {
        common::StringGridModel::RowAppender rows(cells);
        rows.startRow();
        rows.setPackedLatin1(0, QLatin1StringView(bytes.constData() + 100, 5));
        rows.setPacked(1, QStringLiteral("after"));
        rows.finish();
    }
    bytes = QByteArray();
    ASSERT_EQ(cells.rowCount(), 2);
    EXPECT_EQ(cells.cell(0, 0), "shown");
    EXPECT_EQ(cells.cell(1, 0), "before");
    EXPECT_EQ(cells.cell(0, 1), "xkkkk");
    EXPECT_EQ(cells.cell(1, 1), "after");
    cells.setRowCount(1);
    EXPECT_EQ(cells.cell(1, 0), "before");
}

TEST_F(Grid, DoubleClickOnACellMakesItsRowCurrentButNotOnTheFixedColumnOrBelowTheRows)
{
    QSignalSpy doubleClicks(&grid, &widgets::StringGrid::cellDoubleClicked);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(3, 1));
    EXPECT_EQ(grid.row(), 3);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(1, 0));
    EXPECT_EQ(grid.row(), 3);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(200, 280));
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(doubleClicks.count(), 3);
}

namespace {

// The table view that shows what is at a point of the grid, and the cell it shows there.
QModelIndex cellShownAt(widgets::StringGrid &grid, QPoint at)
{
    QWidget *shown = grid.childAt(at);
    auto *view = shown ? qobject_cast<QTableView *>(shown->parentWidget()) : nullptr;
    if (!view)
        return {};
    return view->indexAt(shown->mapFrom(&grid, at));
}

struct WideGrid : ::testing::Test {
    WideGrid()
    {
        grid.resize(300, 200);
        grid.setColumnCount(12);
        grid.setRowCount(1);
        std::vector<QStringList> rows;
        for (int r = 1; r < 60; ++r)
            rows.push_back(QStringList(12, QString::number(r)));
        grid.cells().appendRows(std::move(rows));
        grid.setColumnWidth(0, 50);
        grid.freezeFirstColumn();
        grid.show();
    }
    widgets::StringGrid grid;
};

} // namespace

TEST_F(WideGrid, TheFrozenFirstColumnStaysInViewWhenTheGridScrollsSideways)
{
    ASSERT_TRUE(grid.firstColumnFrozen());
    const QPoint left = grid.viewport()->geometry().topLeft() + QPoint(10, 30);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    ASSERT_GT(grid.horizontalScrollBar()->value(), 50);
    EXPECT_EQ(cellShownAt(grid, left), grid.model()->index(1, 0));

    // Rows scroll together; the column keeps its width when the grid sets it again.
    grid.setTopRow(30);
    EXPECT_EQ(cellShownAt(grid, left), grid.model()->index(31, 0));
    grid.setColumnWidth(0, 70);
    EXPECT_EQ(cellShownAt(grid, left + QPoint(55, 0)).column(), 0);

    // A cell chosen further right never ends up under the frozen column.
    grid.setCurrentIndex(grid.model()->index(31, 1));
    EXPECT_GE(grid.visualRect(grid.model()->index(31, 1)).left(), 70);
    EXPECT_EQ(
        cellShownAt(grid,
            grid.visualRect(grid.model()->index(31, 1)).center() + grid.viewport()->geometry().topLeft()),
        grid.model()->index(31, 1));
}

TEST_F(WideGrid, TheFrozenColumnAnswersTheMouseAsTheFixedColumnDoes)
{
    grid.setRow(5);
    QSignalSpy doubleClicks(&grid, &widgets::StringGrid::cellDoubleClicked);
    QWidget *frozen = grid.childAt(grid.viewport()->geometry().topLeft() + QPoint(10, 30));
    ASSERT_NE(frozen, grid.viewport());
    QTest::mouseClick(frozen, Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(grid.row(), 5);
    QTest::mouseDClick(frozen, Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(grid.row(), 5);
    EXPECT_EQ(doubleClicks.count(), 1);
}
