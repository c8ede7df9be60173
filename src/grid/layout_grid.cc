// The layout grid: bounds-checked cells, the first cell of an id, and
// re-dimensioning that keeps rows from 1.
#include "grid/layout_grid.h"

#include <algorithm>

#include "core/layout_error.h"

namespace kovdgm {

LayoutGrid::LayoutGrid(int16_t last_row, int16_t last_column) {
  Recreate(last_row, last_column);
}

void LayoutGrid::Recreate(int16_t last_row, int16_t last_column) {
  if (last_row < 0 || last_column < 0) {
    ThrowIndexOutOfRange("grid bounds " + std::to_string(last_row) + ", " +
                         std::to_string(last_column) + " are negative");
  }
  last_row_ = last_row;
  last_column_ = last_column;
  cells_.assign(static_cast<size_t>(last_row + 1) * (last_column + 1),
                std::string());
}

void LayoutGrid::ThrowCellOutOfRange(int32_t row, int32_t column) const {
  ThrowIndexOutOfRange("grid cell (" + std::to_string(row) + ", " +
                       std::to_string(column) + ") outside rows 0 to " +
                       std::to_string(last_row_) + " and columns 0 to " +
                       std::to_string(last_column_));
}

bool FindSymbolInGrid(const LayoutGrid& grid, std::string_view id,
                      int16_t& row, int16_t& column) {
  for (int16_t r = 1; r <= grid.LastRow(); ++r) {
    for (int16_t c = 1; c <= grid.LastColumn(); ++c) {
      if (grid.Cell(r, c) == id) {
        row = r;
        column = c;
        return true;
      }
    }
  }
  return false;
}

bool RowIsEmpty(const LayoutGrid& grid, int16_t row, int16_t last_column) {
  for (int16_t c = 1; c <= last_column; ++c) {
    if (!grid.Cell(row, c).empty()) return false;
  }
  return true;
}

void ResizeGrid(LayoutGrid& grid, int16_t last_row, int16_t last_column) {
  LayoutGrid resized(last_row, last_column);
  int16_t rows = std::min(last_row, grid.LastRow());
  int16_t columns = std::min(last_column, grid.LastColumn());
  for (int16_t r = 1; r <= rows; ++r) {
    for (int16_t c = 0; c <= columns; ++c) {
      resized.Cell(r, c) = std::move(grid.Cell(r, c));
    }
  }
  grid = std::move(resized);
}

}  // namespace kovdgm
