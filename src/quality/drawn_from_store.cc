// From store symbols to drawn shapes, edges, labels and frames.
#include "quality/drawn_from_store.h"

#include "kovdgm/host_model.h"
#include "routes/router.h"

namespace kovdgm::quality {
namespace {

// Sorts the symbols of a store diagram into frames, edges and shapes, and joins them with routes
// and label boxes found by id. DrawFromStore asks the router for both, collects them in maps and
// passes them to DrawWithRoutes, which does the sorting and takes maps from elsewhere just as
// well. Lane membership arrives as a third map, of the kind FiledLanes works out from vertical
// positions; drawing looks it up and does not recompute it.
bool IsFrame(int32_t type) { return type == kTypePool || type == kTypeSwimlane; }

ShapeKind KindOf(int32_t type) {
  switch (type) {
    case kTypeStartSymbol:
    case kTypeEvent:
      return ShapeKind::kEvent;
    case kTypeGateway:
      return ShapeKind::kGateway;
    case kTypeArtifact:
      return ShapeKind::kArtifact;
    case kTypeGroupBox:
      return ShapeKind::kGroup;
    // DrawWithRoutes branches off frames and connections before it calls this, so whatever type is
    // left over counts as an activity.
    default:
      return ShapeKind::kActivity;
  }
}

EdgeKind EdgeKindOf(int32_t type) {
  if (type == kTypeMessageConnection) return EdgeKind::kMessage;
  if (type == kTypeAssociation) return EdgeKind::kAssociation;
  return EdgeKind::kSequence;
}

Rect RectOf(const host::SymbolBox& box) { return {box.x0, box.y0, box.x1, box.y1}; }

}  // namespace

std::map<int32_t, int32_t> FiledLanes(const host::Diagram& diagram) {
  std::map<int32_t, int32_t> lanes;
  for (const host::Symbol& symbol : diagram.symbols) {
    if (IsFrame(symbol.type) || symbol.type == kTypeGroupBox ||
        host::IsConnectionType(symbol.type)) {
      continue;
    }
    const int32_t y = symbol.position[1];
    int32_t found = 0;
    // A position is the bottom edge, so a frame at y 300 with height 200 holds 100 to 300, both
    // ends included. Lanes are tried before pools, and the test on found keeps the first match: a
    // symbol on the border of two lanes goes to the earlier one.
    for (int32_t type : {kTypeSwimlane, kTypePool}) {
      for (const host::Symbol& frame : diagram.symbols) {
        if (found == 0 && frame.type == type && frame.position[1] - frame.size[1] <= y &&
            y <= frame.position[1]) {
          found = frame.id;
        }
      }
    }
    if (found != 0) lanes[symbol.id] = found;
  }
  return lanes;
}

DrawnDiagram DrawWithRoutes(
    const host::Diagram& diagram, const std::map<int32_t, int32_t>& lanes,
    const std::map<int32_t, std::vector<host::RoutePoint>>& routes,
    const std::map<int32_t, host::SymbolBox>& labels) {
  DrawnDiagram drawn;
  for (const host::Symbol& symbol : diagram.symbols) {
    const Rect box = RectOf(host::BoxOf(symbol.position, symbol.size));
    if (IsFrame(symbol.type)) {
      drawn.frames.push_back({symbol.id,
                              symbol.type == kTypePool ? FrameKind::kPool : FrameKind::kLane,
                              box});
    } else if (host::IsConnectionType(symbol.type)) {
      auto route = routes.find(symbol.id);
      if (route == routes.end()) continue;
      DrawnEdge edge{symbol.id, EdgeKindOf(symbol.type), symbol.origin,
                     symbol.destination, {}};
      for (const host::RoutePoint& p : route->second) edge.points.push_back({p.x, p.y});
      drawn.edges.push_back(std::move(edge));
    } else {
      DrawnShape shape{symbol.id, KindOf(symbol.type), box, 0, 0};
      auto lane = lanes.find(symbol.id);
      if (lane != lanes.end()) {
        // The map mixes lane and pool ids, so the frame's type decides which field is set. An id
        // this diagram lacks is kept as a lane.
        const host::Symbol* frame = diagram.FindSymbol(lane->second);
        if (frame != nullptr && frame->type == kTypePool) {
          shape.pool = lane->second;
        } else {
          shape.lane = lane->second;
        }
      }
      drawn.shapes.push_back(shape);
    }
  }
  for (const auto& [owner, box] : labels) drawn.labels.push_back({owner, RectOf(box)});
  return drawn;
}

DrawnDiagram DrawFromStore(const host::Diagram& diagram,
                           const std::map<int32_t, int32_t>& lanes) {
  const host::RoutedDiagram routed = host::RouteDiagram(host::RouteInputOf(diagram));
  std::map<int32_t, std::vector<host::RoutePoint>> routes;
  std::map<int32_t, host::SymbolBox> labels;
  for (const host::RoutedEdge& edge : routed.edges) {
    // An edge without points gets no route entry, so DrawWithRoutes skips it, and its label is
    // dropped with it.
    if (edge.points.empty()) continue;
    routes[edge.id] = edge.points;
    if (edge.has_label) labels[edge.id] = edge.label.box;
  }
  for (const host::LabelledNode& node : routed.labels) labels[node.id] = node.label.box;
  return DrawWithRoutes(diagram, lanes, routes, labels);
}

}  // namespace kovdgm::quality
