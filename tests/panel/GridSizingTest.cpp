// Fitting square cells into the grid's rectangle, in 32-bit floats.
#include <gtest/gtest.h>

#include <cmath>

#include "panel/GridSizing.h"

namespace tally {
namespace {

TEST(GridSizingTest, Cases) {
    struct Case {
        const char* name;
        float w, h;
        int cols, rows;
        Vec2 spacing;
        float cell;
        Vec2 gap;
        Padding padding;  // left, right, top, bottom
    } cases[] = {
        // The rows decide; the columns keep the smaller spacing and split 2.5 into paddings.
        {"portrait 3x4", 600, 800, 3, 4, {10, 10}, 192.5f, {10, 10}, {1, 1, 0, 0}},
        // Wider than tall: 4 cells across and 3 down.
        {"landscape 3x4", 800, 600, 3, 4, {10, 10}, 192.5f, {10, 10}, {0, 0, 1, 1}},
        // A square is not wider than tall: cols across.
        {"square 3x4", 600, 600, 3, 4, {10, 10}, 142.5f, {10, 10}, {76, 76, 0, 0}},
        // The columns decide on a phone; the block is centred vertically.
        {"phone 3x4", 390, 844, 3, 4, {10, 10}, 370.f / 3, {10, 10}, {0, 0, 160, 160}},
        // Unequal configured spacings: the smaller computed one is used for both axes.
        {"unequal spacing",
         600,
         800,
         3,
         4,
         {20, 4},
         560.f / 3,
         {160.f / 9, 160.f / 9},
         {2, 2, 0, 0}},
        // 2.75 becomes 2: truncated, not rounded.
        {"truncation", 603, 800, 3, 4, {10, 10}, 192.5f, {10, 10}, {2, 2, 0, 0}},
        // A single column: the rows' spacing as the smaller-of rule gives it; the column keeps
        // the configured spacing and the cell is centred across.
        {"one column", 300, 1000, 1, 4, {10, 10}, 242.5f, {10, 10}, {28, 28, 0, 0}},
        {"one column decides", 200, 1000, 1, 4, {10, 12}, 200, {10, 200.f / 3}, {0, 0, 0, 0}},
        // Landscape with one column: a single row down. Where its height decides the cell the
        // written formula gives NaN; here the columns keep their own spacing.
        {"one row decides", 1000, 200, 1, 4, {10, 12}, 200, {200.f / 3, 12}, {0, 0, 0, 0}},
        {"one row", 1000, 400, 1, 4, {10, 10}, 242.5f, {10, 10}, {0, 0, 78, 78}},
        // One cell in all: the configured spacing, centred both ways.
        {"one cell", 300, 500, 1, 1, {10, 12}, 300, {10, 12}, {0, 0, 100, 100}},
        {"one cell square", 300, 300, 1, 1, {10, 12}, 300, {10, 12}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSizing s = GridSizing::Compute(c.w, c.h, c.cols, c.rows, c.spacing);
        EXPECT_NEAR(s.cellSize.x, c.cell, 1e-3);
        EXPECT_EQ(s.cellSize.x, s.cellSize.y);
        EXPECT_NEAR(s.spacing.x, c.gap.x, 1e-3);
        EXPECT_NEAR(s.spacing.y, c.gap.y, 1e-3);
        EXPECT_EQ(s.padding, c.padding);
    }
}

// The smaller-of rule takes the second value whenever the comparison is false, NaN included:
// a rectangle that is not a number yet gives NaN sizes but never a crash or a wild padding.
TEST(GridSizingTest, NotANumberRectangleGivesZeroPaddings) {
    GridSizing s = GridSizing::Compute(NAN, 800, 3, 4, {10, 10});
    EXPECT_EQ(s.padding, (Padding{0, 0, 0, 0}));
}

}  // namespace
}  // namespace tally
