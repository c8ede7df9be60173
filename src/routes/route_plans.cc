// Route shapes: the lines each edge's route takes, fixed at its ports or
// lying in a gutter whose track is given later.
#include <algorithm>
#include <cmath>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {

// A coordinate within [lo, hi], near its middle, a track's width (10 units)
// from every port on the given sides, so that a straight association or
// message does not run on top of or hard beside a flow there.
template <typename FreeAt>
double RouterState::Clear(double lo, double hi,
                                std::initializer_list<std::pair<int, int>> sides,
                                const FreeAt& free) const {
  const double middle = std::round((lo + hi) / 2);
  for (int step = 0; step < 12; ++step) {
    const double at = middle + (step % 2 == 0 ? 1 : -1) * 5.0 * ((step + 1) / 2);
    if (at < lo || at > hi) continue;
    bool taken = false;
    for (const auto& [node, side] : sides) {
      taken = taken || side_ports.Near(SideOf(node, side), at, 10);
    }
    if (!taken && free(at)) return at;
  }
  return middle;
}

void RouterState::PlanDirect(Work& w, const SymbolBox& a, const SymbolBox& b) {
  w.shape = Shape::kDirect;
  const double x_lo = std::max(a.x0, b.x0), x_hi = std::min(a.x1, b.x1);
  const double y_lo = std::max(a.y0, b.y0), y_hi = std::min(a.y1, b.y1);
  if (x_hi > x_lo && y_hi > y_lo) {  // overlapping boxes: a loop below both
    const double y = std::max(a.y1, b.y1) + 20;
    w.points = {{a.CenterX(), a.y1}, {a.CenterX(), y}, {b.x1 + 20, y}, {b.x1 + 20, b.CenterY()},
                {b.x1, b.CenterY()}};
    if (b.x1 + 20 <= a.CenterX()) w.points = {{a.CenterX(), a.y1}, {a.CenterX(), y}, {b.CenterX(), y}, {b.CenterX(), b.y1}};
    return;
  }
  const int na = w.from.node, nb = w.to.node;
  // A straight line takes a place on both sides it joins, so that the next
  // one between the same sides (a message flow back, say) runs beside it.
  const auto take = [&](double at, int side_a, int side_b) {
    side_ports.Take(SideOf(na, side_a), at);
    side_ports.Take(SideOf(nb, side_b), at);
  };
  if (x_hi >= x_lo) {
    const bool below = b.y0 >= a.y1;
    const auto free = [&](double at) {
      return below ? Free({at, a.y1}, {at, b.y0}, w) : Free({at, a.y0}, {at, b.y1}, w);
    };
    const double x = na < 0 || nb < 0 ? std::round((x_lo + x_hi) / 2)
                     : below          ? Clear(x_lo, x_hi, {{na, kBottom}, {nb, kTop}}, free)
                                      : Clear(x_lo, x_hi, {{na, kTop}, {nb, kBottom}}, free);
    if (na >= 0 && nb >= 0) take(x, below ? kBottom : kTop, below ? kTop : kBottom);
    w.points = below ? std::vector<RoutePoint>{{x, a.y1}, {x, b.y0}}
                     : std::vector<RoutePoint>{{x, a.y0}, {x, b.y1}};
    return;
  }
  if (y_hi >= y_lo) {
    const bool right = b.x0 >= a.x1;
    const auto free = [&](double at) {
      return right ? Free({a.x1, at}, {b.x0, at}, w) : Free({a.x0, at}, {b.x1, at}, w);
    };
    const double y = na < 0 || nb < 0 ? std::round((y_lo + y_hi) / 2)
                     : right          ? Clear(y_lo, y_hi, {{na, kRight}, {nb, kLeft}}, free)
                                      : Clear(y_lo, y_hi, {{na, kLeft}, {nb, kRight}}, free);
    if (na >= 0 && nb >= 0) take(y, right ? kRight : kLeft, right ? kLeft : kRight);
    w.points = right ? std::vector<RoutePoint>{{a.x1, y}, {b.x0, y}}
                     : std::vector<RoutePoint>{{a.x0, y}, {b.x1, y}};
    return;
  }
  // One turn: out of the side facing the other end, into its top or bottom;
  // or out of the top or bottom into the side, whichever is free.
  const double sx = b.x0 >= a.x1 ? a.x1 : a.x0;
  const double ey = b.y0 >= a.y1 ? b.y0 : b.y1;
  std::vector<RoutePoint> first = {{sx, a.CenterY()}, {b.CenterX(), a.CenterY()}, {b.CenterX(), ey}};
  const double sy = b.y0 >= a.y1 ? a.y1 : a.y0;
  const double ex = b.x0 >= a.x1 ? b.x0 : b.x1;
  std::vector<RoutePoint> second = {{a.CenterX(), sy}, {a.CenterX(), b.CenterY()}, {ex, b.CenterY()}};
  const bool first_free = Free(first[0], first[1], w) && Free(first[1], first[2], w);
  w.points = first_free ? first : second;
}

