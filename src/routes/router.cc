// The router's entry points: the input taken from a stored diagram, the
// routes of all its edges, and the places of the names drawn outside
// their symbols.
#include "routes/router.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "kovdgm/host_model.h"
#include "routes/grid_router.h"
#include "routes/label_text.h"

namespace kovdgm::host {
namespace {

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
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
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
  RoutedDiagram result = GridRouter(input).Run();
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
