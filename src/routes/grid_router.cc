// Orthogonal routes through the gutters of a grid layout.
//
// The layout puts symbols into the cells of a grid and leaves free space
// between rows and columns. Projecting the symbols (and the names drawn
// under them) onto each axis and merging what overlaps gives the occupied
// bands; the gaps between bands are the gutters, cut where a pool or lane
// border runs through them. A route is a short list of lines, each either
// fixed (at a port of an end) or lying in a gutter; once every edge has
// chosen its lines, each gutter orders the segments that use it so that
// they cross as little as they can and gives each its own track.
#include "routes/grid_router.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include "routes/box_index.h"
#include "routes/label_text.h"

namespace kovdgm::host {
namespace {

constexpr double kEdgeGutter = 40;    // gutter beyond the outermost band
constexpr double kPortSpacing = 12;   // most room between ports on a side
constexpr double kLabelGap = 4;       // between a symbol and the name below
constexpr double kFlowLabelGap = 3;   // between a flow and its name
constexpr double kFrameBand = 30;     // a pool's or lane's name band
constexpr size_t kOrderLimit = 48;    // gutters fuller than this sort simply
constexpr int kCollinearWeight = 16;  // a shared line counts as this many crossings
constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum Side { kLeft, kRight, kTop, kBottom, kNoSide };

bool IsObstacleKind(RouteNodeKind kind) {
  return kind != RouteNodeKind::kPool && kind != RouteNodeKind::kLane &&
         kind != RouteNodeKind::kGroup;
}

bool IsFrameKind(RouteNodeKind kind) {
  return kind == RouteNodeKind::kPool || kind == RouteNodeKind::kLane;
}

bool HasOutsideName(RouteNodeKind kind) {
  return kind == RouteNodeKind::kEvent || kind == RouteNodeKind::kGateway ||
         kind == RouteNodeKind::kArtifact;
}

struct Band {
  double lo;
  double hi;
};

// One gutter: the free strip [lo, hi] across x (vertical gutters, whose
// tracks are vertical lines) or across y.
struct Gutter {
  double lo = 0;
  double hi = 0;
  bool vertical = false;
  std::vector<std::pair<size_t, size_t>> users;  // (edge, line)
  double Center() const { return (lo + hi) / 2; }
};

// A line of a route: vertical at x = value, or horizontal at y = value;
// in a gutter, the value is the track given later.
struct Line {
  bool vertical = false;
  int gutter = -1;
  double value = 0;
};

// The lines of a planned route: five at most (out of a port, along a row
// gutter, a column gutter, a row gutter, into a port), kept in place.
class Lines {
 public:
  static constexpr size_t kMost = 5;
  Lines& operator=(std::initializer_list<Line> lines) {
    assert(lines.size() <= kMost);
    size_ = std::min(lines.size(), kMost);
    std::copy_n(lines.begin(), size_, lines_.begin());
    return *this;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Line& operator[](size_t i) { return lines_[i]; }
  const Line& operator[](size_t i) const { return lines_[i]; }
  const Line& front() const { return lines_[0]; }
  const Line& back() const { return lines_[size_ - 1]; }

 private:
  std::array<Line, kMost> lines_;
  size_t size_ = 0;
};

// kForward: out of the right side into the left; kDown: out of the bottom
// or top into the left side; kInto: out of the right side into the top or
// bottom; kAcross: out of and into tops and bottoms.
enum class Shape { kNone, kKept, kSelf, kDirect, kForward, kAcross, kDown, kInto };

struct End {
  int node = -1;
  Side side = kNoSide;
  double port = 0;  // y on a left or right side, x on a top or bottom side
};

struct Work {
  Shape shape = Shape::kNone;
  End from, to;
  RoutePoint start{0, 0}, end{0, 0};
  Lines lines;
  std::vector<RoutePoint> points;
  bool direct_first = false;
};

// std::stable_sort's order without its buffer for the short lists most
// sides have: an insertion sort, which keeps equal elements in place too.
template <typename It, typename Less>
void StableSort(It begin, It end, const Less& less) {
  if (end - begin > 16) {
    std::stable_sort(begin, end, less);
    return;
  }
  for (It i = begin + (begin == end ? 0 : 1); i < end; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j > begin && less(value, *(j - 1)); --j) *j = std::move(*(j - 1));
    *j = std::move(value);
  }
}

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

bool Overlaps(const SymbolBox& a, const SymbolBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

SymbolBox SegmentBox(RoutePoint a, RoutePoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
          std::max(a.y, b.y)};
}

// Points without repeats and without points inside a straight run, kept
// in place: the first `kept` points are the cleaned ones so far.
std::vector<RoutePoint> Cleaned(std::vector<RoutePoint> points) {
  size_t kept = 0;
  for (size_t r = 0; r < points.size(); ++r) {
    const RoutePoint at = points[r];
    if (kept > 0 && points[kept - 1].x == at.x && points[kept - 1].y == at.y) continue;
    if (kept >= 2) {
      const RoutePoint& a = points[kept - 2];
      const RoutePoint& b = points[kept - 1];
      if ((a.x == b.x && b.x == at.x) || (a.y == b.y && b.y == at.y)) --kept;
    }
    points[kept++] = at;
  }
  points.resize(kept);
  return points;
}

// The segments of every edge's route in buckets by place, so that finding
// a route running on top of another looks only at segments near it, not
// at every route nor along a whole line, and a name's place is checked
// against the routes near it. A route set anew leaves its old segments
// behind, marked as gone.
class RouteSegments {
 public:
  enum Kind : uint8_t { kVertical, kHorizontal, kOther };  // kOther: a point or slanted
  struct Segment {
    uint32_t edge;
    Kind kind;
    SymbolBox box;  // SegmentBox of its ends
    // Along its line (axis-parallel ones only): where the line is, and its span.
    double At() const { return kind == kVertical ? box.x0 : box.y0; }
    double Lo() const { return kind == kVertical ? box.y0 : box.x0; }
    double Hi() const { return kind == kVertical ? box.y1 : box.x1; }
  };

  RouteSegments(const SymbolBox& extent, double cell) : index_(extent, cell) {}

  void Set(size_t edge, const std::vector<RoutePoint>& points) {
    if (ranges_.size() <= edge) ranges_.resize(edge + 1, {0, 0});
    auto& [begin, end] = ranges_[edge];
    for (size_t k = begin; k < end; ++k) segments_[k].edge = kGone;
    begin = segments_.size();
    for (size_t j = 0; j + 1 < points.size(); ++j) {
      const RoutePoint a = points[j], b = points[j + 1];
      const Segment segment{static_cast<uint32_t>(edge), KindOf(a, b), SegmentBox(a, b)};
      index_.Add(segment.box, static_cast<int64_t>(segments_.size()));
      segments_.push_back(segment);
    }
    end = segments_.size();
  }

  // Calls visit(segment) for the segments of routes that lie on the same
  // kind of line as a-b, less than a unit from it, and meet its span; some
  // maybe more than once. Points and slanted segments run on nothing.
  template <typename Visit>
  void Near(RoutePoint a, RoutePoint b, const Visit& visit) const {
    const Kind kind = KindOf(a, b);
    if (kind == kOther) return;
    const SymbolBox box = SegmentBox(a, b);
    const double at = kind == kVertical ? a.x : a.y;
    const SymbolBox query = kind == kVertical ? SymbolBox{at - 1, box.y0, at + 1, box.y1}
                                              : SymbolBox{box.x0, at - 1, box.x1, at + 1};
    index_.Any(query, [&](const SymbolBox&, int64_t tag) {
      const Segment& segment = segments_[static_cast<size_t>(tag)];
      if (segment.edge != kGone && segment.kind == kind && std::abs(segment.At() - at) < 1) {
        visit(segment);
      }
      return false;
    });
  }

