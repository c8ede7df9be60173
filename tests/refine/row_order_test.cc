#include "refine/row_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovdgm {
namespace {

PlanNode Node(Coord band, Coord row, int32_t layer) {
  return PlanNode{std::to_string(layer) + "/" + std::to_string(row), band, row, 1, layer};
}

// Two chains over three layers whose steps' rows cross between every pair
// of layers: a above b in layer 1, below it in 2, above again in 3.
PlanGraph TwistedChains(Coord band_of_b) {
  PlanGraph graph;
  graph.nodes = {Node(1, 1, 1), Node(1, 2, 2), Node(1, 1, 3),
                 Node(band_of_b, 2, 1), Node(band_of_b, 1, 2), Node(band_of_b, 2, 3)};
  graph.flows = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
  return graph;
}

TEST(RowOrder, UntwistsChainsWithinABand) {
  PlanGraph graph = TwistedChains(1);
  const std::vector<bool> loop_returns(graph.flows.size(), false);
  const std::vector<PlanEdge> segments = SplitLongFlows(graph, loop_returns);
  const LayerOrder starting = {{}, {0, 3}, {4, 1}, {2, 5}};
  EXPECT_EQ(CountCrossings(graph, segments, starting), 2);
  const LayerOrder order = OrderRows(graph, segments, 3);
  EXPECT_EQ(CountCrossings(graph, segments, order), 0);
  EXPECT_EQ(order, OrderRows(graph, segments, 3)) << "the same plan gives the same order";
}

TEST(RowOrder, NeverMovesANodeOutOfItsBand) {
  // With b in the band below, the twist cannot be undone by mixing bands.
  PlanGraph graph = TwistedChains(2);
  const std::vector<bool> loop_returns(graph.flows.size(), false);
  const std::vector<PlanEdge> segments = SplitLongFlows(graph, loop_returns);
  const LayerOrder order = OrderRows(graph, segments, 3);
  for (size_t layer = 1; layer < order.size(); ++layer) {
    ASSERT_EQ(order[layer].size(), 2u);
    EXPECT_EQ(graph.nodes[order[layer][0]].band, 1) << "layer " << layer;
    EXPECT_EQ(graph.nodes[order[layer][1]].band, 2) << "layer " << layer;
  }
  EXPECT_EQ(CountCrossings(graph, segments, order), 0);
}

TEST(RowOrder, LongFlowsKeepASlotInEveryLayerTheyPass) {
  PlanGraph graph;
  graph.nodes = {Node(1, 1, 1), Node(1, 1, 2), Node(1, 1, 3), Node(1, 1, 4),
                 Node(2, 1, 1)};
  graph.flows = {{0, 1}, {1, 2}, {2, 3}, {4, 3}, {3, 0}};
  const std::vector<PlanEdge> segments = SplitLongFlows(graph, {false, false, false, false, true});
  // 4 -> 3 passes layers 2 and 3: two slots in its origin's band; the loop
  // return is no segment.
  ASSERT_EQ(graph.nodes.size(), 7u);
  EXPECT_TRUE(graph.nodes[5].id.empty());
  EXPECT_EQ(graph.nodes[5].band, 2);
  EXPECT_EQ(graph.nodes[5].layer, 2);
  EXPECT_EQ(graph.nodes[6].layer, 3);
  EXPECT_EQ(segments.size(), 6u);
}

}  // namespace
}  // namespace kovdgm
