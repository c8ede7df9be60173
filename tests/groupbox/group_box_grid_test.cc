// Tests of group boxes in the grid: marking, examining, fitting and the
// column bound of the fitted grid.
#include "groupbox/group_box_grid.h"

#include <gtest/gtest.h>

#include "grid_rows.h"
#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

using testing::GridFromRows;
using testing::GridRows;
using testing::RowOf;
using Row = std::vector<std::string>;

// Checks how the cells of framed symbols turn into group box marks and how the grid is rearranged
// until no foreign cell lies inside the rectangle spanned by a box's marks.
// MarkEmbeddedSymbolCells writes "GB" plus the box id over the symbols. FitGroupBoxesInGrid then
// works on marked grids: a block is examined, and either the marks of the other rows move right or
// the foreign cell is pushed out, again and again up to a step limit. Last, the grid is cut to the
// largest used column. The single steps are tested first, the whole fitting after them.
const TextList kGroupBox7 = {
    "|GroupBoxName=G|GroupBoxDDID=7|GroupBoxSizeXY=300 200|"};

// Only the two ids vary between the tests; the name, positions and size are fixed filler that
// completes the record.
std::string Embedded(const std::string& box, const std::string& symbol) {
  return "|ParentSymbolDDID=" + box + "|ParentSymbolPosXY=500 400" +
         "|EmbeddedSymbolName=S|EmbeddedSymbolDDID=" + symbol +
         "|EmbeddedSymbolPosXY=600 450|EmbeddedSymbolSizeXY=100 60|";
}

// The bounds are 2 rows and 3 columns, so the second "1" in column 4 keeps its id. Symbol 3
// belongs to box 8 and is left alone while box 7 is marked.
TEST(MarkEmbeddedSymbolCells, MarksEveryCellOfTheBoxsSymbolsWithinTheBounds) {
  LayoutGrid grid = GridFromRows({{"1", "2", "3", "1"}, {"2", "4"}}, 4);
  TextList embedded = {Embedded("7", "1"), Embedded("8", "3"),
                       Embedded("7", "2")};
  MarkEmbeddedSymbolCells(embedded, "7", grid, 2, 3);
  EXPECT_EQ(RowOf(grid, 1), (Row{"GB7", "GB7", "3", "1"}));
  EXPECT_EQ(RowOf(grid, 2), (Row{"GB7", "4"}));
}

// Marking overwrites the symbol's id, so box 8 no longer finds symbol 1. The order of the marking
// calls therefore decides which box gets a shared symbol.
TEST(MarkEmbeddedSymbolCells, SymbolFramedByTwoBoxesBelongsToTheFirstMarked) {
  LayoutGrid grid = GridFromRows({{"1", "2"}}, 2);
  TextList embedded = {Embedded("7", "1"), Embedded("8", "1"),
                       Embedded("8", "2")};
  MarkEmbeddedSymbolCells(embedded, "7", grid, 1, 2);
  MarkEmbeddedSymbolCells(embedded, "8", grid, 1, 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"GB7", "GB8"}));
}

// Neither box 07 and 7 nor symbol 01 and 1 are the same: ids are compared as text and not as
// numbers.
TEST(MarkEmbeddedSymbolCells, ComparesIdsAsExactText) {
  LayoutGrid grid = GridFromRows({{"1", "01"}}, 2);
  MarkEmbeddedSymbolCells({Embedded("7", "1")}, "07", grid, 1, 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"1", "01"}));
  MarkEmbeddedSymbolCells({Embedded("7", "1")}, "7", grid, 1, 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"GB7", "01"}));
}

// Result 0 means the block is clean. 1 means a mark stands right of the foreign cell, so the other
// rows must shift. 2 means none does, so the foreign cell can be pushed out.
struct ExamineCase {
  const char* name;
  GridRows rows;
  Coord result;
  Coord row;     // shift row (result 1) or foreign row (result 2)
  Coord column;  // foreign column (result 2)
};

