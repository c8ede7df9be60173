// Routes a reader can tell apart: where a segment runs beside a segment of
// another route less than a track's width (10 units) away for more than 10
// units, the two read as one doubled line; the later route's segment moves
// to a place a track's width from its neighbours, when it can.
#include <algorithm>
#include <cmath>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {
namespace {

constexpr double kTrack = 10;  // the least distance between routes side by side
// How many tracks away a segment may move: a crowded gutter has its free
// places farther out.
constexpr double kFarthest = 6;

// Whether the segments next to segment i still run the way they did, so
// that a move neither folds a route back on itself nor into its ends.
bool KeepsTurns(const std::vector<RoutePoint>& before, const std::vector<RoutePoint>& after,
                size_t i) {
  for (size_t k = i == 0 ? i + 1 : i - 1; k <= i + 1; k += 2) {
    if (k + 1 >= before.size()) continue;
    const double was = (before[k + 1].x - before[k].x) + (before[k + 1].y - before[k].y);
    const double now = (after[k + 1].x - after[k].x) + (after[k + 1].y - after[k].y);
    if (now == 0 || (now > 0) != (was > 0)) return false;
  }
  return true;
}

}  // namespace

void RouterState::SpreadRoutes(std::vector<std::vector<RoutePoint>>& routes) {
  for (size_t e = 0; e < work.size(); ++e) {
    if (work[e].from.node < 0 || work[e].to.node < 0 || routes[e].size() < 2 ||
        CloseSegments(e, routes[e], nullptr) == 0) {
      continue;
    }
    std::vector<RoutePoint> moved = routes[e];
    if (Spread(e, moved, routes)) {
      routes[e] = std::move(moved);
      route_segments->Set(e, routes[e]);
    }
  }
}

// The segments of `points` that run beside a segment of another route,
// nearer than a track's width but not on its line, for more than 10 units;
// the first of them in `first`, when asked.
int RouterState::CloseSegments(size_t e, const std::vector<RoutePoint>& points, int* first) const {
  int count = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const RoutePoint a = points[i], b = points[i + 1];
    const bool vertical = a.x == b.x;
    const double at = vertical ? a.x : a.y;
    const double lo = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const double hi = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    bool close = false;
    route_segments->Near(a, b, [&](const RouteSegments::Segment& other) {
      const double apart = std::abs(at - other.At());
      close = close || (other.edge != e && apart >= 0.5 &&
                        std::min(hi, other.Hi()) - std::max(lo, other.Lo()) > 10);
    }, kTrack);
    if (!close) continue;
    if (first != nullptr && count == 0) *first = static_cast<int>(i);
    ++count;
  }
  return count;
}

// Moves the segments of `points` that run hard beside another route to a
// place a track's width from every neighbour, each by the least move that
// keeps the route clear, off borders and gateway sides it may not use, and
// on no other route's line; the ends slide along their sides. False when
// nothing moved.
bool RouterState::Spread(size_t e, std::vector<RoutePoint>& points,
                         const std::vector<std::vector<RoutePoint>>& routes) const {
  const Work& w = work[e];
  int close = CloseSegments(e, points, nullptr);
  bool any = false;
  for (int round = 0; round < 8 && close > 0; ++round) {
    int s = -1;
    CloseSegments(e, points, &s);
    const size_t i = static_cast<size_t>(s);
    const bool vertical = points[i].x == points[i + 1].x;
    const double at = vertical ? points[i].x : points[i].y;
    // Places a track's width from each neighbour, nearest first.
    std::vector<double> places;
    for (double tracks = 1; tracks <= kFarthest; ++tracks) {
      places.insert(places.end(), {at + tracks * kTrack, at - tracks * kTrack});
    }
    route_segments->Near(points[i], points[i + 1], [&](const RouteSegments::Segment& other) {
      if (other.edge == e) return;
      places.insert(places.end(), {other.At() + kTrack, other.At() - kTrack});
    }, kFarthest * kTrack);
    std::sort(places.begin(), places.end(), [&](double x, double y) {
      return std::abs(x - at) != std::abs(y - at) ? std::abs(x - at) < std::abs(y - at) : x < y;
    });
    bool moved = false;
    // A place that crosses no flow the route did not cross first; then,
    // rather than a doubled line, any.
    const size_t crossed = CrossingsWith(e, points);
    for (int attempt = 0; attempt < 2 && !moved; ++attempt) for (double place : places) {
      if (place == at || std::abs(place - at) > kFarthest * kTrack) continue;
      std::vector<RoutePoint> shifted = points;
      for (size_t k : {i, i + 1}) (vertical ? shifted[k].x : shifted[k].y) = place;
      if (i == 0 && !SlideEnd(shifted[0], shifted[1], w.from.node)) continue;
      if (i + 2 == shifted.size() && !SlideEnd(shifted[i + 1], shifted[i], w.to.node)) continue;
      if (!KeepsTurns(points, shifted, i)) continue;
      if (NearBorder(vertical ? vborders : hborders, place) || !KeepsGatewaySides(e, shifted) ||
          SharedSegment(e, shifted, routes) >= 0) {
        continue;
      }
      bool clear = true;
      for (size_t k = 0; k + 1 < shifted.size() && clear; ++k) {
        clear = Free(shifted[k], shifted[k + 1], w);
      }
      if (!clear) continue;
      const int left = CloseSegments(e, shifted, nullptr);
      if (left >= close || (attempt == 0 && CrossingsWith(e, shifted) > crossed)) continue;
      points = std::move(shifted);
      close = left;
      moved = any = true;
      break;
    }
    if (!moved) break;
  }
  return any;
}

}  // namespace kovdgm::host::routing
