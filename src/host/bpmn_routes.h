// Fresh orthogonal routes for the edges of a laid-out BPMN diagram.
#pragma once

#include <vector>

#include "host/bpmn_model.h"

namespace kovdgm::host {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// A short route of horizontal and vertical segments from a side of `source`
// to the facing side of `target`: right to left when the target lies to the
// right, left to right when it lies to the left, otherwise bottom to top or
// top to bottom; one bend pair halfway when the two sides are not level.
// Boxes that overlap are joined centre to centre with one bend.
std::vector<Point> OrthogonalRoute(const Box& source, const Box& target);

// The point halfway along a route (by length); the only point of a
// one-point route; (0, 0) for an empty one.
Point Midpoint(const std::vector<Point>& route);

}  // namespace kovdgm::host