// The block is the smallest rectangle around all marks of the box, and an empty cell inside it is
// not foreign. If several rows hold foreign cells, the one with the largest row number counts: in
// "lowest foreign row counts", row 1 alone would give 1, but row 2 gives 2.
TEST(ExamineGroupBoxBlock, ClassifiesTheBlock) {
  const ExamineCase cases[] = {
      {"no mark", {{"11", "12"}}, 0, 0, 0},
      {"clean block", {{"GB7", "GB7"}, {"GB7", ""}}, 0, 0, 0},
      {"foreign cell outside the block", {{"GB7", "11"}, {"12"}}, 0, 0, 0},
      {"mark right of the foreign cell", {{"GB7", "11", "GB7"}}, 1, 1, 0},
      {"nothing right of the foreign cell",
       {{"GB7", "GB7"}, {"GB7", "11"}},
       2,
       2,
       2},
      {"filler is foreign", {{"GB7", "GB7"}, {"X", "GB7"}}, 1, 2, 0},
      {"other box's mark is foreign",
       {{"GB7", "GB7"}, {"GB7", "GB8"}},
       2,
       2,
       2},
      {"lowest foreign row counts",
       {{"GB7", "11", "GB7"}, {"GB7", "12", ""}},
       2,
       2,
       2},
      {"leftmost foreign cell in its row",
       {{"GB7", "11", "12", "GB7"}},
       1,
       1,
       0},
  };
  for (const ExamineCase& c : cases) {
    LayoutGrid grid = GridFromRows(c.rows, 5);
    // Each result sets only the outputs that belong to it. The -1 values show that the others are
    // left alone, so a caller must look at the result before using them.
    Coord shift_row = -1, foreign_row = -1, foreign_column = -1;
    Coord result = ExamineGroupBoxBlock(
        "GB7", grid, grid.LastRow(), 5, shift_row, foreign_row, foreign_column);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(shift_row, c.result == 1 ? c.row : -1) << c.name;
    EXPECT_EQ(foreign_row, c.result == 2 ? c.row : -1) << c.name;
    EXPECT_EQ(foreign_column, c.result == 2 ? c.column : -1) << c.name;
  }
}

// The gap in column 3 absorbs the move: 1 and 2 go one column right, and 3 stays in column 4. The
// grid grows only if there is no gap up to the last column.
TEST(InsertEmptyCell, MovesCellsRightAsFarAsTheFirstEmptyCell) {
  LayoutGrid grid = GridFromRows({{"1", "2", "", "3"}}, 5);
  Coord column_count = 5;
  InsertEmptyCell(grid, column_count, 1, 1);
  EXPECT_EQ(RowOf(grid, 1), (Row{"", "1", "2", "3"}));
  EXPECT_EQ(column_count, 5);
  EXPECT_EQ(grid.LastColumn(), 5);
}

// Row 1 is full, so the last cell needs a new column. The count passed by reference must grow
// together with the grid, and the other rows, row 0 and the lane labels in column 0 must survive
// the change of size.
TEST(InsertEmptyCell, GrowsTheGridInsteadOfDroppingTheLastCell) {
  LayoutGrid grid = GridFromRows({{"1", "2", "3"}, {"4"}}, 3, "1");
  grid.Cell(0, 3) = "kept";
  Coord column_count = 3;
  InsertEmptyCell(grid, column_count, 1, 2);
  EXPECT_EQ(column_count, 4);
  EXPECT_EQ(grid.LastColumn(), 4);
  EXPECT_EQ(RowOf(grid, 1), (Row{"1", "", "2", "3"}));
  EXPECT_EQ(RowOf(grid, 2), (Row{"4"}));
  EXPECT_EQ(grid.Cell(0, 3), "kept");
  EXPECT_EQ(grid.Cell(1, 0), "1");
}

TEST(InsertEmptyCell, AtTheLastColumnOfAFullRowGrowsTheGrid) {
  LayoutGrid grid = GridFromRows({{"1", "2"}}, 2);
  Coord column_count = 2;
  InsertEmptyCell(grid, column_count, 1, 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"1", "", "2"}));
  EXPECT_EQ(column_count, 3);
}

// Row 2 is the row to leave alone. In row 1 an empty cell goes in before the first mark, so the 5
// behind the marks moves along with them. Row 3 has no mark and does not change.
TEST(ShiftOtherMarkRows, MovesTheMarksOfEveryOtherRowOneColumnRight) {
  LayoutGrid grid =
      GridFromRows({{"GB7", "GB7", "5"}, {"GB7", "11", "GB7"}, {"12"}}, 5);
  Coord column_count = 5;
  ShiftOtherMarkRows("GB7", grid, 3, column_count, 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"", "GB7", "GB7", "5"}));
  EXPECT_EQ(RowOf(grid, 2), (Row{"GB7", "11", "GB7"}));
  EXPECT_EQ(RowOf(grid, 3), (Row{"12"}));
}

TEST(FindUsedColumnBound, IsTheLargestColumnOfAnyNonEmptyCell) {
  const struct {
    const char* name;
    GridRows rows;
    Coord row_bound;
    Coord bound;
  } cases[] = {
      {"empty rows", {{}, {}}, 2, 0},
      {"lane labels do not count", {{}}, 1, 0},
      {"one row", {{"1", "", "2"}}, 1, 3},
      {"a later row reaching further", {{"1", "2"}, {"", "", "", "3"}}, 2, 4},
      {"rows below the row bound ignored",
       {{"1"}, {"", "", "", "", "9"}},
       1,
       1},
  };
  for (const auto& c : cases) {
    // Each row gets a label in column 0. A row with nothing else must still give 0.
    LayoutGrid grid = GridFromRows(c.rows, 6, "1");
    EXPECT_EQ(FindUsedColumnBound(grid, c.row_bound), c.bound) << c.name;
  }
}

