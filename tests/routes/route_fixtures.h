// Small router inputs for the router's tests, and what every route must
// keep to.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "routes/router.h"

namespace kovdgm::host {

inline void PrintTo(const RoutePoint& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

inline RouteNode Node(int32_t id, RouteNodeKind kind, double x, double y, double w, double h,
                      std::string name = "") {
  return {id, kind, {x, y, x + w, y + h}, std::move(name), 0};
}

inline RouteEdge Flow(int32_t id, int32_t from, int32_t to,
                      RouteEdgeKind kind = RouteEdgeKind::kSequence) {
  RouteEdge edge;
  edge.id = id;
  edge.kind = kind;
  edge.from = from;
  edge.to = to;
  return edge;
}

}  // namespace kovdgm::host
