// The router's entry points: the input taken from a stored diagram, the
// routes of all its edges, and the places of the names drawn outside
// their symbols.
#include "routes/router.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "kovdgm/host_model.h"
#include "routes/label_text.h"

namespace kovdgm::host {
namespace {

constexpr double kLabelGap = 4;  // between a symbol and the name below it

bool IsObstacleKind(RouteNodeKind kind) {
  return kind != RouteNodeKind::kPool && kind != RouteNodeKind::kLane &&
         kind != RouteNodeKind::kGroup;
}

bool HasOutsideName(RouteNodeKind kind) {
  return kind == RouteNodeKind::kEvent || kind == RouteNodeKind::kGateway ||
         kind == RouteNodeKind::kArtifact;
}

RouteNodeKind KindOfType(int32_t type) {
  switch (type) {
    case kTypeActivity:
      return RouteNodeKind::kActivity;
    case kTypeStartSymbol:
    case kTypeEvent:
      return RouteNodeKind::kEvent;
    case kTypeGateway:
      return RouteNodeKind::kGateway;
    case kTypeArtifact:
      return RouteNodeKind::kArtifact;
    case kTypePool:
      return RouteNodeKind::kPool;
    case kTypeSwimlane:
      return RouteNodeKind::kLane;
    case kTypeGroupBox:
      return RouteNodeKind::kGroup;
    default:
      return RouteNodeKind::kOther;
  }
}

// The point halfway along a route, by length.
RoutePoint Halfway(const std::vector<RoutePoint>& route) {
  if (route.empty()) return {0, 0};
  double total = 0;
  for (size_t i = 1; i < route.size(); ++i) {
    total += std::abs(route[i].x - route[i - 1].x) +
             std::abs(route[i].y - route[i - 1].y);
  }
  double left = total / 2;
  for (size_t i = 1; i < route.size(); ++i) {
    const double length = std::abs(route[i].x - route[i - 1].x) +
                          std::abs(route[i].y - route[i - 1].y);
    if (length >= left && length > 0) {
      const double t = left / length;
      return {route[i - 1].x + t * (route[i].x - route[i - 1].x),
              route[i - 1].y + t * (route[i].y - route[i - 1].y)};
    }
    left -= length;
  }
  return route.front();
}

PlacedLabel LabelBelow(const SymbolBox& box, const std::string& name) {
  PlacedLabel label;
  label.lines = WrapLabel(name, std::max(box.Width(), kOutsideLabelWidth));
  const double width = LabelWidth(label.lines);
  const double height =
      static_cast<double>(label.lines.size()) * kLabelLineHeight;
  const double top = box.y1 + kLabelGap;
  label.box = {box.CenterX() - width / 2, top, box.CenterX() + width / 2,
               top + height};
  return label;
}

// Above the middle of the route's longest inner segment, or right of it
// when that segment is vertical.
PlacedLabel LabelBesideRoute(const std::vector<RoutePoint>& route,
                             const std::string& name) {
  PlacedLabel label;
  label.lines = WrapLabel(name, kOutsideLabelWidth);
  const double width = LabelWidth(label.lines);
  const double height =
      static_cast<double>(label.lines.size()) * kLabelLineHeight;
  size_t longest = 0;
  const auto length = [&](size_t i) {
    return std::abs(route[i + 1].x - route[i].x) +
           std::abs(route[i + 1].y - route[i].y);
  };
  for (size_t i = 1; i + 1 < route.size(); ++i) {
    if (length(i) > length(longest)) longest = i;
  }
  const RoutePoint a = route[longest], b = route[longest + 1];
  if (a.x == b.x) {
    const double top = (a.y + b.y) / 2 - height / 2;
    label.box = {a.x + kLabelGap, top, a.x + kLabelGap + width, top + height};
  } else {
    const double center = (a.x + b.x) / 2;
    const double bottom = (a.y + b.y) / 2 - kLabelGap;
    label.box = {center - width / 2, bottom - height, center + width / 2,
                 bottom};
  }
  return label;
}

}  // namespace

namespace {

template <typename T>
const T* FindIn(const std::vector<std::pair<int32_t, size_t>>& order,
                const std::vector<T>& items, int32_t id) {
  auto found = std::lower_bound(order.begin(), order.end(),
                                std::pair<int32_t, size_t>{id, 0});
  if (found == order.end() || found->first != id) return nullptr;
  return &items[found->second];
}

template <typename T>
std::vector<std::pair<int32_t, size_t>> OrderOf(const std::vector<T>& items) {
  std::vector<std::pair<int32_t, size_t>> order;
  order.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) order.emplace_back(items[i].id, i);
  std::sort(order.begin(), order.end());
  return order;
}

}  // namespace

