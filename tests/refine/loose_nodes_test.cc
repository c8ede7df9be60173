#include "refine/loose_nodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "refine/flow_columns.h"

namespace kovdgm {
namespace {

// A chain of `chain` nodes in row 1 and `loose` nodes the steps stacked
// one a row below it, in column 1: the flow's layers assigned as the
// refinement does, then the loose nodes dealt out.
PlanGraph ChainAndLoose(int chain, int loose) {
  PlanGraph graph;
  for (int i = 0; i < chain; ++i) {
    graph.nodes.push_back({std::to_string(i + 1), 1, 1, static_cast<Coord>(i + 1), 0});
    if (i > 0) graph.flows.push_back({i - 1, i});
  }
  for (int i = 0; i < loose; ++i) {
    graph.nodes.push_back({std::to_string(chain + i + 1), 1, static_cast<Coord>(i + 2), 1, 0});
  }
  return graph;
}

std::map<int32_t, int> CountByLayer(const PlanGraph& graph) {
  std::map<int32_t, int> count;
  for (const PlanNode& node : graph.nodes) ++count[node.layer];
  return count;
}

TEST(LooseNodes, ManyAreDealtIntoABlockAsWideAsTheFlowAndAtLeastAsWideAsHigh) {
  struct Case {
    int chain, loose;
    int32_t layers;  // the block's width
  };
  for (const Case& c : {Case{3, 12, 4}, Case{6, 12, 6}, Case{2, 30, 6}}) {
    SCOPED_TRACE(std::to_string(c.chain) + " in the flow, " + std::to_string(c.loose) + " loose");
    PlanGraph graph = ChainAndLoose(c.chain, c.loose);
    const int32_t flow_layers = AssignFlowLayers(graph, FindLoopReturns(graph));
    ASSERT_EQ(flow_layers, c.chain);
    EXPECT_EQ(SpreadLooseNodes(graph, flow_layers), c.layers);
    // The flow keeps its layers, and every layer holds as many nodes as
    // any other, give or take one.
    for (int i = 0; i < c.chain; ++i) EXPECT_EQ(graph.nodes[i].layer, i + 1);
    const std::map<int32_t, int> count = CountByLayer(graph);
    EXPECT_EQ(static_cast<int32_t>(count.size()), c.layers);
    int fewest = c.loose + c.chain, most = 0;
    for (const auto& [layer, n] : count) fewest = std::min(fewest, n), most = std::max(most, n);
    EXPECT_LE(most - fewest, 1);
  }
}

TEST(LooseNodes, AFewBesideTheFlowStayWhereTheStepsPutThem) {
  // Two loose nodes beside a flow that takes two rows: no taller for them.
  PlanGraph graph = ChainAndLoose(3, 2);
  graph.nodes.push_back({"6", 1, 2, 2, 0});
  graph.flows.push_back({0, 5});
  const int32_t flow_layers = AssignFlowLayers(graph, FindLoopReturns(graph));
  const PlanGraph before = graph;
  EXPECT_EQ(SpreadLooseNodes(graph, flow_layers), flow_layers);
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    EXPECT_EQ(graph.nodes[v].layer, before.nodes[v].layer) << graph.nodes[v].id;
  }
}

}  // namespace
}  // namespace kovdgm
