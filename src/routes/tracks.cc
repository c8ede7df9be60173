// Tracks: each gutter orders the segments that use it so that they cross
// as little as they can and gives each its own line; then the routes'
// points follow from their lines.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {

// Points without repeats and without points inside a straight run, kept
// in place: the first `kept` points are the cleaned ones so far.
std::vector<RoutePoint> Cleaned(std::vector<RoutePoint> points) {
  size_t kept = 0;
  for (size_t r = 0; r < points.size(); ++r) {
    const RoutePoint at = points[r];
    if (kept > 0 && points[kept - 1].x == at.x && points[kept - 1].y == at.y) continue;
    if (kept >= 2) {
      const RoutePoint& a = points[kept - 2];
      const RoutePoint& b = points[kept - 1];
      if ((a.x == b.x && b.x == at.x) || (a.y == b.y && b.y == at.y)) --kept;
    }
    points[kept++] = at;
  }
  points.resize(kept);
  return points;
}

void RouterState::UseGutters(size_t e) {
  Work& w = work[e];
  for (size_t l = 0; l < w.lines.size(); ++l) {
    if (w.lines[l].gutter >= 0) gutters[static_cast<size_t>(w.lines[l].gutter)].users.push_back({e, l});
  }
}

namespace {

// A segment in a gutter as the ordering sees it: its span along the
// gutter and, at each end, the way the route turns (-1 towards lower
// coordinates across the gutter, +1 towards higher).
struct GutterSegment {
  double a, b;      // along the gutter, a < b
  int turn_a, turn_b;
  size_t user;
};

// Crossings when `left` lies at a lower coordinate across the gutter than
// `right`: an arm of one turning over the other's span crosses it.
int CrossingsIfBefore(const GutterSegment& left, const GutterSegment& right) {
  int count = 0;
  const auto within = [](double v, const GutterSegment& s) { return v > s.a && v < s.b; };
  if (left.turn_a > 0 && within(left.a, right)) ++count;
  if (left.turn_b > 0 && within(left.b, right)) ++count;
  if (right.turn_a < 0 && within(right.a, left)) ++count;
  if (right.turn_b < 0 && within(right.b, left)) ++count;
  // An arm of the left one turning towards the right one and an arm of the
  // right one turning back at the same place run on one line between them:
  // worse than any crossing.
  for (double l : {left.a, left.b}) {
    const int turn_l = l == left.a ? left.turn_a : left.turn_b;
    for (double r : {right.a, right.b}) {
      const int turn_r = r == right.a ? right.turn_a : right.turn_b;
      if (turn_l > 0 && turn_r < 0 && std::abs(l - r) < 1) count += kCollinearWeight;
    }
  }
  return count;
}

// The segments in the order across the gutter that crosses least: each,
// longest first, where it adds the fewest crossings; a full gutter by
// the middles of the spans.
std::vector<GutterSegment> Ordered(std::vector<GutterSegment> segments) {
  std::vector<GutterSegment> order;
  if (segments.size() > kOrderLimit) {
    order = segments;
    std::sort(order.begin(), order.end(), [](const GutterSegment& x, const GutterSegment& y) {
      return x.a + x.b < y.a + y.b;
    });
  } else {
    std::stable_sort(segments.begin(), segments.end(), [](const GutterSegment& x, const GutterSegment& y) {
      return (x.b - x.a) > (y.b - y.a);
    });
    for (const GutterSegment& s : segments) {
      size_t best = 0;
      long fewest = std::numeric_limits<long>::max();
      for (size_t at = 0; at <= order.size(); ++at) {
        long count = 0;
        for (size_t k = 0; k < order.size(); ++k) {
          count += k < at ? CrossingsIfBefore(order[k], s) : CrossingsIfBefore(s, order[k]);
        }
        if (count < fewest) {
          fewest = count;
          best = at;
        }
      }
      order.insert(order.begin() + static_cast<long>(best), s);
    }
  }
  return order;
}

}  // namespace

