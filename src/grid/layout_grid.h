// The layout plan: a two-dimensional array of cell texts indexed (row,
// column) from 0. Row 0 and column 0 are not layout cells; column 0 carries
// lane labels in diagrams with lanes. Holds no geometry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovdgm {

inline constexpr int16_t kRowsPerLane = 20;

class LayoutGrid {
 public:
  // Rows 0 to last_row and columns 0 to last_column, all cells empty.
  LayoutGrid() : LayoutGrid(0, 0) {}
  LayoutGrid(int16_t last_row, int16_t last_column);

  int16_t LastRow() const { return last_row_; }
  int16_t LastColumn() const { return last_column_; }

  // Index-out-of-range error outside the array's bounds.
  const std::string& Cell(int32_t row, int32_t column) const {
    return cells_[IndexOf(row, column)];
  }
  std::string& Cell(int32_t row, int32_t column) {
    return cells_[IndexOf(row, column)];
  }

  // Throws away every cell and re-creates the array, all cells empty.
  void Recreate(int16_t last_row, int16_t last_column);

 private:
  size_t IndexOf(int32_t row, int32_t column) const {
    if (row < 0 || row > last_row_ || column < 0 || column > last_column_) {
      ThrowCellOutOfRange(row, column);
    }
    return static_cast<size_t>(row) * (last_column_ + 1) + column;
  }
  [[noreturn]] void ThrowCellOutOfRange(int32_t row, int32_t column) const;

  int16_t last_row_ = 0;
  int16_t last_column_ = 0;
  std::vector<std::string> cells_;
};

// First cell equal to `id`, rows 1 to the last row (outer), columns 1 to the
// last column (inner). Sets row and column on success.
bool FindSymbolInGrid(const LayoutGrid& grid, std::string_view id,
                      int16_t& row, int16_t& column);

// True when the row's cells in columns 1 to last_column are all empty;
// column 0 (lane labels) does not count.
bool RowIsEmpty(const LayoutGrid& grid, int16_t row, int16_t last_column);

// Re-dimensions to rows 0..last_row and columns 0..last_column. Cells (r, c)
// with r >= 1 keep their content where the old grid had them; row 0 comes
// back empty; cells beyond the new bounds are dropped.
void ResizeGrid(LayoutGrid& grid, int16_t last_row, int16_t last_column);

}  // namespace kovdgm
