// Removing empty rows before the write-back; an empty lane keeps one row.
#include "grid/grid_compaction.h"

#include <string>
#include <vector>

#include "core/layout_error.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

void RequireBounds(const LayoutGrid& grid, Coord rowBound,
                   Coord columnBound) {
  if (rowBound >= 0 && rowBound <= grid.LastRow() && columnBound >= 1 &&
      columnBound <= grid.LastColumn()) {
    return;
  }
  ThrowInvalidArgument("row bound " + std::to_string(rowBound) +
                       " and column bound " + std::to_string(columnBound) +
                       " do not fit a grid of rows 0 to " +
                       std::to_string(grid.LastRow()) + " and columns 0 to " +
                       std::to_string(grid.LastColumn()) +
                       " (at least one layout column is needed)");
}

}  // namespace

Coord CompactGridRows(LayoutGrid& grid, Coord& rowBound,
                        Coord columnBound) {
  RequireBounds(grid, rowBound, columnBound);
  // 1. Band fillers, by row number as the grid stands now.
  for (int32_t r = 1; r <= rowBound; r += kRowsPerLane) {
    if (RowIsEmpty(grid, static_cast<Coord>(r), columnBound)) {
      grid.Cell(r, 1) = std::string(kFillerCell);
    }
  }
  // 2. Removing the first empty row again and again, each time moving the
  // rows below it up and cutting the last, keeps exactly the non-empty rows
  // in their order; they are gathered in one sweep.
  std::vector<Coord> kept;
  for (Coord r = 1; r <= rowBound; ++r) {
    if (!RowIsEmpty(grid, r, columnBound)) kept.push_back(r);
  }
  if (kept.size() == static_cast<size_t>(rowBound)) return rowBound;
  LayoutGrid compacted(static_cast<Coord>(kept.size()), columnBound);
  for (size_t i = 0; i < kept.size(); ++i) {
    for (Coord c = 0; c <= columnBound; ++c) {
      std::string& cell = grid.Cell(kept[i], c);
      if (!cell.empty()) {
        compacted.Cell(static_cast<int32_t>(i) + 1, c) = std::move(cell);
      }
    }
  }
  grid = std::move(compacted);
  rowBound = static_cast<Coord>(kept.size());
  return rowBound;
}

}  // namespace kovdgm
