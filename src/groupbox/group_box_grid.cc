// Group boxes in the layout grid: marking framed symbols' cells and fitting
// each box's block so that no foreign cell interrupts it.
#include "groupbox/group_box_grid.h"

#include <algorithm>
#include <string>

#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

// The rectangle around every cell that holds a mark.
struct MarkBlock {
  // All four bounds are inclusive. Rows and columns are scanned from 1, so 0 means that no mark
  // has been found.
  int16_t first_row = 0;
  int16_t last_row = 0;
  int16_t first_column = 0;
  int16_t last_column = 0;
};

// Rows are scanned in ascending order, so the first hit fixes first_row and each later hit simply
// sets last_row; columns can come in any order and need min and max. Marks in (2,4) and (3,2) give
// rows 2 to 3 and columns 2 to 4. Without a mark, block is left untouched.
bool FindMarkBlock(std::string_view mark, const LayoutGrid& working,
                   int16_t row_bound, int16_t column_count, MarkBlock& block) {
  bool found = false;
  for (int16_t r = 1; r <= row_bound; ++r) {
    for (int16_t c = 1; c <= column_count; ++c) {
      if (working.Cell(r, c) != mark) continue;
      if (!found) {
        block = {r, r, c, c};
        found = true;
      }
      block.last_row = r;
      block.first_column = std::min(block.first_column, c);
      block.last_column = std::max(block.last_column, c);
    }
  }
  return found;
}

// Another box's mark counts as foreign just as a symbol id does; an empty cell inside a block does
// no harm.
bool IsForeign(const std::string& text, std::string_view mark) {
  return !text.empty() && text != mark;
}

// Copies every cell the two grids share, row 0 and column 0 included.
void CopySharedCells(const LayoutGrid& from, LayoutGrid& to) {
  int16_t rows = std::min(from.LastRow(), to.LastRow());
  int16_t columns = std::min(from.LastColumn(), to.LastColumn());
  for (int16_t r = 0; r <= rows; ++r) {
    for (int16_t c = 0; c <= columns; ++c) to.Cell(r, c) = from.Cell(r, c);
  }
}

void GrowByOneColumn(LayoutGrid& working, int16_t& column_count) {
  LayoutGrid wider(working.LastRow(),
                   Add16(working.LastColumn(), 1, "working grid last column"));
  CopySharedCells(working, wider);
  working = std::move(wider);
  // The count must follow the grid at once, since callers use it as the limit of their scans and
  // of the next insertion.
  column_count = working.LastColumn();
}

bool HasEmptyCellAfter(const LayoutGrid& working, int16_t column_count,
                       int16_t row, int16_t column) {
  // The 32-bit counter can step past a column_count of 32,767, where a 16-bit one could not.
  for (int32_t c = column + 1; c <= column_count; ++c) {
    if (working.Cell(row, c).empty()) return true;
  }
  return false;
}

// Up to 20 steps for one box; a block still not clean is left as it is.
void FitOneGroupBox(std::string_view mark, LayoutGrid& working,
                    int16_t row_bound, int16_t& column_count) {
  // The block is examined afresh in each step, because a repair moves cells and can change the
  // block's edges. The step limit ends the loop when repairs keep bringing in new foreign cells.
  for (int16_t step = 0; step < kGroupBoxFittingSteps; ++step) {
    int16_t shift_row = 0;
    int16_t foreign_row = 0;
    int16_t foreign_column = 0;
    int16_t result =
        ExamineGroupBoxBlock(mark, working, row_bound, column_count, shift_row,
                             foreign_row, foreign_column);
    if (result == 0) return;
    // Result 1: with "12, GB5" above "GB5, empty", the foreign 12 has a mark to its right, so the
    // lower row's mark moves to column 2 and the block shrinks to that column. Result 2: with
    // "GB5, GB5" above "GB5, 12", nothing but the 12 is in the way, and it is pushed to column 3,
    // out of the block.
    if (result == 1) {
      ShiftOtherMarkRows(mark, working, row_bound, column_count, shift_row);
    } else {
      InsertEmptyCell(working, column_count, foreign_row, foreign_column);
    }
  }
}

}  // namespace

std::string GroupBoxMark(std::string_view group_box_id) {
  std::string mark(kGroupBoxMarkPrefix);
  mark.append(group_box_id);
  return mark;
}

