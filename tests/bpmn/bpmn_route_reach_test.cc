// The BPMN writer routes each edge against the obstacles within reach of
// it only; that must give the route the whole plane's obstacles give.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bpmn/bpmn_routes.h"

namespace kovdgm::host {
namespace {

bool Touches(const Box& a, const Box& b) {
  return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

Box Grown(const Box& box, double by) {
  return Box{box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by};
}

// The rule the writer applies: the obstacles touching the reach of the two
// boxes widened by what they touch.
std::vector<Box> WithinReach(const Box& source, const Box& target, const std::vector<Box>& all) {
  Box near = Grown(Union(source, target), kRouteReach);
  Box reach = near;
  for (const Box& box : all) {
    if (Touches(box, near)) reach = Union(reach, box);
  }
  std::vector<Box> kept;
  for (const Box& box : all) {
    if (Touches(box, Grown(reach, kRouteReach))) kept.push_back(box);
  }
  return kept;
}

TEST(EdgeRoute, ObstaclesOutOfReachChangeNoRoute) {
  std::mt19937 random(20240611);
  auto between = [&](int low, int high) {
    return static_cast<double>(std::uniform_int_distribution<int>(low, high)(random));
  };
  // Crowded planes of grid-like and of arbitrary boxes, some tall or wide,
  // so that detours and back loops happen often.
  int checked_with_fewer = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<Box> all;
    int count = static_cast<int>(between(5, 60));
    for (int k = 0; k < count; ++k) {
      bool grid = round % 2 == 0;
      double x = grid ? between(0, 12) * 60 : between(0, 800);
      double y = grid ? between(0, 12) * 60 : between(0, 800);
      double w = k % 7 == 0 ? between(10, 300) : between(10, 60);
      double h = k % 5 == 0 ? between(10, 300) : between(10, 60);
      all.push_back(Box{x, y, w, h});
    }
    const Box source = all[0], target = all[1];
    std::vector<Box> kept = WithinReach(source, target, all);
    checked_with_fewer += kept.size() < all.size();
    ASSERT_EQ(EdgeRoute(source, target, kept), EdgeRoute(source, target, all)) << "round " << round;
  }
  EXPECT_GT(checked_with_fewer, 1000);
}

}  // namespace
}  // namespace kovdgm::host
