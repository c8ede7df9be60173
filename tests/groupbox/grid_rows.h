// Test helper shared by the group box and update tests: a layout grid
// written as rows of cell texts, and a row read back the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/layout_grid.h"

namespace kovdgm::testing {

using GridRows = std::vector<std::vector<std::string>>;

// Rows 0..rows.size() and columns 0..last_column; rows[i][j] fills cell
// (i + 1, j + 1). Column 0 stays empty unless `lane_label` is given.
inline LayoutGrid GridFromRows(const GridRows& rows, Coord last_column,
                               const std::string& lane_label = "") {
  LayoutGrid grid(static_cast<Coord>(rows.size()), last_column);
  for (size_t r = 0; r < rows.size(); ++r) {
    grid.Cell(static_cast<int32_t>(r + 1), 0) = lane_label;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      grid.Cell(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1)) =
          rows[r][c];
    }
  }
  return grid;
}

// Cells 1..last column of `row`, trailing empty cells left off.
inline std::vector<std::string> RowOf(const LayoutGrid& grid, int32_t row) {
  std::vector<std::string> cells;
  for (int32_t c = 1; c <= grid.LastColumn(); ++c) {
    cells.push_back(grid.Cell(row, c));
  }
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
  return cells;
}

}  // namespace kovdgm::testing
