// Boxes filed by the cells of a square grid they reach into, so that the
// figures of a drawing weigh each thing against what lies near it rather
// than against everything: a drawing of thousands of flows is measured in
// time that grows with its size, not with its square.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "quality/drawn_diagram.h"

namespace kovdgm::quality {

class BoxBuckets {
 public:
  // Each box is filed grown by `margin` on every side, so that a lookup
  // also finds the boxes that lie within `margin` of the box looked up.
  explicit BoxBuckets(double margin) : margin_(margin) {}

  // Files `item` (0, 1, 2 ... in the order added; an item may be added with
  // several boxes) under `box`, whose corners may come in either order.
  void Add(int32_t item, const Rect& box);

  // Every item one of whose boxes, grown by the margin, touches `box`,
  // each once, in ascending order; possibly some farther ones, which the
  // caller's own test leaves out.
  std::vector<int32_t> Near(const Rect& box) const;

 private:
  struct Span {
    int64_t x0, y0, x1, y1;
    bool too_wide;
  };
  Span CellsOf(const Rect& box, double grow) const;

  double margin_;
  int32_t item_count_ = 0;
  std::unordered_map<int64_t, std::vector<int32_t>> cells_;
  // Items filed under more cells than is worth it: near everything.
  std::vector<int32_t> everywhere_;
};

}  // namespace kovdgm::quality
