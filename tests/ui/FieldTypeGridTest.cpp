#include <gtest/gtest.h>

#include "ConvertDlg.h"
#include "FieldTypeGrid.h"

namespace {

struct GROW_CASE {
    QSize cell;
    int nNames;
    QSize grid;
};

TEST(FieldTypeGrid, GrowsTowardASquareUntilEveryNameHasACell)
{
    const GROW_CASE cases[] = {
        {{120, 16}, 85, {480, 368}},  // four columns, 23 rows
        {{16, 16}, 5, {48, 32}},      // a tie adds a column
        {{120, 16}, 2, {120, 32}},    // wide cells grow by rows first
        {{50, 20}, 1, {50, 20}},      // one entry: one cell, no growth
        {{100, 20}, 85, {500, 400}},
    };
    for (const GROW_CASE& c : cases)
        EXPECT_EQ(CFieldTypeGrid::Grow(c.cell, c.nNames), c.grid) << c.cell.width() << "x"
                                                                  << c.cell.height();
}

TEST(FieldTypeGrid, ScreenTestOnlyCountsCells)
{
    EXPECT_TRUE(CFieldTypeGrid::ScreenHolds({100, 20}, 85, {2000, 200}));  // 20 x 10 cells
    EXPECT_FALSE(CFieldTypeGrid::ScreenHolds({100, 20}, 85, {800, 200}));  // 8 x 10 cells
    EXPECT_TRUE(CFieldTypeGrid::ScreenHolds({100, 20}, 80, {800, 200}));
}

TEST(FieldTypeGrid, PlacesRowsOfWholeColumnsAgainstTheOuterWidth)
{
    const std::vector<QRect> cells = CFieldTypeGrid::Place({120, 16}, 85, 480 + 6);
    ASSERT_EQ(cells.size(), 85u);
    EXPECT_EQ(cells[0], QRect(0, 0, 120, 16));
    EXPECT_EQ(cells[3], QRect(360, 0, 120, 16));
    EXPECT_EQ(cells[4], QRect(0, 16, 120, 16));
    EXPECT_EQ(cells[83], QRect(360, 20 * 16, 120, 16));  // 21 full rows of four
    EXPECT_EQ(cells[84], QRect(0, 21 * 16, 120, 16));    // the 85th alone in row 22

    const std::vector<QRect> tie = CFieldTypeGrid::Place({16, 16}, 5, 48);
    EXPECT_EQ(tie[2], QRect(32, 0, 16, 16));
    EXPECT_EQ(tie[3], QRect(0, 16, 16, 16));
    EXPECT_EQ(tie[4], QRect(16, 16, 16, 16));
}

TEST(FieldTypeGrid, TooSmallAScreenGetsItsWidthInColumns)
{
    EXPECT_EQ(CFieldTypeGrid::FitScreenWidth({100, 20}, 85, {800, 200}), QSize(800, 220));
    EXPECT_EQ(CFieldTypeGrid::FitScreenWidth({100, 20}, 85, {50, 200}), QSize(100, 1700));
}

// The picker opens beside the row it maps: right, else left, else below, else above, level with
// the row as far as the screen allows; with no free side, on the roomier side, on the screen.
TEST(FieldTypeGrid, PlacesThePickerBesideTheRow)
{
    const QRect screen(0, 0, 1000, 700);
    struct CASE {
        QSize outer;
        QRect row;
        QPoint expected;
    } const cases[] = {
        {{300, 200}, {100, 300, 200, 20}, {300, 209}},   // right, level with the row
        {{300, 200}, {650, 300, 200, 20}, {350, 209}},   // left
        {{600, 200}, {300, 100, 300, 20}, {149, 120}},   // below
        {{600, 200}, {300, 600, 300, 20}, {149, 400}},   // above
        {{300, 200}, {100, 10, 200, 20}, {300, 0}},      // right, kept on the screen
        {{990, 690}, {5, 100, 990, 20}, {4, 10}},        // nowhere free: below, on the screen
    };
    for (const CASE& c : cases)
        EXPECT_EQ(CFieldTypeGrid::PlaceBeside(c.outer, c.row, screen), c.expected) << c.row.y();
}

TEST(MinimisedIcon, IsCentredWithTruncatingDivision)
{
    struct CASE {
        QSize client;
        QPoint origin;
    } const cases[] = {
        {{36, 36}, {2, 2}},
        {{35, 35}, {2, 2}},
        {{30, 30}, {0, 0}},   // (30 - 32 + 1) / 2 truncates to 0
        {{20, 160}, {-5, 64}},  // toward zero, not down
    };
    for (const CASE& c : cases)
        EXPECT_EQ(CConvertDlg::IconOrigin(c.client, {32, 32}), c.origin) << c.client.width();
}

}  // namespace
