// Edge routes for BPMN DI: the connection router on DI boxes, loops for a
// box to itself and for overlapping boxes, and route midpoints.
#include "bpmn/bpmn_routes.h"

#include <algorithm>
#include <cmath>


namespace kovdgm::host {
namespace {

constexpr double kLoopClearance = 20;  // how far a loop stands off the boxes
constexpr double kMinEntryRoom = 10;   // a narrower strip of edge takes no loop end
constexpr double kApproach = 20;       // a turn placed just after or before a box

using Route = std::vector<RoutePoint>;

SymbolBox ToSymbolBox(const Box& box) { return {box.x, box.y, box.right(), box.bottom()}; }

bool Overlap(const Box& a, const Box& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// A loop between overlapping boxes, such as a boundary event back to its
// own activity: out of the source's bottom (or top, when the source sits
// in the target's upper half), around, and into the target's same edge
// beside the source; when the source covers that edge, into its side.
std::vector<RoutePoint> OverlapLoop(const Box& source, const Box& target) {
  bool below = source.center_y() >= target.center_y();
  double start_y = below ? source.bottom() : source.y;
  double end_y = below ? target.bottom() : target.y;
  double loop_y = below ? std::max(source.bottom(), target.bottom()) + kLoopClearance
                        : std::min(source.y, target.y) - kLoopClearance;
  double room_left = source.x - target.x;
  double room_right = target.right() - source.right();
  RoutePoint start{source.center_x(), start_y};
  if (std::max(room_left, room_right) >= kMinEntryRoom) {
    double x = room_left >= room_right ? target.x + room_left / 2
                                       : source.right() + room_right / 2;
    return {start, {start.x, loop_y}, {x, loop_y}, {x, end_y}};
  }
  double side_x = std::min(source.x, target.x) - kLoopClearance;
  return {start, {start.x, loop_y}, {side_x, loop_y}, {side_x, target.center_y()},
          {target.x, target.center_y()}};
}

bool RunsThrough(const RoutePoint& a, const RoutePoint& b, const Box& box) {
  double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return x1 > box.x && x0 < box.right() && y1 > box.y && y0 < box.bottom();
}

size_t Crossings(const Route& route, const std::vector<Box>& obstacles) {
  size_t count = 0;
  for (const Box& box : obstacles) {
    for (size_t i = 1; i < route.size(); ++i) count += RunsThrough(route[i - 1], route[i], box);
  }
  return count;
}

// Routes that still leave and enter by facing sides but turn elsewhere than
// the router's own: three segments in the other direction, and one turn
// (out of a side, into the top or bottom, or the other way round).
std::vector<Route> Alternatives(const Box& s, const Box& t) {
  std::vector<Route> routes;
  bool right = t.x >= s.right(), left = t.right() <= s.x;
  bool down = t.y >= s.bottom(), up = t.bottom() <= s.y;
  if (right || left) {
    double from = right ? s.right() : s.x, to = right ? t.x : t.right();
    double d = right ? kApproach : -kApproach;
    for (double x : {(from + to) / 2, from + d, to - d}) {
      routes.push_back({{from, s.center_y()}, {x, s.center_y()}, {x, t.center_y()}, {to, t.center_y()}});
    }
  }
  if (down || up) {
    double from = down ? s.bottom() : s.y, to = down ? t.y : t.bottom();
    double d = down ? kApproach : -kApproach;
    for (double y : {(from + to) / 2, from + d, to - d}) {
      routes.push_back({{s.center_x(), from}, {s.center_x(), y}, {t.center_x(), y}, {t.center_x(), to}});
    }
  }
  bool beside = t.center_x() >= s.right() || t.center_x() <= s.x;
  bool above_or_below = s.center_y() <= t.y || s.center_y() >= t.bottom();
  if (beside && above_or_below) {
    double from = t.center_x() >= s.right() ? s.right() : s.x;
    double to = s.center_y() <= t.y ? t.y : t.bottom();
    routes.push_back({{from, s.center_y()}, {t.center_x(), s.center_y()}, {t.center_x(), to}});
  }
  bool level_beside = s.center_x() <= t.x || s.center_x() >= t.right();
  bool over_or_under = t.center_y() >= s.bottom() || t.center_y() <= s.y;
  if (level_beside && over_or_under) {
    double from = t.center_y() >= s.bottom() ? s.bottom() : s.y;
    double to = s.center_x() <= t.x ? t.x : t.right();
    routes.push_back({{s.center_x(), from}, {s.center_x(), t.center_y()}, {to, t.center_y()}});
  }
  return routes;
}

// The router's route where it runs through no obstacle; else, of it and
// the alternatives, the one through the fewest, then with the fewest turns.
Route ClearRoute(const Box& source, const Box& target, const std::vector<Box>& obstacles) {
  std::vector<SymbolBox> boxes;
  boxes.reserve(obstacles.size());
  for (const Box& box : obstacles) boxes.push_back(ToSymbolBox(box));
  Route best = RouteConnection(ToSymbolBox(source), ToSymbolBox(target), boxes);
  size_t fewest = Crossings(best, obstacles);
  if (fewest == 0) return best;
  for (Route& route : Alternatives(source, target)) {
    size_t count = Crossings(route, obstacles);
    if (count < fewest || (count == fewest && route.size() < best.size())) {
      fewest = count;
      best = std::move(route);
    }
  }
  return best;
}


}  // namespace

// Whole units, without repeated points or points inside a straight run.
std::vector<Point> Rounded(const std::vector<RoutePoint>& route) {
  std::vector<Point> points;
  points.reserve(route.size());
  for (const RoutePoint& at : route) {
    Point point{std::round(at.x), std::round(at.y)};
    if (!points.empty() && points.back() == point) continue;
    if (points.size() >= 2) {
      const Point& a = points[points.size() - 2];
      const Point& b = points.back();
      if ((a.x == b.x && b.x == point.x) || (a.y == b.y && b.y == point.y)) points.pop_back();
    }
    points.push_back(point);
  }
  return points;
}

std::vector<Point> EdgeRoute(const Box& source, const Box& target,
                             const std::vector<Box>& obstacles) {
  if (source == target) return Rounded(RouteSelfLoop(ToSymbolBox(source)));
  if (Overlap(source, target)) return Rounded(OverlapLoop(source, target));
  return Rounded(ClearRoute(source, target, obstacles));
}

Point Midpoint(const std::vector<Point>& route) {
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
