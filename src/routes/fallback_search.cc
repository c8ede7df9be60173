// Routes that still meet a symbol or run on top of another route once the
// tracks are given: the simple routes between the two boxes, a search over
// lines clear of the symbols near, and moves aside.
#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {

// Routes that meet a symbol take another way; then, where two routes
// still run on one line (ports shared by a flow in and a flow out,
// fallback routes), the later one moves aside.
void RouterState::MendRoutes(std::vector<std::vector<RoutePoint>>& routes) {
  for (size_t e = 0; e < work.size(); ++e) {
    if (!work[e].lines.empty()) Rescue(e, routes);
  }
  for (size_t e = 0; e < work.size(); ++e) {
    if (work[e].from.node < 0 || work[e].to.node < 0 || routes[e].size() < 2 ||
        SharedSegment(e, routes[e], routes) < 0) {
      continue;
    }
    std::vector<RoutePoint> moved = routes[e];
    if (Apart(e, moved, routes)) {
      routes[e] = std::move(moved);
      route_segments->Set(e, routes[e]);
    }
  }
}

// Where a symbol spanning several rows leaves no gutter where the plan
// expected one, a route can still meet a symbol; it then takes the
// clearest of the simple routes between the two boxes instead.
void RouterState::Rescue(size_t e, std::vector<std::vector<RoutePoint>>& routes) {
  std::vector<RoutePoint>& points = routes[e];
  const Work& w = work[e];
  bool free = true;
  for (size_t i = 0; i + 1 < points.size() && free; ++i) {
    free = Free(points[i], points[i + 1], w);
  }
  if (free || w.from.node < 0 || w.to.node < 0) return;
  const SymbolBox& a = Box(w.from.node);
  const SymbolBox& b = Box(w.to.node);
  SymbolBox around{std::min(a.x0, b.x0) - 200, std::min(a.y0, b.y0) - 200,
                   std::max(a.x1, b.x1) + 200, std::max(a.y1, b.y1) + 200};
  if (w.home >= 0) {  // a flow within a sub-process searches inside it only
    const SymbolBox& home = Box(w.home);
    around = {std::max(around.x0, home.x0), std::max(around.y0, home.y0),
              std::min(around.x1, home.x1), std::min(around.y1, home.y1)};
  }
  std::vector<SymbolBox> near;
  const int own_a = Anchor(w.from.node), own_b = Anchor(w.to.node);
  obstacles->Any(around, [&](const SymbolBox& box, int64_t tag) {
    if (IsName(tag)) return false;
    const int anchor_of = anchor[static_cast<size_t>(tag)];
    const size_t node = static_cast<size_t>(tag);
    if ((anchor_of != own_a && anchor_of != own_b) || OwnContainerBlocks(node, w) ||
        HostOfEnd(node, w)) {
      near.push_back(box);
    }
    return false;
  });
  std::vector<RoutePoint> other = Cleaned(RouteConnection(a, b, near));
  bool other_free = KeepsGatewaySides(e, other);
  for (size_t i = 0; i + 1 < other.size() && other_free; ++i) {
    other_free = Free(other[i], other[i + 1], w);
  }
  if (!other_free) {
    // Neither fits (a container or a tall symbol in the way): the shortest
    // route with the fewest turns over lines clear of the symbols near.
    other = Search(e, around, near);
    other_free = other.size() >= 2;
  }
  // The simple routes of several flows between one pair of rows lie on
  // the same lines: one that would run on top of another flow is worse
  // than a planned route that only crosses a name.
  bool clear_of_symbols = true;
  for (size_t i = 0; i + 1 < points.size() && clear_of_symbols; ++i) {
    clear_of_symbols = Free(points[i], points[i + 1], w, false);
  }
  if (!other_free) return;
  const bool apart = Apart(e, other, routes);
  if (apart || !clear_of_symbols) {
    points = std::move(other);
    route_segments->Set(e, points);
  }
}

// An end moved along its side (as far as `next` says it lies), back onto
// the outline of its symbol; false when that leaves the side.
bool RouterState::SlideEnd(RoutePoint& end, RoutePoint next, int node) const {
  const SymbolBox& box = Box(node);
  End moved;
  moved.node = node;
  if (end.x == next.x) {
    moved.side = next.y > end.y ? kBottom : kTop;
    moved.port = end.x;
    if (end.x < box.x0 + 4 || end.x > box.x1 - 4) return false;
  } else {
    moved.side = next.x > end.x ? kRight : kLeft;
    moved.port = end.y;
    if (end.y < box.y0 + 4 || end.y > box.y1 - 4) return false;
  }
  end = PortPoint(moved);
  return true;
}

