// After the refined layout of a diagram: the drawing closed up to the room
// its content needs.
#pragma once

#include "store/diagram_store.h"

namespace kovdgm::host {

// Room the compaction leaves, in diagram units.
inline constexpr int32_t kShapeGapX = 40;   // between two shapes side by side
inline constexpr int32_t kShapeGapY = 20;   // between two shapes one above the other
inline constexpr int32_t kBandMarginY = 20; // above and below a lane's content
inline constexpr int32_t kBandMarginX = 30; // right of a pool's content
inline constexpr int32_t kEmptyBandHeight = 60;

// The widest empty strips left between shapes.
struct CompactionGaps {
  double across = kShapeGapX;
  double down = kShapeGapY;
};

// The layout stands every symbol in a cell of a grid of fixed pitch, shared
// by all pools, so the drawing is far larger than its content. This moves
// the symbols, without changing their order, so that no gap between them is
// wider than needed: across each pool (pools joined by message flows
// together, so that those flows keep their lines) every empty strip wider
// than `gaps.across` between the shapes and the events on their borders
// narrows to `gaps.across`, and down each lane every empty strip taller
// than `gaps.down` between those and the names below them narrows to
// `gaps.down` (a name wider than its symbol reaches into the gaps beside).
// A gap that a named sequence flow crosses on one short line, from a symbol
// to the next one level with it, keeps room for the name. Lanes shrink to
// their content and margins, pools to their lanes, and pools stay stacked
// in their order. A group box is fitted around what it frames, 20 units
// clear of it and room for its name above. A diagram with a group box that frames nothing, or whose
// bands overlap, is left as it is.
void CompactDrawing(Diagram& diagram, const CompactionGaps& gaps = {});

}  // namespace kovdgm::host
