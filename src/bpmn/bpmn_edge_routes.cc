// Choosing the edges of a laid-out BPMN file that need new waypoints, and
// routing them with the router, a plane at a time.
#include "bpmn/bpmn_edge_routes.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "kovdgm/host_model.h"
#include "routes/router.h"

namespace kovdgm::host {
namespace {

SymbolBox ToSymbolBox(const Box& box) { return {box.x, box.y, box.right(), box.bottom()}; }

Box ToBox(const SymbolBox& box) {
  return {std::round(box.x0), std::round(box.y0), std::round(box.x1) - std::round(box.x0),
          std::round(box.y1) - std::round(box.y0)};
}

// The router's node kind of a drawn element; none for what takes no part.
std::optional<RouteNodeKind> NodeKind(const BpmnElement& element) {
  switch (element.kind) {
    case BpmnKind::kFlowNode:
      if (element.expanded) return RouteNodeKind::kContainer;
      if (element.type == kTypeStartSymbol || element.type == kTypeEvent) {
        return RouteNodeKind::kEvent;
      }
      if (element.type == kTypeGateway) return RouteNodeKind::kGateway;
      return RouteNodeKind::kActivity;
    case BpmnKind::kBoundaryEvent:
      return RouteNodeKind::kEvent;
    case BpmnKind::kArtifact:
      return element.tag == "textAnnotation" ? RouteNodeKind::kAnnotation
                                             : RouteNodeKind::kArtifact;
    case BpmnKind::kParticipant:
      return RouteNodeKind::kPool;
    case BpmnKind::kLane:
      return RouteNodeKind::kLane;
    case BpmnKind::kGroup:
      return RouteNodeKind::kGroup;
    default:
      return std::nullopt;
  }
}

RouteEdgeKind EdgeKind(const BpmnElement& element) {
  if (element.type == kTypeMessageConnection) return RouteEdgeKind::kMessage;
  if (element.type == kTypeAssociation) return RouteEdgeKind::kAssociation;
  return RouteEdgeKind::kSequence;
}

// One router input per plane: its drawn shapes and its edges, the ones
// whose ends kept their place with the file's own waypoints.
class EdgeRouter {
 public:
  EdgeRouter(const BpmnModel& model, WrittenGeometry& geometry) : m_(model), g_(geometry) {}

  void Run() {
    std::map<int, RouteInput> planes;
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = El(i);
      if (element.diagram == 0 || !g_.final_box[i]) continue;
      std::optional<RouteNodeKind> kind = NodeKind(element);
      if (!kind) continue;
      RouteNode node;
      node.id = Id(i);
      node.kind = *kind;
      node.box = ToSymbolBox(*g_.final_box[i]);
      node.name = element.name;
      if (element.kind == BpmnKind::kBoundaryEvent && element.attached_to >= 0) {
        node.attached_to = Id(static_cast<size_t>(element.attached_to));
      }
      planes[m_.PlaneOfDiagram(element.diagram)].nodes.push_back(std::move(node));
    }
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& edge = El(i);
      if (edge.kind != BpmnKind::kConnection || edge.diagram == 0 || edge.source < 0 ||
          edge.target < 0) {
        continue;
      }
      // An edge is drawn on one plane; one whose ends are drawn on different
      // planes (a message flow into a process of a plane of its own) gets
      // no new DI, since a viewer could not draw it.
      if (!Drawn(edge.source) || !Drawn(edge.target) ||
          (edge.shape < 0 && (!OnPlaneOf(edge.source, edge) || !OnPlaneOf(edge.target, edge)))) {
        g_.route[i] = OriginalRoute(i);
        continue;
      }
      RouteEdge routed;
      routed.id = Id(i);
      routed.kind = EdgeKind(edge);
      routed.from = Id(static_cast<size_t>(edge.source));
      routed.to = Id(static_cast<size_t>(edge.target));
      routed.name = edge.name;
      // The file's waypoints are read where they may be kept; the others
      // only when the router leaves the edge without a route (below).
      if (edge.shape >= 0 && !EndChanged(edge.source) && !EndChanged(edge.target)) {
        g_.route[i] = OriginalRoute(i);
        if (g_.route[i].size() >= 2) {
          routed.kept.reserve(g_.route[i].size());
          for (const RoutePoint& p : g_.route[i]) routed.kept.push_back({p.x, p.y});
        }
      }
      planes[m_.PlaneOfDiagram(edge.diagram)].edges.push_back(std::move(routed));
    }
    for (auto& [plane, input] : planes) {
      const RoutedDiagram routes = RouteDiagram(input);
      // The router answers one edge for each input edge, in input order.
      for (size_t k = 0; k < input.edges.size(); ++k) {
        const RouteEdge& edge = input.edges[k];
        const size_t i = Index(edge.id);
        if (!edge.kept.empty()) continue;
        const RoutedEdge* routed = k < routes.edges.size() ? &routes.edges[k] : nullptr;
        if (routed == nullptr || routed->points.size() < 2) {
          g_.route[i] = OriginalRoute(i);
          continue;
        }
        g_.route[i] = Rounded(routed->points);
        // Ends that meet (two pools that touch) round to one point; an
        // edge is drawn with two, or it would be drawn anew on every write.
        if (g_.route[i].size() == 1) g_.route[i].push_back(g_.route[i].front());
        g_.rerouted[i] = true;
        if (routed->has_label) g_.label[i] = ToBox(routed->label.box);
      }
      for (const LabelledNode& labelled : routes.labels) {
        g_.placed_label[Index(labelled.id)] = ToBox(labelled.label.box);
      }
    }
  }

