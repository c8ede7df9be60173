// Choosing the edges of a laid-out BPMN file that need new waypoints, and
// routing them around the symbols of their plane.
#include "bpmn/bpmn_edge_routes.h"

#include <cstdlib>
#include <map>

namespace kovdgm::host {
namespace {

// A drawn symbol that routes keep clear of. An activity and its boundary
// events share an anchor, so that an edge leaving either is not kept
// clear of the other.
struct Obstacle {
  int anchor = -1;
  Box box;
};

class EdgeRouter {
 public:
  EdgeRouter(const BpmnModel& model, WrittenGeometry& geometry) : m_(model), g_(geometry) {
    CollectObstacles();
  }

  // Edges between shapes first; then edges ending on an edge, which use
  // the other edge's midpoint.
  void Run() {
    RouteEdges(false);
    RouteEdges(true);
  }

 private:
  const BpmnElement& El(size_t i) const { return m_.elements[i]; }
  const BpmnElement& El(int i) const { return m_.elements[static_cast<size_t>(i)]; }

  int AnchorOf(int index) const {
    const BpmnElement& element = El(index);
    return element.kind == BpmnKind::kBoundaryEvent && element.attached_to >= 0
               ? element.attached_to
               : index;
  }

  // Pools, lanes, groups and open sub-processes hold edges rather than
  // stand in their way.
  static bool IsObstacle(const BpmnElement& element) {
    return (element.kind == BpmnKind::kFlowNode && !element.expanded) ||
           element.kind == BpmnKind::kArtifact || element.kind == BpmnKind::kBoundaryEvent;
  }

  void CollectObstacles() {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (El(i).diagram == 0 || !g_.final_box[i] || !IsObstacle(El(i))) continue;
      int plane = m_.PlaneOfDiagram(El(i).diagram);
      obstacles_[plane].push_back(Obstacle{AnchorOf(static_cast<int>(i)), *g_.final_box[i]});
    }
  }

  std::vector<Box> ObstaclesFor(const BpmnElement& edge) const {
    std::vector<Box> boxes;
    auto found = obstacles_.find(m_.PlaneOfDiagram(edge.diagram));
    if (found == obstacles_.end()) return boxes;
    int source = AnchorOf(edge.source), target = AnchorOf(edge.target);
    for (const Obstacle& obstacle : found->second) {
      if (obstacle.anchor != source && obstacle.anchor != target) boxes.push_back(obstacle.box);
    }
    return boxes;
  }

  std::vector<Point> OriginalRoute(size_t i) const {
    std::vector<Point> route;
    if (El(i).shape < 0) return route;
    for (pugi::xml_node child : m_.di[static_cast<size_t>(El(i).shape)].node.children()) {
      if (LocalName(child.name()) != "waypoint") continue;
      route.push_back({std::strtod(child.attribute("x").value(), nullptr),
                       std::strtod(child.attribute("y").value(), nullptr)});
    }
    return route;
  }

  std::optional<Box> EndBox(int end) const {
    size_t i = static_cast<size_t>(end);
    if (g_.final_box[i]) return g_.final_box[i];
    if (El(i).kind == BpmnKind::kConnection && !g_.route[i].empty()) {
      Point middle = Midpoint(g_.route[i]);
      return Box{middle.x, middle.y, 0, 0};
    }
    return std::nullopt;
  }

  bool OnPlaneOf(int end, const BpmnElement& edge) const {
    return El(end).diagram != 0 &&
           m_.PlaneOfDiagram(El(end).diagram) == m_.PlaneOfDiagram(edge.diagram);
  }

  bool EndChanged(int end) const {
    size_t i = static_cast<size_t>(end);
    return g_.moved[i] || g_.rerouted[i];
  }

  void RouteEdges(bool ending_on_edges) {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& edge = El(i);
      if (edge.kind != BpmnKind::kConnection || edge.diagram == 0 || edge.source < 0 ||
          edge.target < 0) {
        continue;
      }
      bool on_edge = El(edge.source).kind == BpmnKind::kConnection ||
                     El(edge.target).kind == BpmnKind::kConnection;
      if (on_edge != ending_on_edges) continue;
      g_.route[i] = OriginalRoute(i);
      // An edge is drawn on one plane; one whose ends are drawn on different
      // planes (a message flow into a process of a plane of its own) gets
      // no new DI, since a viewer could not draw it.
      if (edge.shape < 0 && (!OnPlaneOf(edge.source, edge) || !OnPlaneOf(edge.target, edge))) {
        continue;
      }
      bool drawn = edge.shape >= 0 && g_.route[i].size() >= 2;
      if (drawn && !EndChanged(edge.source) && !EndChanged(edge.target)) continue;
      std::optional<Box> source = EndBox(edge.source), target = EndBox(edge.target);
      if (!source || !target) continue;
      g_.route[i] = EdgeRoute(*source, *target, ObstaclesFor(edge));
      g_.rerouted[i] = true;
    }
  }

  const BpmnModel& m_;
  WrittenGeometry& g_;
  std::map<int, std::vector<Obstacle>> obstacles_;  // by plane
};

}  // namespace

void RouteChangedEdges(const BpmnModel& model, WrittenGeometry& geometry) {
  EdgeRouter(model, geometry).Run();
}

}  // namespace kovdgm::host
