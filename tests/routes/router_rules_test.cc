// The router's rules on small diagrams: ports and tracks, black-box pools,
// open sub-processes, back flows and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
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


TEST(RouteRules, AnEventNameNearItsPoolsBorderStaysInsideThePool) {
  // The end event stands 34 units from its pool's right border, its name
  // one word far wider than that: centred below, it would cross the border.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kPool, 0, 0, 400, 300),
                 Node(2, RouteNodeKind::kActivity, 100, 78, 100, 80),
                 Node(3, RouteNodeKind::kEvent, 330, 100, 36, 36, "Supercalifragilisticexpialidocious")};
  input.edges = {Flow(10, 2, 3)};
  const RoutedDiagram routes = RouteDiagram(input);
  const LabelledNode* name = routes.FindLabel(3);
  ASSERT_NE(name, nullptr);
  EXPECT_LE(name->label.box.x1, 400);
  EXPECT_GE(name->label.box.x0, 0);
  EXPECT_LE(name->label.box.y1, 300);
}

// The side of `box` a route end at `end` lies on, judged by the way the
// route runs from it (to `next`).
const char* SideOf(RoutePoint end, RoutePoint next) {
  if (end.y == next.y) return next.x > end.x ? "right" : "left";
  return next.y > end.y ? "bottom" : "top";
}

TEST(RouteRules, GatewaysTakeFlowsInOnTheLeftAndOutOnTheRightNeverBothOnOneSide) {
  // Gateway 1 in the middle row; tasks in the rows above and below, left
  // and right of it.
  const std::vector<RouteNode> nodes = {
      Node(1, RouteNodeKind::kGateway, 400, 215, 50, 50),
      Node(2, RouteNodeKind::kActivity, 100, 200, 100, 80),   // left, same row
      Node(3, RouteNodeKind::kActivity, 100, 0, 100, 80),     // left, above
      Node(4, RouteNodeKind::kActivity, 100, 400, 100, 80),   // left, below
      Node(5, RouteNodeKind::kActivity, 650, 200, 100, 80),   // right, same row
      Node(6, RouteNodeKind::kActivity, 650, 0, 100, 80),     // right, above
      Node(7, RouteNodeKind::kActivity, 650, 400, 100, 80)};  // right, below
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> flows;
  };
  const Case cases[] = {
      {"merge from above, split below", {{3, 1}, {2, 1}, {1, 7}, {1, 5}}},
      {"merge from below, split below", {{4, 1}, {2, 1}, {1, 7}, {1, 5}}},
      {"merge from both, split to both", {{3, 1}, {4, 1}, {1, 6}, {1, 7}}},
      {"split below and a loop back in", {{2, 1}, {1, 7}, {1, 5}, {5, 1}}},
      {"two loops back in, split both ways", {{2, 1}, {1, 6}, {1, 7}, {5, 1}, {7, 1}}},
      {"a loop back out of the gateway", {{2, 1}, {4, 1}, {1, 5}, {1, 2}}},
  };
  for (const Case& c : cases) {
    RouteInput input;
    input.nodes = nodes;
    int32_t id = 10;
    for (auto [from, to] : c.flows) input.edges.push_back(Flow(id++, from, to));
    const RoutedDiagram routes = RouteDiagram(input);
    std::map<std::string, std::set<std::string>> sides;  // side: "in", "out"
    for (size_t e = 0; e < input.edges.size(); ++e) {
      const std::vector<RoutePoint>& points = routes.edges[e].points;
      ASSERT_GE(points.size(), 2u) << c.name;
      if (input.edges[e].from == 1) sides[SideOf(points[0], points[1])].insert("out");
      if (input.edges[e].to == 1) {
        sides[SideOf(points.back(), points[points.size() - 2])].insert("in");
      }
    }
    EXPECT_EQ(sides["left"].count("out"), 0u) << c.name << ": a flow leaves on the left";
    EXPECT_EQ(sides["right"].count("in"), 0u) << c.name << ": a flow enters on the right";
    for (const auto& [side, ways] : sides) {
      EXPECT_LE(ways.size(), 1u) << c.name << ": flows in and out on the " << side;
    }
  }
}

// Whether the segment a-b enters the inside of `box` (more than touching).
bool Enters(RoutePoint a, RoutePoint b, const SymbolBox& box) {
  return std::max(a.x, b.x) > box.x0 && std::min(a.x, b.x) < box.x1 &&
         std::max(a.y, b.y) > box.y0 && std::min(a.y, b.y) < box.y1;
}