  // Whether visit(box) answers true for the box of a segment of a route
  // that meets `query`.
  template <typename Visit>
  bool Any(const SymbolBox& query, const Visit& visit) const {
    return index_.Any(query, [&](const SymbolBox& box, int64_t tag) {
      return segments_[static_cast<size_t>(tag)].edge != kGone && visit(box);
    });
  }

 private:
  static constexpr uint32_t kGone = UINT32_MAX;  // as an edge: replaced since

  static Kind KindOf(RoutePoint a, RoutePoint b) {
    if (a.x == b.x && a.y == b.y) return kOther;
    if (a.x == b.x) return kVertical;
    return a.y == b.y ? kHorizontal : kOther;
  }

  BoxIndex index_;  // tag: the segment's number
  std::vector<Segment> segments_;
  std::vector<std::pair<size_t, size_t>> ranges_;  // per edge: its segments now
};

// The ports taken on the sides of the nodes: a chain per side through one
// list, latest first, so that taking a port or giving back the latest
// ones allocates nothing per side.
class SidePorts {
 public:
  void Reset(size_t sides) {
    heads_.assign(sides, kEnd);
    ports_.clear();
  }
  void Take(size_t side, double at) {
    ports_.push_back({at, static_cast<uint32_t>(side), heads_[side]});
    heads_[side] = static_cast<uint32_t>(ports_.size() - 1);
  }
  size_t Count() const { return ports_.size(); }
  // Gives back the latest ports until `count` are left.
  void GiveBack(size_t count) {
    for (; ports_.size() > count; ports_.pop_back()) heads_[ports_.back().side] = ports_.back().next;
  }
  // Whether a port on `side` lies less than `distance` from `at`.
  bool Near(size_t side, double at, double distance) const {
    for (uint32_t p = heads_[side]; p != kEnd; p = ports_[p].next) {
      if (std::abs(ports_[p].at - at) < distance) return true;
    }
    return false;
  }

 private:
  static constexpr uint32_t kEnd = UINT32_MAX;
  struct Port {
    double at;
    uint32_t side;
    uint32_t next;  // the port taken before it on the same side
  };
  std::vector<uint32_t> heads_;  // per side: the latest port, or kEnd
  std::vector<Port> ports_;
};

// Item numbers by id: (id, number) pairs sorted, so that a lookup costs a
// binary search and no allocation per item; of equal ids the first added
// is found.
class IdIndex {
 public:
  void Add(int32_t id, size_t number) { pairs_.emplace_back(id, number); }
  void Seal() {
    if (!std::is_sorted(pairs_.begin(), pairs_.end())) std::sort(pairs_.begin(), pairs_.end());
  }
  // The item's number, or -1 when there is none.
  long Find(int32_t id) const {
    auto found = std::lower_bound(pairs_.begin(), pairs_.end(),
                                  std::pair<int32_t, size_t>{id, 0});
    if (found == pairs_.end() || found->first != id) return -1;
    return static_cast<long>(found->second);
  }

 private:
  std::vector<std::pair<int32_t, size_t>> pairs_;
};

}  // namespace

struct GridRouter::State {
  explicit State(const RouteInput& input);

  RoutedDiagram Run();

  // The grid.
  void FindBands();
  int BandOf(const std::vector<Band>& bands, double at) const;
  int GutterAt(bool vertical, double lo, double hi);
  int GutterAfter(bool vertical, int band);   // right of a column, below a row
  int GutterBefore(bool vertical, int band);  // left of a column, above a row
  int Column(int node) const { return BandOf(xb, Box(node).CenterX()); }
  int Row(int node) const { return BandOf(yb, Box(node).CenterY()); }

  const SymbolBox& Box(int node) const { return nodes[static_cast<size_t>(node)].box; }
  int Anchor(int node) const;
  bool Holds(const SymbolBox& container, int node) const;
  bool Free(RoutePoint a, RoutePoint b, const Work& work, bool names = true) const;
  bool Blocks(const SymbolBox& box, int64_t tag, RoutePoint a, RoutePoint b, const Work& w,
              bool names, int own_a, int own_b) const;

  // Planning.
  void Classify(size_t e);
  void AssignPorts();
  template <typename FreeAt>
  double Clear(double lo, double hi, std::initializer_list<std::pair<int, int>> sides,
               const FreeAt& free) const;
  RoutePoint PortPoint(const End& end) const;
  void Plan(size_t e);
  void PlanForward(Work& w);
  void PlanAcross(Work& w);
  void PlanDown(Work& w);
  void PlanInto(Work& w);
  void PlanDirect(Work& w, const SymbolBox& from, const SymbolBox& to);
  bool TryDirect(Work& w);
  void UseGutters(size_t e);
  void Rescue(size_t e, std::vector<std::vector<RoutePoint>>& routes);
  int SharedSegment(size_t e, const std::vector<RoutePoint>& points,
                    const std::vector<std::vector<RoutePoint>>& routes) const;
  // The segments of `routes` (then of the result) by place, kept in step with them.
  std::optional<RouteSegments> route_segments;
  std::vector<RoutePoint> Search(const Work& w, const SymbolBox& area,
                                 const std::vector<SymbolBox>& near) const;
  bool Apart(size_t e, std::vector<RoutePoint>& points,
             const std::vector<std::vector<RoutePoint>>& routes) const;
  void AssignTracks(Gutter& gutter);
  std::vector<RoutePoint> Points(const Work& w) const;

  // Names.
  void PlaceNodeLabels(RoutedDiagram& result);
  void PlaceEdgeLabels(RoutedDiagram& result);
  bool LabelFree(const SymbolBox& box, int own_node) const;

