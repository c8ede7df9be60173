// Tests of the grid model: its shape, the symbol lookup and re-dimensioning.
#include "grid/layout_grid.h"

#include <gtest/gtest.h>

#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

TEST(LayoutGrid, CreatedWithTheGivenBoundsAllEmpty) {
  LayoutGrid grid(100, 7);
  EXPECT_EQ(grid.LastRow(), 100);
  EXPECT_EQ(grid.LastColumn(), 7);
  EXPECT_EQ(grid.Cell(100, 7), "");
  EXPECT_EQ(grid.Cell(0, 0), "");
}

TEST(LayoutGrid, CellOutsideTheBoundsIsAnIndexError) {
  LayoutGrid grid(60, 3);
  const std::pair<int, int> outside[] = {{61, 0}, {0, 4}, {-1, 1}, {1, -1}};
  for (auto [row, column] : outside) {
    try {
      grid.Cell(row, column);
      ADD_FAILURE() << row << ", " << column << " accepted";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kIndexOutOfRange);
    }
  }
}

TEST(FindSymbolInGrid, PrefersLowestRowThenLowestColumn) {
  LayoutGrid grid(5, 5);
  grid.Cell(4, 1) = "7";
  grid.Cell(2, 5) = "7";
  grid.Cell(2, 3) = "7";
  int16_t row = 0;
  int16_t column = 0;
  ASSERT_TRUE(FindSymbolInGrid(grid, "7", row, column));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 3);
}

TEST(FindSymbolInGrid, IgnoresRowZeroColumnZeroAndOtherSpellings) {
  LayoutGrid grid(3, 3);
  grid.Cell(0, 2) = "7";
  grid.Cell(2, 0) = "7";
  grid.Cell(1, 1) = "07";
  int16_t row = 0;
  int16_t column = 0;
  EXPECT_FALSE(FindSymbolInGrid(grid, "7", row, column));
}

TEST(ResizeGrid, GrowingKeepsEveryCellAndAddsEmptyOnes) {
  LayoutGrid grid(2, 2);
  grid.Cell(2, 2) = "a";
  grid.Cell(1, 0) = "1";
  ResizeGrid(grid, 4, 5);
  EXPECT_EQ(grid.LastRow(), 4);
  EXPECT_EQ(grid.LastColumn(), 5);
  EXPECT_EQ(grid.Cell(2, 2), "a");
  EXPECT_EQ(grid.Cell(1, 0), "1");
  EXPECT_EQ(grid.Cell(4, 5), "");
}

TEST(ResizeGrid, ShrinkingKeepsLabelsAndDropsRowZeroAndCellsBeyond) {
  LayoutGrid grid(60, 4);
  grid.Cell(0, 1) = "lost";
  grid.Cell(20, 0) = "1";
  grid.Cell(21, 0) = "2";
  grid.Cell(21, 2) = "b";
  grid.Cell(21, 4) = "beyond";
  grid.Cell(40, 1) = "below";
  ResizeGrid(grid, 21, 3);
  EXPECT_EQ(grid.LastRow(), 21);
  EXPECT_EQ(grid.LastColumn(), 3);
  EXPECT_EQ(grid.Cell(0, 1), "");
  EXPECT_EQ(grid.Cell(20, 0), "1");
  EXPECT_EQ(grid.Cell(21, 0), "2");
  EXPECT_EQ(grid.Cell(21, 2), "b");
  int16_t row = 0;
  int16_t column = 0;
  EXPECT_FALSE(FindSymbolInGrid(grid, "beyond", row, column));
  EXPECT_FALSE(FindSymbolInGrid(grid, "below", row, column));
}

}  // namespace
}  // namespace kovdgm
