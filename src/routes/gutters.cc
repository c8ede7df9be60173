// The grid the router works on: the occupied bands of the layout's rows
// and columns, the gutters between them (cut where a pool or lane border
// runs through), and what a line may run through.
#include <algorithm>
#include <cmath>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {

// Merged intervals, sorted.
std::vector<Band> Merge(std::vector<Band> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Band& a, const Band& b) { return a.lo < b.lo; });
  std::vector<Band> bands;
  for (const Band& span : spans) {
    if (!bands.empty() && span.lo <= bands.back().hi) {
      bands.back().hi = std::max(bands.back().hi, span.hi);
    } else {
      bands.push_back(span);
    }
  }
  return bands;
}

// Whether `at` lies within a track's width of one of the sorted `borders`.
bool NearBorder(const std::vector<double>& borders, double at) {
  auto it = std::lower_bound(borders.begin(), borders.end(), at - 10);
  return it != borders.end() && *it <= at + 10;
}

// Whether `container` holds the middle of `node`'s box.
bool RouterState::Holds(const SymbolBox& container, int node) const {
  if (node < 0) return false;
  const SymbolBox& box = Box(node);
  return container.x0 < box.CenterX() && box.CenterX() < container.x1 &&
         container.y0 < box.CenterY() && box.CenterY() < container.y1;
}

int RouterState::Anchor(int node) const {
  return node < 0 ? -1 : anchor[static_cast<size_t>(node)];
}

// A text annotation that stands in no pool or lane of a diagram with them
// (one tied to nothing, put where the drawing has room) is no part of the
// grid of rows and columns: as a band it would close the gutters of every
// pool beside it.
bool RouterState::OutsideTheGrid(size_t node, const std::vector<SymbolBox>& frames) const {
  if (nodes[node].kind != RouteNodeKind::kAnnotation || frames.empty()) return false;
  return std::none_of(frames.begin(), frames.end(), [&](const SymbolBox& frame) {
    return Holds(frame, static_cast<int>(node));
  });
}

void RouterState::FindBands() {
  std::vector<Band> xs, ys;
  std::vector<SymbolBox> frames;
  for (const RouteNode& node : nodes) {
    if (IsFrameKind(node.kind)) frames.push_back(node.box);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const RouteNode& node = nodes[i];
    if (IsFrameKind(node.kind)) {
      hborders.push_back(node.box.y0);
      hborders.push_back(node.box.y1);
      vborders.push_back(node.box.x0);
      vborders.push_back(node.box.x1);
      vborders.push_back(node.box.x0 + std::min(kFrameBand, node.box.Width() / 2));
      continue;
    }
    if (holding[i]) {
      // An open sub-process's border cuts the gutters it runs through like
      // a lane's, so that tracks keep to one side of it.
      hborders.insert(hborders.end(), {node.box.y0, node.box.y1});
      vborders.insert(vborders.end(), {node.box.x0, node.box.x1});
      continue;
    }
    if (!IsObstacleKind(node.kind) || OutsideTheGrid(i, frames)) continue;
    xs.push_back({node.box.x0, node.box.x1});
    ys.push_back({node.box.y0, node.box.y1});
    if (below[i]) {
      xs.push_back({below[i]->box.x0, below[i]->box.x1});
      ys.push_back({node.box.y1, below[i]->box.y1});
    }
  }
  xb = Merge(std::move(xs));
  yb = Merge(std::move(ys));
  std::sort(vborders.begin(), vborders.end());
  std::sort(hborders.begin(), hborders.end());
}

int RouterState::BandOf(const std::vector<Band>& bands, double at) const {
  auto found = std::upper_bound(bands.begin(), bands.end(), at,
                                [](double v, const Band& b) { return v < b.lo; });
  if (found == bands.begin()) return 0;
  return static_cast<int>(found - bands.begin()) - 1;
}

int RouterState::GutterAt(bool vertical, double lo, double hi) {
  auto& table = vertical ? vertical_gutters : horizontal_gutters;
  auto [found, fresh] = table.emplace(std::make_pair(lo, hi), static_cast<int>(gutters.size()));
  if (fresh) {
    Gutter gutter;
    gutter.lo = lo;
    gutter.hi = hi;
    gutter.vertical = vertical;
    gutters.push_back(gutter);
  }
  return found->second;
}

int RouterState::GutterAfter(bool vertical, int band) {
  const std::vector<Band>& bands = vertical ? xb : yb;
  const std::vector<double>& borders = vertical ? vborders : hborders;
  const double lo = bands[static_cast<size_t>(band)].hi;
  double hi = static_cast<size_t>(band) + 1 < bands.size()
                  ? bands[static_cast<size_t>(band) + 1].lo
                  : kInfinity;
  auto border = std::upper_bound(borders.begin(), borders.end(), lo);
  if (border != borders.end() && *border < hi) hi = *border;
  if (hi == kInfinity) hi = lo + kEdgeGutter;
  return GutterAt(vertical, lo, hi);
}

int RouterState::GutterBefore(bool vertical, int band) {
  const std::vector<Band>& bands = vertical ? xb : yb;
  const std::vector<double>& borders = vertical ? vborders : hborders;
  const double hi = bands[static_cast<size_t>(band)].lo;
  double lo = band > 0 ? bands[static_cast<size_t>(band) - 1].hi : -kInfinity;
  auto border = std::lower_bound(borders.begin(), borders.end(), hi);
  if (border != borders.begin() && *(border - 1) > lo) lo = *(border - 1);
  if (lo == -kInfinity) lo = hi - kEdgeGutter;
  return GutterAt(vertical, lo, hi);
}