// Orders the gutter's segments to cross as little as they can, then gives
// overlapping ones distinct tracks, evenly spread across the gutter.
void RouterState::AssignTracks(Gutter& gutter) {
  if (gutter.users.empty()) return;
  // A line's neighbours: fixed values, or the middle of their gutter.
  const auto value = [&](const Work& w, long l, bool along) -> double {
    // `along`: the coordinate along this gutter of line l (perpendicular).
    if (l < 0) return along ? (gutter.vertical ? w.start.y : w.start.x)
                            : (gutter.vertical ? w.start.x : w.start.y);
    if (static_cast<size_t>(l) >= w.lines.size()) {
      return along ? (gutter.vertical ? w.end.y : w.end.x) : (gutter.vertical ? w.end.x : w.end.y);
    }
    const Line& line = w.lines[static_cast<size_t>(l)];
    return line.gutter >= 0 ? gutters[static_cast<size_t>(line.gutter)].Center() : line.value;
  };
  std::vector<GutterSegment> segments;
  for (size_t u = 0; u < gutter.users.size(); ++u) {
    const auto [e, l] = gutter.users[u];
    const Work& w = work[e];
    const long li = static_cast<long>(l);
    // Lines l-1 and l+1 are perpendicular: their values are positions along
    // this gutter. Lines l-2 and l+2 (or the end points) say where the
    // route goes across it.
    const double p = value(w, li - 1, true), q = value(w, li + 1, true);
    const double across_p = li - 2 < -1 ? value(w, -1, false) : value(w, li - 2, false);
    const double across_q = li + 2 > static_cast<long>(w.lines.size())
                                ? value(w, static_cast<long>(w.lines.size()), false)
                                : value(w, li + 2, false);
    const double c = gutter.Center();
    const int turn_p = across_p < c ? -1 : 1, turn_q = across_q < c ? -1 : 1;
    if (p <= q) {
      segments.push_back({p, q, turn_p, turn_q, u});
    } else {
      segments.push_back({q, p, turn_q, turn_p, u});
    }
  }
  const std::vector<GutterSegment> order = Ordered(std::move(segments));
  // Tracks: each segment one past the highest track of an earlier one whose
  // span it overlaps (with room between them).
  std::vector<int> track(order.size(), 0);
  int tracks = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    int level = 0;
    for (size_t k = 0; k < i; ++k) {
      if (order[k].a < order[i].b + 10 && order[i].a < order[k].b + 10) {
        level = std::max(level, track[k] + 1);
      }
    }
    track[i] = level;
    tracks = std::max(tracks, level + 1);
  }
  const double width = gutter.hi - gutter.lo;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto [e, l] = gutter.users[order[i].user];
    work[e].lines[l].value =
        std::round(gutter.lo + width * static_cast<double>(track[i] + 1) / static_cast<double>(tracks + 1));
  }
}

std::vector<RoutePoint> RouterState::Points(const Work& w) const {
  if (w.lines.empty()) return w.points;
  // An end on a frame may lie on a track: it moves along the frame's
  // border onto it.
  RoutePoint start = w.start, end = w.end;
  const Line& first = w.lines.front();
  const Line& last = w.lines.back();
  if (first.gutter >= 0) (first.vertical ? start.x : start.y) = first.value;
  if (last.gutter >= 0) (last.vertical ? end.x : end.y) = last.value;
  std::vector<RoutePoint> points;
  points.reserve(w.lines.size() + 1);
  points.push_back(start);
  for (size_t l = 0; l + 1 < w.lines.size(); ++l) {
    const Line& here = w.lines[l];
    const Line& next = w.lines[l + 1];
    points.push_back(here.vertical ? RoutePoint{here.value, next.value}
                                   : RoutePoint{next.value, here.value});
  }
  points.push_back(end);
  return Cleaned(std::move(points));
}

}  // namespace kovdgm::host::routing
