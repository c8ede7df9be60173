// Crossings the router can avoid without moving a symbol: the order of the
// ports along one side, and the side of its rows a back flow returns by.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "route_fixtures.h"
#include "routes/router.h"

namespace kovdgm::host {
namespace {

// Whether two axis-parallel segments cross inside both.
bool CrossInside(RoutePoint a, RoutePoint b, RoutePoint c, RoutePoint d) {
  if (a.x == b.x && c.y == d.y) {
    return std::min(c.x, d.x) < a.x && a.x < std::max(c.x, d.x) && std::min(a.y, b.y) < c.y &&
           c.y < std::max(a.y, b.y);
  }
  if (a.y == b.y && c.x == d.x) return CrossInside(c, d, a, b);
  return false;
}

// The pairs of routes that cross, as "id x id".
std::vector<std::string> CrossingPairs(const RoutedDiagram& routes) {
  std::vector<std::string> pairs;
  for (size_t i = 0; i < routes.edges.size(); ++i) {
    for (size_t j = i + 1; j < routes.edges.size(); ++j) {
      const std::vector<RoutePoint>& p = routes.edges[i].points;
      const std::vector<RoutePoint>& q = routes.edges[j].points;
      bool cross = false;
      for (size_t s = 0; s + 1 < p.size() && !cross; ++s) {
        for (size_t t = 0; t + 1 < q.size() && !cross; ++t) {
          cross = CrossInside(p[s], p[s + 1], q[t], q[t + 1]);
        }
      }
      if (cross) {
        pairs.push_back(std::to_string(routes.edges[i].id) + " x " +
                        std::to_string(routes.edges[j].id));
      }
    }
  }
  return pairs;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

TEST(RouteCrossings, FlowsOutOfOneSideOfAGatewayTakePortsInTheOrderTheyTurn) {
  // A gateway (1) in the middle row sends two flows to one column, both on
  // one side of it: the one that turns last must leave outermost, or its
  // way down (or up) runs through the other's turn.
  struct Case {
    const char* name;
    double near_y, far_y;  // the tops of the two tasks of the column
    double column_x;
  };
  const Case cases[] = {
      {"both below, right", 200, 400, 200},
      {"both above, right", -200, -400, 200},
      {"both below, left", 200, 400, -300},
  };
  for (const Case& c : cases) {
    RouteInput input;
    input.nodes = {Node(1, RouteNodeKind::kGateway, 0, 15, 50, 50),
                   Node(2, RouteNodeKind::kActivity, c.column_x, c.near_y, 100, 80),
                   Node(3, RouteNodeKind::kActivity, c.column_x, c.far_y, 100, 80)};
    input.edges = {Flow(10, 1, 2), Flow(11, 1, 3)};
    const RoutedDiagram routes = RouteDiagram(input);
    for (const RoutedEdge& edge : routes.edges) ASSERT_GE(edge.points.size(), 2u) << c.name;
    EXPECT_EQ(Joined(CrossingPairs(routes)), "") << c.name;
  }
}

TEST(RouteCrossings, ABackFlowReturnsOnTheSideOfItsRowThatCrossesLess) {
  // A row A (2), gateway (3), B (4); the gateway also sends a flow to C (5)
  // in another row, and B returns to A. Under the row the return would
  // cross the flow to C when C lies below, over it when C lies above.
  struct Case {
    const char* name;
    double c_y;
    bool over;  // whether the return should run over the row
  };
  const Case cases[] = {{"other row below", 300, true}, {"other row above", -300, false}};
  for (const Case& c : cases) {
    RouteInput input;
    input.nodes = {Node(2, RouteNodeKind::kActivity, 0, 0, 100, 80),
                   Node(3, RouteNodeKind::kGateway, 200, 15, 50, 50),
                   Node(4, RouteNodeKind::kActivity, 350, 0, 100, 80),
                   Node(5, RouteNodeKind::kActivity, 350, c.c_y, 100, 80)};
    input.edges = {Flow(10, 2, 3), Flow(11, 3, 4), Flow(12, 3, 5), Flow(13, 4, 2)};
    const RoutedDiagram routes = RouteDiagram(input);
    EXPECT_EQ(Joined(CrossingPairs(routes)), "") << c.name;
    const std::vector<RoutePoint>& back = routes.FindEdge(13)->points;
    ASSERT_GE(back.size(), 4u) << c.name;
    const auto [low, high] = std::minmax_element(
        back.begin(), back.end(), [](const RoutePoint& p, const RoutePoint& q) { return p.y < q.y; });
    if (c.over) {
      EXPECT_LT(low->y, 0) << c.name << ": over the row";
      EXPECT_LE(high->y, 0) << c.name << ": and nowhere under its top";
    } else {
      EXPECT_GT(high->y, 80) << c.name << ": under the row";
      EXPECT_GE(low->y, 80) << c.name << ": and nowhere over its bottom";
    }
  }
}

TEST(RouteCrossings, ABackFlowIntoAnotherRowTurnsBesideItsOriginWhereThatCrossesLess) {
  // T (2), P (3) and Q (6) stand in the top row, G (5) in the middle one
  // under Q, R (4) in the bottom one; P's flow down to R runs through the
  // middle row. G's flow back to T turns up beside G and runs over the top
  // row: along the middle row to a gutter beside T it would cross P's flow.
  RouteInput input;
  input.nodes = {Node(2, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 300, 0, 100, 80),
                 Node(4, RouteNodeKind::kActivity, 300, 400, 100, 80),
                 Node(5, RouteNodeKind::kActivity, 700, 200, 100, 80),
                 Node(6, RouteNodeKind::kActivity, 700, 0, 100, 80)};
  input.edges = {Flow(10, 2, 3), Flow(11, 3, 4), Flow(12, 5, 2)};
  const RoutedDiagram routes = RouteDiagram(input);
  EXPECT_EQ(Joined(CrossingPairs(routes)), "");
  const std::vector<RoutePoint>& back = routes.FindEdge(12)->points;
  ASSERT_GE(back.size(), 4u);
  EXPECT_EQ(back.back().y, 0) << "into T's top, from over the top row";
}

}  // namespace
}  // namespace kovdgm::host
