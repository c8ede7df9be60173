// Removal of the grid's empty rows before the write-back. The first row of
// every band of 20 that is empty keeps a filler ("X"), so an empty lane keeps
// one row; lane labels in column 0 move with their rows.
#pragma once

#include <cstdint>

#include "grid/layout_grid.h"

namespace kovdgm {

// A row is empty when its cells in columns 1 to columnBound are all empty.
// Writes "X" into column 1 of rows 1, 21, 41 ... up to rowBound that are
// empty, then removes every empty row among 1 to rowBound, keeping the order
// of the rest. When a row was removed the grid ends with rows 0 to the new
// bound and columns 0 to columnBound (row 0 empty); otherwise it keeps its
// bounds. Lowers rowBound in place and returns its new value.
// Errors: columnBound below 1 or beyond the grid's last column, rowBound
// beyond its last row (invalid argument).
Coord CompactGridRows(LayoutGrid& grid, Coord& rowBound,
                        Coord columnBound);

}  // namespace kovdgm
