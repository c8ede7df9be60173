// Pools moved apart after the layout, with all that is drawn in them.
#include "bpmn/bpmn_pool_spacing.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace kovdgm::host {
namespace {

// The pools of one plane, top to bottom, and how far each moves down: the
// participants and the host's own pools (around lanes no participant
// holds), each by its box as laid out.
struct PlanePools {
  std::vector<Box> pools;
  std::vector<double> shift;  // of the pool at the same place in `pools`
  bool laid_out = false;
};

// The box around the laid-out lanes of the host's own pool `pool`; none
// when none of them is drawn.
std::optional<Box> OwnPoolBox(const BpmnModel& model, const WrittenGeometry& g,
                              const OwnPool& pool, bool& moved) {
  std::optional<Box> around;
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& lane = model.elements[i];
    if (lane.kind != BpmnKind::kLane || lane.diagram != pool.diagram ||
        lane.container != pool.container || !g.final_box[i]) {
      continue;
    }
    const Box& box = *g.final_box[i];
    around = around ? Union(*around, box) : box;
    moved = moved || g.moved[i];
  }
  return around;
}

std::map<int, PlanePools> PoolsByPlane(const BpmnModel& model, const WrittenGeometry& g) {
  std::map<int, PlanePools> planes;
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    if (element.kind != BpmnKind::kParticipant || element.diagram == 0 || !g.final_box[i]) {
      continue;
    }
    PlanePools& plane = planes[model.PlaneOfDiagram(element.diagram)];
    plane.pools.push_back(*g.final_box[i]);
    plane.laid_out = plane.laid_out || g.moved[i];
  }
  for (const OwnPool& own : model.own_pools) {
    bool moved = false;
    const std::optional<Box> box = OwnPoolBox(model, g, own, moved);
    if (!box) continue;
    PlanePools& plane = planes[model.PlaneOfDiagram(own.diagram)];
    plane.pools.push_back(*box);
    plane.laid_out = plane.laid_out || moved;
  }
  for (auto& [plane, pools] : planes) {
    std::stable_sort(pools.pools.begin(), pools.pools.end(),
                     [](const Box& a, const Box& b) { return a.y < b.y; });
    double shift = 0;
    for (size_t k = 0; k < pools.pools.size(); ++k) {
      if (k > 0) {
        const Box& above = pools.pools[k - 1];
        const Box& here = pools.pools[k];
        shift += std::max(0.0, kPoolGap - (here.y - above.bottom()));
      }
      pools.shift.push_back(shift);
    }
  }
  return planes;
}

// How far a point at `y` moves: as the lowest pool whose top is at or
// above it.
double ShiftAt(const PlanePools& plane, double y) {
  double shift = 0;
  for (size_t k = 0; k < plane.pools.size(); ++k) {
    if (plane.pools[k].y > y) break;
    shift = plane.shift[k];
  }
  return shift;
}

}  // namespace

void SpacePools(const BpmnModel& model, WrittenGeometry& geometry) {
  WrittenGeometry& g = geometry;
  const std::map<int, PlanePools> planes = PoolsByPlane(model, g);
  // Every shift is decided from the boxes as the layout left them, before
  // any moves.
  std::vector<std::pair<size_t, Box>> changes;
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    if (element.diagram == 0 || !g.final_box[i] || element.kind == BpmnKind::kConnection) {
      continue;
    }
    auto found = planes.find(model.PlaneOfDiagram(element.diagram));
    if (found == planes.end() || !found->second.laid_out || found->second.pools.size() < 2) {
      continue;
    }
    const Box& box = *g.final_box[i];
    const double top = ShiftAt(found->second, box.y);
    // A group's bottom moves as the last row the box covers; a box less
    // than a unit tall covers only its top row, and so never comes out
    // shorter than it was, nor of a negative height. Any other shape moves
    // whole with its top: one reaching into a lower pool's band stands
    // beside the pools (an annotation tied to nothing).
    const double bottom = element.kind == BpmnKind::kGroup
                              ? ShiftAt(found->second, std::max(box.y, box.bottom() - 1))
                              : top;
    if (top == 0 && bottom == 0) continue;
    changes.emplace_back(i, Box{box.x, box.y + top, box.width, box.height + bottom - top});
  }
  for (const auto& [i, box] : changes) {
    const double dy = box.y - g.final_box[i]->y;
    const double grow = box.height - g.final_box[i]->height;
    g.final_box[i] = box;
    if (g.whole[i]) g.whole[i] = Box{g.whole[i]->x, g.whole[i]->y + dy, g.whole[i]->width,
                                     g.whole[i]->height + grow};
    g.moved[i] = true;
  }
}

}  // namespace kovdgm::host
