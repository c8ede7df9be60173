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
#include <cmath>
#include <memory>
#include <vector>

#include "routes/label_text.h"
#include "routes/router_state.h"

namespace kovdgm::host {
namespace routing {

RouterState::RouterState(const RouteInput& input) : in(input), nodes(input.nodes) {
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
  FileNodes();
  FindHoldersAndBlackBoxes();
}

// The anchors of boundary events, the obstacles and the default places of
// the names drawn under symbols.
void RouterState::FileNodes() {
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
}

void RouterState::FindHoldersAndBlackBoxes() {
  // An open sub-process with nothing drawn inside is a symbol like any
  // other: it stands in the grid and routes keep out of it.
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != RouteNodeKind::kContainer) continue;
    const SymbolBox& outer = nodes[i].box;
    holding[i] = obstacles->Any(outer, [&](const SymbolBox& box, int64_t tag) {
      return !IsName(tag) && static_cast<size_t>(tag) != i && box.CenterX() > outer.x0 &&
             box.CenterX() < outer.x1 && box.CenterY() > outer.y0 && box.CenterY() < outer.y1;
    });
    if (holding[i]) holders.push_back(static_cast<int>(i));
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

RoutedDiagram RouterState::Route() {
  FindBands();
  work.resize(in.edges.size());
  for (size_t e = 0; e < work.size(); ++e) Classify(e);
  SeparateGatewaySides();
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
  MendRoutes(routes);
  SpreadRoutes(routes);
  for (size_t e = 0; e < work.size(); ++e) {
    result.edges[e].id = in.edges[e].id;
    result.edges[e].points = std::move(routes[e]);
  }
  RouteEdgesOnEdges(result);
  return result;
}

void RouterState::Name(RoutedDiagram& result) {
  PlaceNodeLabels(result);
  PlaceEdgeLabels(result);
}

// Edges ending on an edge: from or to its midpoint, straight or with one turn.
void RouterState::RouteEdgesOnEdges(RoutedDiagram& result) {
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
}

}  // namespace routing

GridRouter::GridRouter(const RouteInput& input)
    : state_(std::make_unique<routing::RouterState>(input)) {}
GridRouter::~GridRouter() = default;
// A first drawing, then (when some back flow crosses fewer flows on other
// sides of its ends) a second one with those sides, kept when it crosses
// less and has no more faults.
RoutedDiagram GridRouter::Run() {
  RoutedDiagram drawn = state_->Route();
  std::vector<routing::LoopWay> sides = state_->ChooseLoopSides(drawn);
  if (!sides.empty()) {
    auto again = std::make_unique<routing::RouterState>(state_->in);
    again->loop_sides = std::move(sides);
    RoutedDiagram redrawn = again->Route();
    if (again->SequenceCrossings(redrawn) < state_->SequenceCrossings(drawn) &&
        again->Faults(redrawn) <= state_->Faults(drawn)) {
      state_ = std::move(again);
      drawn = std::move(redrawn);
    }
  }
  state_->Name(drawn);
  return drawn;
}

}  // namespace kovdgm::host
