// Tests of the grid model: its shape, the symbol lookup and re-dimensioning.
#include "grid/layout_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

// The bounds are the last valid indexes, not counts: row 100 and column 7 exist, and so do row 0
// and column 0.
TEST(LayoutGrid, CreatedWithTheGivenBoundsAllEmpty) {
  LayoutGrid grid(100, 7);
  EXPECT_EQ(grid.LastRow(), 100);
  EXPECT_EQ(grid.LastColumn(), 7);
  EXPECT_EQ(grid.Cell(100, 7), "");
  EXPECT_EQ(grid.Cell(0, 0), "");
}

// Row and column need a check of their own. In a row-by-row array with four columns, (0, 4) would
// land on (1, 0) and (1, -1) on (0, 3), both inside the array.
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

// The cell in row 4 has the lowest column but loses on its row, and (2, 5) is written before (2,
// 3), so neither the column alone nor the order of writing decides.
TEST(FindSymbolInGrid, PrefersLowestRowThenLowestColumn) {
  LayoutGrid grid(5, 5);
  grid.Cell(4, 1) = "7";
  grid.Cell(2, 5) = "7";
  grid.Cell(2, 3) = "7";
  Coord row = 0;
  Coord column = 0;
  ASSERT_TRUE(FindSymbolInGrid(grid, "7", row, column));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 3);
}

TEST(FindSymbolInGrid, IgnoresRowZeroColumnZeroAndOtherSpellings) {
  LayoutGrid grid(3, 3);
  grid.Cell(0, 2) = "7";
  grid.Cell(2, 0) = "7";
  grid.Cell(1, 1) = "07";
  Coord row = 0;
  Coord column = 0;
  EXPECT_FALSE(FindSymbolInGrid(grid, "7", row, column));
}

// A wider grid changes where a row starts: in a row-by-row array, cell (2, 2) moves from offset 8
// with three columns to offset 14 with six.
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

// Row 0 is emptied although it lies within the new bounds, while the labels in column 0 stay.
// "beyond" goes because of its column and "below" because of its row.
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
  Coord row = 0;
  Coord column = 0;
  EXPECT_FALSE(FindSymbolInGrid(grid, "beyond", row, column));
  EXPECT_FALSE(FindSymbolInGrid(grid, "below", row, column));
}

// The grid as a plain table of rows, and the lookups as scans over it: the
// reference for the grid's stride and occupancy index.
using Table = std::vector<std::vector<std::string>>;

// Copying starts at row 1, which leaves row 0 empty as ResizeGrid does; column 0 is copied with
// the rest.
Table Resized(const Table& table, Coord last_row, Coord last_column) {
  Table resized(last_row + 1, std::vector<std::string>(last_column + 1));
  for (size_t r = 1; r < table.size() && r <= static_cast<size_t>(last_row);
       ++r) {
    for (size_t c = 0;
         c < table[r].size() && c <= static_cast<size_t>(last_column); ++c) {
      resized[r][c] = table[r][c];
    }
  }
  return resized;
}

// Lists matches by row and then by column, so the first entry is also the cell that
// FindSymbolInGrid must report. Row 0 and column 0 are left out, and an empty text matches empty
// cells.
std::vector<CellPosition> ScannedCells(const Table& table,
                                       const std::string& text) {
  std::vector<CellPosition> cells;
  for (size_t r = 1; r < table.size(); ++r) {
    for (size_t c = 1; c < table[r].size(); ++c) {
      if (table[r][c] == text) {
        cells.push_back({static_cast<Coord>(r), static_cast<Coord>(c)});
      }
    }
  }
  return cells;
}

