// Group boxes in the layout grid: the cells of framed symbols become the
// box's marks, and each box's block is then made free of foreign cells.
// Runs once per pass, after every thread and orphan has been placed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "grid/layout_grid.h"
#include "core/text_list.h"

namespace kovdgm {

// Every group box may take this many fitting steps, and the working grid
// gets this many extra columns to push foreign cells into.
inline constexpr Coord kGroupBoxFittingSteps = 20;

// The GroupBoxMark of a box: "GB" followed by its id text ("GB57").
std::string GroupBoxMark(std::string_view group_box_id);

// Overwrites with the box's mark every cell in rows 1..row_bound and columns
// 1..column_bound that holds the id of a symbol the box frames (records of
// EmbeddedSymbolList whose ParentSymbolDDID equals `group_box_id` exactly).
// Requires: the bounds lie within the grid (else index-out-of-range error).
void MarkEmbeddedSymbolCells(const TextList& EmbeddedSymbolList,
                             std::string_view group_box_id, LayoutGrid& grid,
                             Coord row_bound, Coord column_bound);

// Makes each box's block (the rectangle around its marks) free of foreign
// cells, working on a copy of the grid with 20 extra columns, up to 20 steps
// per box in GroupBoxList order. The grid is replaced by rows 0..row_bound
// and columns 0..N, where N, the returned new column bound, is the largest
// column holding a non-empty cell in rows 1..row_bound (0 when none), so no
// placed cell is lost. Overflow error when column_bound + 20 passes the
// canvas.
Coord FitGroupBoxesInGrid(const TextList& GroupBoxList, LayoutGrid& grid,
                            Coord row_bound, Coord column_bound);

// Examines the block of `mark` in rows 1..row_bound, columns
// 1..column_count. Returns 0 when the mark is absent or the block holds no
// foreign cell (a text that is neither the mark nor empty). Otherwise the
// lowest block row with a foreign cell counts, with its leftmost foreign
// cell (F, K): returns 1 and sets `shift_row` = F when a mark stands right
// of K in row F within the block's columns, else returns 2 and sets
// `foreign_row` = F and `foreign_column` = K. Out-values are set only then.
Coord ExamineGroupBoxBlock(std::string_view mark, const LayoutGrid& working,
                             Coord row_bound, Coord column_count,
                             Coord& shift_row, Coord& foreign_row,
                             Coord& foreign_column);

// In every row 1..row_bound but `kept_row`, inserts an empty cell at the
// row's first mark, so that the box's marks there move one column right.
// `column_count` follows the working grid when InsertEmptyCell widens it.
void ShiftOtherMarkRows(std::string_view mark, LayoutGrid& working,
                        Coord row_bound, Coord& column_count,
                        Coord kept_row);

// Empties cell (row, column) by moving it and the cells to its right one
// column on, as far as the first empty cell, which is used up. When no cell
// right of `column` up to `column_count` is empty, the working grid first
// grows by one column (row 0 and column 0 kept) and `column_count` with it,
// so that nothing falls off the grid. Requires: column_count is the working
// grid's last column.
void InsertEmptyCell(LayoutGrid& working, Coord& column_count, Coord row,
                     Coord column);

// The largest column, from 1 to the working grid's last column, that holds
// a non-empty cell in any row 1..row_bound; 0 when there is none.
Coord FindUsedColumnBound(const LayoutGrid& working, Coord row_bound);

}  // namespace kovdgm
