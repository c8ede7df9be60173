// Edge routes for a laid-out BPMN diagram, in DI coordinates: orthogonal
// routes between two boxes, clear of the symbols in the way, and the
// midpoint of a route, where edges ending on an edge attach.
#pragma once

#include <vector>

#include "bpmn/bpmn_model.h"
#include "routes/connection_routes.h"

namespace kovdgm::host {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// A route in whole units, without repeated points or points inside a
// straight run.
std::vector<Point> Rounded(const std::vector<RoutePoint>& route);

// A route of horizontal and vertical segments from a side of `source` to a
// side of `target`, by the rules of the connection router the SVG pictures
// use: out of the side facing the target into the side facing the source,
// straight or with one turn placed where it runs through the fewest
// `obstacles`, around what a straight route would run through, and below
// both boxes for an edge back to a box on the left at the same height.
// Where that route still runs through an obstacle, the clearest of the
// other routes between facing sides is taken: three segments the other
// way, or one turn from a side into the top or bottom (or the reverse).
// An edge from a box to itself loops out of its right side into its top;
// boxes that overlap (a boundary event and its own activity) are joined by
// a loop outside both. Points are rounded to whole units; no two in a row
// are equal.
std::vector<Point> EdgeRoute(const Box& source, const Box& target,
                             const std::vector<Box>& obstacles);

// The point halfway along a route (by length); the only point of a
// one-point route; (0, 0) for an empty one.
Point Midpoint(const std::vector<Point>& route);

}  // namespace kovdgm::host