// Moves the segments of `points` that run on another edge's route aside,
// each by the least of a few steps that keeps the route clear; the ends
// slide along their sides. False when some segment cannot be moved.
bool RouterState::Apart(size_t e, std::vector<RoutePoint>& points,
                              const std::vector<std::vector<RoutePoint>>& routes) const {
  const Work& w = work[e];
  const auto clear = [&](const std::vector<RoutePoint>& route) {
    for (size_t i = 0; i + 1 < route.size(); ++i) {
      if (!Free(route[i], route[i + 1], w)) return false;
    }
    return true;
  };
  for (int round = 0; round < 8; ++round) {
    const int s = SharedSegment(e, points, routes);
    if (s < 0) return true;
    const size_t i = static_cast<size_t>(s);
    bool moved = false;
    for (double d : {10.0, -10.0, 20.0, -20.0, 30.0, -30.0}) {
      std::vector<RoutePoint> shifted = points;
      const bool vertical = shifted[i].x == shifted[i + 1].x;
      for (size_t k : {i, i + 1}) (vertical ? shifted[k].x : shifted[k].y) += d;
      if (i == 0 && !SlideEnd(shifted[0], shifted[1], w.from.node)) continue;
      if (i + 2 == shifted.size() &&
          !SlideEnd(shifted[i + 1], shifted[i], w.to.node)) {
        continue;
      }
      const double at = vertical ? shifted[i].x : shifted[i].y;
      if (NearBorder(vertical ? vborders : hborders, at) || !clear(shifted) ||
          SharedSegment(e, shifted, routes) == s) {
        continue;
      }
      points = std::move(shifted);
      moved = true;
      break;
    }
    if (!moved) return false;
  }
  return SharedSegment(e, points, routes) < 0;
}

namespace {

constexpr double kOff = 15;    // lines this far off the sides of symbols
constexpr double kTurn = 100;  // what a turn costs, in units of length
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The search of RouterState::Search over the lines of one grid: the states
// are grid points with the direction they were reached in (4: a start).
class LineSearch {
 public:
  LineSearch(const RouterState& router, size_t e)
      : r_(router),
        w_(router.work[e]),
        a_(router.Box(w_.from.node)),
        b_(router.Box(w_.to.node)),
        sequence_(router.in.edges[e].kind == RouteEdgeKind::kSequence) {}

  std::vector<RoutePoint> Run(const SymbolBox& area, const std::vector<SymbolBox>& near) {
    PlaceLines(area, near);
    nx_ = xs_.size();
    ny_ = ys_.size();
    if (nx_ * ny_ > 40000) return {};
    PlaceEnds();
    FileObstacles();
    own_a_ = r_.Anchor(w_.from.node);
    own_b_ = r_.Anchor(w_.to.node);
    known_.assign(nx_ * ny_ * 2, -1);
    const size_t found = Cheapest();
    if (found == kNone) return {};
    std::vector<RoutePoint> route;
    for (size_t s = found; s != kNone; s = back_[s]) {
      const size_t cell = s / 5;
      route.push_back({xs_[cell % nx_], ys_[cell / nx_]});
    }
    std::reverse(route.begin(), route.end());
    return Cleaned(std::move(route));
  }

 private:
  // What may stand in the way of a step, filed by the grid line it lies
  // across.
  struct Filed {
    SymbolBox box;
    int64_t tag;
  };
  using Item = std::pair<double, size_t>;

  size_t IndexOf(const std::vector<double>& v, double at) const {
    return static_cast<size_t>(std::lower_bound(v.begin(), v.end(), at) - v.begin());
  }

