// The grid router on whole diagrams: what every route keeps to on seeded
// grids of symbols, and the edges it does not plan itself (kept routes,
// edges ending on an edge, edges with an end missing).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "route_fixtures.h"
#include "routes/router.h"

namespace kovdgm::host {
namespace {

struct GridShape {
  int rows, columns, lanes;
  uint32_t seed;
};

// Symbols in the cells of a grid, as the layout places them (centred in
// cells 200 wide and 160 high, some cells empty), in lanes of whole rows,
// with flows forward to later columns, some back, and a few associations.
RouteInput GridDiagram(const GridShape& shape) {
  std::mt19937 random(shape.seed);
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  RouteInput input;
  int32_t id = 1;
  std::vector<std::vector<int32_t>> by_column(static_cast<size_t>(shape.columns));
  const int rows_per_lane = shape.lanes > 0 ? (shape.rows + shape.lanes - 1) / shape.lanes : 0;
  for (int lane = 0; lane < shape.lanes; ++lane) {
    const double top = lane * rows_per_lane * 160.0 - 20;
    input.nodes.push_back(Node(id++, RouteNodeKind::kLane, -60, top,
                               shape.columns * 200.0 + 80, rows_per_lane * 160.0));
  }
  for (int column = 0; column < shape.columns; ++column) {
    for (int row = 0; row < shape.rows; ++row) {
      if (!chance(75)) continue;
      const double cx = column * 200.0 + 100, cy = row * 160.0 + 60;
      const int pick = static_cast<int>(random() % 4);
      const double w = pick == 0 ? 50 : pick == 1 ? 36 : 100, h = pick == 0 ? 50 : pick == 1 ? 36 : 80;
      const RouteNodeKind kind = pick == 0   ? RouteNodeKind::kGateway
                                 : pick == 1 ? RouteNodeKind::kEvent
                                             : RouteNodeKind::kActivity;
      const std::string name = pick < 2 && chance(50) ? "Name " + std::to_string(id) : "";
      input.nodes.push_back(Node(id, kind, cx - w / 2, cy - h / 2, w, h, name));
      by_column[static_cast<size_t>(column)].push_back(id++);
    }
  }
  const auto any_in = [&](int column) -> int32_t {
    const std::vector<int32_t>& ids = by_column[static_cast<size_t>(column)];
    return ids.empty() ? 0 : ids[random() % ids.size()];
  };
  for (int column = 0; column + 1 < shape.columns; ++column) {
    for (int32_t from : by_column[static_cast<size_t>(column)]) {
      const int flows = 1 + static_cast<int>(random() % 2);
      for (int f = 0; f < flows; ++f) {
        const int step = 1 + static_cast<int>(random() % 2);
        const int32_t to = any_in(std::min(shape.columns - 1, column + step));
        if (to == 0) continue;
        RouteEdge edge = Flow(id++, from, to);
        if (chance(20)) edge.name = "yes";
        input.edges.push_back(edge);
      }
      if (column > 0 && chance(10)) {
        if (const int32_t back = any_in(column - 1)) input.edges.push_back(Flow(id++, from, back));
      }
    }
  }
  return input;
}

const RouteNode* FindNode(const RouteInput& input, int32_t id) {
  for (const RouteNode& node : input.nodes) {
    if (node.id == id) return &node;
  }
  return nullptr;
}

bool IsObstacle(RouteNodeKind kind) {
  return kind != RouteNodeKind::kLane && kind != RouteNodeKind::kPool &&
         kind != RouteNodeKind::kGroup;
}

bool OnOrIn(const RoutePoint& p, const SymbolBox& box) {
  return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1;
}

// Of two axis-parallel segments, how far apart their lines are when they
// run side by side for more than `along` units; -1 when they do not.
double SideBySide(RoutePoint a, RoutePoint b, RoutePoint c, RoutePoint d, double along) {
  const bool v1 = a.x == b.x, v2 = c.x == d.x;
  if (v1 != v2 || (a.x == b.x && a.y == b.y) || (c.x == d.x && c.y == d.y)) return -1;
  const double lo = std::max(v1 ? std::min(a.y, b.y) : std::min(a.x, b.x),
                             v1 ? std::min(c.y, d.y) : std::min(c.x, d.x));
  const double hi = std::min(v1 ? std::max(a.y, b.y) : std::max(a.x, b.x),
                             v1 ? std::max(c.y, d.y) : std::max(c.x, d.x));
  return hi - lo > along ? std::abs(v1 ? a.x - c.x : a.y - c.y) : -1;
}

// Every route: orthogonal, from its origin's box to its destination's,
// through no symbol but its own ends, on no line of another route. (On
// these grids many flows meet one side of a small symbol, so that their
// ends cannot all be a track's width apart; the corpus test holds routes
// to that.)
void ExpectSoundRoutes(const RouteInput& input, const RoutedDiagram& routes,
                       const std::string& what) {
  ASSERT_EQ(routes.edges.size(), input.edges.size()) << what;
  for (size_t e = 0; e < input.edges.size(); ++e) {
    const RouteEdge& edge = input.edges[e];
    const std::vector<RoutePoint>& points = routes.edges[e].points;
    const std::string flow = what + ", flow " + std::to_string(edge.id);
    ASSERT_GE(points.size(), 2u) << flow;
    const RouteNode* from = FindNode(input, edge.from);
    const RouteNode* to = FindNode(input, edge.to);
    EXPECT_TRUE(OnOrIn(points.front(), from->box)) << flow << ": starts off its origin";
    EXPECT_TRUE(OnOrIn(points.back(), to->box)) << flow << ": ends off its destination";
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const RoutePoint a = points[i], b = points[i + 1];
      EXPECT_TRUE(a.x == b.x || a.y == b.y) << flow << ": slanted segment " << i;
      for (const RouteNode& node : input.nodes) {
        if (!IsObstacle(node.kind) || node.id == edge.from || node.id == edge.to) continue;
        EXPECT_FALSE(Crosses(a, b, node.box)) << flow << ": runs through " << node.id;
      }
      for (size_t f = 0; f < e; ++f) {
        const RouteEdge& other = input.edges[f];
        const std::vector<RoutePoint>& theirs = routes.edges[f].points;
        for (size_t j = 0; j + 1 < theirs.size(); ++j) {
          const double line = SideBySide(a, b, theirs[j], theirs[j + 1], 1);
          if (other.from != edge.from || other.to != edge.to) {
            EXPECT_FALSE(line >= 0 && line < 1) << flow << ": on one line with flow " << other.id;
          }
        }
      }
    }
  }
}

TEST(GridRouter, RoutesOnSeededGridsAreSoundAndRepeatable) {
  const GridShape shapes[] = {{1, 8, 0, 1}, {3, 6, 0, 2}, {4, 8, 2, 3},
                              {5, 10, 0, 4}, {6, 8, 3, 5}, {3, 12, 1, 6}};
  for (const GridShape& shape : shapes) {
    const RouteInput input = GridDiagram(shape);
    const std::string what = std::to_string(shape.rows) + "x" + std::to_string(shape.columns) +
                             " in " + std::to_string(shape.lanes) + " lanes, seed " +
                             std::to_string(shape.seed);
    const RoutedDiagram routes = RouteDiagram(input);
    ExpectSoundRoutes(input, routes, what);
    const RoutedDiagram again = RouteDiagram(input);
    for (size_t e = 0; e < routes.edges.size(); ++e) {
      EXPECT_EQ(routes.edges[e].points, again.edges[e].points) << what << ": not repeatable";
    }
  }
}

TEST(GridRouter, EdgesItDoesNotPlan) {
  RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kActivity, 300, 0, 100, 80),
                 Node(3, RouteNodeKind::kArtifact, 180, 200, 36, 50)};
  RouteEdge kept = Flow(10, 1, 2);
  kept.kept = {{100, 30}, {150, 30}, {150, 50}, {300, 50}};
  input.edges = {kept, Flow(11, 3, 10, RouteEdgeKind::kAssociation), Flow(12, 1, 99)};
  const RoutedDiagram routes = RouteDiagram(input);
  EXPECT_EQ(routes.FindEdge(10)->points, kept.kept) << "a kept route comes back as it was";
  const std::vector<RoutePoint>& to_flow = routes.FindEdge(11)->points;
  ASSERT_GE(to_flow.size(), 2u);
  EXPECT_EQ(to_flow.back(), (RoutePoint{190, 50})) << "an edge to a flow ends at its midpoint";
  EXPECT_TRUE(routes.FindEdge(12)->points.empty()) << "an end that is not there: no route";
  EXPECT_EQ(routes.FindEdge(13), nullptr);
}

}  // namespace
}  // namespace kovdgm::host