// Applies the same random writes and resizes to a grid and to the plain table, then compares the
// cells and three lookups. A difference shows that the index or the cell storage did not follow
// some change.
TEST(LayoutGrid, CellsAndIndexFollowEveryWriteAndResize) {
  const std::vector<std::string> texts = {"", "7", "8", "GB5", "X",
                                          "a text longer than a short one"};
  uint64_t state = 21;
  // A linear congruential generator on wrapping 64-bit arithmetic, with a fixed start so that a
  // failing step repeats. The shift drops the low bits, which have short periods in such a
  // generator. Results run from 0 to range - 1.
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<Coord>((state >> 33) % range);
  };
  for (int grid_number = 0; grid_number < 40; ++grid_number) {
    // Values from 0 to 5, so grids with nothing but row 0 or column 0 come up too.
    Coord rows = next(6);
    Coord columns = next(6);
    LayoutGrid grid(rows, columns);
    Table table(rows + 1, std::vector<std::string>(columns + 1));
    for (int step = 0; step < 300; ++step) {
      // Of ten values, 0 resizes, 1 and 2 write through the cell and 3 to 9 use Set, so both ways
      // of writing mix within one grid.
      const Coord what = next(10);
      if (what == 0) {
        rows = next(8);
        columns = next(12);
        ResizeGrid(grid, rows, columns);
        table = Resized(table, rows, columns);
      } else {
        const Coord r = next(rows + 1);
        const Coord c = next(columns + 1);
        // The empty text is among the choices, so writes also clear cells and the index must drop
        // entries as well as add them.
        const std::string& text = texts[next(texts.size())];
        // Writes through the cell itself give the index up; Set keeps it.
        if (what < 3) grid.Cell(r, c) = text;
        else grid.Set(r, c, text);
        table[r][c] = text;
      }
      // About two steps in three skip the comparison, so several changes can pile up before the
      // next lookup.
      if (next(3) != 0) continue;
      ASSERT_EQ(grid.LastRow(), rows);
      ASSERT_EQ(grid.LastColumn(), columns);
      for (Coord r = 0; r <= rows; ++r) {
        for (Coord c = 0; c <= columns; ++c) {
          ASSERT_EQ(grid.Cell(r, c), table[r][c])
              << "grid " << grid_number << " step " << step;
        }
      }
      for (const std::string& text : texts) {
        // CellsOf gives no cells for the empty text, whereas the two lookups below treat it like
        // any other text and find empty cells.
        const std::vector<CellPosition> expected =
            text.empty() ? std::vector<CellPosition>{} : ScannedCells(table, text);
        ASSERT_EQ(grid.CellsOf(text), expected)
            << "grid " << grid_number << " step " << step << " text " << text;
        // Either limit can be 0, which leaves no cell to search, so the answer must then be false.
        const Coord last_row = next(rows + 1);
        const Coord last_column = next(columns + 1);
        bool scanned = false;
        for (Coord r = 1; r <= last_row && !scanned; ++r) {
          for (Coord c = 1; c <= last_column; ++c) {
            if (table[r][c] == text) scanned = true;
          }
        }
        ASSERT_EQ(StandsWithin(grid, text, last_row, last_column), scanned)
            << "text \"" << text << "\" within " << last_row << ", "
            << last_column;
        Coord row = 0;
        Coord column = 0;
        const std::vector<CellPosition> all = ScannedCells(table, text);
        ASSERT_EQ(FindSymbolInGrid(grid, text, row, column), !all.empty());
        if (!all.empty()) {
          EXPECT_EQ((CellPosition{row, column}), all.front());
        }
      }
    }
  }
}

// Compares the error text of the check with that of a real scan over the same bounds, an empty
// string meaning no error. The first cell outside the grid decides: with 3 rows and 4 columns,
// bounds of 4 and 5 fail at cell (1, 5), before row 4 is reached.
TEST(RequireScanBounds, RaisesWhatAScanBeyondTheGridMeetsFirst) {
  for (LayoutGrid grid : {LayoutGrid(3, 4), LayoutGrid(0, 2)}) {
  auto message = [&](Coord last_row, Coord last_column) {
    try {
      RequireScanBounds(grid, last_row, last_column);
      return std::string();
    } catch (const LayoutError& error) {
      return std::string(error.what());
    }
  };
  auto scanned = [&](Coord last_row, Coord last_column) {
    try {
      for (Coord r = 1; r <= last_row; ++r) {
        for (Coord c = 1; c <= last_column; ++c) grid.Cell(r, c);
      }
      return std::string();
    } catch (const LayoutError& error) {
      return std::string(error.what());
    }
  };
  // The ranges include 0 and run past both grids. Bounds of 5 rows and 0 columns visit no cell, so
  // they must pass even though row 5 does not exist.
  for (Coord last_row = 0; last_row <= 5; ++last_row) {
    for (Coord last_column = 0; last_column <= 6; ++last_column) {
      EXPECT_EQ(message(last_row, last_column), scanned(last_row, last_column))
          << last_row << ", " << last_column;
    }
  }
  }
}

// RowIsEmpty answers as a look cell by cell from column 1: a filled cell
// ends it with false before any column past the array is reached, and a
// column past the array is an error once every cell before it was empty.
TEST(RowIsEmpty, AnswersAsALookCellByCell) {
  LayoutGrid grid(3, 4);
  grid.Cell(1, 2) = "7";
  grid.Cell(2, 0) = "1";  // a lane label is no symbol
  struct Case {
    Coord row, last_column;
    bool empty;
  };
  // Row 1 up to column 9 is false because "7" in column 2 ends the look early. Row 9 up to column
  // 0 is true because no cell is looked at, so the missing row does not matter.
  for (const Case& c : {Case{1, 1, true}, Case{1, 2, false}, Case{1, 9, false},
                        Case{2, 4, true}, Case{3, 0, true}, Case{9, 0, true},
                        Case{0, 4, true}}) {
    EXPECT_EQ(RowIsEmpty(grid, c.row, c.last_column), c.empty)
        << "row " << c.row << ", last column " << c.last_column;
  }
  // Row 2 is empty in columns 1 to 4, so the look reaches column 5 and fails there; rows 4 and -1
  // fail at their first cell.
  const std::pair<Coord, Coord> outside[] = {{2, 5}, {4, 1}, {-1, 3}};
  for (auto [row, last_column] : outside) {
    try {
      RowIsEmpty(grid, row, last_column);
      ADD_FAILURE() << row << ", " << last_column << " accepted";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kIndexOutOfRange);
    }
  }
}

}  // namespace
}  // namespace kovdgm
