// Filing boxes by grid cells and finding what lies near a box.
#include "quality/box_buckets.h"

#include <algorithm>
#include <cmath>

namespace kovdgm::quality {
namespace {

// About two symbols of the layout's grid a side: a flow's segment reaches
// into a few cells, a symbol into one to four.
constexpr double kCellSize = 400;
// A box reaching into more cells than this is kept apart and found by
// every lookup: a long line across a huge drawing must not fill the map.
constexpr int64_t kMostCells = 4096;
// Beyond this a coordinate is no cell number worth having: such a box is
// near everything (cell numbers then stay far from overflowing).
constexpr double kLargestCoordinate = 1e12;

int64_t CellNumber(double coordinate) {
  return static_cast<int64_t>(std::floor(coordinate / kCellSize));
}

int64_t Key(int64_t x, int64_t y) { return x * 1000003 + y; }

}  // namespace

BoxBuckets::Span BoxBuckets::CellsOf(const Rect& box, double grow) const {
  const double x0 = std::min(box.x0, box.x1) - grow, x1 = std::max(box.x0, box.x1) + grow;
  const double y0 = std::min(box.y0, box.y1) - grow, y1 = std::max(box.y0, box.y1) + grow;
  const bool finite = std::abs(x0) < kLargestCoordinate && std::abs(x1) < kLargestCoordinate &&
                      std::abs(y0) < kLargestCoordinate && std::abs(y1) < kLargestCoordinate;
  if (!finite) return {0, 0, 0, 0, true};
  Span span{CellNumber(x0), CellNumber(y0), CellNumber(x1), CellNumber(y1), false};
  span.too_wide = (span.x1 - span.x0 + 1) * (span.y1 - span.y0 + 1) > kMostCells;
  return span;
}

void BoxBuckets::Add(int32_t item, const Rect& box) {
  item_count_ = std::max(item_count_, item + 1);
  const Span span = CellsOf(box, margin_);
  if (span.too_wide) {
    everywhere_.push_back(item);
    return;
  }
  for (int64_t x = span.x0; x <= span.x1; ++x) {
    for (int64_t y = span.y0; y <= span.y1; ++y) {
      std::vector<int32_t>& items = cells_[Key(x, y)];
      if (items.empty() || items.back() != item) items.push_back(item);
    }
  }
}

std::vector<int32_t> BoxBuckets::Near(const Rect& box) const {
  const Span span = CellsOf(box, 0);
  std::vector<int32_t> near;
  if (span.too_wide) {
    for (int32_t item = 0; item < item_count_; ++item) near.push_back(item);
    return near;
  }
  near = everywhere_;
  for (int64_t x = span.x0; x <= span.x1; ++x) {
    for (int64_t y = span.y0; y <= span.y1; ++y) {
      auto found = cells_.find(Key(x, y));
      if (found != cells_.end()) near.insert(near.end(), found->second.begin(), found->second.end());
    }
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return near;
}

}  // namespace kovdgm::quality
