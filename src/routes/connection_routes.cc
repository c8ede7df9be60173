// Orthogonal routes for connections: the candidate turns of a route and
// the choice of the one that crosses the fewest other symbols.
#include "routes/connection_routes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace kovdgm::host {

// Whether the axis-parallel segment a-b runs through the inside of `box`.
bool Crosses(RoutePoint a, RoutePoint b, const SymbolBox& box) {
  if (a.y == b.y) {
    return box.y0 < a.y && a.y < box.y1 && std::min(a.x, b.x) < box.x1 &&
           std::max(a.x, b.x) > box.x0;
  }
  return box.x0 < a.x && a.x < box.x1 && std::min(a.y, b.y) < box.y1 &&
         std::max(a.y, b.y) > box.y0;
}

namespace {

constexpr double kLoopClearance = 20;      // self loops above a symbol
constexpr double kBackLoopClearance = 30;  // clears a name under the symbols
constexpr double kApproach = 20;  // a turn placed just before or after a box


// Of the candidate routes, the first that runs through the fewest symbols
// other than its own two ends.
std::vector<RoutePoint> Clearest(
    std::vector<std::vector<RoutePoint>> candidates, const SymbolBox& from,
    const SymbolBox& to, const std::vector<SymbolBox>& obstacles) {
  size_t best = 0, fewest = SIZE_MAX;
  for (size_t c = 0; c < candidates.size() && fewest > 0; ++c) {
    size_t count = 0;
    for (const SymbolBox& box : obstacles) {
      if (box == from || box == to) continue;
      for (size_t i = 0; i + 1 < candidates[c].size(); ++i) {
        count += Crosses(candidates[c][i], candidates[c][i + 1], box);
      }
    }
    if (count < fewest) {
      best = c;
      fewest = count;
    }
  }
  return std::move(candidates[best]);
}

// The places for the middle segment of a three-segment route between `start`
// and `end`: halfway, and in a grid layout, where halfway can be the middle
// of a column of symbols, just before the end or just after the start.
std::vector<double> TurnCandidates(double start, double end) {
  const double direction = end >= start ? 1 : -1;
  if (std::abs(end - start) <= 2 * kApproach) return {(start + end) / 2};
  return {(start + end) / 2, end - direction * kApproach,
          start + direction * kApproach};
}

// A straight route from `a` to `b`, or, when it would run through other
// symbols, the clearer of two detours that leave and enter on the same
// line and pass above and below (left and right of) the symbols in the way.
std::vector<RoutePoint> Straight(RoutePoint a, RoutePoint b,
                                 const SymbolBox& from, const SymbolBox& to,
                                 const std::vector<SymbolBox>& obstacles) {
  const bool horizontal = a.y == b.y;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const SymbolBox& box : obstacles) {
    if (box == from || box == to || !Crosses(a, b, box)) continue;
    low = std::min(low, horizontal ? box.y0 : box.x0);
    high = std::max(high, horizontal ? box.y1 : box.x1);
  }
  const double length = horizontal ? b.x - a.x : b.y - a.y;
  if (low > high || std::abs(length) <= 2 * kApproach) return {a, b};
  const double d = length > 0 ? kApproach : -kApproach;
  std::vector<std::vector<RoutePoint>> candidates = {{a, b}};
  for (double side : {low - kApproach, high + kApproach}) {
    if (horizontal) {
      candidates.push_back({a,
                            {a.x + d, a.y},
                            {a.x + d, side},
                            {b.x - d, side},
                            {b.x - d, b.y},
                            b});
    } else {
      candidates.push_back({a,
                            {a.x, a.y + d},
                            {side, a.y + d},
                            {side, b.y - d},
                            {b.x, b.y - d},
                            b});
    }
  }
  return Clearest(std::move(candidates), from, to, obstacles);
}

}  // namespace