// A straight line or one turn between the boxes, when it runs through
// nothing.
bool RouterState::TryDirect(Work& w) {
  const SymbolBox& a = Box(w.from.node);
  const SymbolBox& b = Box(w.to.node);
  const Shape shape = w.shape;
  const size_t ports = side_ports.Count();
  PlanDirect(w, a, b);
  for (size_t i = 0; i + 1 < w.points.size(); ++i) {
    if (!Free(w.points[i], w.points[i + 1], w)) {
      w.points.clear();
      w.shape = shape;
      side_ports.GiveBack(ports);  // the places it took are free again
      return false;
    }
  }
  w.shape = Shape::kDirect;
  return true;
}

void RouterState::PlanForward(Work& w) {
  const SymbolBox& a = Box(w.from.node);
  const SymbolBox& b = Box(w.to.node);
  w.start = PortPoint(w.from);
  w.end = PortPoint(w.to);
  const double ys = w.start.y, yt = w.end.y;
  if (ys == yt && Free(w.start, w.end, w)) {
    w.lines = {{false, -1, ys}};
    return;
  }
  const int ca = BandOf(xb, a.CenterX()), cb = BandOf(xb, b.CenterX());
  // One vertical in a column gutter between them, nearest the destination first.
  std::vector<int> between;
  for (int c = cb - 1; c >= ca; --c) {
    const int before = GutterBefore(true, c + 1);
    const int after = GutterAfter(true, c);
    between.push_back(before);
    if (after != before) between.push_back(after);
  }
  for (int g : between) {
    const Gutter& gutter = gutters[static_cast<size_t>(g)];
    if (gutter.lo < a.x1 - 0.5 || gutter.hi > b.x0 + 0.5) continue;
    if (Free(w.start, {gutter.hi, ys}, w) && Free({gutter.lo, yt}, w.end, w)) {
      w.lines = {{false, -1, ys}, {true, g, 0}, {false, -1, yt}};
      return;
    }
  }
  if (between.empty()) {
    w.lines = {{false, -1, ys}, {true, -1, std::round((a.x1 + b.x0) / 2)}, {false, -1, yt}};
    return;
  }
  // Out into the gutter after the origin's column, along a row gutter, and
  // down the gutter before the destination's column.
  const int ra = Row(w.from.node), rb = Row(w.to.node);
  const int row_gutter = rb < ra ? GutterBefore(false, ra) : GutterAfter(false, ra);
  const int first = GutterAfter(true, ca);
  const int last = GutterBefore(true, cb);
  w.lines = {{false, -1, ys}, {true, first, 0}, {false, row_gutter, 0}, {true, last, 0}, {false, -1, yt}};
}

