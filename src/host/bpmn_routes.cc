// Orthogonal edge routes between two boxes.
#include "host/bpmn_routes.h"

#include <cmath>

namespace kovdgm::host {
namespace {

// From `from` to `to` leaving horizontally: straight when level, otherwise
// with a vertical segment halfway.
std::vector<Point> Horizontal(Point from, Point to) {
  // Exact comparison is enough here, because the callers pass coordinates already rounded to whole
  // numbers.
  if (from.y == to.y) return {from, to};
  // Both bends share this x, which keeps the middle segment vertical. Ends at 100 and 151 give
  // 125.5, rounded to 126.
  double middle = std::round((from.x + to.x) / 2);
  return {from, {middle, from.y}, {middle, to.y}, to};
}

std::vector<Point> Vertical(Point from, Point to) {
  if (from.x == to.x) return {from, to};
  double middle = std::round((from.y + to.y) / 2);
  return {from, {from.x, middle}, {to.x, middle}, to};
}

Point Round(double x, double y) { return {std::round(x), std::round(y)}; }

}  // namespace

std::vector<Point> OrthogonalRoute(const Box& source, const Box& target) {
  // The order of the tests decides the sides: a gap to the right or left wins over one above or
  // below. Boxes that only touch count as apart.
  if (target.x >= source.right()) {
    return Horizontal(Round(source.right(), source.center_y()),
                      Round(target.x, target.center_y()));
  }
  if (target.right() <= source.x) {
    return Horizontal(Round(source.x, source.center_y()),
                      Round(target.right(), target.center_y()));
  }
  if (target.y >= source.bottom()) {
    return Vertical(Round(source.center_x(), source.bottom()),
                    Round(target.center_x(), target.y));
  }
  if (target.bottom() <= source.y) {
    return Vertical(Round(source.center_x(), source.y),
                    Round(target.center_x(), target.bottom()));
  }
  // Reached only when the boxes overlap in both directions, so no side faces the other.
  Point from = Round(source.center_x(), source.center_y());
  Point to = Round(target.center_x(), target.center_y());
  if (from.x == to.x || from.y == to.y) return {from, to};
  return {from, {to.x, from.y}, to};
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
    // With segments of 10, 30 and 10, `left` starts at 25, drops to 15 after the first, and the
    // second yields t = 0.5. The test for a positive length keeps a route of identical points from
    // dividing by zero; it ends at the front point.
    if (length >= left && length > 0) {
      double t = left / length;
      return Round(route[i - 1].x + t * (route[i].x - route[i - 1].x),
                   route[i - 1].y + t * (route[i].y - route[i - 1].y));
    }
    left -= length;
  }
  return route.front();
}

}  // namespace kovdgm::host
