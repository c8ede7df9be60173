// What the parts of the grid router share: the geometry of gutters, lines
// and ends, the work on each edge, and the state every part reads and
// fills, in the order Route and Name call them (gutters, ports, plans, tracks, the
// fallback search, names).
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "routes/box_index.h"
#include "routes/route_segments.h"
#include "routes/router.h"

namespace kovdgm::host::routing {

inline constexpr double kEdgeGutter = 40;    // gutter beyond the outermost band
inline constexpr double kPortSpacing = 12;   // most room between ports on a side
inline constexpr double kLabelGap = 4;       // between a symbol and the name below
inline constexpr double kFlowLabelGap = 3;   // between a flow and its name
inline constexpr double kFrameBand = 30;     // a pool's or lane's name band
inline constexpr size_t kOrderLimit = 48;    // gutters fuller than this sort simply
inline constexpr int kCollinearWeight = 16;  // a shared line counts as this many crossings
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum Side { kLeft, kRight, kTop, kBottom, kNoSide };

inline bool IsObstacleKind(RouteNodeKind kind) {
  return kind != RouteNodeKind::kPool && kind != RouteNodeKind::kLane &&
         kind != RouteNodeKind::kGroup;
}

inline bool IsFrameKind(RouteNodeKind kind) {
  return kind == RouteNodeKind::kPool || kind == RouteNodeKind::kLane;
}

inline bool HasOutsideName(RouteNodeKind kind) {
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

// The sides a back or vertical flow leaves and enters by, where they were
// chosen for it, and whether it turns along the rows in the column gutter
// beside its origin (early) rather than beside its destination.
struct LoopWay {
  Side from = kNoSide;
  Side to = kNoSide;
  bool early = false;
};

struct Work {
  Shape shape = Shape::kNone;
  End from, to;
  RoutePoint start{0, 0}, end{0, 0};
  Lines lines;
  std::vector<RoutePoint> points;
  bool direct_first = false;
  bool turn_early = false;  // a route across rows turns beside its origin
  // The innermost open sub-process that holds both ends (and is neither),
  // which the route keeps inside; -1 for none.
  int home = -1;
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
std::vector<Band> Merge(std::vector<Band> spans);

// Whether `at` lies within a track's width of one of the sorted `borders`.
bool NearBorder(const std::vector<double>& borders, double at);

inline bool Overlaps(const SymbolBox& a, const SymbolBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Whether all of `inner` lies inside `outer` (on its border counts).
inline bool Within(const SymbolBox& inner, const SymbolBox& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 &&
         inner.y1 <= outer.y1;
}

bool AlongBorder(RoutePoint a, RoutePoint b, const SymbolBox& box);

// Points without repeats and without points inside a straight run.
std::vector<RoutePoint> Cleaned(std::vector<RoutePoint> points);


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


// The router's state over one input: built by the constructor, filled by
// the parts in turn.
struct RouterState {
  explicit RouterState(const RouteInput& input);

  RoutedDiagram Route();              // the routes of the edges, without names
  void Name(RoutedDiagram& result);  // the names, placed clear of the routes

  // The input's nodes filed (grid_router.cc).
  void FileNodes();
  void FindHoldersAndBlackBoxes();
  int HomeOf(int from, int to) const;

  // The grid (gutters.cc).
  void FindBands();
  bool OutsideTheGrid(size_t node, const std::vector<SymbolBox>& frames) const;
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
  bool OwnContainerBlocks(size_t node, const Work& w) const;
  bool HostOfEnd(size_t node, const Work& w) const;

  // Sides and ports (ports.cc, gateway_sides.cc).
  void Classify(size_t e);
  void SeparateGatewaySides();
  bool MovesOffSide(Work& w, bool origin);
  bool KeepsGatewaySides(size_t e, const std::vector<RoutePoint>& route) const;
  void ClassifyAcross(size_t e, bool boundary);
  void AssignPorts();
  std::vector<uint32_t> SpreadPorts();
  Band PortSpan(int node, int side, const std::vector<std::pair<int, int>>& events,
                const std::vector<std::pair<size_t, double>>& kept) const;
  std::vector<std::pair<size_t, double>> KeptEnds() const;
  void LineUpLoneEnds(const std::vector<uint32_t>& first);
  RoutePoint PortPoint(const End& end) const;

  // Route shapes (route_plans.cc).
  template <typename FreeAt>
  double Clear(double lo, double hi, std::initializer_list<std::pair<int, int>> sides,
               const FreeAt& free) const;
  void Plan(size_t e);
  void PlanForward(Work& w);
  void PlanAcross(Work& w);
  void PlanDown(Work& w);
  void PlanInto(Work& w);
  void PlanDirect(Work& w, const SymbolBox& from, const SymbolBox& to);
  bool TryDirect(Work& w);

  // Tracks in the gutters (tracks.cc).
  void UseGutters(size_t e);
  void AssignTracks(Gutter& gutter);
  std::vector<RoutePoint> Points(const Work& w) const;

  // Routes that met something after all (fallback_search.cc).
  void MendRoutes(std::vector<std::vector<RoutePoint>>& routes);
  void Rescue(size_t e, std::vector<std::vector<RoutePoint>>& routes);
  int SharedSegment(size_t e, const std::vector<RoutePoint>& points,
                    const std::vector<std::vector<RoutePoint>>& routes) const;
  std::vector<RoutePoint> Search(size_t e, const SymbolBox& area,
                                 const std::vector<SymbolBox>& near) const;
  bool Apart(size_t e, std::vector<RoutePoint>& points,
             const std::vector<std::vector<RoutePoint>>& routes) const;
  bool SlideEnd(RoutePoint& end, RoutePoint next, int node) const;

  // Routes running hard beside each other move apart (route_spacing.cc).
  void SpreadRoutes(std::vector<std::vector<RoutePoint>>& routes);
  bool Spread(size_t e, std::vector<RoutePoint>& points,
              const std::vector<std::vector<RoutePoint>>& routes) const;
  int CloseSegments(size_t e, const std::vector<RoutePoint>& points, int* first) const;

  // Loop returns above or below their rows (loop_sides.cc).
  std::vector<LoopWay> ChooseLoopSides(const RoutedDiagram& drawn);
  std::vector<RoutePoint> SketchAcross(size_t e, const LoopWay& way);
  size_t CrossingsWith(size_t e, const std::vector<RoutePoint>& points) const;
  size_t SequenceCrossings(const RoutedDiagram& drawn) const;
  size_t Faults(const RoutedDiagram& drawn) const;

  // Edges that end on an edge (grid_router.cc).
  void RouteEdgesOnEdges(RoutedDiagram& result);

  // Names (label_places.cc).
  void PlaceNodeLabels(RoutedDiagram& result);
  void PlaceEdgeLabels(RoutedDiagram& result);
  // Whether a name's box covers no symbol but `own_node`'s, no other name
  // and (with `routes_too`) no route.
  bool LabelFree(const SymbolBox& box, int own_node, bool routes_too = true) const;
  std::optional<SymbolBox> FrameAround(const SymbolBox& box) const;

  const RouteInput& in;
  const std::vector<RouteNode>& nodes;
  IdIndex node_of;
  IdIndex edge_of;
  std::vector<int> anchor;
  std::vector<bool> black_box;
  std::vector<bool> holding;  // open sub-processes with content drawn inside
  std::vector<int> holders;   // their indices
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
  std::optional<BoxIndex> labels;  // tag: node index, or -1 - edge index
  // Per gateway side, by SideOf: whether flows come in there (1) and
  // leave there (2), once the sides are separated.
  std::vector<uint8_t> gateway_use;
  // Per edge, the way chosen for a back or vertical flow (kNoSide: the
  // usual one); empty when none was.
  std::vector<LoopWay> loop_sides;
  // The segments of the routes (then of the result) by place, kept in
  // step with them.
  std::optional<RouteSegments> route_segments;
};

}  // namespace kovdgm::host::routing
