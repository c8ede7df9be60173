// Step 4: lays one ThreadText into the LayoutGrid as a row of cells and grows
// the placed part along the remaining connections (successors to the right,
// predecessors to the left), removing each connection once both ends stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/layout_grid.h"
#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

// PlaceThreadWithoutLanes or PlaceThreadInLanes; returns the new
// GridRowBound.
Coord PopulateTheLayoutGrid(bool hasLanes, Coord laneCount,
                              LayoutGrid& grid, TextList& ConnectionList,
                              const AffiliatedSymbolLists& affiliated,
                              const std::string& threadText);

// The thread goes into the first row that is empty in every layout column,
// entry i into column i. Room is made first: the grid widens to the thread's
// entry count, and gains a row when no row is empty. A successor of the last
// column widens the grid by one more column. Returns the last row holding a
// symbol (0 for an empty grid), which covers every placed row.
Coord PlaceThreadWithoutLanes(LayoutGrid& grid, TextList& ConnectionList,
                                const std::string& threadText);

// Widens the grid to the thread's entry count when it is longer (a later
// thread can outgrow the first), writes the lane labels into column 0, then
// puts each entry "id\p" into
// column i of lane p's free row (FindFreeLaneRows); a lane number outside 1
// to laneCount counts as lane 1. When a lane's first ten band rows are all
// taken, its entries go to the first row of its band that is free in their
// columns, else each to the first free band row of its own column, then of
// the columns to its left (nearest first), then to its right, else to the
// band's first row of a new column.
// A successor of the last column widens the grid by one column; successors
// start their search at their lane's first row. Returns the grid's last row.
// Errors: laneCount below 1 or beyond the grid's bands, an entry without a
// backslash (invalid argument).
Coord PlaceThreadInLanes(LayoutGrid& grid, TextList& ConnectionList,
                           const std::string& threadText, Coord laneCount,
                           const AffiliatedSymbolLists& affiliated);

// Removes every record whose origin and destination both stand in rows 1 to
// last_row and columns 1 to last_column; the rest keep their order.
void DropPlacedConnections(TextList& ConnectionList, const LayoutGrid& grid,
                           Coord last_row, Coord last_column);

// freeRows[L], for lanes 1 to laneCount, is the first of the first ten rows
// of lane L's band that is empty in columns 1 to last_column, or 0 when none
// is. freeRows is resized to laneCount + 1; entry 0 stays 0.
void FindFreeLaneRows(Coord laneCount, Coord last_column,
                      const LayoutGrid& grid, std::vector<Coord>& freeRows);

// The first row of the band of the lane of symbol `id`, from the SwimlaneNumber
// of its first affiliated record; lane 1 when it has none.
Coord FirstRowOfSymbolLane(const AffiliatedSymbolLists& affiliated,
                             const std::string& id);

}  // namespace kovdgm
