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
  // All four bounds are inclusive, and they mean something only after FindMarkBlock has returned
  // true.
  Coord first_row = 0;
  Coord last_row = 0;
  Coord first_column = 0;
  Coord last_column = 0;
};

bool FindMarkBlock(std::string_view mark, const LayoutGrid& working,
                   Coord row_bound, Coord column_count, MarkBlock& block) {
  bool found = false;
  for (Coord r = 1; r <= row_bound; ++r) {
    for (Coord c = 1; c <= column_count; ++c) {
      if (working.Cell(r, c) != mark) continue;
      if (!found) {
        // The first mark sets all four edges. Rows are scanned downwards, so first_row is final
        // here, while a lower row may still widen the block to either side: marks at (2, 3) and
        // (4, 1) give rows 2 to 4, columns 1 to 3.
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

bool IsForeign(const std::string& text, std::string_view mark) {
  // Empty cells inside a block are harmless; another box's mark counts as foreign just like a
  // symbol id.
  return !text.empty() && text != mark;
}

// Copies every cell the two grids share, row 0 and column 0 included.
void CopySharedCells(const LayoutGrid& from, LayoutGrid& to) {
  Coord rows = std::min(from.LastRow(), to.LastRow());
  Coord columns = std::min(from.LastColumn(), to.LastColumn());
  for (Coord r = 0; r <= rows; ++r) {
    for (Coord c = 0; c <= columns; ++c) to.Cell(r, c) = from.Cell(r, c);
  }
}

void GrowByOneColumn(LayoutGrid& working, Coord& column_count) {
  LayoutGrid wider(working.LastRow(),
                   Add16(working.LastColumn(), 1, "working grid last column"));
  CopySharedCells(working, wider);
  working = std::move(wider);
  // InsertEmptyCell relies on column_count being the grid's last column, so the two must change
  // together.
  column_count = working.LastColumn();
}

bool HasEmptyCellAfter(const LayoutGrid& working, Coord column_count,
                       Coord row, Coord column) {
  // The cell at `column` itself does not count, since its text is what has to move. For the last
  // column the loop never runs, and the caller widens the grid.
  for (int32_t c = column + 1; c <= column_count; ++c) {
    if (working.Cell(row, c).empty()) return true;
  }
  return false;
}

// Up to 20 steps for one box; a block still not clean is left as it is.
void FitOneGroupBox(std::string_view mark, LayoutGrid& working,
                    Coord row_bound, Coord& column_count) {
  for (Coord step = 0; step < kGroupBoxFittingSteps; ++step) {
    Coord shift_row = 0;
    Coord foreign_row = 0;
    Coord foreign_column = 0;
    // The block is measured afresh in each step, because the previous insertion may have moved its
    // marks or its edges.
    Coord result =
        ExamineGroupBoxBlock(mark, working, row_bound, column_count, shift_row,
                             foreign_row, foreign_column);
    if (result == 0) return;
    if (result == 1) {
      // Example: row 1 holds the mark in column 1, row 2 a foreign cell in column 1 and the mark
      // in column 2. Moving row 1's mark to column 2 shrinks the block to column 2, which leaves
      // the foreign cell outside.
      ShiftOtherMarkRows(mark, working, row_bound, column_count, shift_row);
    } else {
      // No mark stands to the right, so the foreign cell is pushed right, one column per step,
      // until it is past the block's last column.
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
                             Coord row_bound, Coord column_bound) {
  const std::string mark = GroupBoxMark(group_box_id);
  for (const std::string& record : EmbeddedSymbolList) {
    if (KeyValue(kParentSymbolDDID, record) != group_box_id) continue;
    const std::string symbol_id = KeyValue(kEmbeddedSymbolDDID, record);
    for (Coord r = 1; r <= row_bound; ++r) {
      for (Coord c = 1; c <= column_bound; ++c) {
        // There is no early exit: if the id stands in several cells, each becomes a mark.
        if (grid.Cell(r, c) == symbol_id) grid.Cell(r, c) = mark;
      }
    }
  }
}

Coord FitGroupBoxesInGrid(const TextList& GroupBoxList, LayoutGrid& grid,
                            Coord row_bound, Coord column_bound) {
  Coord column_count =
      Add16(column_bound, kGroupBoxFittingSteps, "working grid last column");
  LayoutGrid working(row_bound, column_count);
  CopySharedCells(grid, working);

  for (const std::string& record : GroupBoxList) {
    // The boxes share one working grid and one column_count, so a later box meets the cells as
    // earlier boxes left them, including any added column.
    FitOneGroupBox(GroupBoxMark(KeyValue(kGroupBoxDDID, record)), working,
                   row_bound, column_count);
  }

  Coord new_bound = FindUsedColumnBound(working, row_bound);
  // Recreate empties the grid, so its contents come back from the working copy, cut to the used
  // columns. With column_bound 6 the copy starts with 26 columns; if the last text stands in
  // column 8, the grid ends at 8.
  grid.Recreate(row_bound, new_bound);
  CopySharedCells(working, grid);
  return new_bound;
}

Coord ExamineGroupBoxBlock(std::string_view mark, const LayoutGrid& working,
                             Coord row_bound, Coord column_count,
                             Coord& shift_row, Coord& foreign_row,
                             Coord& foreign_column) {
  MarkBlock block;
  if (!FindMarkBlock(mark, working, row_bound, column_count, block)) return 0;

  // The lowest block row with a foreign cell counts; within a row, the
  // leftmost foreign cell.
  Coord row = 0;
  Coord column = 0;
  for (Coord r = block.first_row; r <= block.last_row; ++r) {
    for (Coord c = block.first_column; c <= block.last_column; ++c) {
      if (!IsForeign(working.Cell(r, c), mark)) continue;
      row = r;
      column = c;
      // This leaves only the current row; the scan goes on, so a lower row with a foreign cell
      // replaces this find.
      break;
    }
  }
  // Block rows start at 1 or later, so 0 can stand for "no foreign cell".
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
                        Coord row_bound, Coord& column_count,
                        Coord kept_row) {
  for (Coord r = 1; r <= row_bound; ++r) {
    if (r == kept_row) continue;
    for (Coord c = 1; c <= column_count; ++c) {
      if (working.Cell(r, c) != mark) continue;
      InsertEmptyCell(working, column_count, r, c);
      // Without this break the scan would meet the same mark again one column further on and push
      // it repeatedly.
      break;
    }
  }
}

void InsertEmptyCell(LayoutGrid& working, Coord& column_count, Coord row,
                     Coord column) {
  // This guarantees an empty cell for the loop below to end on; otherwise the last carried text
  // would be lost.
  if (!HasEmptyCellAfter(working, column_count, row, column)) {
    GrowByOneColumn(working, column_count);
  }
  // Example: a row A, B, empty with column 1 to be freed. A goes to column 2 while B is set aside,
  // B goes to the empty column 3, and column 1 is cleared, giving empty, A, B.
  std::string carried = working.Cell(row, column);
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

Coord FindUsedColumnBound(const LayoutGrid& working, Coord row_bound) {
  Coord bound = 0;
  for (Coord r = 1; r <= row_bound; ++r) {
    // Going from the right and stopping at the bound found so far skips columns that could not
    // raise it: after a bound of 5, the next row is searched only down to column 6.
    for (Coord c = working.LastColumn(); c > bound; --c) {
      if (!working.Cell(r, c).empty()) {
        bound = c;
        break;
      }
    }
  }
  return bound;
}

}  // namespace kovdgm