SymbolBox BoxOf(Pair32 position, Pair32 size) {
  const double x = position[0], y = position[1];
  const double left = x - size[0], top = y - size[1];
  return {std::min(x, left), std::min(y, top), std::max(x, left),
          std::max(y, top)};
}

std::vector<RoutePoint> RouteConnection(
    const SymbolBox& from, const SymbolBox& to,
    const std::vector<SymbolBox>& obstacles) {
  const double dx_gap = std::max(to.x0 - from.x1, from.x0 - to.x1);
  const double dy_gap = std::max(to.y0 - from.y1, from.y0 - to.y1);
  const bool leftward = to.x1 <= from.x0;
  const double fx = from.CenterX(), fy = from.CenterY();
  const double tx = to.CenterX(), ty = to.CenterY();
  if (leftward && dy_gap < 0) {
    const double y = std::max(from.y1, to.y1) + kBackLoopClearance;
    return {{fx, from.y1}, {fx, y}, {tx, y}, {tx, to.y1}};
  }
  if (leftward && dx_gap >= dy_gap) {
    return {{from.x0, fy}, {tx, fy}, {tx, ty < fy ? to.y1 : to.y0}};
  }
  std::vector<std::vector<RoutePoint>> candidates;
  if (dx_gap >= dy_gap) {
    if (fy == ty)
      return Straight({from.x1, fy}, {to.x0, ty}, from, to, obstacles);
    for (double x : TurnCandidates(from.x1, to.x0)) {
      candidates.push_back({{from.x1, fy}, {x, fy}, {x, ty}, {to.x0, ty}});
    }
    return Clearest(std::move(candidates), from, to, obstacles);
  }
  const bool downward = ty >= fy;
  const double sy = downward ? from.y1 : from.y0;
  const double ey = downward ? to.y0 : to.y1;
  if (fx == tx) return Straight({fx, sy}, {tx, ey}, from, to, obstacles);
  for (double y : TurnCandidates(sy, ey)) {
    candidates.push_back({{fx, sy}, {fx, y}, {tx, y}, {tx, ey}});
  }
  return Clearest(std::move(candidates), from, to, obstacles);
}

std::vector<RoutePoint> RouteSelfLoop(const SymbolBox& box) {
  const double x = box.x1 + kLoopClearance, y = box.y0 - kLoopClearance;
  return {{box.x1, box.CenterY()},
          {x, box.CenterY()},
          {x, y},
          {box.CenterX(), y},
          {box.CenterX(), box.y0}};
}

// Whole units, without repeated points or points inside a straight run.
std::vector<RoutePoint> Rounded(const std::vector<RoutePoint>& route) {
  std::vector<RoutePoint> points;
  points.reserve(route.size());
  for (const RoutePoint& at : route) {
    RoutePoint point{std::round(at.x), std::round(at.y)};
    if (!points.empty() && points.back() == point) continue;
    if (points.size() >= 2) {
      const RoutePoint& a = points[points.size() - 2];
      const RoutePoint& b = points.back();
      if ((a.x == b.x && b.x == point.x) || (a.y == b.y && b.y == point.y)) points.pop_back();
    }
    points.push_back(point);
  }
  return points;
}

RoutePoint Midpoint(const std::vector<RoutePoint>& route) {
  if (route.empty()) return {};
  double total = 0;
  for (size_t i = 1; i < route.size(); ++i) {
    total += std::hypot(route[i].x - route[i - 1].x, route[i].y - route[i - 1].y);
  }
  double left = total / 2;
  for (size_t i = 1; i < route.size(); ++i) {
    double length = std::hypot(route[i].x - route[i - 1].x, route[i].y - route[i - 1].y);
    if (length >= left && length > 0) {
      double t = left / length;
      return {std::round(route[i - 1].x + t * (route[i].x - route[i - 1].x)),
              std::round(route[i - 1].y + t * (route[i].y - route[i - 1].y))};
    }
    left -= length;
  }
  return route.front();
}

}  // namespace kovdgm::host
