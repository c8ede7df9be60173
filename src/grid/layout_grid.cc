// The layout grid: bounds-checked cells, the occupancy index, the first cell
// of an id, and re-dimensioning that keeps rows from 1.
#include "grid/layout_grid.h"

#include <algorithm>

#include "core/layout_error.h"

namespace kovdgm {
namespace {

// Stands for the cells of a text the grid doesn't hold. It lives as long as the program, so
// CellsOf can return a reference to it, and it is also the empty list that new index entries are
// copied from.
const std::vector<CellPosition> kNoCells;

// Columns held beyond the last one when a grid is made: placements widen
// their grid a column or two at a time.
constexpr size_t kSpareColumns = 4;

// Zero passes: row 0 and column 0 exist in every grid, so bounds 0, 0 still give one cell.
void RequireBounds(Coord last_row, Coord last_column) {
  if (last_row < 0 || last_column < 0) {
    ThrowIndexOutOfRange("grid bounds " + std::to_string(last_row) + ", " +
                         std::to_string(last_column) + " are negative");
  }
}

}  // namespace

LayoutGrid::LayoutGrid(Coord last_row, Coord last_column) {
  Recreate(last_row, last_column);
}

// Cells lie row after row in one array, `stride_` apart, with the spare columns at the end of each
// row. With last column 10 the stride is 15, so cell (2, 3) is element 33.
void LayoutGrid::Recreate(Coord last_row, Coord last_column) {
  RequireBounds(last_row, last_column);
  last_row_ = last_row;
  last_column_ = last_column;
  stride_ = static_cast<size_t>(last_column) + 1 + kSpareColumns;
  // Made empty in place rather than copied from an empty text, cell by cell.
  cells_.clear();
  cells_.resize(static_cast<size_t>(last_row + 1) * stride_);
  occupancy_.clear();
  // With every cell empty, the cleared index is already complete.
  index_valid_ = true;
}

// Keeps the cells that fit both the old and the new bounds, except row 0, which comes out empty on
// either path. Negative bounds throw before anything is touched.
void LayoutGrid::Resize(Coord last_row, Coord last_column) {
  RequireBounds(last_row, last_column);
  const Coord kept_rows = std::min(last_row, last_row_);
  const Coord kept_columns = std::min(last_column, last_column_);
  const bool shrinks = last_row < last_row_ || last_column < last_column_;
  // A grid made with last column 10 has stride 15 and widens in place up to column 14; column 15
  // needs 16 cells a row, so the stride becomes max(16, 22) = 22.
  if (static_cast<size_t>(last_column) + 1 > stride_) {
    // Half as much room again at least, so that widening one column at a
    // time moves the cells only now and then.
    const size_t stride = std::max(static_cast<size_t>(last_column) + 1,
                                   stride_ + stride_ / 2);
    std::vector<std::string> cells(static_cast<size_t>(last_row + 1) * stride);
    for (Coord r = 1; r <= kept_rows; ++r) {
      for (Coord c = 0; c <= kept_columns; ++c) {
        // `stride_` must stay the old stride until this loop is done, since it locates the source
        // cells.
        std::string& cell = cells_[r * stride_ + c];
        if (!cell.empty()) cells[r * stride + c] = std::move(cell);
      }
    }
    cells_ = std::move(cells);
    stride_ = stride;
  } else {
    for (Coord c = 0; c <= last_column_; ++c) cells_[c].clear();
    for (Coord r = 1; r <= kept_rows; ++r) {
      // Dropped columns turn into spare ones and must be empty, or a later widening in place would
      // bring their old texts back.
      for (Coord c = last_column + 1; c <= last_column_; ++c) {
        cells_[r * stride_ + c].clear();
      }
    }
    cells_.resize(static_cast<size_t>(last_row + 1) * stride_);
  }
  last_row_ = last_row;
  last_column_ = last_column;
  // Growing moves no layout cell; dropped cells leave the index stale.
  if (shrinks) index_valid_ = false;
}

// Keeps a valid index in step with the cell, so lookups between writes need no rebuild. Row 0 and
// column 0 are never indexed, and a stale index is left for CellsOf to rebuild.
void LayoutGrid::Set(int32_t row, int32_t column, std::string_view text) {
  std::string& cell = cells_[IndexOf(row, column)];
  if (cell == text) return;
  if (index_valid_ && row >= 1 && column >= 1) {
    const CellPosition position{static_cast<Coord>(row),
                                static_cast<Coord>(column)};
    if (!cell.empty()) {
      // A valid index lists every filled layout cell, so this lookup can't miss. The list may end
      // up empty but keeps its entry.
      std::vector<CellPosition>& old_cells = occupancy_.find(cell)->second;
      old_cells.erase(
          std::lower_bound(old_cells.begin(), old_cells.end(), position));
    }
    if (!text.empty()) {
      auto found = occupancy_.find(text);
      if (found == occupancy_.end()) {
        found = occupancy_.emplace(std::string(text), kNoCells).first;
      }
      std::vector<CellPosition>& cells = found->second;
      cells.insert(std::lower_bound(cells.begin(), cells.end(), position),
                   position);
    }
  }
  cell.assign(text);
}

// Rebuilds a stale index first, although const. Empty cells are not indexed, so an empty text gets
// the empty list. Later writes can change the list behind the returned reference.
const std::vector<CellPosition>& LayoutGrid::CellsOf(
    std::string_view text) const {
  if (!index_valid_) IndexCells();
  auto found = occupancy_.find(text);
  return found == occupancy_.end() ? kNoCells : found->second;
}

void LayoutGrid::IndexCells() const {
  occupancy_.clear();
  // Going row by row appends positions already sorted, the order that Set's binary searches and
  // the first-cell lookups rely on.
  for (Coord r = 1; r <= last_row_; ++r) {
    for (Coord c = 1; c <= last_column_; ++c) {
      const std::string& text = cells_[r * stride_ + c];
      if (text.empty()) continue;
      auto found = occupancy_.find(text);
      if (found == occupancy_.end()) {
        found = occupancy_.emplace(text, kNoCells).first;
      }
      found->second.push_back(CellPosition{r, c});
    }
  }
  index_valid_ = true;
}

void LayoutGrid::ThrowCellOutOfRange(int32_t row, int32_t column) const {
  ThrowIndexOutOfRange("grid cell (" + std::to_string(row) + ", " +
                       std::to_string(column) + ") outside rows 0 to " +
                       std::to_string(last_row_) + " and columns 0 to " +
                       std::to_string(last_column_));
}

bool FindSymbolInGrid(const LayoutGrid& grid, std::string_view id,
                      Coord& row, Coord& column) {
  if (!id.empty()) {
    const std::vector<CellPosition>& cells = grid.CellsOf(id);
    if (cells.empty()) return false;
    row = cells.front().row;
    column = cells.front().column;
    return true;
  }
  // An empty id matches the first free cell, which the index can't tell. When nothing is found,
  // `row` and `column` keep their values.
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    for (Coord c = 1; c <= grid.LastColumn(); ++c) {
      if (grid.Cell(r, c).empty()) {
        row = r;
        column = c;
        return true;
      }
    }
  }
  return false;
}

