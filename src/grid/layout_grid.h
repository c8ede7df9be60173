// The layout plan: a two-dimensional array of cell texts indexed (row,
// column) from 0. Row 0 and column 0 are not layout cells; column 0 carries
// lane labels in diagrams with lanes. Holds no geometry.
//
// Beside the cells the grid keeps an occupancy index: for every text, the
// layout cells (rows and columns from 1) that hold it, so that the steps
// find where a symbol stands without scanning the array.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/canvas.h"
#include "core/text_hash.h"

namespace kovdgm {

inline constexpr Coord kRowsPerLane = 20;

// A layout cell; ordered as the steps scan the grid, rows first.
struct CellPosition {
  Coord row = 0;
  Coord column = 0;
  auto operator<=>(const CellPosition&) const = default;
};

class LayoutGrid {
 public:
  // Rows 0 to last_row and columns 0 to last_column, all cells empty.
  LayoutGrid() : LayoutGrid(0, 0) {}
  LayoutGrid(Coord last_row, Coord last_column);

  Coord LastRow() const { return last_row_; }
  Coord LastColumn() const { return last_column_; }

  // Index-out-of-range error outside the array's bounds.
  const std::string& Cell(int32_t row, int32_t column) const {
    return cells_[IndexOf(row, column)];
  }
  // A cell to write through. The index cannot follow such writes, so it is
  // given up and made anew at the next lookup; steps that write between
  // lookups use Set.
  std::string& Cell(int32_t row, int32_t column) {
    index_valid_ = false;
    return cells_[IndexOf(row, column)];
  }

  // True when columns 1 to `last_column` of `row` are all empty. A cell
  // outside the array is an index-out-of-range error where a look cell by
  // cell would first reach it.
  bool RowIsEmpty(int32_t row, int32_t last_column) const;

  // Writes `text` into a cell, keeping the index.
  void Set(int32_t row, int32_t column, std::string_view text);

  // Throws away every cell and re-creates the array, all cells empty.
  void Recreate(Coord last_row, Coord last_column);

  // ResizeGrid, in place: room for more columns is kept ahead, so a grid
  // that widens column by column does not move its cells each time.
  void Resize(Coord last_row, Coord last_column);

  // The layout cells holding `text`, rows 1 to the last row and columns 1
  // to the last column, in scan order (rows, then columns). Always empty
  // for the empty text: free cells are not indexed. Valid until the grid
  // changes.
  const std::vector<CellPosition>& CellsOf(std::string_view text) const;

 private:
  using Occupancy = std::unordered_map<std::string, std::vector<CellPosition>,
                                       TextHash, std::equal_to<>>;

  size_t IndexOf(int32_t row, int32_t column) const {
    if (row < 0 || row > last_row_ || column < 0 || column > last_column_) {
      ThrowCellOutOfRange(row, column);
    }
    return static_cast<size_t>(row) * stride_ + column;
  }
  [[noreturn]] void ThrowCellOutOfRange(int32_t row, int32_t column) const;
  void IndexCells() const;

  Coord last_row_ = 0;
  Coord last_column_ = 0;
  // Cells held per row: last_column_ + 1 or more. Cells past the last
  // column are always empty.
  size_t stride_ = 1;
  std::vector<std::string> cells_;
  mutable Occupancy occupancy_;
  mutable bool index_valid_ = false;
};

// First cell equal to `id`, rows 1 to the last row (outer), columns 1 to the
// last column (inner). Sets row and column on success.
bool FindSymbolInGrid(const LayoutGrid& grid, std::string_view id,
                      Coord& row, Coord& column);

// Raises the index-out-of-range error that a scan of rows 1 to last_row and
// columns 1 to last_column (rows outer) would meet first, if any: lookups
// through the index answer for such bounds as the scan did.
void RequireScanBounds(const LayoutGrid& grid, Coord last_row,
                       Coord last_column);

// True when some cell of rows 1 to last_row and columns 1 to last_column is
// empty (the cells an empty id "stands" in).
bool HasFreeCell(const LayoutGrid& grid, Coord last_row,
                 Coord last_column);

// True when `id` stands in a cell of rows 1 to last_row and columns 1 to
// last_column; for the empty id, when one of those cells is free.
bool StandsWithin(const LayoutGrid& grid, std::string_view id,
                  Coord last_row, Coord last_column);

// True when the row's cells in columns 1 to last_column are all empty;
// column 0 (lane labels) does not count.
bool RowIsEmpty(const LayoutGrid& grid, Coord row, Coord last_column);

// Re-dimensions to rows 0..last_row and columns 0..last_column. Cells (r, c)
// with r >= 1 keep their content where the old grid had them; row 0 comes
// back empty; cells beyond the new bounds are dropped.
void ResizeGrid(LayoutGrid& grid, Coord last_row, Coord last_column);

}  // namespace kovdgm
