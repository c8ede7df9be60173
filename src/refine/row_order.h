// Rows that cross little: the order of the nodes within each layer and lane
// band, by barycentre sweeps as layered drawing does, then an exchange of
// neighbours where that crosses less.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/plan_graph.h"

namespace kovdgm {

// The nodes of each layer (index 0 unused) from top to bottom: band by
// band, within a band in the order chosen.
using LayerOrder = std::vector<std::vector<int32_t>>;

// Adds a slot node in every layer a kept flow passes over (in the band of
// the flow's origin) and returns the segments between adjacent layers that
// the kept flows are made of, each from its left end.
std::vector<PlanEdge> SplitLongFlows(PlanGraph& graph,
                                     const std::vector<bool>& loop_returns);

// The order of every layer's nodes. It starts from the steps' rows (band,
// then row, then column; a slot node from its flow's origin) and keeps the
// order with the fewest crossings of `segments` met over alternate sweeps
// down and up the layers, each sorting a band's nodes by the mean position
// of their neighbours in the layer before; then neighbours in a band swap
// while that removes crossings. Equal keys keep their order, so the result
// depends on the plan alone. Given each node's path rank (StraightPaths),
// the node of the lowest rank of each layer and band stays first in its
// band, so that the main path keeps the band's top row.
LayerOrder OrderRows(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                     int32_t layer_count, const std::vector<int32_t>& path_rank = {});

// Crossings of `segments` in `order`: pairs of segments between the same
// two layers whose ends are in opposite orders.
int64_t CountCrossings(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                       const LayerOrder& order);

}  // namespace kovdgm
