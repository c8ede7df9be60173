// The simple routes between two boxes, self loops, and the helpers the BPMN
// writer takes routes through: whole units and midpoints.
#include <gtest/gtest.h>

#include <vector>

#include "route_fixtures.h"
#include "routes/connection_routes.h"

namespace kovdgm::host {
namespace {

using Route = std::vector<RoutePoint>;

// The expected turns follow from the boxes. "Right, lower" leaves the middle of the right side at
// (200, 140), turns at x 250, halfway across the gap from 200 to 300, and enters at the
// destination's middle, y 240. "Left, level" expects a detour instead: out of the bottom side, 30
// units below both boxes at y 210, and up into the destination's bottom.
TEST(RouteConnection, RunsFromTheSideFacingTheDestination) {
  const SymbolBox from{100, 100, 200, 180};  // centre 150, 140
  struct Case {
    const char* name;
    SymbolBox to;
    Route route;
  };
  const Case cases[] = {
      {"right, level", {300, 100, 400, 180}, {{200, 140}, {300, 140}}},
      {"right, lower", {300, 200, 400, 280}, {{200, 140}, {250, 140}, {250, 240}, {300, 240}}},
      {"left, level: below both", {-100, 100, 0, 180}, {{150, 180}, {150, 210}, {-50, 210}, {-50, 180}}},
      {"below", {120, 300, 180, 340}, {{150, 180}, {150, 300}}},
      {"above, offset", {150, -100, 250, -20}, {{150, 100}, {150, 40}, {200, 40}, {200, -20}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rounded(RouteConnection(from, c.to, {})), c.route) << c.name;
  }
}

// The box between covers y 20 to 60 and so blocks the level line at y 40. Only the x of both ends
// is pinned, so the router may choose how to get round.
TEST(RouteConnection, StraightRouteGoesAroundWhatStandsBetween) {
  const SymbolBox from{0, 0, 100, 80}, to{400, 0, 500, 80}, between{200, 20, 300, 60};
  const Route route = RouteConnection(from, to, {between});
  ASSERT_GE(route.size(), 2u);
  EXPECT_EQ(route.front().x, 100);
  EXPECT_EQ(route.back().x, 400);
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    EXPECT_FALSE(Crosses(route[i], route[i + 1], between)) << "segment " << i;
    EXPECT_TRUE(route[i].x == route[i + 1].x || route[i].y == route[i + 1].y) << "segment " << i;
  }
}

// The loop stands 20 units off the box: x 220 beside the right side at 200, and y 80 above the top
// at 100. It comes back in at the middle of the top, x 150.
TEST(RouteSelfLoop, LeavesTheRightSideAndComesBackIntoTheTop) {
  EXPECT_EQ(Rounded(RouteSelfLoop({100, 100, 200, 180})),
            (Route{{200, 140}, {220, 140}, {220, 80}, {150, 80}, {150, 100}}));
}

// The sides do not count because a route starts and ends on the sides of its own boxes and may
// touch one without running through it.
TEST(Crosses, CountsTheInsideOnlyNotTheSides) {
  const SymbolBox box{0, 0, 100, 100};
  struct Case {
    const char* name;
    RoutePoint a, b;
    bool crosses;
  };
  const Case cases[] = {
      {"through, horizontal", {-10, 50}, {110, 50}, true},
      {"through, vertical", {50, -10}, {50, 110}, true},
      {"ending inside", {-10, 50}, {50, 50}, true},
      {"along the top side", {-10, 0}, {110, 0}, false},
      {"along the left side", {0, -10}, {0, 110}, false},
      {"ending on the side", {-10, 50}, {0, 50}, false},
      {"beside", {-10, 150}, {110, 150}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Crosses(c.a, c.b, box), c.crosses) << c.name;
}

TEST(Rounded, GivesWholeUnitsWithoutRepeatsOrPointsInAStraightRun) {
  struct Case {
    const char* name;
    Route in, out;
  };
  // The halves tell the rounding apart from rounding to even, which would give 0 and 10 for 0.5
  // and 10.5. In "rounding makes a repeat", (0.2, 0.3) equals its neighbour only once rounded, so
  // repeats have to be removed after rounding.
  const Case cases[] = {
      {"empty", {}, {}},
      {"halves round away from zero", {{0.5, 1.4}, {10.5, 1.4}}, {{1, 1}, {11, 1}}},
      {"a repeat goes", {{0, 0}, {0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
      {"a point inside a run goes", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
      {"rounding makes a repeat", {{0, 0}, {0.2, 0.3}, {10, 0}}, {{0, 0}, {10, 0}}},
      {"a turn stays", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rounded(c.in), c.out) << c.name;
}

TEST(Midpoint, LiesHalfwayAlongTheRouteByLength) {
  struct Case {
    const char* name;
    Route route;
    RoutePoint middle;
  };
  // "Past a turn" is 120 long, so its middle lies 60 along: 20 to the corner and 40 down, at (20,
  // 40). "All one point" has length zero and must still give that point.
  const Case cases[] = {
      {"empty", {}, {0, 0}},
      {"one point", {{7, 9}}, {7, 9}},
      {"straight", {{0, 0}, {100, 0}}, {50, 0}},
      {"past a turn", {{0, 0}, {20, 0}, {20, 100}}, {20, 40}},
      {"on the turn", {{0, 0}, {50, 0}, {50, 50}}, {50, 0}},
      {"all one point", {{3, 3}, {3, 3}}, {3, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Midpoint(c.route), c.middle) << c.name;
}

}  // namespace
}  // namespace kovdgm::host
