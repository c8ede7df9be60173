// The router's rules on small diagrams: ports and tracks, black-box pools,
// open sub-processes, back flows and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "route_fixtures.h"
#include "routes/router.h"

namespace kovdgm::host {
namespace {

TEST(RouteRules, FlowsOutOfOneSideGetTheirOwnPortsAndTracks) {
  // A gateway-free fan: A to B (same row), A to C and A to D (rows below).
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kActivity, 300, 0, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 300, 200, 100, 80),
                 Node(4, RouteNodeKind::kActivity, 300, 400, 100, 80)};
  input.edges = {Flow(10, 1, 2), Flow(11, 1, 3), Flow(12, 1, 4)};
  const RoutedDiagram routes = RouteDiagram(input);
  std::vector<double> starts, turns;
  for (const RoutedEdge& edge : routes.edges) {
    ASSERT_GE(edge.points.size(), 2u);
    EXPECT_EQ(edge.points.front().x, 100) << edge.id;  // the right side
    starts.push_back(edge.points.front().y);
    if (edge.points.size() > 2) turns.push_back(edge.points[1].x);
  }
  EXPECT_EQ(routes.FindEdge(10)->points.size(), 2u) << "neighbours in a row: straight";
  std::sort(starts.begin(), starts.end());
  EXPECT_LT(starts[0], starts[1]);
  EXPECT_LT(starts[1], starts[2]);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_GE(std::abs(turns[0] - turns[1]), 10) << "each turn on its own track";
}

TEST(RouteRules, MessageToABlackBoxPoolEndsStraightBelowItsOrigin) {
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kPool, 0, 0, 800, 200),
                 Node(2, RouteNodeKind::kActivity, 300, 60, 100, 80),
                 Node(3, RouteNodeKind::kPool, 0, 300, 800, 100)};
  input.edges = {Flow(10, 2, 3, RouteEdgeKind::kMessage)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 350);
  EXPECT_EQ(points[0].y, 140);
  EXPECT_EQ(points[1].x, 350);
  EXPECT_EQ(points[1].y, 300);
}

TEST(RouteRules, MessagesBothWaysBetweenTwoPoolsRunOnTracksOfTheirOwn) {
  // Two black-box pools exchange messages both ways, past a task that
  // stands over the middle of their common span.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kPool, 0, 0, 800, 100),
                 Node(2, RouteNodeKind::kPool, 0, 300, 800, 100),
                 Node(3, RouteNodeKind::kActivity, 350, 160, 50, 80)};
  input.edges = {Flow(10, 1, 2, RouteEdgeKind::kMessage),
                 Flow(11, 2, 1, RouteEdgeKind::kMessage)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& there = routes.FindEdge(10)->points;
  const std::vector<RoutePoint>& back = routes.FindEdge(11)->points;
  ASSERT_EQ(there.size(), 2u);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(there[0].x, there[1].x);
  EXPECT_EQ(back[0].x, back[1].x);
  EXPECT_GE(std::abs(there[0].x - back[0].x), 4) << "one line for both";
  for (double x : {there[0].x, back[0].x}) {
    EXPECT_FALSE(x > 350 && x < 400) << x << " runs through the task";
  }
}

TEST(RouteRules, FlowsPastAnOpenSubProcessGoAroundIt) {
  // The open sub-process takes no part in the rows, so the gutter between
  // the rows of its content runs through it; flows of the symbols beside
  // it keep out all the same.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kContainer, 300, 0, 400, 400),
                 Node(2, RouteNodeKind::kActivity, 350, 40, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 550, 280, 100, 80),
                 Node(4, RouteNodeKind::kActivity, 800, 40, 100, 80),
                 Node(5, RouteNodeKind::kActivity, 0, 280, 100, 80),
                 Node(6, RouteNodeKind::kArtifact, 800, 280, 36, 50)};
  input.edges = {Flow(10, 4, 5), Flow(11, 6, 5, RouteEdgeKind::kAssociation),
                 Flow(12, 2, 3)};
  const RoutedDiagram routes = RouteDiagram(input);
  const SymbolBox inside{300, 0, 700, 400};
  for (int32_t id : {10, 11}) {
    const std::vector<RoutePoint>& points = routes.FindEdge(id)->points;
    ASSERT_GE(points.size(), 2u) << id;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const RoutePoint a = points[i], b = points[i + 1];
      const bool through = std::max(a.x, b.x) > inside.x0 && std::min(a.x, b.x) < inside.x1 &&
                           std::max(a.y, b.y) > inside.y0 && std::min(a.y, b.y) < inside.y1;
      EXPECT_FALSE(through) << id << ": " << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
  }
}

TEST(RouteRules, BackFlowReturnsThroughTheRowGutterClearOfBorders) {
  // B back to A in one lane: out of B's bottom, along the gutter below the
  // row, into A's bottom, at least 10 units from the lane's bottom border.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kLane, -50, -40, 600, 160),
                 Node(2, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 300, 0, 100, 80)};
  input.edges = {Flow(10, 3, 2)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].y, 80);
  EXPECT_EQ(points[3].y, 80);
  EXPECT_GT(points[1].y, 80);
  EXPECT_LE(points[1].y, 120 - 10);
}

TEST(RouteRules, EventNamesGoBelowUnlessAFlowRunsThere) {
  // A back flow leaves the event's bottom: its name moves aside.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kEvent, 300, 22, 36, 36, "Done"),
                 Node(3, RouteNodeKind::kEvent, 500, 22, 36, 36, "Quiet")};
  input.edges = {Flow(10, 2, 1), Flow(11, 2, 3)};
  const RoutedDiagram routes = RouteDiagram(input);
  const LabelledNode* done = routes.FindLabel(2);
  const LabelledNode* quiet = routes.FindLabel(3);
  ASSERT_NE(done, nullptr);
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->label.box.CenterX(), 518);
  EXPECT_GE(quiet->label.box.y0, 58);
  for (const RoutePoint& p : routes.FindEdge(10)->points) {
    EXPECT_FALSE(p.x > done->label.box.x0 && p.x < done->label.box.x1 &&
                 p.y > done->label.box.y0 && p.y < done->label.box.y1);
  }
  EXPECT_FALSE(done->label.box.x0 < 318 && done->label.box.x1 > 318 &&
               done->label.box.y1 > 58 && done->label.box.y0 < 100)
      << "the name is off the flow leaving the event's bottom";
}

}  // namespace
}  // namespace kovdgm::host