const RoutedEdge* RoutedDiagram::FindEdge(int32_t id) const {
  return FindIn(edge_order, edges, id);
}

const LabelledNode* RoutedDiagram::FindLabel(int32_t id) const {
  return FindIn(label_order, labels, id);
}

RoutedDiagram RouteDiagram(const RouteInput& input) {
  RoutedDiagram result;
  std::map<int32_t, const RouteNode*> nodes;
  std::vector<SymbolBox> obstacles;
  for (const RouteNode& node : input.nodes) {
    nodes[node.id] = &node;
    if (IsObstacleKind(node.kind)) obstacles.push_back(node.box);
    if (HasOutsideName(node.kind) && !node.name.empty()) {
      result.labels.push_back({node.id, LabelBelow(node.box, node.name)});
    }
  }
  std::map<int32_t, size_t> edge_index;
  for (size_t i = 0; i < input.edges.size(); ++i) {
    edge_index[input.edges[i].id] = i;
  }
  result.edges.resize(input.edges.size());
  // Edges between nodes first, then edges ending on an edge's midpoint.
  const auto end_box = [&](int32_t id, bool edges_ready,
                           SymbolBox& box) -> bool {
    if (auto found = nodes.find(id); found != nodes.end()) {
      box = found->second->box;
      return true;
    }
    if (!edges_ready) return false;
    auto found = edge_index.find(id);
    if (found == edge_index.end()) return false;
    const std::vector<RoutePoint>& route = result.edges[found->second].points;
    if (route.empty()) return false;
    const RoutePoint middle = Halfway(route);
    box = {middle.x, middle.y, middle.x, middle.y};
    return true;
  };
  for (bool edges_ready : {false, true}) {
    for (size_t i = 0; i < input.edges.size(); ++i) {
      const RouteEdge& edge = input.edges[i];
      RoutedEdge& routed = result.edges[i];
      routed.id = edge.id;
      const bool between_nodes =
          nodes.count(edge.from) != 0 && nodes.count(edge.to) != 0;
      if (between_nodes == edges_ready) continue;
      if (!edge.kept.empty()) {
        routed.points = edge.kept;
      } else {
        SymbolBox from, to;
        if (!end_box(edge.from, edges_ready, from) ||
            !end_box(edge.to, edges_ready, to)) {
          continue;
        }
        routed.points = edge.from == edge.to ? RouteSelfLoop(from)
                                             : RouteConnection(from, to, obstacles);
      }
      if (!edge.name.empty() && routed.points.size() >= 2) {
        routed.has_label = true;
        routed.label = LabelBesideRoute(routed.points, edge.name);
      }
    }
  }
  result.edge_order = OrderOf(result.edges);
  result.label_order = OrderOf(result.labels);
  return result;
}

RouteInput RouteInputOf(const Diagram& diagram) {
  RouteInput input;
  std::map<int32_t, int32_t> type_of;
  for (const Symbol& symbol : diagram.symbols) type_of[symbol.id] = symbol.type;
  for (const Symbol& symbol : diagram.symbols) {
    if (IsConnectionType(symbol.type)) continue;
    input.nodes.push_back({symbol.id, KindOfType(symbol.type),
                           BoxOf(symbol.position, symbol.size), symbol.name, 0});
  }
  for (const Symbol& symbol : diagram.symbols) {
    if (!IsConnectionType(symbol.type)) continue;
    const auto origin = type_of.find(symbol.origin);
    const auto destination = type_of.find(symbol.destination);
    if (origin == type_of.end() || destination == type_of.end() ||
        IsConnectionType(origin->second) ||
        IsConnectionType(destination->second)) {
      continue;
    }
    RouteEdge edge;
    edge.id = symbol.id;
    edge.kind = symbol.type == kTypeMessageConnection ? RouteEdgeKind::kMessage
                : symbol.type == kTypeAssociation     ? RouteEdgeKind::kAssociation
                                                      : RouteEdgeKind::kSequence;
    edge.from = symbol.origin;
    edge.to = symbol.destination;
    edge.name = symbol.name;
    input.edges.push_back(std::move(edge));
  }
  return input;
}

}  // namespace kovdgm::host