TEST(RouteRules, FlowsKeepToTheirOwnSubProcess) {
  // Sub-process 1 holds tasks 2 and 3 in one row; task 4 stands outside
  // below it, task 5 outside to its right.
  const std::vector<RouteNode> nodes = {
      Node(1, RouteNodeKind::kContainer, 0, 0, 500, 200),
      Node(2, RouteNodeKind::kActivity, 40, 60, 100, 80),
      Node(3, RouteNodeKind::kActivity, 340, 60, 100, 80),
      Node(4, RouteNodeKind::kActivity, 200, 400, 100, 80),
      Node(5, RouteNodeKind::kActivity, 700, 300, 100, 80),
      Node(6, RouteNodeKind::kActivity, -300, 300, 100, 80)};
  const SymbolBox inside{2, 2, 498, 198};
  struct Case {
    const char* name;
    int32_t from, to;
    bool within;  // else: never through the sub-process's inside
  };
  const Case cases[] = {
      {"forward inside", 2, 3, true},
      {"back inside", 3, 2, true},
      {"out of the sub-process", 1, 5, false},
      {"back into the sub-process", 5, 1, false},
      {"from the left into the sub-process", 6, 1, false},
  };
  for (const Case& c : cases) {
    RouteInput input;
    input.nodes = nodes;
    input.edges = {Flow(10, c.from, c.to), Flow(11, 4, 5)};
    const RoutedDiagram routes = RouteDiagram(input);
    const std::vector<RoutePoint>& points = routes.edges[0].points;
    ASSERT_GE(points.size(), 2u) << c.name;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const RoutePoint a = points[i], b = points[i + 1];
      if (c.within) {
        for (RoutePoint p : {a, b}) {
          EXPECT_TRUE(p.x >= inside.x0 && p.x <= inside.x1 && p.y >= inside.y0 && p.y <= inside.y1)
              << c.name << ": segment " << i << " outside or on the border";
        }
      } else {
        EXPECT_FALSE(Enters(a, b, {0, 0, 500, 200})) << c.name << ": segment " << i << " inside";
      }
    }
  }
}

TEST(RouteRules, FlowsOfABoundaryEventKeepOutOfItsActivity) {
  // The event sits on the activity's top border; its flow back to the
  // task on the left goes over the top, not down through the activity.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 300, 100, 100, 80),
                 Node(2, RouteNodeKind::kEvent, 342, 82, 36, 36),
                 Node(3, RouteNodeKind::kActivity, 0, 100, 100, 80)};
  input.nodes[1].attached_to = 1;
  input.edges = {Flow(10, 2, 3), Flow(11, 3, 1)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_GE(points.size(), 2u);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    EXPECT_FALSE(Crosses(points[i], points[i + 1], {300, 100, 400, 180})) << "segment " << i;
  }
}


TEST(RouteRules, PortsOnABorderWithABoundaryEventKeepClearOfTheEvent) {
  // Two messages from a black-box pool below enter the task's bottom, where
  // an event sits on its left part: spread over the whole border, one would
  // run up the event's right side.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kEvent, 8, 62, 36, 36),
                 Node(3, RouteNodeKind::kPool, -100, 300, 400, 100)};
  input.nodes[1].attached_to = 1;
  input.edges = {Flow(10, 3, 1, RouteEdgeKind::kMessage), Flow(11, 3, 1, RouteEdgeKind::kMessage)};
  const RoutedDiagram routes = RouteDiagram(input);
  for (const RoutedEdge& edge : routes.edges) {
    ASSERT_GE(edge.points.size(), 2u) << edge.id;
    const RoutePoint end = edge.points.back(), before = edge.points[edge.points.size() - 2];
    EXPECT_EQ(end.y, 80) << edge.id << ": into the bottom";
    EXPECT_EQ(before.x, end.x) << edge.id << ": from below";
    EXPECT_GE(end.x, 44 + 4) << edge.id << ": clear of the event";
  }
  EXPECT_GE(std::abs(routes.edges[0].points.back().x - routes.edges[1].points.back().x), 10);
}

TEST(RouteRules, NeighboursLinedUpMeetARoundSymbolAwayFromTheEndsOfItsSide) {
  // A task's right side faces an event or gateway a little higher or
  // lower: lined up with the task's middle, the flow would meet the round
  // symbol near the top or bottom of its bounds and run along them.
  struct Case {
    const char* name;
    RouteNodeKind kind;
    double y, size;
  };
  const Case cases[] = {{"event lower", RouteNodeKind::kEvent, 38, 36},
                        {"event higher", RouteNodeKind::kEvent, 6, 36},
                        {"gateway lower", RouteNodeKind::kGateway, 37, 50}};
  for (const Case& c : cases) {
    RouteInput input;
    input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                   Node(2, c.kind, 300, c.y, c.size, c.size)};
    input.edges = {Flow(10, 1, 2)};
    const RoutedDiagram routes = RouteDiagram(input);
    const std::vector<RoutePoint>& points = routes.edges[0].points;
    ASSERT_GE(points.size(), 2u) << c.name;
    const double middle = c.y + c.size / 2;
    EXPECT_LE(std::abs(points.back().y - middle), c.size / 4) << c.name;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const RoutePoint a = points[i], b = points[i + 1];
      const bool along = a.y == b.y && (std::abs(a.y - c.y) <= 2 || std::abs(a.y - c.y - c.size) <= 2) &&
                         std::max(a.x, b.x) > 310;
      EXPECT_FALSE(along) << c.name << ": segment " << i << " along the symbol's bounds";
    }
  }
}

