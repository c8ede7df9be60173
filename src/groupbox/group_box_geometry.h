// Group box geometry: a box's name and size for the arrangement, the
// collapse of its marks to one anchor cell, and the framed symbols that
// follow their box once the arrangement has moved it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "grid/layout_grid.h"
#include "kovdgm/host_model.h"
#include "core/text_list.h"

namespace kovdgm {

// The GroupBoxList record whose GroupBoxDDID equals `mark` without its
// leading "GB" (first match wins) gives `name` and, from its GroupBoxSizeXY,
// `width` and `height` (0 and 0 for a size text without a blank). When no
// record matches, the three are left as the caller had them.
// Requires: `mark` begins with "GB".
void LookUpGroupBox(const TextList& GroupBoxList, std::string_view mark,
                    std::string& name, Coord& width, Coord& height);

// In scan order over rows 1..row_bound and columns 1..column_bound, the first
// cell holding the box's mark gets `group_box_id` itself (the anchor) and
// every later one the filler "X". Other cells are not touched.
void CollapseGroupBoxCells(std::string_view group_box_id, LayoutGrid& grid,
                           Coord row_bound, Coord column_bound);

// The framed symbol keeps its offset from its box: x = ex + (nx - ox),
// y = ey + (ny - oy) for the embedded position (ex, ey), the box's old
// position (ox, oy) and its new one (nx, ny). A text without a blank reads
// as 0 0. Overflow error beyond the canvas.
void ComputeEmbeddedSymbolPosition(std::string_view embedded_position,
                                   std::string_view old_group_box_position,
                                   std::string_view new_group_box_position,
                                   Coord& x, Coord& y);

// For each EmbeddedSymbolList record in order: reads the box's position as
// the arrangement left it, moves the framed symbol by as much as the box
// moved (position, property 2) and places its name label (property 20) for
// the kinds that have one. A record whose box or symbol cannot be opened, or
// whose box position cannot be read, is passed over and nothing is written
// for it. A symbol framed by two boxes is written twice; the later stands.
void ArrangeEmbeddedSymbols(HostModel& model, int32_t diagram_id,
                            const TextList& EmbeddedSymbolList);

}  // namespace kovdgm
