// Rows from the order: which row of its lane band each node of a layer
// takes, so that flows run straight on, and which way up each band reads so
// that the loop returns drawn below a row cross few flows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "refine/plan_graph.h"
#include "refine/row_order.h"

namespace kovdgm {

// The rows of each lane band that the run writes, top to bottom.
using BandRows = std::map<int16_t, std::vector<int16_t>>;

// The row of every node within its band's rows (0 for the band's first),
// layer by layer from the left: in the order given, each node as near the
// row of its left neighbours in its band as the nodes above it and the rows
// left for the nodes below it allow, so that a flow runs straight on where
// it can; a node without such a neighbour takes the next free row.
// Requires: every layer's nodes of a band fit the band's rows.
std::vector<size_t> AlignRows(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                              const LayerOrder& order, const BandRows& rows);

// A loop return between two nodes in one row is drawn below that row, from
// the column of its destination to that of its origin: the segments that
// pass from above that line to below it in between cross it. Turns each
// band upside down (every layer's order within it reversed) where that
// makes the crossings of `segments` and of those lines fewer, band by band
// from the top; ties keep the order given. Returns the rows of the order
// kept, as AlignRows gives them.
std::vector<size_t> TurnBandsForLoops(const PlanGraph& graph,
                                      const std::vector<PlanEdge>& segments,
                                      const std::vector<bool>& loop_returns,
                                      const BandRows& rows, LayerOrder& order);

}  // namespace kovdgm