TEST(RouteRules, ARouteTakesNoStripNarrowerThanATrack) {
  // An annotation ends 3 units above the task's row, elsewhere along it:
  // the strip between its band and the row is no gutter for the message
  // from the task's top to the event in the pool above.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kPool, 0, 0, 800, 200),
                 Node(2, RouteNodeKind::kEvent, 500, 80, 36, 36),
                 Node(3, RouteNodeKind::kPool, 0, 300, 800, 300),
                 Node(4, RouteNodeKind::kAnnotation, 50, 357, 200, 40),
                 Node(5, RouteNodeKind::kActivity, 300, 400, 100, 80)};
  input.edges = {Flow(10, 5, 2, RouteEdgeKind::kMessage)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points.front().y, 400) << "out of the task's top";
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const RoutePoint a = points[i], b = points[i + 1];
    if (a.y != b.y) continue;
    EXPECT_GE(400 - a.y, 10) << "segment " << i << " runs hard along the task's top";
  }
}

TEST(RouteRules, TheNameOfABoundaryEventDoesNotTurnAFlowIntoItsActivityAside) {
  // A named event on the top border of the task ahead: the place below it
  // that its name would take covers the task's left side, yet the flow from
  // the start runs straight in, not over the top through the event.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kEvent, 247, 82, 36, 36),
                 Node(2, RouteNodeKind::kActivity, 480, 60, 100, 80),
                 Node(3, RouteNodeKind::kEvent, 502, 42, 36, 36)};
  input.nodes[0].name = "Start";
  input.nodes[2].name = "Say_Hello_Escalation";
  input.nodes[2].attached_to = 2;
  input.edges = {Flow(10, 1, 2)};
  const RoutedDiagram routes = RouteDiagram(input);
  EXPECT_EQ(routes.edges[0].points, (std::vector<RoutePoint>{{283, 100}, {480, 100}}));
}

TEST(RouteRules, AFlowIntoAnActivityGoesAroundTheOtherBoundaryEventsOnIt) {
  // An event on the task's left border, where the flow from the start would
  // come in: the flow finds another way in than through the event.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kEvent, 247, 82, 36, 36, "Start"),
                 Node(2, RouteNodeKind::kActivity, 480, 60, 100, 80),
                 Node(3, RouteNodeKind::kEvent, 462, 82, 36, 36)};
  input.nodes[2].attached_to = 2;
  input.edges = {Flow(10, 1, 2)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_GE(points.size(), 2u);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    EXPECT_FALSE(Crosses(points[i], points[i + 1], {462, 82, 498, 118})) << "segment " << i;
  }
}

TEST(RouteRules, FlowsOutOfASmallSymbolRunATracksWidthApart) {
  // Three flows out of an event's right side, into three rows: its side
  // is 36 units high, so evenly spread ports would stand 9 apart.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kEvent, 0, 22, 36, 36),
                 Node(2, RouteNodeKind::kActivity, 200, -160, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 200, 0, 100, 80),
                 Node(4, RouteNodeKind::kActivity, 200, 160, 100, 80)};
  input.edges = {Flow(10, 1, 2), Flow(11, 1, 3), Flow(12, 1, 4)};
  const RoutedDiagram routes = RouteDiagram(input);
  std::vector<double> starts;
  for (const RoutedEdge& edge : routes.edges) {
    ASSERT_GE(edge.points.size(), 2u) << edge.id;
    EXPECT_EQ(edge.points[0].y, edge.points[1].y) << edge.id << ": leaves by a side";
    starts.push_back(edge.points[0].y);
  }
  std::sort(starts.begin(), starts.end());
  EXPECT_GE(starts[1] - starts[0], 10);
  EXPECT_GE(starts[2] - starts[1], 10);
}


TEST(RouteRules, FlowsDoNotRunAlongTheSideOfASymbolInTheirWay) {
  // Task 3's top lies on the straight line from 1 to 2.
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kActivity, 400, 0, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 200, 40, 100, 80)};
  input.edges = {Flow(10, 1, 2)};
  const RoutedDiagram routes = RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_GE(points.size(), 2u);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const RoutePoint a = points[i], b = points[i + 1];
    const bool along_top = a.y == b.y && std::abs(a.y - 40) < 3 && std::max(a.x, b.x) > 210 &&
                           std::min(a.x, b.x) < 290;
    EXPECT_FALSE(along_top) << "segment " << i << " runs along task 3's top";
    EXPECT_FALSE(Crosses(a, b, {200, 40, 300, 120})) << "segment " << i;
  }
}

}  // namespace
}  // namespace kovdgm::host
