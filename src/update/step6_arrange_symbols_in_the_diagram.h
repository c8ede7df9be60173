// Step 6 of the pass: the finished grid becomes diagram coordinates. Column
// widths and row heights are measured from the symbols' and group boxes'
// sizes; then either the lanes are measured or every symbol is written back.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/layout_grid.h"
#include "kovdgm/host_model.h"
#include "core/text_list.h"

namespace kovdgm {

// Measures the grid (rows 0..LastRow, columns 0..LastColumn): every column
// and row starts at 200 and is widened to 60 more than the widest / highest
// symbol in it that exceeds 140; a group box counts in each column it spans
// with its width shared out, and in its row only when its marks lie in one.
//
// Measuring (mode 1 with has_lanes): `total_width` = the sum of the column
// widths; each row's height is added to lane_heights[lane], the lane being
// the number in the row's column 0; lanes left at 0 get 100. Nothing is
// written and the grid is unchanged. Index-out-of-range error for a lane
// label that names no index 1..lane_heights.size() - 1.
//
// Writing (any other case): collapses each box's marks to its anchor cell,
// writes every symbol's position (property 2: right and bottom edge) centred
// on (column centre + 100, row centre), each group box centred over the
// columns and rows its marks cover, places name labels (property 20), then
// refreshes and saves the diagram. Columns start at x = 100, rows at y = 0.
// A symbol that cannot be opened is skipped. The two measures are not read.
//
// Overflow error for any size, sum, centre or position beyond the canvas; a
// host call that fails as a call ends the step with that error.
void ArrangeSymbolsInTheDiagram(HostModel& model, int32_t diagram_id,
                                LayoutGrid& grid, Coord mode, bool has_lanes,
                                const TextList& GroupBoxList,
                                Coord& total_width,
                                std::vector<Coord>& lane_heights);

}  // namespace kovdgm
