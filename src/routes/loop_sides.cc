// Back flows above or below their rows: a flow that closes a loop leaves
// and enters by a top or bottom, and the usual choice (below a row it
// stays in, towards the other row otherwise) crosses every flow that
// leaves the rows it passes on that side. Once a first drawing is made,
// each such flow weighs the other tops and bottoms by the flows a sketch
// of its route there would cross, and the diagram is routed again with
// the sides that cross fewer; the second drawing is kept only when it has
// fewer crossings and no more faults than the first.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {
namespace {

constexpr uint8_t kIn = 1, kOut = 2;  // as gateway_use records them

// Whether two axis-parallel segments cross inside both, not at an end
// nor where one touches the other.
bool CrossInside(RoutePoint a, RoutePoint b, RoutePoint c, RoutePoint d) {
  const bool ab_vertical = a.x == b.x && a.y != b.y;
  const bool cd_vertical = c.x == d.x && c.y != d.y;
  const bool ab_horizontal = a.y == b.y && a.x != b.x;
  const bool cd_horizontal = c.y == d.y && c.x != d.x;
  if (ab_vertical && cd_horizontal) {
    return std::min(c.x, d.x) < a.x && a.x < std::max(c.x, d.x) && std::min(a.y, b.y) < c.y &&
           c.y < std::max(a.y, b.y);
  }
  if (ab_horizontal && cd_vertical) return CrossInside(c, d, a, b);
  return false;
}

}  // namespace

// The route PlanAcross would give edge `e` going `way`, out of and into
// the middles of its sides, each gutter line on the middle of its gutter;
// empty when a part of it meets a symbol.
std::vector<RoutePoint> RouterState::SketchAcross(size_t e, const LoopWay& way) {
  Work w = work[e];
  w.shape = Shape::kAcross;
  w.from.side = way.from;
  w.to.side = way.to;
  w.turn_early = way.early;
  w.from.port = Box(w.from.node).CenterX();
  w.to.port = Box(w.to.node).CenterX();
  w.lines = {};
  w.points.clear();
  PlanAcross(w);
  for (size_t l = 0; l < w.lines.size(); ++l) {
    if (w.lines[l].gutter >= 0) w.lines[l].value = gutters[static_cast<size_t>(w.lines[l].gutter)].Center();
  }
  std::vector<RoutePoint> points = Points(w);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (!Free(points[i], points[i + 1], w)) return {};
  }
  return points;
}

// How many sequence flows other than `e` the route `points` crosses, as
// the routes now stand.
size_t RouterState::CrossingsWith(size_t e, const std::vector<RoutePoint>& points) const {
  std::vector<uint32_t> crossed;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const RoutePoint a = points[i], b = points[i + 1];
    route_segments->Meeting(SegmentBox(a, b), [&](const RouteSegments::Segment& other) {
      if (other.edge == e || in.edges[other.edge].kind != RouteEdgeKind::kSequence) return;
      const RoutePoint c{other.box.x0, other.box.y0};
      const RoutePoint d = other.kind == RouteSegments::kVertical
                               ? RoutePoint{other.box.x0, other.box.y1}
                               : RoutePoint{other.box.x1, other.box.y0};
      if (other.kind != RouteSegments::kOther && CrossInside(a, b, c, d)) crossed.push_back(other.edge);
    });
  }
  std::sort(crossed.begin(), crossed.end());
  return static_cast<size_t>(std::unique(crossed.begin(), crossed.end()) - crossed.begin());
}

