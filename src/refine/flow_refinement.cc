// Columns from the flow and rows that cross little, written into the plan.
#include "refine/flow_refinement.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <map>
#include <vector>

#include "core/numbers.h"
#include "refine/flow_columns.h"
#include "refine/loose_nodes.h"
#include "refine/plan_graph.h"
#include "refine/row_alignment.h"
#include "refine/row_order.h"
#include "refine/straight_paths.h"

namespace kovdgm {
namespace {

BandRows BandRowsOf(const PlacedPlan& plan) {
  BandRows rows;
  const Coord last_row = plan.hasLanes ? plan.GridRowBound : plan.grid.LastRow();
  for (Coord r = 1; r <= last_row; ++r) {
    const Coord band =
        plan.hasLanes ? TextTo16(plan.grid.Cell(r, 0), "lane label") : 1;
    rows[band].push_back(r);
  }
  return rows;
}

// True when every layer's nodes of a band fit the band's rows.
bool FitsBands(const PlanGraph& graph, const LayerOrder& order, const BandRows& rows) {
  for (const auto& layer : order) {
    std::map<Coord, size_t> taken;
    for (int32_t v : layer) {
      const Coord band = graph.nodes[v].band;
      auto found = rows.find(band);
      if (found == rows.end() || ++taken[band] > found->second.size()) return false;
    }
  }
  return true;
}

LayerOrder WithoutSlots(const PlanGraph& graph, LayerOrder order) {
  for (auto& layer : order) {
    std::erase_if(layer, [&](int32_t v) { return graph.nodes[v].id.empty(); });
  }
  return order;
}

// Clears the plan and writes every node into its layer's column, at its
// aligned row of its band; slot nodes keep their row free.
void WritePlan(PlacedPlan& plan, const PlanGraph& graph, const LayerOrder& order,
               const std::vector<size_t>& slot, const BandRows& rows, int32_t layer_count) {
  LayoutGrid& grid = plan.grid;
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    for (Coord c = 1; c <= grid.LastColumn(); ++c) grid.Set(r, c, "");
  }
  const Coord columns = Checked16(layer_count, "refined column count");
  Coord lowest = 1;
  ResizeGrid(grid, grid.LastRow(), columns);
  for (Coord layer = 1; layer <= columns; ++layer) {
    for (int32_t v : order[layer]) {
      const PlanNode& node = graph.nodes[v];
      const Coord row = rows.at(node.band)[slot[v]];
      if (node.id.empty()) continue;
      grid.Set(row, layer, node.id);
      lowest = std::max(lowest, row);
    }
  }
  plan.GridColumnBound = columns;
  if (plan.hasLanes) return;
  ResizeGrid(grid, lowest, columns);
  plan.GridRowBound = lowest;
}

// How far the rows of `paths` leave straight lines in `order`: the rows
// between each node and the node before it on its path, summed; 0 where the
// order does not fit the bands.
int64_t RowSteps(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                 const LayerOrder& order, const BandRows& rows, const StraightPaths& paths) {
  if (paths.leader.empty() || !FitsBands(graph, order, rows)) return 0;
  const std::vector<size_t> slot = AlignRows(graph, segments, order, rows, paths.leader);
  int64_t steps = 0;
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    const int32_t leader = paths.leader[v];
    if (leader < 0) continue;
    steps += std::abs(static_cast<int64_t>(slot[v]) - static_cast<int64_t>(slot[leader]));
  }
  return steps;
}

// The paths to keep straight whose order crosses least, then keeps them
// straightest: the longest by symbols, else by the steps' rows, else none
// (every node free to move).
StraightPaths StraightestOrder(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                               int32_t layer_count, const BandRows& rows) {
  StraightPaths best;
  std::pair<int64_t, int64_t> fewest{INT64_MAX, INT64_MAX};
  for (PathWays ways : {PathWays::kMostSymbols, PathWays::kStepsRows}) {
    StraightPaths paths = FindStraightPaths(graph, segments, ways);
    const LayerOrder order = OrderRows(graph, segments, layer_count, paths.rank);
    const std::pair<int64_t, int64_t> score{CountCrossings(graph, segments, order),
                                            RowSteps(graph, segments, order, rows, paths)};
    if (score < fewest) {
      fewest = score;
      best = std::move(paths);
    }
  }
  if (CountCrossings(graph, segments, OrderRows(graph, segments, layer_count)) < fewest.first) {
    return {};
  }
  return best;
}

}  // namespace

void FlowRefinement::Refine(PlacedPlan& plan) {
  PlanGraph graph;
  if (!CollectPlanNodes(plan, graph) || graph.nodes.empty()) return;
  ReadPlanConnections(plan.model, plan.diagramId, graph);
  const std::vector<bool> loop_returns = FindLoopReturns(graph);
  const int32_t layer_count = SpreadLooseNodes(
      graph, AssignFlowLayers(graph, loop_returns, message_starts_after_senders_));
  const std::vector<PlanEdge> segments = SplitLongFlows(graph, loop_returns);
  const BandRows rows = BandRowsOf(plan);
  const StraightPaths paths = StraightestOrder(graph, segments, layer_count, rows);
  LayerOrder order = OrderRows(graph, segments, layer_count, paths.rank);
  if (!FitsBands(graph, order, rows)) {
    order = WithoutSlots(graph, std::move(order));
    if (!FitsBands(graph, order, rows)) return;
  }
  const std::vector<size_t> slots = AlignRows(graph, segments, order, rows, paths.leader);
  WritePlan(plan, graph, order, slots, rows, layer_count);
}

}  // namespace kovdgm