  const RouteInput& in;
  const std::vector<RouteNode>& nodes;
  IdIndex node_of;
  IdIndex edge_of;
  std::vector<int> anchor;
  std::vector<bool> black_box;
  std::vector<bool> holding;  // open sub-processes with content drawn inside
  std::vector<std::optional<PlacedLabel>> below;  // default name places
  std::vector<Band> xb, yb;
  std::vector<double> vborders, hborders;
  std::vector<Gutter> gutters;
  std::map<std::pair<double, double>, int> vertical_gutters, horizontal_gutters;
  std::vector<Work> work;
  // The ports taken on each side of each node, by SideOf(node, side).
  SidePorts side_ports;
  static size_t SideOf(int node, int side) {
    return static_cast<size_t>(node) * 4 + static_cast<size_t>(side);
  }
  static size_t SideOf(const End& end) { return SideOf(end.node, end.side); }
  SymbolBox extent{0, 0, 0, 0};
  // What routes keep out of, in one index so that a segment is looked up
  // once: the obstacles (tag: node index) and the default places of the
  // names under nodes (tag: -1 - node index).
  std::optional<BoxIndex> obstacles;
  static bool IsName(int64_t tag) { return tag < 0; }
  static size_t NodeOfTag(int64_t tag) { return static_cast<size_t>(tag < 0 ? -1 - tag : tag); }
  std::optional<BoxIndex> labels;     // tag: node index, or -1 - edge index
};

GridRouter::State::State(const RouteInput& input) : in(input), nodes(input.nodes) {
  anchor.assign(nodes.size(), -1);
  black_box.assign(nodes.size(), false);
  holding.assign(nodes.size(), false);
  below.resize(nodes.size());
  bool any = false;
  double cell_sum = 0;
  size_t obstacle_count = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    node_of.Add(nodes[i].id, i);
    const SymbolBox& box = nodes[i].box;
    extent = any ? SymbolBox{std::min(extent.x0, box.x0), std::min(extent.y0, box.y0),
                             std::max(extent.x1, box.x1), std::max(extent.y1, box.y1)}
                 : box;
    any = true;
    if (IsObstacleKind(nodes[i].kind)) {
      cell_sum += std::max(box.Width(), box.Height());
      ++obstacle_count;
    }
  }
  for (size_t e = 0; e < in.edges.size(); ++e) {
    edge_of.Add(in.edges[e].id, e);
    for (const RoutePoint& p : in.edges[e].kept) {
      extent = any ? SymbolBox{std::min(extent.x0, p.x), std::min(extent.y0, p.y),
                               std::max(extent.x1, p.x), std::max(extent.y1, p.y)}
                   : SymbolBox{p.x, p.y, p.x, p.y};
      any = true;
    }
  }
  node_of.Seal();
  edge_of.Seal();
  extent = {extent.x0 - 200, extent.y0 - 200, extent.x1 + 200, extent.y1 + 200};
  // Buckets about twice the average symbol, but never many more buckets
  // than there are things to file in them.
  double cell = obstacle_count == 0
                    ? 200
                    : std::clamp(2 * cell_sum / static_cast<double>(obstacle_count), 40.0, 400.0);
  const double things = static_cast<double>(nodes.size() + in.edges.size()) + 64;
  cell = std::max(cell, std::sqrt(extent.Width() * extent.Height() / (2 * things)));
  obstacles.emplace(extent, cell);
  labels.emplace(extent, cell);
  route_segments.emplace(extent, cell);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const RouteNode& node = nodes[i];
    anchor[i] = static_cast<int>(i);
    if (node.attached_to != 0) {
      if (const long found = node_of.Find(node.attached_to); found >= 0) {
        anchor[i] = static_cast<int>(found);
      }
    }
    if (IsObstacleKind(node.kind)) obstacles->Add(node.box, static_cast<int64_t>(i));
    if (HasOutsideName(node.kind) && !node.name.empty()) {
      PlacedLabel label;
      label.lines = WrapLabel(node.name, std::max(node.box.Width(), kOutsideLabelWidth));
      const double width = LabelWidth(label.lines);
      const double height = static_cast<double>(label.lines.size()) * kLabelLineHeight;
      const double top = node.box.y1 + kLabelGap;
      label.box = {node.box.CenterX() - width / 2, top, node.box.CenterX() + width / 2,
                   top + height};
      obstacles->Add(label.box, -1 - static_cast<int64_t>(i));
      below[i] = std::move(label);
    }
  }
  // An open sub-process with nothing drawn inside is a symbol like any
  // other: it stands in the grid and routes keep out of it.
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != RouteNodeKind::kContainer) continue;
    const SymbolBox& outer = nodes[i].box;
    holding[i] = obstacles->Any(outer, [&](const SymbolBox& box, int64_t tag) {
      return !IsName(tag) && static_cast<size_t>(tag) != i && box.CenterX() > outer.x0 &&
             box.CenterX() < outer.x1 && box.CenterY() > outer.y0 && box.CenterY() < outer.y1;
    });
  }
  // A pool with no symbol inside it is a black box: message flows end on
  // its border straight above or below their other end.
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != RouteNodeKind::kPool) continue;
    const SymbolBox& pool = nodes[i].box;
    black_box[i] = !obstacles->Any(pool, [&](const SymbolBox& box, int64_t tag) {
      return !IsName(tag) && box.CenterX() > pool.x0 && box.CenterX() < pool.x1 && box.CenterY() > pool.y0 &&
             box.CenterY() < pool.y1;
    });
  }
}

// Whether `container` holds the middle of `node`'s box.
bool GridRouter::State::Holds(const SymbolBox& container, int node) const {
  if (node < 0) return false;
  const SymbolBox& box = Box(node);
  return container.x0 < box.CenterX() && box.CenterX() < container.x1 &&
         container.y0 < box.CenterY() && box.CenterY() < container.y1;
}

int GridRouter::State::Anchor(int node) const {
  return node < 0 ? -1 : anchor[static_cast<size_t>(node)];
}