// Fails up front as a cell-by-cell scan to these bounds would, by reading the first cell it would
// miss. For a grid of 5 rows and 3 columns and a scan to (8, 6), that is (1, 4), before (6, 1). An
// empty scan passes.
void RequireScanBounds(const LayoutGrid& grid, Coord last_row,
                       Coord last_column) {
  if (last_row < 1 || last_column < 1) return;
  if (grid.LastRow() < 1) grid.Cell(1, 1);
  if (last_column > grid.LastColumn()) grid.Cell(1, grid.LastColumn() + 1);
  if (last_row > grid.LastRow()) grid.Cell(grid.LastRow() + 1, 1);
}

// Stops at the first empty cell, so bounds beyond the grid matter only when all cells before them
// are filled.
bool HasFreeCell(const LayoutGrid& grid, Coord last_row,
                 Coord last_column) {
  for (Coord r = 1; r <= last_row; ++r) {
    for (Coord c = 1; c <= last_column; ++c) {
      if (grid.Cell(r, c).empty()) return true;
    }
  }
  return false;
}

bool StandsWithin(const LayoutGrid& grid, std::string_view id,
                  Coord last_row, Coord last_column) {
  if (id.empty()) return HasFreeCell(grid, last_row, last_column);
  for (const CellPosition& cell : grid.CellsOf(id)) {
    if (cell.row > last_row) return false;  // later cells lie lower still
    // A cell too far right doesn't settle it: with bounds 5, 5 and the id at (2, 7) and (4, 3),
    // the second cell counts.
    if (cell.column <= last_column) return true;
  }
  return false;
}

// Column 0 is left out, so a row holding just a lane label is empty. With no columns to look at,
// the answer is true before the row is even checked.
bool LayoutGrid::RowIsEmpty(int32_t row, int32_t last_column) const {
  if (last_column < 1) return true;
  if (row < 0 || row > last_row_) ThrowCellOutOfRange(row, 1);
  const std::string* cells = cells_.data() + static_cast<size_t>(row) * stride_;
  const int32_t within = std::min<int32_t>(last_column, last_column_);
  for (int32_t c = 1; c <= within; ++c) {
    if (!cells[c].empty()) return false;
  }
  // Thrown only after the existing columns proved empty, as reading cell by cell would: in a grid
  // ending at column 4, asking up to 6 gives false if column 2 is filled and otherwise fails at
  // column 5.
  if (last_column > last_column_) ThrowCellOutOfRange(row, last_column_ + 1);
  return true;
}

bool RowIsEmpty(const LayoutGrid& grid, Coord row, Coord last_column) {
  return grid.RowIsEmpty(row, last_column);
}

void ResizeGrid(LayoutGrid& grid, Coord last_row, Coord last_column) {
  grid.Resize(last_row, last_column);
}

}  // namespace kovdgm
