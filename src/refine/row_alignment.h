// Rows from the order: which row of its lane band each node of a layer
// takes, so that flows run straight on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "refine/plan_graph.h"
#include "refine/row_order.h"

namespace kovdgm {

// The rows of each lane band that the run writes, top to bottom.
using BandRows = std::map<Coord, std::vector<Coord>>;

// The row of every node within its band's rows (0 for the band's first),
// layer by layer from the left: in the order given, each node as near the
// row of its left neighbours in its band as the nodes above it and the rows
// left for the nodes below it allow, so that a flow runs straight on where
// it can; a node without such a neighbour takes the next free row. A node
// with a leader (StraightPaths) keeps to its leader's row rather than to
// the middle of its left neighbours'.
// Requires: every layer's nodes of a band fit the band's rows.
std::vector<size_t> AlignRows(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                              const LayerOrder& order, const BandRows& rows,
                              const std::vector<int32_t>& leader = {});

}  // namespace kovdgm
