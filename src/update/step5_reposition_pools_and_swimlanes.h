// Step 5 of the pass: pools and swimlanes restacked and resized to the
// measured plan, between the arrangement's measuring and writing calls.
#pragma once

#include <cstdint>
#include <vector>

#include "kovdgm/host_model.h"
#include "core/text_list.h"

namespace kovdgm {

// Stacks the pools along y from 0 in PoolList order, each as high as the
// lanes that name it (lane j is lane_heights[j], SwimlaneList position j from
// 1) and total_width + 100 wide; then stacks each pool's lanes from its top
// in SwimlaneList order, total_width wide, ending at the pool's right edge.
// Positions name the right and the bottom edge. Every pool is written before
// any lane; each item is opened, given position (2) and size (3), closed and
// the diagram saved. An item that cannot be opened is skipped and takes no
// room; the lanes of a pool that could not be opened are not written
// either. A lane whose PoolDDID names no pool is never written. PoolDDID
// texts are compared exactly.
// Overflow error for a width, height or bottom beyond the canvas;
// index-out-of-range error when lane_heights has no entry for a lane.
void RepositionPoolsAndSwimlanes(HostModel& model, int32_t diagram_id,
                                 const TextList& PoolList,
                                 const TextList& SwimlaneList,
                                 Coord total_width,
                                 const std::vector<Coord>& lane_heights);

}  // namespace kovdgm