// The pairs of sequence flows of `drawn` that cross.
size_t RouterState::SequenceCrossings(const RoutedDiagram& drawn) const {
  size_t count = 0;
  for (size_t e = 0; e < drawn.edges.size(); ++e) {
    if (in.edges[e].kind != RouteEdgeKind::kSequence) continue;
    std::vector<RoutePoint> points = drawn.edges[e].points;
    // Each pair once: only the flows after this one.
    std::vector<uint32_t> crossed;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const RoutePoint a = points[i], b = points[i + 1];
      route_segments->Meeting(SegmentBox(a, b), [&](const RouteSegments::Segment& other) {
        if (other.edge <= e || in.edges[other.edge].kind != RouteEdgeKind::kSequence ||
            other.kind == RouteSegments::kOther) {
          return;
        }
        const RoutePoint c{other.box.x0, other.box.y0};
        const RoutePoint d = other.kind == RouteSegments::kVertical
                                 ? RoutePoint{other.box.x0, other.box.y1}
                                 : RoutePoint{other.box.x1, other.box.y0};
        if (CrossInside(a, b, c, d)) crossed.push_back(other.edge);
      });
    }
    std::sort(crossed.begin(), crossed.end());
    count += static_cast<size_t>(std::unique(crossed.begin(), crossed.end()) - crossed.begin());
  }
  return count;
}

// The routes of `drawn` that meet a symbol, run on another route's line or
// hard beside it, or leave or enter a gateway by a side they may not use.
size_t RouterState::Faults(const RoutedDiagram& drawn) const {
  std::vector<std::vector<RoutePoint>> routes(drawn.edges.size());
  for (size_t e = 0; e < routes.size(); ++e) routes[e] = drawn.edges[e].points;
  size_t faults = 0;
  for (size_t e = 0; e < routes.size(); ++e) {
    const Work& w = work[e];
    const std::vector<RoutePoint>& points = routes[e];
    if (w.from.node < 0 || w.to.node < 0 || points.size() < 2) continue;
    bool free = true;
    for (size_t i = 0; i + 1 < points.size() && free; ++i) free = Free(points[i], points[i + 1], w, false);
    faults += !free;
    faults += SharedSegment(e, points, routes) >= 0;
    faults += CloseSegments(e, points, nullptr) > 0;
    faults += !KeepsGatewaySides(e, points);
  }
  return faults;
}

// Per edge, the way by tops or bottoms (turning beside either end) that a
// back or vertical sequence flow of `drawn` crosses fewer flows by, where
// another way than its own does; empty when no flow would change.
std::vector<LoopWay> RouterState::ChooseLoopSides(const RoutedDiagram& drawn) {
  std::vector<LoopWay> chosen;
  for (size_t e = 0; e < work.size(); ++e) {
    const Work& w = work[e];
    if (w.shape != Shape::kAcross || in.edges[e].kind != RouteEdgeKind::kSequence ||
        !in.edges[e].kept.empty() || drawn.edges[e].points.size() < 2) {
      continue;
    }
    const RouteNode& a = nodes[static_cast<size_t>(w.from.node)];
    const RouteNode& b = nodes[static_cast<size_t>(w.to.node)];
    if (IsFrameKind(a.kind) || IsFrameKind(b.kind)) continue;
    // A boundary event leaves by the border of its activity it sits on.
    const bool boundary = a.attached_to != 0 && Anchor(w.from.node) != w.from.node;
    size_t fewest = CrossingsWith(e, drawn.edges[e].points);
    LoopWay best;
    for (const Side from : {kBottom, kTop}) {
      if (boundary && from != w.from.side) continue;
      if (a.kind == RouteNodeKind::kGateway && (gateway_use[SideOf(w.from.node, from)] & kIn)) continue;
      for (const Side to : {kBottom, kTop}) {
        if (b.kind == RouteNodeKind::kGateway && (gateway_use[SideOf(w.to.node, to)] & kOut)) continue;
        for (const bool early : {false, true}) {
          if ((from == w.from.side && to == w.to.side && early == w.turn_early) || fewest == 0) continue;
          const LoopWay way{from, to, early};
          const std::vector<RoutePoint> sketch = SketchAcross(e, way);
          if (sketch.size() < 2) continue;
          const size_t crossings = CrossingsWith(e, sketch);
          if (crossings < fewest) {
            fewest = crossings;
            best = way;
          }
        }
      }
    }
    if (best.from == kNoSide) continue;
    if (chosen.empty()) chosen.assign(work.size(), LoopWay{});
    chosen[e] = best;
  }
  return chosen;
}

}  // namespace kovdgm::host::routing