  // Lines a little off the sides of the symbols near and of the ends, away
  // from frame borders, and through the ports: the middles of the sides.
  void PlaceLines(const SymbolBox& area, const std::vector<SymbolBox>& near) {
    xs_ = {area.x0, area.x1};
    ys_ = {area.y0, area.y1};
    for (const SymbolBox& box : near) {
      xs_.insert(xs_.end(), {box.x0 - kOff, box.x1 + kOff});
      ys_.insert(ys_.end(), {box.y0 - kOff, box.y1 + kOff});
    }
    for (const SymbolBox* box : {&a_, &b_}) {
      xs_.insert(xs_.end(), {box->x0 - kOff, box->x1 + kOff});
      ys_.insert(ys_.end(), {box->y0 - kOff, box->y1 + kOff});
    }
    std::erase_if(xs_, [&](double x) { return NearBorder(r_.vborders, x); });
    std::erase_if(ys_, [&](double y) { return NearBorder(r_.hborders, y); });
    starts_ = {{a_.x1, a_.CenterY()}, {a_.x0, a_.CenterY()}, {a_.CenterX(), a_.y1}, {a_.CenterX(), a_.y0}};
    goals_ = {{b_.x1, b_.CenterY()}, {b_.x0, b_.CenterY()}, {b_.CenterX(), b_.y1}, {b_.CenterX(), b_.y0}};
    for (const RoutePoint& p : starts_) xs_.push_back(p.x), ys_.push_back(p.y);
    for (const RoutePoint& p : goals_) xs_.push_back(p.x), ys_.push_back(p.y);
    for (std::vector<double>* v : {&xs_, &ys_}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
  }

  // Out of a side and into one at right angles: right, left, down, up
  // away from the origin's sides; into the destination's the other way.
  // A pool or lane is met on its top or bottom only.
  void PlaceEnds() {
    cost_.assign(nx_ * ny_ * 5, kInfinity);
    back_.assign(nx_ * ny_ * 5, kNone);
    start_dir_.assign(nx_ * ny_, -1);
    goal_dir_.assign(nx_ * ny_, -1);
    const bool frame_a = IsFrameKind(r_.nodes[static_cast<size_t>(w_.from.node)].kind);
    const bool frame_b = IsFrameKind(r_.nodes[static_cast<size_t>(w_.to.node)].kind);
    for (int k = 0; k < 4; ++k) {
      if ((!frame_a || k >= 2) && GatewaySideFree(w_.from.node, k, true)) {
        const RoutePoint& p = starts_[static_cast<size_t>(k)];
        const size_t cell = IndexOf(ys_, p.y) * nx_ + IndexOf(xs_, p.x);
        start_dir_[cell] = k;
        const size_t s = cell * 5 + 4;
        cost_[s] = 0;
        queue_.push({0, s});
      }
      if ((!frame_b || k >= 2) && GatewaySideFree(w_.to.node, k, false)) {
        const RoutePoint& g = goals_[static_cast<size_t>(k)];
        goal_dir_[IndexOf(ys_, g.y) * nx_ + IndexOf(xs_, g.x)] = k ^ 1;
      }
    }
  }

  // Whether a flow may leave (`out`) or enter a gateway by the side of
  // the k-th port (right, left, bottom, top); anything else may use any.
  bool GatewaySideFree(int node, int k, bool out) const {
    if (!sequence_ || r_.nodes[static_cast<size_t>(node)].kind != RouteNodeKind::kGateway ||
        r_.gateway_use.empty()) {
      return true;
    }
    constexpr Side kSides[4] = {kRight, kLeft, kBottom, kTop};
    const Side side = kSides[k];
    if (side == (out ? kLeft : kRight)) return false;
    return (r_.gateway_use[RouterState::SideOf(node, side)] & (out ? 1 : 2)) == 0;
  }

  // Lines through ports may lie on a border: no route runs along one. A
  // step weighs what is filed on its own line instead of asking the
  // diagram's index again. Every segment lies within the grid's bounds, so
  // whatever it meets is filed; a thing that is no proper box is left to
  // the index, step by step.
  void FileObstacles() {
    near_border_x_.resize(nx_);
    near_border_y_.resize(ny_);
    for (size_t i = 0; i < nx_; ++i) near_border_x_[i] = NearBorder(r_.vborders, xs_[i]);
    for (size_t i = 0; i < ny_; ++i) near_border_y_[i] = NearBorder(r_.hborders, ys_[i]);
    on_row_.resize(ny_);
    on_column_.resize(nx_);
    const SymbolBox bounds{xs_.front(), ys_.front(), xs_.back(), ys_.back()};
    r_.obstacles->Any(bounds, [&](const SymbolBox& box, int64_t tag) {
      if (!(box.x0 <= box.x1 && box.y0 <= box.y1)) {
        filed_ = false;
        return true;
      }
      for (size_t i = IndexOf(ys_, box.y0); i < ny_ && ys_[i] <= box.y1; ++i) {
        on_row_[i].push_back({box, tag});
      }
      for (size_t i = IndexOf(xs_, box.x0); i < nx_ && xs_[i] <= box.x1; ++i) {
        on_column_[i].push_back({box, tag});
      }
      return false;
    });
  }

  bool FreeStep(size_t ix, size_t iy, bool vertical, RoutePoint p, RoutePoint q) const {
    if (!filed_) return r_.Free(p, q, w_);
    const SymbolBox query = SegmentBox(p, q);
    for (const Filed& item : vertical ? on_column_[ix] : on_row_[iy]) {
      const SymbolBox& box = item.box;
      if (box.x0 > query.x1 || box.x1 < query.x0 || box.y0 > query.y1 || box.y1 < query.y0) {
        continue;
      }
      if (r_.Blocks(box, item.tag, p, q, w_, true, own_a_, own_b_)) return false;
    }
    return true;
  }

  // A step is as usable one way as the other, and a cell is left in up to
  // five states: each step between neighbours is weighed once, kept by the
  // cell it goes right or down from.
  bool Usable(size_t ix, size_t iy, int d, RoutePoint p, RoutePoint q) {
    const size_t from = d == 1 ? iy * nx_ + ix - 1 : d == 3 ? (iy - 1) * nx_ + ix : iy * nx_ + ix;
    signed char& answer = known_[from * 2 + (d >= 2 ? 1 : 0)];
    if (answer < 0) {
      const bool vertical = p.x == q.x;
      answer = !(vertical ? near_border_x_[ix] : near_border_y_[iy]) &&
               FreeStep(ix, iy, vertical, p, q) && !Crosses(p, q, a_) && !Crosses(p, q, b_);
    }
    return answer != 0;
  }

  // The goal state reached cheapest, or kNone. What costs more than the
  // cheapest way into a goal found so far is popped only after the goal,
  // so it is not queued at all: the same states are popped, in the same
  // order, up to the goal.
  size_t Cheapest() {
    constexpr int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
    double bound = kInfinity;
    while (!queue_.empty()) {
      const auto [c, s] = queue_.top();
      queue_.pop();
      if (c > cost_[s]) continue;
      const size_t cell = s / 5, ix = cell % nx_, iy = cell / nx_;
      const int dir = static_cast<int>(s % 5);
      if (goal_dir_[cell] >= 0 && dir == goal_dir_[cell]) return s;
      for (int d = 0; d < 4; ++d) {
        if (dir == 4 && d != start_dir_[cell]) continue;
        const long jx = static_cast<long>(ix) + kDx[d], jy = static_cast<long>(iy) + kDy[d];
        if (jx < 0 || jy < 0 || jx >= static_cast<long>(nx_) || jy >= static_cast<long>(ny_)) continue;
        const RoutePoint p{xs_[ix], ys_[iy]};
        const RoutePoint q{xs_[static_cast<size_t>(jx)], ys_[static_cast<size_t>(jy)]};
        const double step = std::abs(q.x - p.x) + std::abs(q.y - p.y) +
                            (dir != 4 && dir != d ? kTurn : 0);
        const size_t next = (static_cast<size_t>(jy) * nx_ + static_cast<size_t>(jx)) * 5 +
                            static_cast<size_t>(d);
        const double reached = c + step;
        if (reached >= cost_[next] || reached > bound || !Usable(ix, iy, d, p, q)) continue;
        cost_[next] = reached;
        back_[next] = s;
        queue_.push({reached, next});
        if (goal_dir_[next / 5] == d) bound = std::min(bound, reached);
      }
    }
    return kNone;
  }

  const RouterState& r_;
  const Work& w_;
  const SymbolBox& a_;
  const SymbolBox& b_;
  const bool sequence_;
  std::vector<double> xs_, ys_;
  size_t nx_ = 0, ny_ = 0;
  std::vector<RoutePoint> starts_, goals_;
  std::vector<double> cost_;
  std::vector<size_t> back_;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue_;
  std::vector<int> start_dir_, goal_dir_;
  std::vector<char> near_border_x_, near_border_y_;
  std::vector<std::vector<Filed>> on_row_, on_column_;
  bool filed_ = true;
  int own_a_ = -1, own_b_ = -1;
  std::vector<signed char> known_;
};

}  // namespace

// The shortest route within `area`, each turn counting as a long way, from
// the middle of a side of the origin to the middle of a side of the
// destination, over lines a little off the sides of the symbols `near`
// and away from frame borders; empty when there is none.
std::vector<RoutePoint> RouterState::Search(size_t e, const SymbolBox& area,
                                            const std::vector<SymbolBox>& near) const {
  return LineSearch(*this, e).Run(area, near);
}

// The first segment of `points` that would run on top of the route of
// another edge with different ends for more than a unit; -1 for none.
int RouterState::SharedSegment(size_t e, const std::vector<RoutePoint>& points,
                                     const std::vector<std::vector<RoutePoint>>& routes) const {
  // The first segment that overlaps the route of the lowest-numbered other
  // edge, as a scan of the routes in order would find it.
  size_t best_edge = routes.size();
  int best_segment = -1;
  const int32_t from = in.edges[e].from, to = in.edges[e].to;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const RoutePoint a = points[i], b = points[i + 1];
    const bool vertical = a.x == b.x;
    const double at = vertical ? a.x : a.y;
    const double lo = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const double hi = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    route_segments->Near(a, b, [&](const RouteSegments::Segment& other) {
      // On a line within a unit, overlapping for more than a unit.
      const size_t f = other.edge;
      if (f >= best_edge || f == e || !(std::abs(at - other.At()) < 1) ||
          !(std::min(hi, other.Hi()) - std::max(lo, other.Lo()) > 1) ||
          (in.edges[f].from == from && in.edges[f].to == to)) {
        return;
      }
      best_edge = f;
      best_segment = static_cast<int>(i);
    });
  }
  return best_segment;
}

}  // namespace kovdgm::host::routing
