/*
 * Checks how nodes get their layers, the left-to-right columns of a flow, from small graphs
 * written as index pairs. Each plan is turned into a PlanGraph, FindLoopReturns marks the flows
 * that close a loop, and AssignFlowLayers takes those marks and writes a layer into the graph's
 * nodes. The marks must therefore be found first, and the layers are read back from the same graph
 * that was passed in.
 */
#include "refine/flow_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kovdgm {
namespace {

// Nodes named by their index, placed by the steps at (row, column); flows
// and associations as index pairs.
struct Plan {
  std::vector<std::pair<Coord, Coord>> cells;
  std::vector<std::pair<int32_t, int32_t>> flows;
  std::vector<std::pair<int32_t, int32_t>> associations = {};
  std::vector<std::pair<int32_t, int32_t>> messages = {};
};

// Keeps the order of cells and flows, so an index in the plan is the same index in the graph and
// in the expected vectors.
PlanGraph GraphOf(const Plan& plan) {
  PlanGraph graph;
  for (size_t i = 0; i < plan.cells.size(); ++i) {
    // Ids count from 1 while edges use indices from 0. Every node gets band 1, even those at row
    // 21, and layer 0 until layers are assigned.
    graph.nodes.push_back(PlanNode{std::to_string(i + 1), 1, plan.cells[i].first,
                                   plan.cells[i].second, 0});
  }
  for (auto [from, to] : plan.flows) graph.flows.push_back({from, to});
  for (auto [from, to] : plan.associations) graph.associations.push_back({from, to});
  for (auto [from, to] : plan.messages) graph.messages.push_back({from, to});
  return graph;
}

std::vector<int32_t> Layers(const PlanGraph& graph) {
  std::vector<int32_t> layers;
  for (const PlanNode& node : graph.nodes) layers.push_back(node.layer);
  return layers;
}

struct Case {
  const char* name;
  Plan plan;
  // One mark per flow, in the order of plan.flows; true means the flow is set aside as a loop
  // return.
  std::vector<bool> loop_returns;
  // One layer per node, in the order of plan.cells, counted from 1.
  std::vector<int32_t> layers;
  bool message_starts_after_senders = true;
};

TEST(FlowLayers, EveryKeptFlowRunsRightAndNoLayerStaysEmpty) {
  // In the split and join, node 4 is fed from layers 3 and 2, so it lands in 4. In the later
  // thread, node 5 must precede node 3 in layer 4, so nodes 4 and 5 take 2 and 3 instead of 1 and
  // 2.
  const std::vector<Case> cases = {
      {"chain placed out of order", {{{1, 3}, {1, 1}, {1, 2}}, {{0, 1}, {1, 2}}},
       {false, false}, {1, 2, 3}},
      {"split and join: the join after the longer branch",
       {{{1, 1}, {1, 2}, {1, 3}, {2, 2}, {1, 4}}, {{0, 1}, {1, 2}, {2, 4}, {0, 3}, {3, 4}}},
       {false, false, false, false, false}, {1, 2, 3, 2, 4}},
      {"a loop back to the gateway is the one flow set aside",
       {{{1, 1}, {1, 2}, {1, 3}, {1, 4}}, {{0, 1}, {1, 2}, {2, 1}, {2, 3}}},
       {false, false, true, false}, {1, 2, 3, 4}},
      {"a later thread starts just before the flow it joins",
       {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}},
        {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 3}}},
       {false, false, false, false, false}, {1, 2, 3, 4, 2, 3}},
      {"a branch of a gateway does not move off its gateway",
       {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}},
        {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {4, 3}}},
       {false, false, false, false, false}, {1, 2, 3, 4, 2}},
      {"a loop with no way in keeps the steps' first node first",
       {{{1, 2}, {1, 1}}, {{0, 1}, {1, 0}}}, {true, false}, {2, 1}},
      {"a pool's message start comes after the message's sender",
       {{{1, 1}, {1, 2}, {1, 3}, {21, 1}, {21, 2}},
        {{0, 1}, {1, 2}, {3, 4}},
        {},
        {{1, 3}, {4, 2}}},
       {false, false, false}, {1, 2, 3, 3, 4}},
      {"without, the pool starts at its left and the message bends",
       {{{1, 1}, {1, 2}, {1, 3}, {21, 1}, {21, 2}},
        {{0, 1}, {1, 2}, {3, 4}},
        {},
        {{1, 3}, {4, 2}}},
       {false, false, false}, {1, 2, 3, 1, 2}, false},
      {"a message into a node a flow enters, or back to its own sender, moves nothing",
       {{{1, 1}, {1, 2}, {21, 1}, {21, 2}},
        {{0, 1}, {2, 3}},
        {},
        {{0, 3}, {3, 2}}},
       {false, false}, {1, 2, 1, 2}},
      {"an artifact takes its partner's layer; a lone symbol its column, closed up",
       {{{1, 1}, {1, 2}, {2, 9}, {2, 40}}, {{0, 1}}, {{2, 1}}}, {false}, {1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    PlanGraph graph = GraphOf(c.plan);
    const std::vector<bool> loop_returns = FindLoopReturns(graph);
    EXPECT_EQ(loop_returns, c.loop_returns) << c.name;
    AssignFlowLayers(graph, loop_returns, c.message_starts_after_senders);
    EXPECT_EQ(Layers(graph), c.layers) << c.name;
  }
}

TEST(FlowLayers, LongCyclicChainsNeitherRecurseNorLoop) {
  // A ring of 20,000 nodes: a recursive walk would run out of stack.
  Plan plan;
  constexpr int32_t kNodes = 20000;
  for (int32_t i = 0; i < kNodes; ++i) {
    plan.cells.emplace_back(1, static_cast<Coord>(1 + i % 30000));
    // The remainder makes the last flow run from 19,999 back to 0, closing the ring.
    plan.flows.emplace_back(i, (i + 1) % kNodes);
  }
  PlanGraph graph = GraphOf(plan);
  const std::vector<bool> loop_returns = FindLoopReturns(graph);
  EXPECT_EQ(std::count(loop_returns.begin(), loop_returns.end(), true), 1);
  // The flow set aside must be the closing one, which leaves node 0, in the leftmost column, as
  // the start.
  EXPECT_TRUE(loop_returns.back());
  // Without the closing flow the ring is a plain chain with one node per layer, so the returned
  // layer count equals the node count.
  EXPECT_EQ(AssignFlowLayers(graph, loop_returns), kNodes);
}

}  // namespace
}  // namespace kovdgm
