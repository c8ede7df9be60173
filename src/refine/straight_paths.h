// The paths drawn straight along one row: the longest path through a lane
// band first, then the longest through what is left, and so on, so that a
// process's main path runs on one row and each branch on a row of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/plan_graph.h"

namespace kovdgm {

struct StraightPaths {
  // Per node: the number of its path, 0 for the longest; a lower number
  // keeps its row first.
  std::vector<int32_t> rank;
  // Per node: the node before it on its path (in the layer before, of the
  // same band), -1 for the first of a path.
  std::vector<int32_t> leader;
};

// What makes one of two paths over as many layers the longer.
enum class PathWays {
  kMostSymbols,  // the one with more symbols (fewer slots of long flows)
  kStepsRows,    // neither: the one the steps put higher decides
};

// Splits the nodes into paths along `segments` (between adjacent layers,
// within one band), each as long as the nodes not yet taken allow: over the
// most layers, then as `ways` says. Between paths of equal length, and
// between equally long ways on, the one whose nodes the steps put higher
// (then further left) comes first.
StraightPaths FindStraightPaths(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                                PathWays ways);

}  // namespace kovdgm
