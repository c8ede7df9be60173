#include "refine/straight_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refine/row_alignment.h"
#include "refine/row_order.h"

namespace kovdgm {
namespace {

// A symbol (or, with an empty id, a long flow's slot) the steps put at
// (row, column), in `layer` of band 1.
PlanNode Node(int32_t layer, Coord row, bool symbol = true) {
  return PlanNode{symbol ? std::to_string(layer) + "/" + std::to_string(row) : "", 1, row,
                  static_cast<Coord>(layer), layer};
}

BandRows Rows(Coord count) {
  BandRows rows;
  for (Coord r = 1; r <= count; ++r) rows[1].push_back(r);
  return rows;
}

TEST(StraightPaths, TheLongestPathComesFirstAndEachBranchGetsAPathOfItsOwn) {
  // 0 -> 1 -> 2 -> 3 -> 4, with 1 -> 5 -> 6 (a branch off the second node)
  // and 7 -> 3 (a second start joining late).
  PlanGraph graph;
  graph.nodes = {Node(1, 2), Node(2, 2), Node(3, 2), Node(4, 2), Node(5, 2),
                 Node(3, 1), Node(4, 1), Node(3, 3)};
  const std::vector<PlanEdge> segments = {{0, 1}, {1, 2}, {2, 3}, {3, 4},
                                          {1, 5}, {5, 6}, {7, 3}};
  const StraightPaths paths = FindStraightPaths(graph, segments, PathWays::kMostSymbols);
  EXPECT_EQ(paths.rank, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 2}));
  EXPECT_EQ(paths.leader, (std::vector<int32_t>{-1, 0, 1, 2, 3, -1, 5, -1}));
}

TEST(StraightPaths, EquallyLongPathsAreToldApartByTheirSymbolsOrByTheStepsRows) {
  // From 0 two ways reach 3 over as many layers: through the symbol 2 (in
  // the steps' lower row) or through the slots 4 and 5 of a long flow (in
  // the upper row).
  PlanGraph graph;
  graph.nodes = {Node(1, 2), Node(2, 2), Node(3, 2), Node(4, 2), Node(2, 1, false),
                 Node(3, 1, false)};
  graph.nodes[1].row = 3;  // the way through 1 and 2 stands lower
  graph.nodes[2].row = 3;
  const std::vector<PlanEdge> segments = {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {4, 5}, {5, 3}};
  struct Case {
    PathWays ways;
    std::vector<int32_t> leader;
  } cases[] = {
      {PathWays::kMostSymbols, {-1, 0, 1, 2, -1, 4}},
      {PathWays::kStepsRows, {-1, -1, 1, 5, 0, 4}},
  };
  for (const Case& c : cases) {
    const StraightPaths paths = FindStraightPaths(graph, segments, c.ways);
    EXPECT_EQ(paths.leader, c.leader) << static_cast<int>(c.ways);
    EXPECT_EQ(paths.rank[0], 0);
    EXPECT_EQ(paths.rank[3], 0);
  }
}

TEST(StraightPaths, TheMainPathKeepsTheTopRowOfItsBandAndRunsStraight) {
  // 0 -> 1 -> 2 -> 3 -> 4 with branches 1 -> 5 -> 4 (over the slot 6 of a
  // long flow) and 1 -> 7: the steps put the branch 5, 6 above the main path
  // and 7 between. The main path takes the first row in every layer, the
  // merge 4 included; the branches go below it, each straight on.
  PlanGraph graph;
  graph.nodes = {Node(1, 3), Node(2, 3), Node(3, 3), Node(4, 3), Node(5, 3),
                 Node(3, 1), Node(4, 1, false), Node(3, 2)};
  const std::vector<PlanEdge> segments = {{0, 1}, {1, 2}, {2, 3}, {3, 4},
                                          {1, 5}, {5, 6}, {6, 4}, {1, 7}};
  const StraightPaths paths = FindStraightPaths(graph, segments, PathWays::kMostSymbols);
  const LayerOrder order = OrderRows(graph, segments, 5, paths.rank);
  for (int32_t layer = 1; layer <= 5; ++layer) {
    EXPECT_EQ(order[layer].front(), layer - 1) << "layer " << layer;
  }
  const std::vector<size_t> slot = AlignRows(graph, segments, order, Rows(20), paths.leader);
  for (int32_t v = 0; v <= 4; ++v) EXPECT_EQ(slot[v], 0u) << "node " << v;
  EXPECT_EQ(slot[5], slot[6]) << "the branch runs straight on";
  EXPECT_GE(slot[5], 1u);
  EXPECT_GE(slot[7], 1u);
}

}  // namespace
}  // namespace kovdgm