TEST(FindUsedColumnBound, KeepsCellsOfRowsReachingFurtherThanTheFirst) {
  // The first row with a cell ends in column 1; the marks of the rows below
  // it, and the cells pushed out of them, reach column 4.
  LayoutGrid grid =
      GridFromRows({{"21"}, {"GB7", "GB7", "11"}, {"GB7", "12", "13"}}, 3);
  Coord bound = FitGroupBoxesInGrid(kGroupBox7, grid, 3, 3);
  EXPECT_EQ(bound, 4);
  EXPECT_EQ(grid.LastColumn(), 4);
  EXPECT_EQ(RowOf(grid, 1), (Row{"21"}));
  EXPECT_EQ(RowOf(grid, 2), (Row{"GB7", "GB7", "11"}));
  EXPECT_EQ(RowOf(grid, 3), (Row{"GB7", "", "12", "13"}));
}

// `bound` is both the returned value and the last column the grid must have afterwards.
struct FitCase {
  const char* name;
  GridRows before;
  GridRows after;
  Coord bound;
};

// In the first case 14 lies in columns 2 to 3 of the block with a mark to its right, so row 1's
// marks move right. The block now covers columns 3 to 4 and includes 15, which is pushed out to
// column 5. In the second case the block is three columns wide, so 11 needs two pushes to get from
// column 2 to column 4.
TEST(FitGroupBoxesInGrid, ClearsTheBlocksOfSmallGrids) {
  const FitCase cases[] = {
      {"shift, then push out",
       {{"11", "GB7", "GB7", "12"}, {"13", "14", "GB7", "15"}},
       {{"11", "", "GB7", "GB7", "12"}, {"13", "14", "GB7", "", "15"}},
       5},
      {"push out twice",
       {{"GB7", "GB7", "GB7"}, {"GB7", "11", "12"}},
       {{"GB7", "GB7", "GB7"}, {"GB7", "", "", "11", "12"}},
       5},
      {"clean block unchanged",
       {{"GB7", "GB7", "11"}, {"12"}},
       {{"GB7", "GB7", "11"}, {"12"}},
       3},
      {"filler pushed out like a symbol",
       {{"GB7", "GB7"}, {"GB7", "X"}},
       {{"GB7", "GB7"}, {"GB7", "", "X"}},
       3},
      {"extra columns dropped again", {{"GB7"}, {"11"}}, {{"GB7"}, {"11"}}, 1},
  };
  for (const FitCase& c : cases) {
    LayoutGrid grid = GridFromRows(c.before, 5);
    Coord bound = FitGroupBoxesInGrid(kGroupBox7, grid, 2, 5);
    EXPECT_EQ(bound, c.bound) << c.name;
    EXPECT_EQ(grid.LastRow(), 2) << c.name;
    EXPECT_EQ(grid.LastColumn(), c.bound) << c.name;
    for (Coord r = 1; r <= 2; ++r) {
      EXPECT_EQ(RowOf(grid, r), c.after[r - 1]) << c.name << ", row " << r;
    }
  }
}

// The only row with marks is the one that is never shifted, so the steps change nothing here. The
// label must come through the fitting and the final cut of the grid.
TEST(FitGroupBoxesInGrid, KeepsLaneLabelsInColumnZero) {
  LayoutGrid grid = GridFromRows({{"GB7", "11", "GB7"}}, 3, "2");
  FitGroupBoxesInGrid(kGroupBox7, grid, 1, 3);
  EXPECT_EQ(grid.Cell(1, 0), "2");
}

TEST(FitGroupBoxesInGrid, StopsAfterTwentyStepsWhenTheBlockNeverClears) {
  // 11 has marks on both sides in its row: every step moves row 2's mark
  // one column right, and the block never becomes clean.
  LayoutGrid grid = GridFromRows({{"GB7", "11", "GB7"}, {"GB7"}}, 3);
  Coord bound = FitGroupBoxesInGrid(kGroupBox7, grid, 2, 3);
  // Row 2's mark starts in column 1 and moves once in each of the 20 steps, which gives column 21.
  // Without the limit the loop would not end.
  EXPECT_EQ(bound, 21);
  EXPECT_EQ(RowOf(grid, 1), (Row{"GB7", "11", "GB7"}));
  EXPECT_EQ(grid.Cell(2, 21), "GB7");
  EXPECT_EQ(grid.Cell(2, 20), "");
}

TEST(FitGroupBoxesInGrid, BoxWithoutMarksIsPassedOver) {
  LayoutGrid grid = GridFromRows({{"11", "12"}}, 2);
  EXPECT_EQ(FitGroupBoxesInGrid(kGroupBox7, grid, 1, 2), 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"11", "12"}));
}

// 32750 columns still fit into 16 bits. It is the extra working columns added for the fitting that
// pass 32767, and this must be an error and not a wrapped column number.
TEST(FitGroupBoxesInGrid, OverflowWhenTheWorkingGridPassesSixteenBits) {
  LayoutGrid grid(1, 1);
  try {
    FitGroupBoxesInGrid(kGroupBox7, grid, 1, 32750);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
  }
}

}  // namespace
}  // namespace kovdgm
