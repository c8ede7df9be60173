// Orthogonal routes for connections between symbol boxes: from the side of
// the origin into the facing side of the destination, clear of other boxes.
#pragma once

#include <vector>

#include "store/diagram_store.h"

namespace kovdgm::host {

// A point in diagram coordinates (y grows downwards): the one point type of
// routes, the BPMN writer's waypoints and the pictures' outlines.
struct RoutePoint {
  double x = 0;
  double y = 0;
  bool operator==(const RoutePoint&) const = default;
};

// An axis-aligned box in diagram coordinates, x0 <= x1 and y0 <= y1.
struct SymbolBox {
  double x0;
  double y0;
  double x1;
  double y1;
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
  double CenterX() const { return (x0 + x1) / 2; }
  double CenterY() const { return (y0 + y1) / 2; }
  bool operator==(const SymbolBox&) const = default;
};

// Whether the axis-parallel segment a-b runs through the inside of `box`
// (along its sides does not count).
bool Crosses(RoutePoint a, RoutePoint b, const SymbolBox& box);

// The box a symbol covers. Positions name the right and bottom edges; a
// negative size still gives a proper box rather than an inverted one.
SymbolBox BoxOf(Pair32 position, Pair32 size);

// An orthogonal route from the side of `from` that faces `to` into the
// facing side of `to`: straight, or three segments with one turn. Of the
// places for its turn it takes the first that runs through the fewest
// `obstacles` other than `from` and `to`; a straight route that would run
// through one goes around instead. A route to a symbol on the left keeps
// off the right sides, where forward routes leave: at the same height it
// loops below both boxes, else it turns into the destination's top or
// bottom.
std::vector<RoutePoint> RouteConnection(
    const SymbolBox& from, const SymbolBox& to,
    const std::vector<SymbolBox>& obstacles);

// A connection from a symbol to itself: out of the right side, over the
// top, down into the top.
std::vector<RoutePoint> RouteSelfLoop(const SymbolBox& box);

// A route in whole units, without repeated points or points inside a
// straight run.
std::vector<RoutePoint> Rounded(const std::vector<RoutePoint>& route);

// The point halfway along a route (by length), in whole units; the only
// point of a one-point route; (0, 0) for an empty one.
RoutePoint Midpoint(const std::vector<RoutePoint>& route);

}  // namespace kovdgm::host
