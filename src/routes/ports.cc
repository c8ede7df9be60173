// The sides and ports of each edge's ends: which side of each symbol an
// edge leaves and enters by, and where along that side.
#include <algorithm>
#include <cmath>
#include <vector>

#include "routes/router_state.h"

namespace kovdgm::host::routing {
namespace {

// An end on a side, with where its route turns to order by.
struct Attachment {
  size_t edge;
  bool origin;
  int group;   // 0: the other end lies before the side's span, 1: across it, 2: beyond
  double key;  // within the group, the order along the side
  double tie;
};

// Where an end's route goes from a side of `own` towards `other`, in the
// order along the side (left to right on a top or bottom, top to bottom on
// a left or right side) that keeps the routes out of each other's way. A
// route to an end before the side's span turns that way; the one that
// turns soonest takes the outermost port, so that the others pass its turn
// on the inside; past the span, the one that turns latest is outermost.
// Ends straight across the side keep the order of their places.
Attachment OrderOnSide(size_t edge, bool origin, int side, const SymbolBox& own,
                       const SymbolBox& other, bool other_is_frame) {
  const bool along_y = side == kLeft || side == kRight;
  const double lateral = along_y ? other.CenterY() - own.CenterY() : other.CenterX() - own.CenterX();
  const double across = along_y ? other.CenterX() - own.CenterX() : other.CenterY() - own.CenterY();
  const double depth = side == kLeft || side == kTop ? -across : across;
  const double lo = along_y ? other.y0 : other.x0, hi = along_y ? other.y1 : other.x1;
  const double own_lo = along_y ? own.y0 : own.x0, own_hi = along_y ? own.y1 : own.x1;
  if (other_is_frame || (lo < own_hi && own_lo < hi)) return {edge, origin, 1, lateral, depth};
  if (hi <= own_lo) return {edge, origin, 0, depth, lateral};
  return {edge, origin, 2, -depth, lateral};
}

}  // namespace

void RouterState::Classify(size_t e) {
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
  w.home = HomeOf(w.from.node, w.to.node);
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
  ClassifyAcross(e, boundary);
  if (e < loop_sides.size() && loop_sides[e].from != kNoSide) {
    w.from.side = loop_sides[e].from;
    w.to.side = loop_sides[e].to;
    w.turn_early = loop_sides[e].early;
  }
}

// Back, vertical and message flows leave and enter by a top or bottom.
void RouterState::ClassifyAcross(size_t e, bool boundary) {
  Work& w = work[e];
  const RouteNode& a = nodes[static_cast<size_t>(w.from.node)];
  const RouteNode& b = nodes[static_cast<size_t>(w.to.node)];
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
void RouterState::AssignPorts() {
  LineUpLoneEnds(SpreadPorts());
  side_ports.Reset(nodes.size() * 4);
  for (const Work& w : work) {
    if (w.from.side == kNoSide) continue;
    side_ports.Take(SideOf(w.from), w.from.port);
    side_ports.Take(SideOf(w.to), w.to.port);
  }
}

// Spreads the ends of each side along it; answers where each side's ends
// begin in the list of all ends (first[k] to first[k + 1] for side k).
std::vector<uint32_t> RouterState::SpreadPorts() {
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
    const bool frame_a = IsFrameKind(nodes[static_cast<size_t>(w.from.node)].kind);
    const bool frame_b = IsFrameKind(nodes[static_cast<size_t>(w.to.node)].kind);
    ends[next[SideOf(w.from)]++] = OrderOnSide(e, true, w.from.side, a, b, frame_b);
    ends[next[SideOf(w.to)]++] = OrderOnSide(e, false, w.to.side, b, a, frame_a);
  }
  // The boundary events by the activity they sit on.
  std::vector<std::pair<int, int>> events;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (anchor[i] != static_cast<int>(i)) events.emplace_back(anchor[i], static_cast<int>(i));
  }
  std::sort(events.begin(), events.end());
  const std::vector<std::pair<size_t, double>> kept = KeptEnds();
  const auto before = [](const Attachment& x, const Attachment& y) {
    if (x.group != y.group) return x.group < y.group;
    return x.key != y.key ? x.key < y.key : x.tie < y.tie;
  };
  for (size_t k = 0; k + 1 < first.size(); ++k) {
    if (first[k] == first[k + 1]) continue;
    const int node = static_cast<int>(k / 4), side = static_cast<int>(k % 4);
    if (black_box[static_cast<size_t>(node)]) continue;  // placed per edge below
    const auto list_begin = ends.begin() + first[k], list_end = ends.begin() + first[k + 1];
    StableSort(list_begin, list_end, before);
    const Band span = PortSpan(node, side, events, kept);
    const double length = span.hi - span.lo;
    const double middle = (span.lo + span.hi) / 2;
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
  return first;
}

// The stretch of a side its ports spread over: the longest part of it
// clear of the boundary events on it (`events`: (activity, event) pairs,
// sorted), so that a flow into the activity meets neither an event nor
// its outline; the whole side where the events leave less than a track.
// Where the routes kept as they were meet the sides of their ends: (side
// by SideOf, place along it) pairs, sorted.
std::vector<std::pair<size_t, double>> RouterState::KeptEnds() const {
  std::vector<std::pair<size_t, double>> ends;
  for (size_t e = 0; e < work.size(); ++e) {
    const std::vector<RoutePoint>& route = work[e].points;
    if (work[e].shape != Shape::kKept || route.size() < 2) continue;
    for (const bool origin : {true, false}) {
      const long node = node_of.Find(origin ? in.edges[e].from : in.edges[e].to);
      if (node < 0) continue;
      const RoutePoint end = origin ? route.front() : route.back();
      const RoutePoint next = origin ? route[1] : route[route.size() - 2];
      const int side = end.y == next.y ? (next.x > end.x ? kRight : kLeft) : (next.y > end.y ? kBottom : kTop);
      ends.emplace_back(SideOf(static_cast<int>(node), side), side == kLeft || side == kRight ? end.y : end.x);
    }
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

Band RouterState::PortSpan(int node, int side, const std::vector<std::pair<int, int>>& events,
                           const std::vector<std::pair<size_t, double>>& kept) const {
  const SymbolBox& box = Box(node);
  const bool along_y = side == kLeft || side == kRight;
  const Band whole = along_y ? Band{box.y0, box.y1} : Band{box.x0, box.x1};
  const double line = side == kLeft ? box.x0 : side == kRight ? box.x1 : side == kTop ? box.y0 : box.y1;
  std::vector<Band> taken;
  // Nor do they run hard beside a route kept as it was.
  const size_t key = SideOf(node, side);
  for (auto it = std::lower_bound(kept.begin(), kept.end(), std::pair<size_t, double>{key, -kInfinity});
       it != kept.end() && it->first == key; ++it) {
    taken.push_back({it->second - 10, it->second + 10});
  }
  for (auto it = std::lower_bound(events.begin(), events.end(), std::pair<int, int>{node, -1});
       it != events.end() && it->first == node; ++it) {
    const SymbolBox& event = Box(it->second);
    const double lo = along_y ? event.x0 : event.y0, hi = along_y ? event.x1 : event.y1;
    if (lo > line || hi < line) continue;  // not on this side
    taken.push_back(along_y ? Band{event.y0 - 4, event.y1 + 4} : Band{event.x0 - 4, event.x1 + 4});
  }
  if (taken.empty()) return whole;
  Band best{0, 0};
  double from = whole.lo;
  for (const Band& band : Merge(std::move(taken))) {
    if (std::min(band.lo, whole.hi) - from > best.hi - best.lo) best = {from, std::min(band.lo, whole.hi)};
    from = std::max(from, band.hi);
  }
  if (whole.hi - from > best.hi - best.lo) best = {from, whole.hi};
  return best.hi - best.lo >= 10 ? best : whole;
}

// Lone ends facing each other over a shared span line up; ends on a
// black-box pool stand straight above or below their other end.
void RouterState::LineUpLoneEnds(const std::vector<uint32_t>& first) {
  const auto lone = [&](const End& end) {
    const size_t k = SideOf(end);
    return first[k + 1] - first[k] == 1;
  };
  // (Ports are recorded per side once this is done, by AssignPorts.)
  for (Work& w : work) {
    if (w.from.side == kNoSide) continue;
    const bool lone_a = lone(w.from);
    const bool lone_b = lone(w.to);
    const SymbolBox& a = Box(w.from.node);
    const SymbolBox& b = Box(w.to.node);
    const bool along_y = w.from.side == kLeft || w.from.side == kRight;
    if (along_y != (w.to.side == kLeft || w.to.side == kRight)) continue;
    // Ends meet a symbol away from its corners: a line into a circle or
    // diamond near the end of its side would run along its bounds.
    const auto inset = [&](int node, const SymbolBox& box) {
      const double length = along_y ? box.Height() : box.Width();
      const RouteNodeKind kind = nodes[static_cast<size_t>(node)].kind;
      const bool round = kind == RouteNodeKind::kEvent || kind == RouteNodeKind::kGateway;
      return round ? length / 4 : std::min(10.0, length / 4);
    };
    const double in_a = inset(w.from.node, a), in_b = inset(w.to.node, b);
    const double lo = along_y ? std::max(a.y0 + in_a, b.y0 + in_b) : std::max(a.x0 + in_a, b.x0 + in_b);
    const double hi = along_y ? std::min(a.y1 - in_a, b.y1 - in_b) : std::min(a.x1 - in_a, b.x1 - in_b);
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
}

// Where an end meets its symbol: on the side at the port, moved onto the
// outline for round and diamond shapes.
RoutePoint RouterState::PortPoint(const End& end) const {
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

}  // namespace kovdgm::host::routing
