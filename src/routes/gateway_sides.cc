// A gateway reads left to right: flows come in by its left side (or its
// top or bottom) and leave by its right side (or its top or bottom), and
// no side takes flows both in and out, so that a reader sees at once which
// way each flow runs.
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {
namespace {

constexpr uint8_t kIn = 1, kOut = 2;

// The side of a box that a route end at `end`, whose next point is
// `next`, lies on.
Side SideTowards(RoutePoint end, RoutePoint next) {
  if (end.y == next.y) return next.x > end.x ? kRight : kLeft;
  return next.y > end.y ? kBottom : kTop;
}

Side Opposite(Side side) { return side == kTop ? kBottom : kTop; }

}  // namespace

// Where a gateway's top or bottom would take flows in and out, the fewer
// of the two move (the outgoing ones on a tie: on the corpus that crosses
// less): a forward flow to the left or right side, a flow back or across
// to the other of top and bottom when that takes no flow the other way.
void RouterState::SeparateGatewaySides() {
  gateway_use.assign(nodes.size() * 4, 0);
  const auto record = [&] {
    std::fill(gateway_use.begin(), gateway_use.end(), 0);
    for (size_t e = 0; e < work.size(); ++e) {
      const Work& w = work[e];
      if (w.from.side == kNoSide || in.edges[e].kind != RouteEdgeKind::kSequence) continue;
      gateway_use[SideOf(w.from)] |= kOut;
      gateway_use[SideOf(w.to)] |= kIn;
    }
  };
  record();
  for (size_t g = 0; g < nodes.size(); ++g) {
    if (nodes[g].kind != RouteNodeKind::kGateway) continue;
    const int node = static_cast<int>(g);
    for (Side side : {kTop, kBottom}) {
      if (gateway_use[SideOf(node, side)] != (kIn | kOut)) continue;
      int ins = 0, outs = 0;
      for (size_t e = 0; e < work.size(); ++e) {
        if (in.edges[e].kind != RouteEdgeKind::kSequence) continue;
        ins += work[e].to.node == node && work[e].to.side == side;
        outs += work[e].from.node == node && work[e].from.side == side;
      }
      const bool move_in = ins < outs;
      for (size_t e = 0; e < work.size(); ++e) {
        Work& w = work[e];
        if (in.edges[e].kind != RouteEdgeKind::kSequence) continue;
        const bool mine = move_in ? w.to.node == node && w.to.side == side
                                  : w.from.node == node && w.from.side == side;
        if (mine && MovesOffSide(w, !move_in)) record();
      }
    }
  }
}

// Moves the gateway end of `w` (its origin, or its destination) off the
// top or bottom it shares with flows the other way; false when it stays.
bool RouterState::MovesOffSide(Work& w, bool origin) {
  if (w.shape == Shape::kInto && !origin) {
    w.shape = Shape::kForward;
    w.to.side = kLeft;
    return true;
  }
  if (w.shape == Shape::kDown && origin) {
    w.shape = Shape::kForward;
    w.from.side = kRight;
    return true;
  }
  if (w.shape != Shape::kAcross) return false;
  End& end = origin ? w.from : w.to;
  const Side other = Opposite(end.side);
  if (gateway_use[SideOf(end.node, other)] & (origin ? kIn : kOut)) return false;
  end.side = other;
  return true;
}

// Whether a route drawn for edge `e` (a fallback route, whose ends may lie on
// other sides than planned) keeps its gateway ends to their sides.
bool RouterState::KeepsGatewaySides(size_t e, const std::vector<RoutePoint>& route) const {
  const Work& w = work[e];
  if (route.size() < 2 || gateway_use.empty() || in.edges[e].kind != RouteEdgeKind::kSequence ||
      w.from.node < 0 || w.to.node < 0) {
    return true;
  }
  if (nodes[static_cast<size_t>(w.from.node)].kind == RouteNodeKind::kGateway) {
    const Side side = SideTowards(route[0], route[1]);
    if (side == kLeft || (gateway_use[SideOf(w.from.node, side)] & kIn)) return false;
  }
  if (nodes[static_cast<size_t>(w.to.node)].kind == RouteNodeKind::kGateway) {
    const Side side = SideTowards(route.back(), route[route.size() - 2]);
    if (side == kRight || (gateway_use[SideOf(w.to.node, side)] & kOut)) return false;
  }
  return true;
}

}  // namespace kovdgm::host::routing