// Whether the axis-parallel segment a-b runs along a side of `box`, less
// than 3 units inside it, for more than 10 units.
bool AlongBorder(RoutePoint a, RoutePoint b, const SymbolBox& box) {
  if (a.y == b.y) {
    const bool near = std::abs(a.y - box.y0) < 3 || std::abs(a.y - box.y1) < 3;
    return near && std::min(std::max(a.x, b.x), box.x1) - std::max(std::min(a.x, b.x), box.x0) > 10;
  }
  const bool near = std::abs(a.x - box.x0) < 3 || std::abs(a.x - box.x1) < 3;
  return near && std::min(std::max(a.y, b.y), box.y1) - std::max(std::min(a.y, b.y), box.y0) > 10;
}

// Whether a-b keeps out of every symbol but the edge's own ends (and the
// activities their boundary events sit on) and out of the names drawn
// under other symbols.
bool RouterState::Free(RoutePoint a, RoutePoint b, const Work& w, bool names) const {
  if (w.home >= 0) {  // a flow within a sub-process stays inside it, off its border
    const SymbolBox& home = Box(w.home);
    if (std::min(a.x, b.x) < home.x0 + 2 || std::max(a.x, b.x) > home.x1 - 2 ||
        std::min(a.y, b.y) < home.y0 + 2 || std::max(a.y, b.y) > home.y1 - 2) {
      return false;
    }
  }
  const int own_a = Anchor(w.from.node), own_b = Anchor(w.to.node);
  const SymbolBox query = SegmentBox(a, b);
  return !obstacles->Any(query, [&](const SymbolBox& box, int64_t tag) {
    return Blocks(box, tag, a, b, w, names, own_a, own_b);
  });
}

// Whether the obstacle or name `box` (filed under `tag`) stands in the way
// of a-b, as Free weighs each thing the segment meets; own_a and own_b are
// the anchors of the edge's ends.
bool RouterState::Blocks(const SymbolBox& box, int64_t tag, RoutePoint a, RoutePoint b,
                         const Work& w, bool names, int own_a, int own_b) const {
  if (IsName(tag)) {
    const int node = static_cast<int>(NodeOfTag(tag));
    // The names of the edge's ends, and of the boundary events on them, are
    // placed after the routes, clear of them.
    if (!names || Anchor(node) == own_a || Anchor(node) == own_b) return false;
    return Crosses(a, b, box);
  }
  const size_t node = static_cast<size_t>(tag);
  const int anchor_of = anchor[node];
  if (holding[node]) {
    // An open sub-process: flows to its content cross its border, but no
    // flow runs through one it does not start or end in, nor along a border.
    if (OwnContainerBlocks(node, w)) return Crosses(a, b, box) || AlongBorder(a, b, box);
    if (anchor_of == own_a || anchor_of == own_b) return false;
    if (Holds(box, w.from.node) || Holds(box, w.to.node)) return AlongBorder(a, b, box);
    return Crosses(a, b, box) || AlongBorder(a, b, box);
  }
  if (anchor_of == own_a || anchor_of == own_b) {
    // Another boundary event on an end's activity is in the way all the same.
    const int n = static_cast<int>(node);
    if (anchor_of != n && n != w.from.node && n != w.to.node) return Crosses(a, b, box);
    return HostOfEnd(node, w) && (Crosses(a, b, box) || AlongBorder(a, b, box));
  }
  // Nor does a route run along the side of a symbol it does not end at.
  return Crosses(a, b, box) || AlongBorder(a, b, box);
}

// Whether `node` is the activity a boundary event at an end of `w` sits
// on, and not an end itself: the route keeps out of it all the same.
bool RouterState::HostOfEnd(size_t node, const Work& w) const {
  const int n = static_cast<int>(node);
  if (w.from.node < 0 || w.to.node < 0 || n == w.from.node || n == w.to.node) return false;
  return anchor[node] == n && (Anchor(w.from.node) == n || Anchor(w.to.node) == n);
}

// Whether an open sub-process that is an end of `w` (or carries a
// boundary event that is one) keeps the route out: it does unless the
// other end lies inside it.
bool RouterState::OwnContainerBlocks(size_t node, const Work& w) const {
  if (!holding[node] || w.from.node < 0 || w.to.node < 0) return false;
  const int container = static_cast<int>(node);
  const bool from_it = Anchor(w.from.node) == container, to_it = Anchor(w.to.node) == container;
  if (from_it == to_it) return false;
  return !Holds(Box(container), from_it ? w.to.node : w.from.node);
}

// The innermost open sub-process holding both nodes and being neither;
// -1 for none.
int RouterState::HomeOf(int from, int to) const {
  int home = -1;
  for (const int i : holders) {
    if (i == from || i == to) continue;
    const SymbolBox& box = Box(i);
    if (!Holds(box, from) || !Holds(box, to)) continue;
    if (home < 0 || box.Width() * box.Height() < Box(home).Width() * Box(home).Height()) {
      home = i;
    }
  }
  return home;
}

}  // namespace kovdgm::host::routing