void GridRouter::State::FindBands() {
  std::vector<Band> xs, ys;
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
    if (!IsObstacleKind(node.kind) || holding[i]) continue;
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

int GridRouter::State::BandOf(const std::vector<Band>& bands, double at) const {
  auto found = std::upper_bound(bands.begin(), bands.end(), at,
                                [](double v, const Band& b) { return v < b.lo; });
  if (found == bands.begin()) return 0;
  return static_cast<int>(found - bands.begin()) - 1;
}

int GridRouter::State::GutterAt(bool vertical, double lo, double hi) {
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

int GridRouter::State::GutterAfter(bool vertical, int band) {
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

int GridRouter::State::GutterBefore(bool vertical, int band) {
  const std::vector<Band>& bands = vertical ? xb : yb;
  const std::vector<double>& borders = vertical ? vborders : hborders;
  const double hi = bands[static_cast<size_t>(band)].lo;
  double lo = band > 0 ? bands[static_cast<size_t>(band) - 1].hi : -kInfinity;
  auto border = std::lower_bound(borders.begin(), borders.end(), hi);
  if (border != borders.begin() && *(border - 1) > lo) lo = *(border - 1);
  if (lo == -kInfinity) lo = hi - kEdgeGutter;
  return GutterAt(vertical, lo, hi);
}

// Whether a-b keeps out of every symbol but the edge's own ends (and the
// activities their boundary events sit on) and out of the names drawn
// under other symbols.
bool GridRouter::State::Free(RoutePoint a, RoutePoint b, const Work& w, bool names) const {
  const int own_a = Anchor(w.from.node), own_b = Anchor(w.to.node);
  const SymbolBox query = SegmentBox(a, b);
  return !obstacles->Any(query, [&](const SymbolBox& box, int64_t tag) {
    return Blocks(box, tag, a, b, w, names, own_a, own_b);
  });
}

// Whether the obstacle or name `box` (filed under `tag`) stands in the way
// of a-b, as Free weighs each thing the segment meets; own_a and own_b are
// the anchors of the edge's ends.
bool GridRouter::State::Blocks(const SymbolBox& box, int64_t tag, RoutePoint a, RoutePoint b,
                               const Work& w, bool names, int own_a, int own_b) const {
  if (IsName(tag)) {
    const int node = static_cast<int>(NodeOfTag(tag));
    if (!names || node == w.from.node || node == w.to.node) return false;
    return Crosses(a, b, box);
  }
  const int anchor_of = anchor[static_cast<size_t>(tag)];
  if (anchor_of == own_a || anchor_of == own_b) return false;
  if (holding[static_cast<size_t>(tag)] &&
      (Holds(box, w.from.node) || Holds(box, w.to.node))) {
    return false;
  }
  return Crosses(a, b, box);
}

void GridRouter::State::Classify(size_t e) {
  const RouteEdge& edge = in.edges[e];
  Work& w = work[e];
  if (!edge.kept.empty()) {
    w.shape = Shape::kKept;
    w.points = edge.kept;
    return;
  }
  const long from = node_of.Find(edge.from), to = node_of.Find(edge.to);
  if (from < 0 || to < 0) return;  // on an edge: later
  w.from.node = static_cast<int>(from);
  w.to.node = static_cast<int>(to);
  const RouteNode& a = nodes[static_cast<size_t>(w.from.node)];
  const RouteNode& b = nodes[static_cast<size_t>(w.to.node)];
  if (w.from.node == w.to.node) {
    w.shape = Shape::kSelf;
    return;
  }
  if ((IsFrameKind(a.kind) && IsFrameKind(b.kind)) || a.kind == RouteNodeKind::kGroup ||
      b.kind == RouteNodeKind::kGroup || Overlaps(a.box, b.box)) {
    w.shape = Shape::kDirect;
    return;
  }
  // Associations are drawn short and straight where nothing is in the way;
  // else they take the route a flow would.
  w.direct_first = edge.kind == RouteEdgeKind::kAssociation ||
                   (edge.kind == RouteEdgeKind::kMessage && !IsFrameKind(a.kind) &&
                    !IsFrameKind(b.kind) && Row(w.from.node) == Row(w.to.node));
  const bool boundary = a.attached_to != 0 && Anchor(w.from.node) != w.from.node;
  if (edge.kind == RouteEdgeKind::kSequence && !boundary && b.box.x0 >= a.box.x1 &&
      !IsFrameKind(a.kind) && !IsFrameKind(b.kind)) {
    // A gateway splits into other rows from its bottom or top and merges
    // from them into its bottom or top, so that its left and right sides
    // keep one flow each.
    const int ra = Row(w.from.node), rb = Row(w.to.node);
    if (ra != rb && a.kind == RouteNodeKind::kGateway) {
      w.shape = Shape::kDown;
      w.from.side = rb > ra ? kBottom : kTop;
      w.to.side = kLeft;
      return;
    }
    if (ra != rb && b.kind == RouteNodeKind::kGateway) {
      w.shape = Shape::kInto;
      w.from.side = kRight;
      w.to.side = rb > ra ? kTop : kBottom;
      return;
    }
    w.shape = Shape::kForward;
    w.from.side = kRight;
    w.to.side = kLeft;
    return;
  }
  if (boundary && edge.kind == RouteEdgeKind::kSequence && b.box.x0 >= a.box.x1 &&
      !IsFrameKind(b.kind)) {
    const SymbolBox& activity = Box(Anchor(w.from.node));
    w.shape = Shape::kDown;
    w.from.side = a.box.CenterY() >= activity.CenterY() ? kBottom : kTop;
    w.to.side = kLeft;
    return;
  }
  // Back, vertical and message flows leave and enter by a top or bottom.
  w.shape = Shape::kAcross;
  const int ra = IsFrameKind(a.kind) ? -1 : Row(w.from.node);
  const int rb = IsFrameKind(b.kind) ? -1 : Row(w.to.node);
  bool lower;  // whether the destination lies below the origin
  if (ra >= 0 && rb >= 0 && ra != rb) {
    lower = rb > ra;
  } else if (ra >= 0 && rb >= 0) {
    w.from.side = kBottom;
    w.to.side = kBottom;
    return;
  } else {
    lower = b.box.CenterY() > a.box.CenterY();
  }
  w.from.side = lower ? kBottom : kTop;
  w.to.side = lower ? kTop : kBottom;
  if (boundary) {
    const SymbolBox& activity = Box(Anchor(w.from.node));
    w.from.side = a.box.CenterY() >= activity.CenterY() ? kBottom : kTop;
  }
}

// Ports: the ends on one side of a node, spread along it in the order of
// their other ends, so that they leave without crossing each other. A lone
// end facing a lone end on an overlapping span takes the middle of the
// overlap, so that neighbours get a straight line.
void GridRouter::State::AssignPorts() {
  struct Attachment {
    size_t edge;
    bool origin;
    double key;
    double tie;
  };
  // The ends of every side in one list, a side's together in edge order
  // (first[k] to first[k + 1] for side k), as the counting below lays them.
  std::vector<uint32_t> first(nodes.size() * 4 + 1, 0);
  for (const Work& w : work) {
    if (w.from.side == kNoSide) continue;
    ++first[SideOf(w.from) + 1];
    ++first[SideOf(w.to) + 1];
  }
  for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  std::vector<Attachment> ends(first.back());
  std::vector<uint32_t> next(first.begin(), first.end() - 1);
  for (size_t e = 0; e < work.size(); ++e) {
    Work& w = work[e];
    if (w.from.side == kNoSide) continue;
    const SymbolBox& a = Box(w.from.node);
    const SymbolBox& b = Box(w.to.node);
    const bool along_y_a = w.from.side == kLeft || w.from.side == kRight;
    const bool along_y_b = w.to.side == kLeft || w.to.side == kRight;
    ends[next[SideOf(w.from)]++] =
        {e, true, along_y_a ? b.CenterY() : b.CenterX(), along_y_a ? b.CenterX() : b.CenterY()};
    ends[next[SideOf(w.to)]++] =
        {e, false, along_y_b ? a.CenterY() : a.CenterX(), along_y_b ? a.CenterX() : a.CenterY()};
  }
  const auto before = [](const Attachment& x, const Attachment& y) {
    return x.key != y.key ? x.key < y.key : x.tie < y.tie;
  };
  for (size_t k = 0; k + 1 < first.size(); ++k) {
    if (first[k] == first[k + 1]) continue;
    const int node = static_cast<int>(k / 4), side = static_cast<int>(k % 4);
    if (black_box[static_cast<size_t>(node)]) continue;  // placed per edge below
    const auto list_begin = ends.begin() + first[k], list_end = ends.begin() + first[k + 1];
    StableSort(list_begin, list_end, before);
    const SymbolBox& box = Box(node);
    const bool along_y = side == kLeft || side == kRight;
    const double length = along_y ? box.Height() : box.Width();
    const double middle = along_y ? box.CenterY() : box.CenterX();
    const size_t size = first[k + 1] - first[k];
    const double count = static_cast<double>(size);
    const double spacing = std::min(kPortSpacing, length / (count + 1));
    for (size_t i = 0; i < size; ++i) {
      const Attachment& attachment = ends[first[k] + i];
      Work& w = work[attachment.edge];
      End& end = attachment.origin ? w.from : w.to;
      end.port = middle + (static_cast<double>(i) - (count - 1) / 2) * spacing;
    }
  }
  const auto lone = [&](const End& end) {
    const size_t k = SideOf(end);
    return first[k + 1] - first[k] == 1;
  };
  // Lone ends facing each other over a shared span line up. (Ports are
  // recorded per side once this is done, below.)
  for (Work& w : work) {
    if (w.from.side == kNoSide) continue;
    const bool lone_a = lone(w.from);
    const bool lone_b = lone(w.to);
    const SymbolBox& a = Box(w.from.node);
    const SymbolBox& b = Box(w.to.node);
    const bool along_y = w.from.side == kLeft || w.from.side == kRight;
    if (along_y != (w.to.side == kLeft || w.to.side == kRight)) continue;
    const double lo = along_y ? std::max(a.y0, b.y0) : std::max(a.x0, b.x0);
    const double hi = along_y ? std::min(a.y1, b.y1) : std::min(a.x1, b.x1);
    const bool bb_a = black_box[static_cast<size_t>(w.from.node)];
    const bool bb_b = black_box[static_cast<size_t>(w.to.node)];
    if (bb_b) {
      w.to.port = std::clamp(w.from.port, (along_y ? b.y0 : b.x0 + kFrameBand) + 10,
                             (along_y ? b.y1 : b.x1) - 10);
      continue;
    }
    if (bb_a) {
      w.from.port = std::clamp(w.to.port, (along_y ? a.y0 : a.x0 + kFrameBand) + 10,
                               (along_y ? a.y1 : a.x1) - 10);
      continue;
    }
    if (hi <= lo) continue;
    // A lone end takes the port of the other end when that lies on its
    // side: a straight line between neighbours even out of a busy side.
    if (lone_b && !lone_a) {
      if (w.from.port >= lo && w.from.port <= hi) w.to.port = w.from.port;
      continue;
    }
    if (lone_a && !lone_b) {
      if (w.to.port >= lo && w.to.port <= hi) w.from.port = w.to.port;
      continue;
    }
    if (!lone_a || !lone_b) continue;
    const bool a_in = w.from.port >= lo && w.from.port <= hi;
    const bool b_in = w.to.port >= lo && w.to.port <= hi;
    if (a_in && b_in && w.from.port == w.to.port) continue;
    const double common = a_in ? w.from.port : b_in ? w.to.port : (lo + hi) / 2;
    w.from.port = common;
    w.to.port = common;
  }
  side_ports.Reset(nodes.size() * 4);
  for (const Work& w : work) {
    if (w.from.side == kNoSide) continue;
    side_ports.Take(SideOf(w.from), w.from.port);
    side_ports.Take(SideOf(w.to), w.to.port);
  }
}

// A coordinate within [lo, hi], near its middle, a track's width (10 units)
// from every port on the given sides, so that a straight association or
// message does not run on top of or hard beside a flow there.
template <typename FreeAt>
double GridRouter::State::Clear(double lo, double hi,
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

// Where an end meets its symbol: on the side at the port, moved onto the
// outline for round and diamond shapes.
RoutePoint GridRouter::State::PortPoint(const End& end) const {
  const RouteNode& node = nodes[static_cast<size_t>(end.node)];
  const SymbolBox& box = node.box;
  const bool along_y = end.side == kLeft || end.side == kRight;
  const double half_along = along_y ? box.Height() / 2 : box.Width() / 2;
  const double half_across = along_y ? box.Width() / 2 : box.Height() / 2;
  const double offset = std::abs(end.port - (along_y ? box.CenterY() : box.CenterX()));
  double inset = 0;  // from the box side in to the outline
  if (node.kind == RouteNodeKind::kEvent && half_along > 0) {
    const double r = std::min(half_along, half_across);
    inset = half_across - std::sqrt(std::max(0.0, r * r - offset * offset));
  } else if (node.kind == RouteNodeKind::kGateway && half_along > 0) {
    inset = half_across * std::min(1.0, offset / half_along);
  }
  inset = std::round(inset);
  switch (end.side) {
    case kLeft:
      return {box.x0 + inset, end.port};
    case kRight:
      return {box.x1 - inset, end.port};
    case kTop:
      return {end.port, box.y0 + inset};
    default:
      return {end.port, box.y1 - inset};
  }
}

void GridRouter::State::PlanDirect(Work& w, const SymbolBox& a, const SymbolBox& b) {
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
bool GridRouter::State::TryDirect(Work& w) {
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

void GridRouter::State::PlanForward(Work& w) {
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

void GridRouter::State::PlanAcross(Work& w) {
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
    if (!a_ok || !b_ok) continue;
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
  // destination, along it to the row gutter next to the destination.
  const int ca = Column(w.from.node), cb = Column(w.to.node);
  int column_gutter;
  if (cb < ca) {
    column_gutter = GutterAfter(true, cb);
  } else if (cb > ca) {
    column_gutter = GutterBefore(true, cb);
  } else {
    column_gutter = GutterAfter(true, cb);
  }
  w.lines = {{true, -1, xs}, {false, candidates[0], 0}, {true, column_gutter, 0},
             {false, candidates[1], 0}, {true, -1, xt}};
}

// A boundary event's flow forward: out of its bottom (or top), into the
// destination's left side.
void GridRouter::State::PlanDown(Work& w) {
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
void GridRouter::State::PlanInto(Work& w) {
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

// Where a symbol spanning several rows leaves no gutter where the plan
// expected one, a route can still meet a symbol; it then takes the
// clearest of the simple routes between the two boxes instead.
void GridRouter::State::Rescue(size_t e, std::vector<std::vector<RoutePoint>>& routes) {
  std::vector<RoutePoint>& points = routes[e];
  const Work& w = work[e];
  bool free = true;
  for (size_t i = 0; i + 1 < points.size() && free; ++i) {
    free = Free(points[i], points[i + 1], w);
  }
  if (free || w.from.node < 0 || w.to.node < 0) return;
  const SymbolBox& a = Box(w.from.node);
  const SymbolBox& b = Box(w.to.node);
  const SymbolBox around{std::min(a.x0, b.x0) - 200, std::min(a.y0, b.y0) - 200,
                         std::max(a.x1, b.x1) + 200, std::max(a.y1, b.y1) + 200};
  std::vector<SymbolBox> near;
  const int own_a = Anchor(w.from.node), own_b = Anchor(w.to.node);
  obstacles->Any(around, [&](const SymbolBox& box, int64_t tag) {
    if (IsName(tag)) return false;
    const int anchor_of = anchor[static_cast<size_t>(tag)];
    if (anchor_of != own_a && anchor_of != own_b) near.push_back(box);
    return false;
  });
  std::vector<RoutePoint> other = Cleaned(RouteConnection(a, b, near));
  bool other_free = true;
  for (size_t i = 0; i + 1 < other.size() && other_free; ++i) {
    other_free = Free(other[i], other[i + 1], w);
  }
  if (!other_free) {
    // Neither fits (a container or a tall symbol in the way): the shortest
    // route with the fewest turns over lines clear of the symbols near.
    other = Search(w, around, near);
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

// Moves the segments of `points` that run on another edge's route aside,
// each by the least of a few steps that keeps the route clear; the ends
// slide along their sides. False when some segment cannot be moved.
bool GridRouter::State::Apart(size_t e, std::vector<RoutePoint>& points,
                              const std::vector<std::vector<RoutePoint>>& routes) const {
  const Work& w = work[e];
  const auto clear = [&](const std::vector<RoutePoint>& route) {
    for (size_t i = 0; i + 1 < route.size(); ++i) {
      if (!Free(route[i], route[i + 1], w)) return false;
    }
    return true;
  };
  // An end moved along its side, back onto the outline of its symbol.
  const auto slide = [&](RoutePoint& end, RoutePoint next, int node) {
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
      if (i == 0 && !slide(shifted[0], shifted[1], w.from.node)) continue;
      if (i + 2 == shifted.size() &&
          !slide(shifted[i + 1], shifted[i], w.to.node)) {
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

// The shortest route within `area`, each turn counting as a long way, from
// the middle of a side of the origin to the middle of a side of the
// destination, over lines a little off the sides of the symbols `near`
// and away from frame borders; empty when there is none.
std::vector<RoutePoint> GridRouter::State::Search(const Work& w, const SymbolBox& area,
                                                  const std::vector<SymbolBox>& near) const {
  constexpr double kOff = 15, kTurn = 100;
  const SymbolBox& a = Box(w.from.node);
  const SymbolBox& b = Box(w.to.node);
  std::vector<double> xs = {area.x0, area.x1}, ys = {area.y0, area.y1};
  for (const SymbolBox& box : near) {
    xs.insert(xs.end(), {box.x0 - kOff, box.x1 + kOff});
    ys.insert(ys.end(), {box.y0 - kOff, box.y1 + kOff});
  }
  for (const SymbolBox* box : {&a, &b}) {
    xs.insert(xs.end(), {box->x0 - kOff, box->x1 + kOff});
    ys.insert(ys.end(), {box->y0 - kOff, box->y1 + kOff});
  }
  std::erase_if(xs, [&](double x) { return NearBorder(vborders, x); });
  std::erase_if(ys, [&](double y) { return NearBorder(hborders, y); });
  // The ports: the middles of the sides, on lines of their own.
  const std::vector<RoutePoint> starts = {{a.x1, a.CenterY()}, {a.x0, a.CenterY()},
                                          {a.CenterX(), a.y1}, {a.CenterX(), a.y0}};
  const std::vector<RoutePoint> goals = {{b.x1, b.CenterY()}, {b.x0, b.CenterY()},
                                         {b.CenterX(), b.y1}, {b.CenterX(), b.y0}};
  for (const RoutePoint& p : starts) xs.push_back(p.x), ys.push_back(p.y);
  for (const RoutePoint& p : goals) xs.push_back(p.x), ys.push_back(p.y);
  for (std::vector<double>* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  const size_t nx = xs.size(), ny = ys.size();
  if (nx * ny > 40000) return {};
  const auto index_of = [](const std::vector<double>& v, double at) {
    return static_cast<size_t>(std::lower_bound(v.begin(), v.end(), at) - v.begin());
  };
  // States: grid point and the direction it was reached in (4: a start).
  const auto state = [&](size_t ix, size_t iy, int dir) { return (iy * nx + ix) * 5 + static_cast<size_t>(dir); };
  std::vector<double> cost(nx * ny * 5, kInfinity);
  std::vector<size_t> back(nx * ny * 5, std::numeric_limits<size_t>::max());
  using Item = std::pair<double, size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  // Out of a side and into one at right angles: right, left, down, up
  // away from the origin's sides; into the destination's the other way.
  std::vector<int> start_dir(nx * ny, -1), goal_dir(nx * ny, -1);
  // A pool or lane is met on its top or bottom only.
  const bool frame_a = IsFrameKind(nodes[static_cast<size_t>(w.from.node)].kind);
  const bool frame_b = IsFrameKind(nodes[static_cast<size_t>(w.to.node)].kind);
  for (int k = 0; k < 4; ++k) {
    if (!frame_a || k >= 2) {
      const RoutePoint& p = starts[static_cast<size_t>(k)];
      const size_t cell = index_of(ys, p.y) * nx + index_of(xs, p.x);
      start_dir[cell] = k;
      const size_t s = cell * 5 + 4;
      cost[s] = 0;
      queue.push({0, s});
    }
    if (!frame_b || k >= 2) {
      const RoutePoint& g = goals[static_cast<size_t>(k)];
      goal_dir[index_of(ys, g.y) * nx + index_of(xs, g.x)] = k ^ 1;
    }
  }
  // Lines through ports may lie on a border: no route runs along one.
  std::vector<char> near_border_x(nx), near_border_y(ny);
  for (size_t i = 0; i < nx; ++i) near_border_x[i] = NearBorder(vborders, xs[i]);
  for (size_t i = 0; i < ny; ++i) near_border_y[i] = NearBorder(hborders, ys[i]);
  // What may stand in the way of a step, filed by the grid line it lies
  // across: a step weighs those of its own line instead of asking the
  // diagram's index again. Every segment lies within the grid's bounds, so
  // whatever it meets is filed; a thing that is no proper box is left to
  // the index, step by step.
  struct Filed {
    SymbolBox box;
    int64_t tag;
  };
  std::vector<std::vector<Filed>> on_row(ny), on_column(nx);
  bool filed = true;
  const SymbolBox bounds{xs.front(), ys.front(), xs.back(), ys.back()};
  obstacles->Any(bounds, [&](const SymbolBox& box, int64_t tag) {
    if (!(box.x0 <= box.x1 && box.y0 <= box.y1)) {
      filed = false;
      return true;
    }
    for (size_t i = index_of(ys, box.y0); i < ny && ys[i] <= box.y1; ++i) {
      on_row[i].push_back({box, tag});
    }
    for (size_t i = index_of(xs, box.x0); i < nx && xs[i] <= box.x1; ++i) {
      on_column[i].push_back({box, tag});
    }
    return false;
  });
  const int own_a = Anchor(w.from.node), own_b = Anchor(w.to.node);
  const auto free_step = [&](size_t ix, size_t iy, bool vertical, RoutePoint p, RoutePoint q) {
    if (!filed) return Free(p, q, w);
    const SymbolBox query = SegmentBox(p, q);
    for (const Filed& item : vertical ? on_column[ix] : on_row[iy]) {
      const SymbolBox& box = item.box;
      if (box.x0 > query.x1 || box.x1 < query.x0 || box.y0 > query.y1 || box.y1 < query.y0) {
        continue;
      }
      if (Blocks(box, item.tag, p, q, w, true, own_a, own_b)) return false;
    }
    return true;
  };
  // A step is as usable one way as the other, and a cell is left in up to
  // five states: each step between neighbours is weighed once, kept by the
  // cell it goes right or down from.
  std::vector<signed char> known(nx * ny * 2, -1);
  const auto usable = [&](size_t ix, size_t iy, int d, RoutePoint p, RoutePoint q) {
    const size_t from = d == 1 ? iy * nx + ix - 1 : d == 3 ? (iy - 1) * nx + ix : iy * nx + ix;
    signed char& answer = known[from * 2 + (d >= 2 ? 1 : 0)];
    if (answer < 0) {
      const bool vertical = p.x == q.x;
      answer = !(vertical ? near_border_x[ix] : near_border_y[iy]) &&
               free_step(ix, iy, vertical, p, q) && !Crosses(p, q, a) && !Crosses(p, q, b);
    }
    return answer != 0;
  };
  constexpr int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
  size_t found = std::numeric_limits<size_t>::max();
  // The cheapest way into a goal found so far. What costs more is popped
  // only after the goal, so it is not queued at all: the same states are
  // popped, in the same order, up to the goal.
  double bound = kInfinity;
  while (!queue.empty()) {
    const auto [c, s] = queue.top();
    queue.pop();
    if (c > cost[s]) continue;
    const size_t cell = s / 5, ix = cell % nx, iy = cell / nx;
    const int dir = static_cast<int>(s % 5);
    if (goal_dir[cell] >= 0 && dir == goal_dir[cell]) {
      found = s;
      break;
    }
    for (int d = 0; d < 4; ++d) {
      if (dir == 4 && d != start_dir[cell]) continue;
      const long jx = static_cast<long>(ix) + kDx[d], jy = static_cast<long>(iy) + kDy[d];
      if (jx < 0 || jy < 0 || jx >= static_cast<long>(nx) || jy >= static_cast<long>(ny)) continue;
      const RoutePoint p{xs[ix], ys[iy]};
      const RoutePoint q{xs[static_cast<size_t>(jx)], ys[static_cast<size_t>(jy)]};
      const double step = std::abs(q.x - p.x) + std::abs(q.y - p.y) +
                          (dir != 4 && dir != d ? kTurn : 0);
      const size_t next = state(static_cast<size_t>(jx), static_cast<size_t>(jy), d);
      const double reached = c + step;
      if (reached >= cost[next] || reached > bound || !usable(ix, iy, d, p, q)) continue;
      cost[next] = reached;
      back[next] = s;
      queue.push({reached, next});
      if (goal_dir[next / 5] == d) bound = std::min(bound, reached);
    }
  }
  if (found == std::numeric_limits<size_t>::max()) return {};
  std::vector<RoutePoint> route;
  for (size_t s = found; s != std::numeric_limits<size_t>::max(); s = back[s]) {
    const size_t cell = s / 5;
    route.push_back({xs[cell % nx], ys[cell / nx]});
  }
  std::reverse(route.begin(), route.end());
  return Cleaned(std::move(route));
}

// The first segment of `points` that would run on top of the route of
// another edge with different ends for more than a unit; -1 for none.
int GridRouter::State::SharedSegment(size_t e, const std::vector<RoutePoint>& points,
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

void GridRouter::State::Plan(size_t e) {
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

void GridRouter::State::UseGutters(size_t e) {
  Work& w = work[e];
  for (size_t l = 0; l < w.lines.size(); ++l) {
    if (w.lines[l].gutter >= 0) gutters[static_cast<size_t>(w.lines[l].gutter)].users.push_back({e, l});
  }
}

namespace {

// A segment in a gutter as the ordering sees it: its span along the
// gutter and, at each end, the way the route turns (-1 towards lower
// coordinates across the gutter, +1 towards higher).
struct GutterSegment {
  double a, b;      // along the gutter, a < b
  int turn_a, turn_b;
  size_t user;
};

// Crossings when `left` lies at a lower coordinate across the gutter than
// `right`: an arm of one turning over the other's span crosses it.
int CrossingsIfBefore(const GutterSegment& left, const GutterSegment& right) {
  int count = 0;
  const auto within = [](double v, const GutterSegment& s) { return v > s.a && v < s.b; };
  if (left.turn_a > 0 && within(left.a, right)) ++count;
  if (left.turn_b > 0 && within(left.b, right)) ++count;
  if (right.turn_a < 0 && within(right.a, left)) ++count;
  if (right.turn_b < 0 && within(right.b, left)) ++count;
  // An arm of the left one turning towards the right one and an arm of the
  // right one turning back at the same place run on one line between them:
  // worse than any crossing.
  for (double l : {left.a, left.b}) {
    const int turn_l = l == left.a ? left.turn_a : left.turn_b;
    for (double r : {right.a, right.b}) {
      const int turn_r = r == right.a ? right.turn_a : right.turn_b;
      if (turn_l > 0 && turn_r < 0 && std::abs(l - r) < 1) count += kCollinearWeight;
    }
  }
  return count;
}

}  // namespace

// Orders the gutter's segments to cross as little as they can, then gives
// overlapping ones distinct tracks, evenly spread across the gutter.
void GridRouter::State::AssignTracks(Gutter& gutter) {
  if (gutter.users.empty()) return;
  // A line's neighbours: fixed values, or the middle of their gutter.
  const auto value = [&](const Work& w, long l, bool along) -> double {
    // `along`: the coordinate along this gutter of line l (perpendicular).
    if (l < 0) return along ? (gutter.vertical ? w.start.y : w.start.x)
                            : (gutter.vertical ? w.start.x : w.start.y);
    if (static_cast<size_t>(l) >= w.lines.size()) {
      return along ? (gutter.vertical ? w.end.y : w.end.x) : (gutter.vertical ? w.end.x : w.end.y);
    }
    const Line& line = w.lines[static_cast<size_t>(l)];
    return line.gutter >= 0 ? gutters[static_cast<size_t>(line.gutter)].Center() : line.value;
  };
  std::vector<GutterSegment> segments;
  for (size_t u = 0; u < gutter.users.size(); ++u) {
    const auto [e, l] = gutter.users[u];
    const Work& w = work[e];
    const long li = static_cast<long>(l);
    // Lines l-1 and l+1 are perpendicular: their values are positions along
    // this gutter. Lines l-2 and l+2 (or the end points) say where the
    // route goes across it.
    const double p = value(w, li - 1, true), q = value(w, li + 1, true);
    const double across_p = li - 2 < -1 ? value(w, -1, false) : value(w, li - 2, false);
    const double across_q = li + 2 > static_cast<long>(w.lines.size())
                                ? value(w, static_cast<long>(w.lines.size()), false)
                                : value(w, li + 2, false);
    const double c = gutter.Center();
    const int turn_p = across_p < c ? -1 : 1, turn_q = across_q < c ? -1 : 1;
    if (p <= q) {
      segments.push_back({p, q, turn_p, turn_q, u});
    } else {
      segments.push_back({q, p, turn_q, turn_p, u});
    }
  }
  std::vector<GutterSegment> order;
  if (segments.size() > kOrderLimit) {
    order = segments;
    std::sort(order.begin(), order.end(), [](const GutterSegment& x, const GutterSegment& y) {
      return x.a + x.b < y.a + y.b;
    });
  } else {
    std::stable_sort(segments.begin(), segments.end(), [](const GutterSegment& x, const GutterSegment& y) {
      return (x.b - x.a) > (y.b - y.a);
    });
    for (const GutterSegment& s : segments) {
      size_t best = 0;
      long fewest = std::numeric_limits<long>::max();
      for (size_t at = 0; at <= order.size(); ++at) {
        long count = 0;
        for (size_t k = 0; k < order.size(); ++k) {
          count += k < at ? CrossingsIfBefore(order[k], s) : CrossingsIfBefore(s, order[k]);
        }
        if (count < fewest) {
          fewest = count;
          best = at;
        }
      }
      order.insert(order.begin() + static_cast<long>(best), s);
    }
  }
  // Tracks: each segment one past the highest track of an earlier one whose
  // span it overlaps (with room between them).
  std::vector<int> track(order.size(), 0);
  int tracks = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    int level = 0;
    for (size_t k = 0; k < i; ++k) {
      if (order[k].a < order[i].b + 10 && order[i].a < order[k].b + 10) {
        level = std::max(level, track[k] + 1);
      }
    }
    track[i] = level;
    tracks = std::max(tracks, level + 1);
  }
  const double width = gutter.hi - gutter.lo;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto [e, l] = gutter.users[order[i].user];
    work[e].lines[l].value =
        std::round(gutter.lo + width * static_cast<double>(track[i] + 1) / static_cast<double>(tracks + 1));
  }
}

std::vector<RoutePoint> GridRouter::State::Points(const Work& w) const {
  if (w.lines.empty()) return w.points;
  // An end on a frame may lie on a track: it moves along the frame's
  // border onto it.
  RoutePoint start = w.start, end = w.end;
  const Line& first = w.lines.front();
  const Line& last = w.lines.back();
  if (first.gutter >= 0) (first.vertical ? start.x : start.y) = first.value;
  if (last.gutter >= 0) (last.vertical ? end.x : end.y) = last.value;
  std::vector<RoutePoint> points;
  points.reserve(w.lines.size() + 1);
  points.push_back(start);
  for (size_t l = 0; l + 1 < w.lines.size(); ++l) {
    const Line& here = w.lines[l];
    const Line& next = w.lines[l + 1];
    points.push_back(here.vertical ? RoutePoint{here.value, next.value}
                                   : RoutePoint{next.value, here.value});
  }
  points.push_back(end);
  return Cleaned(std::move(points));
}

bool GridRouter::State::LabelFree(const SymbolBox& box, int own_node) const {
  if (obstacles->Any(box, [&](const SymbolBox& other, int64_t tag) {
        if (IsName(tag) || holding[static_cast<size_t>(tag)]) return false;
        return static_cast<int>(tag) != own_node && Overlaps(box, other);
      })) {
    return false;
  }
  if (labels->Any(box, [&](const SymbolBox& other, int64_t) { return Overlaps(box, other); })) {
    return false;
  }
  return !route_segments->Any(box, [&](const SymbolBox& s) {
    const RoutePoint a{s.x0, s.y0}, b{s.x1, s.y1};
    if (a.y == b.y) return a.y > box.y0 && a.y < box.y1 && a.x < box.x1 && b.x > box.x0;
    return a.x > box.x0 && a.x < box.x1 && a.y < box.y1 && b.y > box.y0;
  });
}

// Names under events, gateways and artifacts: centred below, unless a route
// runs through that place; then beside it, below right, above.
void GridRouter::State::PlaceNodeLabels(RoutedDiagram& result) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!below[i]) continue;
    PlacedLabel label = std::move(*below[i]);
    const SymbolBox& box = nodes[i].box;
    const double w = label.box.Width(), h = label.box.Height();
    const std::array<SymbolBox, 6> candidates = {{
        label.box,
        {box.x1 + kLabelGap, box.y1, box.x1 + kLabelGap + w, box.y1 + h},
        {box.x0 - kLabelGap - w, box.y1, box.x0 - kLabelGap, box.y1 + h},
        {box.CenterX() - w / 2, box.y0 - kLabelGap - h, box.CenterX() + w / 2, box.y0 - kLabelGap},
        {box.x1 + kLabelGap, box.y0 - h, box.x1 + kLabelGap + w, box.y0},
        {box.x0 - kLabelGap - w, box.y0 - h, box.x0 - kLabelGap, box.y0},
    }};
    std::array<SymbolBox, 18> farther;
    std::copy(candidates.begin(), candidates.end(), farther.begin());
    size_t more = candidates.size();
    for (const SymbolBox& c : candidates) {
      // The same places a little farther out, when all near ones are taken.
      const double dy = c.y0 >= box.y1 ? kLabelLineHeight : c.y1 <= box.y0 ? -kLabelLineHeight : 0;
      farther[more++] = {c.x0, c.y0 + dy, c.x1, c.y1 + dy};
      farther[more++] = {c.x0, c.y0 + 2 * dy, c.x1, c.y1 + 2 * dy};
    }
    for (const SymbolBox& candidate : farther) {
      if (LabelFree(candidate, static_cast<int>(i))) {
        label.box = candidate;
        break;
      }
    }
    labels->Add(label.box, static_cast<int64_t>(i));
    result.labels.push_back({nodes[i].id, std::move(label)});
  }
}

// A flow's name beside its first segment (then the others), at the first
// place where it covers no symbol, route or other name.
void GridRouter::State::PlaceEdgeLabels(RoutedDiagram& result) {
  for (size_t e = 0; e < in.edges.size(); ++e) {
    RoutedEdge& routed = result.edges[e];
    const std::string& name = in.edges[e].name;
    if (name.empty() || routed.points.size() < 2) continue;
    PlacedLabel label;
    label.lines = WrapLabel(name, kOutsideLabelWidth);
    const double w = LabelWidth(label.lines);
    const double h = static_cast<double>(label.lines.size()) * kLabelLineHeight;
    std::vector<SymbolBox> candidates;
    for (size_t s = 0; s + 1 < routed.points.size(); ++s) {
      const RoutePoint a = routed.points[s], b = routed.points[s + 1];
      const double g = kFlowLabelGap;
      if (a.y == b.y) {
        const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const double near = a.x <= b.x ? left + 2 * g : right - 2 * g - w;
        const double middle = (left + right) / 2 - w / 2;
        for (double x : {near, middle}) {
          candidates.push_back({x, a.y - g - h, x + w, a.y - g});
          candidates.push_back({x, a.y + g, x + w, a.y + g + h});
        }
      } else {
        const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        const double near = a.y <= b.y ? top + 2 * g : bottom - 2 * g - h;
        const double middle = (top + bottom) / 2 - h / 2;
        for (double y : {near, middle}) {
          candidates.push_back({a.x + g, y, a.x + g + w, y + h});
          candidates.push_back({a.x - g - w, y, a.x - g, y + h});
        }
      }
    }
    label.box = candidates.front();
    for (const SymbolBox& candidate : candidates) {
      if (LabelFree(candidate, -1)) {
        label.box = candidate;
        break;
      }
    }
    labels->Add(label.box, -1 - static_cast<int64_t>(e));
    routed.has_label = true;
    routed.label = std::move(label);
  }
}

RoutedDiagram GridRouter::State::Run() {
  FindBands();
  work.resize(in.edges.size());
  for (size_t e = 0; e < work.size(); ++e) Classify(e);
  AssignPorts();
  for (size_t e = 0; e < work.size(); ++e) Plan(e);
  for (size_t e = 0; e < work.size(); ++e) UseGutters(e);
  for (Gutter& gutter : gutters) AssignTracks(gutter);
  RoutedDiagram result;
  result.edges.resize(in.edges.size());
  std::vector<std::vector<RoutePoint>> routes(work.size());
  for (size_t e = 0; e < work.size(); ++e) {
    routes[e] = Points(work[e]);
    route_segments->Set(e, routes[e]);
  }
  for (size_t e = 0; e < work.size(); ++e) {
    if (!work[e].lines.empty()) Rescue(e, routes);
  }
  // Where two routes still run on one line (ports shared by a flow in and
  // a flow out, fallback routes), the later one moves aside.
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
  for (size_t e = 0; e < work.size(); ++e) {
    result.edges[e].id = in.edges[e].id;
    result.edges[e].points = std::move(routes[e]);
  }
  // Edges ending on an edge: from or to its midpoint, straight or with one turn.
  for (size_t e = 0; e < work.size(); ++e) {
    const RouteEdge& edge = in.edges[e];
    if (work[e].shape != Shape::kNone) continue;
    const auto end_box = [&](int32_t id, SymbolBox& box) {
      if (const long n = node_of.Find(id); n >= 0) {
        box = Box(static_cast<int>(n));
        return true;
      }
      const long found = edge_of.Find(id);
      if (found < 0 || result.edges[static_cast<size_t>(found)].points.size() < 2) return false;
      const std::vector<RoutePoint>& route = result.edges[static_cast<size_t>(found)].points;
      double total = 0;
      for (size_t i = 1; i < route.size(); ++i) {
        total += std::abs(route[i].x - route[i - 1].x) + std::abs(route[i].y - route[i - 1].y);
      }
      double left = total / 2;
      RoutePoint middle = route.front();
      for (size_t i = 1; i < route.size(); ++i) {
        const double length =
            std::abs(route[i].x - route[i - 1].x) + std::abs(route[i].y - route[i - 1].y);
        if (length >= left && length > 0) {
          const double t = left / length;
          middle = {std::round(route[i - 1].x + t * (route[i].x - route[i - 1].x)),
                    std::round(route[i - 1].y + t * (route[i].y - route[i - 1].y))};
          break;
        }
        left -= length;
      }
      box = {middle.x, middle.y, middle.x, middle.y};
      return true;
    };
    SymbolBox a, b;
    if (!end_box(edge.from, a) || !end_box(edge.to, b)) continue;
    Work& w = work[e];
    if (const long n = node_of.Find(edge.from); n >= 0) w.from.node = static_cast<int>(n);
    if (const long n = node_of.Find(edge.to); n >= 0) w.to.node = static_cast<int>(n);
    PlanDirect(w, a, b);
    result.edges[e].points = Cleaned(w.points);
    route_segments->Set(e, result.edges[e].points);
  }
  PlaceNodeLabels(result);
  PlaceEdgeLabels(result);
  return result;
}

GridRouter::GridRouter(const RouteInput& input) : state_(std::make_unique<State>(input)) {}
GridRouter::~GridRouter() = default;
RoutedDiagram GridRouter::Run() { return state_->Run(); }

}  // namespace kovdgm::host
