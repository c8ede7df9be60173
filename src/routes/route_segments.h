// The segments of every route of a diagram, filed by place.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "routes/box_index.h"
#include "routes/connection_routes.h"

namespace kovdgm::host::routing {

inline SymbolBox SegmentBox(RoutePoint a, RoutePoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
          std::max(a.y, b.y)};
}

// The segments of every edge's route in buckets by place, so that finding
// a route running on top of another looks only at segments near it, not
// at every route nor along a whole line, and a name's place is checked
// against the routes near it. A route set anew leaves its old segments
// behind, marked as gone.
class RouteSegments {
 public:
  enum Kind : uint8_t { kVertical, kHorizontal, kOther };  // kOther: a point or slanted
  struct Segment {
    uint32_t edge;
    Kind kind;
    SymbolBox box;  // SegmentBox of its ends
    // Along its line (axis-parallel ones only): where the line is, and its span.
    double At() const { return kind == kVertical ? box.x0 : box.y0; }
    double Lo() const { return kind == kVertical ? box.y0 : box.x0; }
    double Hi() const { return kind == kVertical ? box.y1 : box.x1; }
  };

  RouteSegments(const SymbolBox& extent, double cell) : index_(extent, cell) {}

  void Set(size_t edge, const std::vector<RoutePoint>& points) {
    if (ranges_.size() <= edge) ranges_.resize(edge + 1, {0, 0});
    auto& [begin, end] = ranges_[edge];
    for (size_t k = begin; k < end; ++k) segments_[k].edge = kGone;
    begin = segments_.size();
    for (size_t j = 0; j + 1 < points.size(); ++j) {
      const RoutePoint a = points[j], b = points[j + 1];
      const Segment segment{static_cast<uint32_t>(edge), KindOf(a, b), SegmentBox(a, b)};
      index_.Add(segment.box, static_cast<int64_t>(segments_.size()));
      segments_.push_back(segment);
    }
    end = segments_.size();
  }

  // Calls visit(segment) for the segments of routes that lie on the same
  // kind of line as a-b, less than `reach` units from it, and meet its
  // span; some maybe more than once. Points and slanted segments run on
  // nothing.
  template <typename Visit>
  void Near(RoutePoint a, RoutePoint b, const Visit& visit, double reach = 1) const {
    const Kind kind = KindOf(a, b);
    if (kind == kOther) return;
    const SymbolBox box = SegmentBox(a, b);
    const double at = kind == kVertical ? a.x : a.y;
    const SymbolBox query = kind == kVertical ? SymbolBox{at - reach, box.y0, at + reach, box.y1}
                                              : SymbolBox{box.x0, at - reach, box.x1, at + reach};
    index_.Any(query, [&](const SymbolBox&, int64_t tag) {
      const Segment& segment = segments_[static_cast<size_t>(tag)];
      if (segment.edge != kGone && segment.kind == kind && std::abs(segment.At() - at) < reach) {
        visit(segment);
      }
      return false;
    });
  }

  // Calls visit(segment) for the segments of routes whose boxes meet
  // `query`; some maybe more than once.
  template <typename Visit>
  void Meeting(const SymbolBox& query, const Visit& visit) const {
    index_.Any(query, [&](const SymbolBox&, int64_t tag) {
      const Segment& segment = segments_[static_cast<size_t>(tag)];
      if (segment.edge != kGone) visit(segment);
      return false;
    });
  }

  // Whether visit(box) answers true for the box of a segment of a route
  // that meets `query`.
  template <typename Visit>
  bool Any(const SymbolBox& query, const Visit& visit) const {
    return index_.Any(query, [&](const SymbolBox& box, int64_t tag) {
      return segments_[static_cast<size_t>(tag)].edge != kGone && visit(box);
    });
  }

 private:
  static constexpr uint32_t kGone = UINT32_MAX;  // as an edge: replaced since

  static Kind KindOf(RoutePoint a, RoutePoint b) {
    if (a.x == b.x && a.y == b.y) return kOther;
    if (a.x == b.x) return kVertical;
    return a.y == b.y ? kHorizontal : kOther;
  }

  BoxIndex index_;  // tag: the segment's number
  std::vector<Segment> segments_;
  std::vector<std::pair<size_t, size_t>> ranges_;  // per edge: its segments now
};

}  // namespace kovdgm::host::routing
