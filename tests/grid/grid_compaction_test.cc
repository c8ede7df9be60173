// Tests of the removal of empty rows before the write-back.
#include "grid/grid_compaction.h"

#include <gtest/gtest.h>

#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

// Writes the lane number into column 0 in bands of 20 rows: rows 1 to 20 get "1", 21 to 40 get "2"
// and 41 to 60 get "3".
void Label(LayoutGrid& grid) {
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    grid.Cell(r, 0) = std::to_string((r - 1) / 20 + 1);
  }
}

// Lane 2 has no symbol in rows 21 to 40, yet one of its rows stays, with "X" in column 1. Two
// filled rows, this filler and row 41 make the four rows expected.
TEST(CompactGridRows, EmptyLaneKeepsOneFillerRowBetweenItsNeighbours) {
  LayoutGrid grid(60, 2);
  Label(grid);
  grid.Cell(1, 1) = "a";
  grid.Cell(2, 2) = "b";
  grid.Cell(41, 2) = "c";
  Coord row_bound = 60;
  EXPECT_EQ(CompactGridRows(grid, row_bound, 2), 4);
  EXPECT_EQ(row_bound, 4);
  EXPECT_EQ(grid.LastRow(), 4);
  const char* expected[][3] = {
      {"1", "a", ""}, {"1", "", "b"}, {"2", "X", ""}, {"3", "", "c"}};
  for (Coord r = 1; r <= 4; ++r) {
    for (Coord c = 0; c <= 2; ++c) {
      EXPECT_EQ(grid.Cell(r, c), expected[r - 1][c]) << r << ", " << c;
    }
  }
}

// Column 0 stays blank here, so no lane asks for a filler row. With rows 1 and 4 filled, "s4"
// moves up to row 2, and the returned value, the bound and the grid's last row all become 2.
TEST(CompactGridRows, RemovesEmptyRowsAndLowersTheBoundInPlace) {
  struct Case {
    const char* name;
    std::vector<Coord> filled_rows;
    Coord expected_bound;
  };
  const Case cases[] = {
      {"empty last row", {1, 2, 3}, 3},
      {"two adjacent empty rows", {1, 4}, 2},
      {"every row filled", {1, 2, 3, 4}, 4},
  };
  for (const Case& c : cases) {
    LayoutGrid grid(4, 1);
    for (Coord r : c.filled_rows) grid.Cell(r, 1) = "s" + std::to_string(r);
    Coord row_bound = 4;
    EXPECT_EQ(CompactGridRows(grid, row_bound, 1), c.expected_bound) << c.name;
    EXPECT_EQ(row_bound, c.expected_bound) << c.name;
    EXPECT_EQ(grid.LastRow(), c.expected_bound) << c.name;
    for (size_t i = 0; i < c.filled_rows.size(); ++i) {
      EXPECT_EQ(grid.Cell(static_cast<int32_t>(i) + 1, 1),
                "s" + std::to_string(c.filled_rows[i]))
          << c.name;
    }
  }
}

// Rows 1 and 2 are both filled, so there is nothing to remove within the bound. The grid then
// keeps its 30 rows instead of being cut to 2, and row 25 survives.
TEST(CompactGridRows, NothingRemovedKeepsTheGridsOwnBounds) {
  LayoutGrid grid(30, 3);
  grid.Cell(1, 1) = "a";
  grid.Cell(2, 3) = "b";
  grid.Cell(25, 1) = "beyond the row bound";
  Coord row_bound = 2;
  EXPECT_EQ(CompactGridRows(grid, row_bound, 3), 2);
  EXPECT_EQ(grid.LastRow(), 30);
  EXPECT_EQ(grid.Cell(25, 1), "beyond the row bound");
}

// Row 2 has text in column 3 alone, past the bound of 2, so it counts as empty and "c" moves up
// from row 3.
TEST(CompactGridRows, CellsBeyondTheColumnBoundNeitherCountNorStay) {
  LayoutGrid grid(3, 3);
  grid.Cell(1, 1) = "a";
  grid.Cell(2, 3) = "beyond";
  grid.Cell(3, 1) = "c";
  Coord row_bound = 3;
  EXPECT_EQ(CompactGridRows(grid, row_bound, 2), 2);
  EXPECT_EQ(grid.LastColumn(), 2);
  EXPECT_EQ(grid.Cell(2, 1), "c");
}

// On a grid of 3 by 3 these are a row bound too large, a column bound too large and a column bound
// below 1.
TEST(CompactGridRows, BoundsOutsideTheGridAreAClearError) {
  const std::pair<Coord, Coord> bounds[] = {{5, 2}, {3, 4}, {3, 0}};
  for (auto [rows, columns] : bounds) {
    LayoutGrid grid(3, 3);
    Coord row_bound = rows;
    try {
      CompactGridRows(grid, row_bound, columns);
      ADD_FAILURE() << rows << ", " << columns << " accepted";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kInvalidArgument);
    }
  }
}

}  // namespace
}  // namespace kovdgm
