// The router's entry points: the input taken from a stored diagram, the
// routes of all its edges, and the places of the names drawn outside
// their symbols.
#include "routes/router.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kovdgm/host_model.h"
#include "routes/grid_router.h"
#include "routes/label_text.h"

namespace kovdgm::host {
namespace {

bool IsSubProcessTag(const std::string& tag) {
  return tag == "subProcess" || tag == "transaction" || tag == "adHocSubProcess";
}

// A text annotation is an artifact by its type code and named inside its
// box as its notation draws it; an open sub-process is drawn around its
// content; other kinds follow the type code.
RouteNodeKind KindOf(const Symbol& symbol) {
  // Tested before the switch because annotations share kTypeArtifact with data objects, and the
  // switch alone would give them a name below instead of inside.
  if (symbol.type == kTypeArtifact && symbol.kind.element == "textAnnotation") {
    return RouteNodeKind::kAnnotation;
  }
  // A collapsed sub-process fails this test and falls through to kActivity, so routes treat it as
  // a solid box.
  if (symbol.type == kTypeActivity && IsSubProcessTag(symbol.kind.element) &&
      !symbol.kind.collapsed) {
    return RouteNodeKind::kContainer;
  }
  switch (symbol.type) {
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
    // Unlisted types still become obstacles, since only pools, lanes and groups are exempt from
    // that.
    default:
      return RouteNodeKind::kOther;
  }
}

}  // namespace

namespace {

// Looks an id up in `order`, which must be sorted and hold valid indices into `items`. The result
// points into `items`, so it lasts only until that vector reallocates or goes away.
template <typename T>
const T* FindIn(const std::vector<std::pair<int32_t, size_t>>& order,
                const std::vector<T>& items, int32_t id) {
  // Index 0 makes the probe the smallest pair with this id, so the search lands on the first one:
  // with (4,2), (7,0), (7,3), looking for 7 finds (7,0).
  auto found = std::lower_bound(order.begin(), order.end(),
                                std::pair<int32_t, size_t>{id, 0});
  if (found == order.end() || found->first != id) return nullptr;
  return &items[found->second];
}

// Pairs compare by id and then by index, so among equal ids the earliest item comes first and is
// the one FindIn returns.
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
  // Taken only once the lists are complete: the orders hold positions, so adding, removing or
  // reordering edges or labels afterwards would leave them stale.
  result.edge_order = OrderOf(result.edges);
  result.label_order = OrderOf(result.labels);
  return result;
}

RouteInput RouteInputOf(const Diagram& diagram) {
  RouteInput input;
  // Types by id, sorted once; of symbols sharing an id the last counts.
  std::vector<std::pair<int32_t, int32_t>> types;
  types.reserve(diagram.symbols.size());
  for (const Symbol& symbol : diagram.symbols) types.emplace_back(symbol.id, symbol.type);
  // Compares ids alone, so that the stable sort keeps symbols sharing an id in diagram order,
  // which the lookup below relies on.
  const auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(types.begin(), types.end(), by_id)) {
    std::stable_sort(types.begin(), types.end(), by_id);
  }
  const auto type_of = [&](int32_t id) -> std::optional<int32_t> {
    // Finds the end of the id's run and steps back one: with ids 3, 5, 5, 9, looking for 5 stops
    // at the 9 and yields the second 5, while 4 steps back to 3 and yields nothing. The begin test
    // keeps that step inside the list.
    auto after = std::upper_bound(types.begin(), types.end(), std::pair<int32_t, int32_t>{id, 0}, by_id);
    if (after == types.begin() || (after - 1)->first != id) return std::nullopt;
    return (after - 1)->second;
  };
  for (const Symbol& symbol : diagram.symbols) {
    if (IsConnectionType(symbol.type)) continue;
    const SymbolBox box = BoxOf(symbol.position, symbol.size);
    input.nodes.push_back({symbol.id, KindOf(symbol), box, symbol.name, 0});
    for (const AttachedEvent& event : symbol.attached) {
      // An attached event's offset counts from its host's x0, y0 corner: a host at x0 = 100 with
      // offset 80 and width 30 gives 180 to 210.
      const SymbolBox at = {box.x0 + event.offset[0], box.y0 + event.offset[1],
                            box.x0 + event.offset[0] + event.size[0],
                            box.y0 + event.offset[1] + event.size[1]};
      input.nodes.push_back({event.id, RouteNodeKind::kEvent, at, event.name, symbol.id});
    }
  }
  for (const Symbol& symbol : diagram.symbols) {
    if (!IsConnectionType(symbol.type)) continue;
    // The type table holds symbols only, not attached events, so the ends are checked by the host
    // symbol even where an event is named.
    const std::optional<int32_t> origin = type_of(symbol.origin);
    const std::optional<int32_t> destination = type_of(symbol.destination);
    // Connections that end on another connection are left out here too, not just those with a
    // missing end.
    if (!origin || !destination || IsConnectionType(*origin) || IsConnectionType(*destination)) {
      continue;
    }
    RouteEdge edge;
    edge.id = symbol.id;
    // Every connection type other than message and association is routed as a sequence flow.
    edge.kind = symbol.type == kTypeMessageConnection ? RouteEdgeKind::kMessage
                : symbol.type == kTypeAssociation     ? RouteEdgeKind::kAssociation
                                                      : RouteEdgeKind::kSequence;
    // A flow of a boundary event runs from (or to) the event itself.
    edge.from = symbol.origin_event != 0 ? symbol.origin_event : symbol.origin;
    edge.to = symbol.destination_event != 0 ? symbol.destination_event : symbol.destination;
    edge.name = symbol.name;
    input.edges.push_back(std::move(edge));
  }
  return input;
}

}  // namespace kovdgm::host
