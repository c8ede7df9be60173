#include "refine/row_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovdgm {
namespace {

PlanNode Node(int32_t layer, Coord band = 1) {
  return PlanNode{std::to_string(layer), band, 1, 1, layer};
}

BandRows Rows(Coord band, Coord count) {
  BandRows rows;
  for (Coord r = 1; r <= count; ++r) rows[band].push_back(r);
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

}  // namespace
}  // namespace kovdgm
