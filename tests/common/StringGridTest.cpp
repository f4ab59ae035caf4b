/*
 * Tests StringGrid's string cells, addressed as cell(column, row), and how double clicks on its
 * viewport move the current row. The fixture makes a shown 400x300 grid with three columns, one
 * initial row plus three appended ones, and row 2 current, so each later move or non-move can be
 * seen.
 */
#include "common/StringGrid.h"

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
        grid.cells().appendRows({{"1", "a", "x"}, {"2", "b", "y"}, {"3", "c", "z"}});
        grid.show();
        grid.setRow(2);
    }
    // Centre of a cell in viewport coordinates, where the double clicks are aimed.
    QPoint centreOf(int row, int column) { return grid.visualRect(grid.model()->index(row, column)).center(); }

    common::StringGrid grid;
};

} // namespace

TEST_F(Grid, KeepsCellsAsStringsAddressedByColumnAndRow)
{
    EXPECT_EQ(grid.rowCount(), 4);
    // Column comes first: row 3 is the last appended row and column 1 its second field.
    EXPECT_EQ(grid.cell(1, 3), "c");
    grid.setCell(2, 1, "changed");
    EXPECT_EQ(grid.cell(2, 1), "changed");
    EXPECT_EQ(grid.cell(5, 1), "");  // outside: empty, no failure
    EXPECT_EQ(grid.cell(0, 99), "");
    // Shrinking to two rows drops rows 2 and 3; row 1 keeps its text, and row 2 now reads as
    // outside.
    grid.setRowCount(2);
    EXPECT_EQ(grid.cell(1, 1), "a");
    EXPECT_EQ(grid.cell(1, 2), "");
}

TEST_F(Grid, DoubleClickOnACellMakesItsRowCurrentButNotOnTheFixedColumnOrBelowTheRows)
{
    QSignalSpy doubleClicks(&grid, &common::StringGrid::cellDoubleClicked);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(3, 1));
    EXPECT_EQ(grid.row(), 3);
    // Column 0 is the fixed column, so the current row stays 3.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(1, 0));
    EXPECT_EQ(grid.row(), 3);
    // The test relies on y = 280 lying below the last of the four rows.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(200, 280));
    EXPECT_EQ(grid.row(), 3);
    // The signal fires for every double click, including the two that leave the row unchanged.
    EXPECT_EQ(doubleClicks.count(), 3);
}
