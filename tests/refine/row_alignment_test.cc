#include "refine/row_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovdgm {
namespace {

PlanNode Node(int32_t layer, int16_t band = 1) {
  return PlanNode{std::to_string(layer), band, 1, 1, layer};
}

BandRows Rows(int16_t band, int16_t count) {
  BandRows rows;
  for (int16_t r = 1; r <= count; ++r) rows[band].push_back(r);
  return rows;
}

TEST(AlignRows, AFlowRunsStraightOnFromTheRowItCameFrom) {
  PlanGraph graph;
  // a, then x above b, then c: b is pushed to the second row by x, and c
  // stays level with b instead of rising to the first row.
  graph.nodes = {Node(1), Node(2), Node(2), Node(3)};
  const std::vector<PlanEdge> segments = {{0, 2}, {2, 3}};
  const LayerOrder order = {{}, {0}, {1, 2}, {3}};
  EXPECT_EQ(AlignRows(graph, segments, order, Rows(1, 20)),
            (std::vector<size_t>{0, 0, 1, 1}));
}

TEST(AlignRows, NodesBelowKeepRoomInTheBand) {
  PlanGraph graph;
  // c wants the third row of three, but d below it needs one.
  graph.nodes = {Node(1), Node(1), Node(1), Node(2), Node(2)};
  const std::vector<PlanEdge> segments = {{2, 3}};
  const LayerOrder order = {{}, {0, 1, 2}, {3, 4}};
  EXPECT_EQ(AlignRows(graph, segments, order, Rows(1, 3)),
            (std::vector<size_t>{0, 1, 2, 1, 2}));
}

TEST(TurnBandsForLoops, ABandTurnsWhenABranchLeavesDownAcrossTheLoopBelowIt) {
  // m1 m2 m3 m4 in one row with a loop return m4 -> m1 drawn below it; m2
  // also feeds b3, which the order puts below m3: its flow down crosses the
  // loop's line. Turned, b3 takes the row and the loop's ends part rows.
  PlanGraph graph;
  graph.nodes = {Node(1), Node(2), Node(3), Node(4), Node(3)};
  graph.flows = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}};
  const std::vector<bool> loop_returns = {false, false, false, true, false};
  const std::vector<PlanEdge> segments = {{0, 1}, {1, 2}, {2, 3}, {1, 4}};
  LayerOrder order = {{}, {0}, {1}, {2, 4}, {3}};
  const std::vector<size_t> slot =
      TurnBandsForLoops(graph, segments, loop_returns, Rows(1, 20), order);
  EXPECT_EQ(order[3], (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(slot[4], 0u);
  EXPECT_EQ(slot[2], 1u);
  EXPECT_EQ(slot[3], 1u);
}

TEST(TurnBandsForLoops, WithoutLoopReturnsTheOrderStays) {
  PlanGraph graph;
  graph.nodes = {Node(1), Node(2), Node(2)};
  graph.flows = {{0, 1}, {0, 2}};
  const std::vector<PlanEdge> segments = {{0, 1}, {0, 2}};
  LayerOrder order = {{}, {0}, {1, 2}};
  const LayerOrder given = order;
  TurnBandsForLoops(graph, segments, {false, false}, Rows(1, 20), order);
  EXPECT_EQ(order, given);
}

}  // namespace
}  // namespace kovdgm
