// The host's own pools around lanes in no drawn pool, which the layout
// would otherwise leave out and file everything under one catch-all lane.
#include "bpmn/bpmn_own_pools.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "bpmn/bpmn_symbols.h"
#include "store/document_error.h"

namespace kovdgm::host {
namespace {

constexpr char kUnnamedOwnPool[] = "Lanes";
// The host's coordinate range: the store's 32-bit values.
constexpr double kMaxExtent = std::numeric_limits<int32_t>::max();

// The checks on `read_box` and `container` also guard AddOwnPools, which dereferences the one and
// indexes `elements` with the other.
bool NeedsOwnPool(const BpmnModel& model, const BpmnElement& element) {
  return element.kind == BpmnKind::kLane && element.store_id != 0 && element.read_box &&
         element.container >= 0 && DrawnPoolOfLane(model, element) == 0;
}

// Lanes share a pool only when both diagram and container match, so one process with lanes in two
// diagrams gets two pools. The pointer holds until `own_pools` next grows.
OwnPool* FindOwnPool(BpmnModel& model, const BpmnElement& lane) {
  for (OwnPool& pool : model.own_pools) {
    if (pool.diagram == lane.diagram && pool.container == lane.container) return &pool;
  }
  return nullptr;
}

// Lanes that each fit the range can still span too much together: one at x = -2,000,000,000 and
// one at 2,000,000,000 need a width above 2,147,483,647. The box holds doubles, so the sum itself
// does not overflow.
void CheckExtent(const BpmnModel& model, const OwnPool& pool) {
  if (pool.box.width <= kMaxExtent && pool.box.height <= kMaxExtent) return;
  const BpmnElement& container = model.elements[static_cast<size_t>(pool.container)];
  throw DocumentError(model.source_name, "line " + std::to_string(model.LineOf(container.node)),
                      "the lanes of \"" + container.id +
                          "\" span more than the host's coordinate range");
}

}  // namespace

void AddOwnPools(BpmnModel& model) {
  // Starts one past the highest store id, so with 3 and 7 in use the first pool gets 8; never 0,
  // which marks an element without a symbol.
  int32_t next_id = 1;
  for (const BpmnElement& element : model.elements) {
    next_id = std::max(next_id, element.store_id + 1);
  }
  for (const BpmnElement& lane : model.elements) {
    if (!NeedsOwnPool(model, lane)) continue;
    if (OwnPool* pool = FindOwnPool(model, lane)) {
      // The pool grows lane by lane: lanes at y 0 to 100 and 100 to 250 give one from 0 to 250.
      pool->box = Union(pool->box, *lane.read_box);
      continue;
    }
    const BpmnElement& container = model.elements[static_cast<size_t>(lane.container)];
    model.own_pools.push_back(OwnPool{lane.diagram, lane.container, next_id++,
                                      container.name.empty() ? kUnnamedOwnPool : container.name,
                                      *lane.read_box});
  }
  // Checked last, since a pool's box is final only once every lane has been joined to it.
  for (const OwnPool& pool : model.own_pools) CheckExtent(model, pool);
}

}  // namespace kovdgm::host
