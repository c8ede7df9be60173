// Choosing the edges of a laid-out BPMN file that need new waypoints, and
// routing them around the symbols of their plane.
#include "bpmn/bpmn_edge_routes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace kovdgm::host {
namespace {

bool Touches(const Box& a, const Box& b) {
  return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

Box Grown(const Box& box, double by) {
  return Box{box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by};
}

// The obstacles of one plane in square buckets, so that an edge is routed
// against the symbols near it instead of against every symbol of the plane.
class ObstacleGrid {
 public:
  void Add(const Box& box) { boxes_.push_back(box); }

  // Files every box under the buckets it covers; a box over very many
  // buckets is kept aside and looked at for every query.
  void Build() {
    stamp_.assign(boxes_.size(), 0);
    for (size_t k = 0; k < boxes_.size(); ++k) {
      Range r = RangeOf(boxes_[k]);
      if (r.Count() > kMaxBucketsPerBox) {
        large_.push_back(k);
        continue;
      }
      for (int64_t cx = r.x0; cx <= r.x1; ++cx) {
        for (int64_t cy = r.y0; cy <= r.y1; ++cy) buckets_[Key(cx, cy)].push_back(k);
      }
    }
  }

  // The indices (from 0, as added) of the boxes touching `area`, in order.
  std::vector<size_t> Touching(const Box& area) const {
    std::vector<size_t> found;
    ++query_;
    auto take = [&](size_t k) {
      if (stamp_[k] == query_) return;
      stamp_[k] = query_;
      if (Touches(boxes_[k], area)) found.push_back(k);
    };
    Range r = RangeOf(area);
    if (r.Count() > static_cast<int64_t>(boxes_.size())) {
      for (size_t k = 0; k < boxes_.size(); ++k) take(k);
    } else {
      for (int64_t cx = r.x0; cx <= r.x1; ++cx) {
        for (int64_t cy = r.y0; cy <= r.y1; ++cy) {
          auto bucket = buckets_.find(Key(cx, cy));
          if (bucket == buckets_.end()) continue;
          for (size_t k : bucket->second) take(k);
        }
      }
      for (size_t k : large_) take(k);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  static constexpr double kBucket = 256;
  static constexpr int64_t kMaxBucketsPerBox = 64;
  static constexpr double kFar = 1e12;  // buckets beyond are one bucket

  struct Range {
    int64_t x0, y0, x1, y1;
    int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
  };

  static int64_t Cell(double v) {
    return static_cast<int64_t>(std::floor(std::clamp(v, -kFar, kFar) / kBucket));
  }
  static Range RangeOf(const Box& box) {
    return {Cell(box.x), Cell(box.y), Cell(box.right()), Cell(box.bottom())};
  }
  static uint64_t Key(int64_t cx, int64_t cy) {
    return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(cy);
  }

  std::vector<Box> boxes_;
  std::vector<size_t> large_;
  std::unordered_map<uint64_t, std::vector<size_t>> buckets_;
  mutable std::vector<uint64_t> stamp_;
  mutable uint64_t query_ = 0;
};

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
      std::vector<Obstacle>& obstacles = obstacles_[plane];
      grids_[plane].Add(*g_.final_box[i]);
      obstacles.push_back(Obstacle{AnchorOf(static_cast<int>(i)), *g_.final_box[i]});
    }
    for (auto& [plane, grid] : grids_) grid.Build();
  }

  // The obstacles an edge from `source_box` to `target_box` can meet, in
  // plane order. Every route weighed runs within reach of the two boxes,
  // or of a symbol in that area that a straight route goes around; a
  // symbol farther away crosses none of them, so leaving it out changes
  // no route.
  std::vector<Box> ObstaclesFor(const BpmnElement& edge, const Box& source_box,
                                const Box& target_box) const {
    std::vector<Box> boxes;
    int plane = m_.PlaneOfDiagram(edge.diagram);
    auto found = obstacles_.find(plane);
    if (found == obstacles_.end()) return boxes;
    const std::vector<Obstacle>& obstacles = found->second;
    const ObstacleGrid& grid = grids_.at(plane);
    int source = AnchorOf(edge.source), target = AnchorOf(edge.target);
    auto counts = [&](size_t k) {
      const Obstacle& obstacle = obstacles[k];
      return obstacle.anchor != source && obstacle.anchor != target;
    };
    Box near = Grown(Union(source_box, target_box), kRouteReach);
    Box reach = near;
    for (size_t k : grid.Touching(near)) {
      if (counts(k)) reach = Union(reach, obstacles[k].box);
    }
    for (size_t k : grid.Touching(Grown(reach, kRouteReach))) {
      if (counts(k)) boxes.push_back(obstacles[k].box);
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
      g_.route[i] = EdgeRoute(*source, *target, ObstaclesFor(edge, *source, *target));
      g_.rerouted[i] = true;
    }
  }

  const BpmnModel& m_;
  WrittenGeometry& g_;
  std::map<int, std::vector<Obstacle>> obstacles_;  // by plane
  std::map<int, ObstacleGrid> grids_;               // by plane, indexing obstacles_
};

}  // namespace

void RouteChangedEdges(const BpmnModel& model, WrittenGeometry& geometry) {
  EdgeRouter(model, geometry).Run();
}

}  // namespace kovdgm::host