void RouterState::PlanAcross(Work& w) {
  const RouteNode& na = nodes[static_cast<size_t>(w.from.node)];
  const RouteNode& nb = nodes[static_cast<size_t>(w.to.node)];
  w.start = PortPoint(w.from);
  w.end = PortPoint(w.to);
  const double xs = w.start.x, xt = w.end.x;
  const bool facing = (w.from.side == kBottom && w.to.side == kTop && w.end.y >= w.start.y) ||
                      (w.from.side == kTop && w.to.side == kBottom && w.end.y <= w.start.y);
  if (facing && xs == xt && Free(w.start, w.end, w)) {
    w.lines = {{true, -1, xs}};
    return;
  }
  const bool frame_a = IsFrameKind(na.kind), frame_b = IsFrameKind(nb.kind);
  // Row gutters next to each end, on the side it leaves or enters by.
  std::vector<int> candidates;
  if (!frame_a) {
    const int ra = Row(w.from.node);
    candidates.push_back(w.from.side == kBottom ? GutterAfter(false, ra) : GutterBefore(false, ra));
  }
  if (!frame_b) {
    const int rb = Row(w.to.node);
    const int g = w.to.side == kBottom ? GutterAfter(false, rb) : GutterBefore(false, rb);
    if (candidates.empty() || candidates.front() != g) candidates.push_back(g);
  }
  for (int g : candidates) {
    const Gutter& gutter = gutters[static_cast<size_t>(g)];
    const double near_a = w.from.side == kBottom ? gutter.hi : gutter.lo;
    const double near_b = w.to.side == kBottom ? gutter.hi : gutter.lo;
    const bool a_ok = w.from.side == kBottom ? gutter.lo >= w.start.y - 0.5 : gutter.hi <= w.start.y + 0.5;
    const bool b_ok = w.to.side == kBottom ? gutter.lo >= w.end.y - 0.5 : gutter.hi <= w.end.y + 0.5;
    // A strip narrower than a track (a band of artifacts hard above a row
    // leaves one) would hold the route hard beside the symbols.
    if (!a_ok || !b_ok || gutter.hi - gutter.lo < 10) continue;
    if (Free(w.start, {xs, near_a}, w) && Free({xt, near_b}, w.end, w)) {
      w.lines = {{true, -1, xs}, {false, g, 0}, {true, -1, xt}};
      return;
    }
  }
  if (frame_a || frame_b) {
    // A frame end has no rows: along the row gutter next to the other end
    // to the nearest column gutter, and down or up it onto the frame.
    if (candidates.empty()) {
      const double y = std::round((w.start.y + w.end.y) / 2);
      w.lines = {{true, -1, xs}, {false, -1, y}, {true, -1, xt}};
      return;
    }
    const int node = frame_a ? w.to.node : w.from.node;
    const int c = Column(node);
    const double x = frame_a ? xt : xs;
    const int after = GutterAfter(true, c), before = GutterBefore(true, c);
    const Gutter& ga = gutters[static_cast<size_t>(after)];
    const Gutter& gb = gutters[static_cast<size_t>(before)];
    const int column_gutter =
        std::abs(ga.Center() - x) <= std::abs(gb.Center() - x) ? after : before;
    if (frame_b) {
      w.lines = {{true, -1, xs}, {false, candidates.front(), 0}, {true, column_gutter, 0}};
    } else {
      w.lines = {{true, column_gutter, 0}, {false, candidates.front(), 0}, {true, -1, xt}};
    }
    return;
  }
  if (candidates.size() < 2) {
    w.lines = {{true, -1, xs}, {false, candidates.front(), 0}, {true, -1, xt}};
    return;
  }
  // Along the row gutter next to the origin to a column gutter beside the
  // destination (or the origin), along it to the one next to the destination.
  const int ca = Column(w.from.node), cb = Column(w.to.node);
  int column_gutter = GutterAfter(true, cb);
  if (cb < ca && w.turn_early) column_gutter = GutterBefore(true, ca);
  if (cb > ca) column_gutter = w.turn_early ? GutterAfter(true, ca) : GutterBefore(true, cb);
  w.lines = {{true, -1, xs}, {false, candidates[0], 0}, {true, column_gutter, 0},
             {false, candidates[1], 0}, {true, -1, xt}};
}

// A boundary event's flow forward: out of its bottom (or top), into the
// destination's left side.
void RouterState::PlanDown(Work& w) {
  const SymbolBox& b = Box(w.to.node);
  w.start = PortPoint(w.from);
  w.end = PortPoint(w.to);
  const double xs = w.start.x, yt = w.end.y;
  const bool beyond = w.from.side == kBottom ? yt > w.start.y : yt < w.start.y;
  if (beyond && Free(w.start, {xs, yt}, w) && Free({xs, yt}, w.end, w)) {
    w.lines = {{true, -1, xs}, {false, -1, yt}};
    return;
  }
  const int ra = Row(w.from.node);
  const int row_gutter = w.from.side == kBottom ? GutterAfter(false, ra) : GutterBefore(false, ra);
  const int column_gutter = GutterBefore(true, Column(w.to.node));
  (void)b;
  w.lines = {{true, -1, xs}, {false, row_gutter, 0}, {true, column_gutter, 0}, {false, -1, yt}};
}

// Out of the right side, into the destination's top or bottom.
void RouterState::PlanInto(Work& w) {
  w.start = PortPoint(w.from);
  w.end = PortPoint(w.to);
  const double ys = w.start.y, xt = w.end.x;
  const bool beyond = w.to.side == kTop ? ys < w.end.y : ys > w.end.y;
  if (beyond && Free(w.start, {xt, ys}, w) && Free({xt, ys}, w.end, w)) {
    w.lines = {{false, -1, ys}, {true, -1, xt}};
    return;
  }
  const int rb = Row(w.to.node);
  const int row_gutter = w.to.side == kTop ? GutterBefore(false, rb) : GutterAfter(false, rb);
  const int column_gutter = GutterAfter(true, Column(w.from.node));
  w.lines = {{false, -1, ys}, {true, column_gutter, 0}, {false, row_gutter, 0}, {true, -1, xt}};
}

void RouterState::Plan(size_t e) {
  Work& w = work[e];
  if (w.direct_first && TryDirect(w)) return;
  switch (w.shape) {
    case Shape::kSelf: {
      w.points = RouteSelfLoop(Box(w.from.node));
      return;
    }
    case Shape::kDirect:
      PlanDirect(w, Box(w.from.node), Box(w.to.node));
      return;
    case Shape::kForward:
      PlanForward(w);
      return;
    case Shape::kAcross:
      PlanAcross(w);
      return;
    case Shape::kDown:
      PlanDown(w);
      return;
    case Shape::kInto:
      PlanInto(w);
      return;
    default:
      return;
  }
}

}  // namespace kovdgm::host::routing
