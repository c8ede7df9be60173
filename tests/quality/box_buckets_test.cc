/*
 * Checks a bucketed box lookup against a brute-force comparison: 400 items are filed under one to
 * three random boxes each, then 2000 random lookups must return every item that a direct test of
 * its boxes finds touching. The results must also be sorted and free of repeats, which the binary
 * searches rely on.
 */
#include "quality/box_buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace kovdgm::quality {
namespace {

// Whether `a` grown by `margin` touches `b`, corners in either order.
bool Touch(const Rect& a, const Rect& b, double margin) {
  // Edges that meet exactly count as touching: with a margin of 3, a box ending at x = 10 touches
  // one starting at 13.
  return std::max(a.x0, a.x1) + margin >= std::min(b.x0, b.x1) &&
         std::max(b.x0, b.x1) >= std::min(a.x0, a.x1) - margin &&
         std::max(a.y0, a.y1) + margin >= std::min(b.y0, b.y1) &&
         std::max(b.y0, b.y1) >= std::min(a.y0, a.y1) - margin;
}

// Small, long, huge, far off and corners given the wrong way round: every
// box that touches a lookup is among the items found, each once, in order.
TEST(BoxBuckets, NearFindsEveryItemWhoseBoxTouchesTheLookup) {
  std::mt19937_64 random(7);
  auto coordinate = [&](double spread) {
    return std::uniform_real_distribution<double>(-spread, spread)(random);
  };
  auto box = [&]() -> Rect {
    const double spread = std::vector<double>{500, 5000, 3e9}[random() % 3];
    const double x = coordinate(spread), y = coordinate(spread);
    const double reach = std::vector<double>{0, 30, 2000, 4e9}[random() % 4];
    // A negative reach puts the second corner before the first; a reach of 0 makes the box a
    // point.
    return {x, y, x + coordinate(reach), y + coordinate(reach / 10)};
  };
  constexpr double kMargin = 3;
  BoxBuckets buckets(kMargin);
  std::vector<std::vector<Rect>> filed(400);
  for (size_t item = 0; item < filed.size(); ++item) {
    // The limit is drawn anew at each pass, but k = 0 always passes and k = 3 never does.
    for (uint64_t k = 0; k < 1 + random() % 3; ++k) {
      filed[item].push_back(box());
      buckets.Add(static_cast<int32_t>(item), filed[item].back());
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so Touch cannot judge this box; it gets number 400, after the
  // filed items, and its own check.
  buckets.Add(static_cast<int32_t>(filed.size()), {nan, 0, 10, 10});
  for (int lookup = 0; lookup < 2000; ++lookup) {
    const Rect query = box();
    const std::vector<int32_t> near = buckets.Near(query);
    EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
    EXPECT_EQ(std::adjacent_find(near.begin(), near.end()), near.end());
    EXPECT_TRUE(std::binary_search(near.begin(), near.end(), static_cast<int32_t>(filed.size())))
        << "a box that is no place is near everything";
    for (size_t item = 0; item < filed.size(); ++item) {
      const bool touches = std::any_of(filed[item].begin(), filed[item].end(),
                                       [&](const Rect& r) { return Touch(r, query, kMargin); });
      // Only misses fail: an item found without touching is allowed.
      if (touches) {
        EXPECT_TRUE(std::binary_search(near.begin(), near.end(), static_cast<int32_t>(item)))
            << "lookup " << lookup << ", item " << item;
      }
    }
  }
}

}  // namespace
}  // namespace kovdgm::quality