void MarkEmbeddedSymbolCells(const TextList& EmbeddedSymbolList,
                             std::string_view group_box_id, LayoutGrid& grid,
                             int16_t row_bound, int16_t column_bound) {
  const std::string mark = GroupBoxMark(group_box_id);
  for (const std::string& record : EmbeddedSymbolList) {
    if (KeyValue(kParentSymbolDDID, record) != group_box_id) continue;
    const std::string symbol_id = KeyValue(kEmbeddedSymbolDDID, record);
    for (int16_t r = 1; r <= row_bound; ++r) {
      for (int16_t c = 1; c <= column_bound; ++c) {
        // The id is overwritten, so a symbol framed by two boxes keeps the mark of the box handled
        // first; the second finds no cell with its id.
        if (grid.Cell(r, c) == symbol_id) grid.Cell(r, c) = mark;
      }
    }
  }
}

int16_t FitGroupBoxesInGrid(const TextList& GroupBoxList, LayoutGrid& grid,
                            int16_t row_bound, int16_t column_bound) {
  int16_t column_count =
      Add16(column_bound, kGroupBoxFittingSteps, "working grid last column");
  LayoutGrid working(row_bound, column_count);
  CopySharedCells(grid, working);

  // The boxes share one working grid, so a later box meets the cells where earlier ones have
  // pushed them.
  for (const std::string& record : GroupBoxList) {
    FitOneGroupBox(GroupBoxMark(KeyValue(kGroupBoxDDID, record)), working,
                   row_bound, column_count);
  }

  int16_t new_bound = FindUsedColumnBound(working, row_bound);
  // The grid gets its new size before the copy, because CopySharedCells copies only the cells that
  // both grids have.
  grid.Recreate(row_bound, new_bound);
  CopySharedCells(working, grid);
  return new_bound;
}

int16_t ExamineGroupBoxBlock(std::string_view mark, const LayoutGrid& working,
                             int16_t row_bound, int16_t column_count,
                             int16_t& shift_row, int16_t& foreign_row,
                             int16_t& foreign_column) {
  MarkBlock block;
  if (!FindMarkBlock(mark, working, row_bound, column_count, block)) return 0;

  // The lowest block row with a foreign cell counts; within a row, the
  // leftmost foreign cell.
  int16_t row = 0;
  int16_t column = 0;
  // The row loop runs on after a hit, so a lower row replaces a higher one; the break leaves only
  // the column loop and thereby keeps the leftmost cell.
  for (int16_t r = block.first_row; r <= block.last_row; ++r) {
    for (int16_t c = block.first_column; c <= block.last_column; ++c) {
      if (!IsForeign(working.Cell(r, c), mark)) continue;
      row = r;
      column = c;
      break;
    }
  }
  // Rows count from 1, so 0 can stand for no foreign cell.
  if (row == 0) return 0;

  for (int32_t c = column + 1; c <= block.last_column; ++c) {
    if (working.Cell(row, c) == mark) {
      shift_row = row;
      return 1;
    }
  }
  foreign_row = row;
  foreign_column = column;
  return 2;
}

void ShiftOtherMarkRows(std::string_view mark, LayoutGrid& working,
                        int16_t row_bound, int16_t& column_count,
                        int16_t kept_row) {
  for (int16_t r = 1; r <= row_bound; ++r) {
    if (r == kept_row) continue;
    for (int16_t c = 1; c <= column_count; ++c) {
      if (working.Cell(r, c) != mark) continue;
      InsertEmptyCell(working, column_count, r, c);
      // The mark now stands in column c + 1; without the break the scan would meet it again and
      // push it on.
      break;
    }
  }
}

void InsertEmptyCell(LayoutGrid& working, int16_t& column_count, int16_t row,
                     int16_t column) {
  // Guarantees that the loop below meets an empty cell, at the latest in the added column, before
  // the row ends.
  if (!HasEmptyCellAfter(working, column_count, row, column)) {
    GrowByOneColumn(working, column_count);
  }
  std::string carried = working.Cell(row, column);
  // Each cell's text is set aside before the carried one takes its place. Inserting at column 1 of
  // "12, 31, empty" puts 12 into column 2, then 31 into column 3, and there clears column 1. The
  // starting cell keeps its text until that moment, as carried began as a copy.
  for (int32_t c = column; c < column_count; ++c) {
    std::string aside = std::move(working.Cell(row, c + 1));
    working.Cell(row, c + 1) = std::move(carried);
    if (aside.empty()) {
      working.Cell(row, column).clear();
      return;
    }
    carried = std::move(aside);
  }
}

int16_t FindUsedColumnBound(const LayoutGrid& working, int16_t row_bound) {
  int16_t bound = 0;
  for (int16_t r = 1; r <= row_bound; ++r) {
    // Each row is scanned from the right and only beyond the best column so far: once a row has
    // given 5, the next stops after column 6.
    for (int16_t c = working.LastColumn(); c > bound; --c) {
      if (!working.Cell(r, c).empty()) {
        bound = c;
        break;
      }
    }
  }
  return bound;
}

}  // namespace kovdgm
