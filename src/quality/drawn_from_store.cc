// From store symbols to drawn shapes, edges, labels and frames.
#include "quality/drawn_from_store.h"

#include <algorithm>
#include <cmath>

#include "kovdgm/host_model.h"

namespace kovdgm::quality {
namespace {

// The estimates the pictures use for names outside their shapes.
constexpr double kCharWidth = 7;
constexpr double kLineHeight = 14;
constexpr double kTextPadding = 4;
constexpr double kOutsideNameWidth = 120;

bool IsFrame(int32_t type) { return type == kTypePool || type == kTypeSwimlane; }

bool HasOutsideName(int32_t type) {
  return type == kTypeStartSymbol || type == kTypeEvent || type == kTypeGateway ||
         type == kTypeArtifact;
}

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

size_t Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Where the pictures put a symbol's outside name: at its label position
// (right and bottom edges), else centred under the shape.
host::SymbolBox OutsideLabel(const host::Symbol& symbol) {
  const host::SymbolBox box = host::BoxOf(symbol.position, symbol.size);
  const double wrap = std::max(box.Width(), kOutsideNameWidth);
  const double text = static_cast<double>(Characters(symbol.name)) * kCharWidth;
  const double width = std::min(text, wrap);
  const double height = std::ceil(text / wrap) * kLineHeight;
  if (symbol.label) {
    const double right = (*symbol.label)[0], bottom = (*symbol.label)[1];
    return {right - width, bottom - height, right, bottom};
  }
  const double top = box.y1 + kTextPadding;
  return {box.CenterX() - width / 2, top, box.CenterX() + width / 2, top + height};
}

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
  std::vector<host::SymbolBox> obstacles;
  for (const host::Symbol& symbol : diagram.symbols) {
    if (!IsFrame(symbol.type) && symbol.type != kTypeGroupBox &&
        !host::IsConnectionType(symbol.type)) {
      obstacles.push_back(host::BoxOf(symbol.position, symbol.size));
    }
  }
  std::map<int32_t, std::vector<host::RoutePoint>> routes;
  std::map<int32_t, host::SymbolBox> labels;
  for (const host::Symbol& symbol : diagram.symbols) {
    if (HasOutsideName(symbol.type) && !symbol.name.empty()) {
      labels[symbol.id] = OutsideLabel(symbol);
    }
    if (!host::IsConnectionType(symbol.type)) continue;
    const host::Symbol* from = diagram.FindSymbol(symbol.origin);
    const host::Symbol* to = diagram.FindSymbol(symbol.destination);
    if (from == nullptr || to == nullptr || host::IsConnectionType(from->type) ||
        host::IsConnectionType(to->type)) {
      continue;
    }
    const host::SymbolBox a = host::BoxOf(from->position, from->size);
    const host::SymbolBox b = host::BoxOf(to->position, to->size);
    routes[symbol.id] = from == to ? host::RouteSelfLoop(a)
                                   : host::RouteConnection(a, b, obstacles);
  }
  return DrawWithRoutes(diagram, lanes, routes, labels);
}

}  // namespace kovdgm::quality