 private:
  static int32_t Id(size_t index) { return static_cast<int32_t>(index) + 1; }
  static size_t Index(int32_t id) { return static_cast<size_t>(id) - 1; }
  const BpmnElement& El(size_t i) const { return m_.elements[i]; }

  bool OnPlaneOf(int end, const BpmnElement& edge) const {
    const BpmnElement& element = El(static_cast<size_t>(end));
    return element.diagram != 0 &&
           m_.PlaneOfDiagram(element.diagram) == m_.PlaneOfDiagram(edge.diagram);
  }

  // An end the router can find: a drawn shape, or an edge between them.
  bool Drawn(int end) const {
    const size_t i = static_cast<size_t>(end);
    if (g_.final_box[i]) return NodeKind(El(i)).has_value();
    const BpmnElement& element = El(i);
    return element.kind == BpmnKind::kConnection && element.source >= 0 && element.target >= 0 &&
           El(static_cast<size_t>(element.source)).kind != BpmnKind::kConnection &&
           El(static_cast<size_t>(element.target)).kind != BpmnKind::kConnection &&
           g_.final_box[static_cast<size_t>(element.source)] &&
           g_.final_box[static_cast<size_t>(element.target)];
  }

  std::vector<RoutePoint> OriginalRoute(size_t i) const {
    std::vector<RoutePoint> route;
    if (El(i).shape < 0) return route;
    for (pugi::xml_node child : m_.di[static_cast<size_t>(El(i).shape)].node.children()) {
      if (LocalName(child.name()) != "waypoint") continue;
      route.push_back({std::strtod(child.attribute("x").value(), nullptr),
                       std::strtod(child.attribute("y").value(), nullptr)});
    }
    return route;
  }

  // Whether an end moved, or (an edge) is routed afresh.
  bool EndChanged(int end) const {
    const size_t i = static_cast<size_t>(end);
    const BpmnElement& element = El(i);
    if (element.kind == BpmnKind::kConnection) {
      return EndChanged(element.source) || EndChanged(element.target) ||
             element.shape < 0;
    }
    return g_.moved[i];
  }

  const BpmnModel& m_;
  WrittenGeometry& g_;
};

}  // namespace

void RouteChangedEdges(const BpmnModel& model, WrittenGeometry& geometry) {
  EdgeRouter(model, geometry).Run();
}

}  // namespace kovdgm::host
