// Boundary events kept on their activities' symbols for pictures.
#include "bpmn/bpmn_attached_events.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "bpmn/bpmn_boundary_events.h"
#include "bpmn/bpmn_symbol_kinds.h"
#include "bpmn/bpmn_xml_input.h"

namespace kovdgm::host {
namespace {

// A symbol's position is its bottom-right corner, so the top-left is position minus size: position
// (300, 200) with size (100, 80) gives x 200, y 120.
Box BoxOf(const Symbol& symbol) {
  return Box{static_cast<double>(symbol.position[0] - symbol.size[0]),
             static_cast<double>(symbol.position[1] - symbol.size[1]),
             static_cast<double>(symbol.size[0]), static_cast<double>(symbol.size[1])};
}

// Clamped to the int32_t range before the cast, because converting a double outside that range is
// undefined.
int32_t Whole(double value) {
  return static_cast<int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

// Searches all diagrams, not just one, so a new id clashes with no symbol in the store; a store
// without symbols gives 1.
int32_t FirstFreeId(const DiagramStore& store) {
  int32_t highest = 0;
  for (const Diagram& diagram : store.diagrams()) {
    for (const Symbol& symbol : diagram.symbols) highest = std::max(highest, symbol.id);
  }
  return highest + 1;
}

// Null when the element has no symbol in the store (store_id 0) or its diagram is not found;
// callers skip such elements.
Symbol* StoreSymbol(BpmnModel& model, const BpmnElement& element) {
  if (element.store_id == 0) return nullptr;
  Diagram* diagram = model.store.FindDiagram(element.diagram);
  return diagram == nullptr ? nullptr : diagram->FindSymbol(element.store_id);
}

// The event's box relative to its activity's top-left corner.
Box OffsetOf(const BpmnModel& model, const BpmnElement& event, const BpmnElement& activity,
             const Symbol& host, size_t& undrawn) {
  const std::optional<Box> drawn =
      event.shape >= 0 ? model.di[static_cast<size_t>(event.shape)].bounds : std::nullopt;
  // Both boxes are as read, so the offset holds wherever the layout has since moved the activity:
  // an event at (180, 160) on an activity read at (100, 100) gives (80, 60).
  if (drawn && activity.read_box) {
    return Box{drawn->x - activity.read_box->x, drawn->y - activity.read_box->y, drawn->width,
               drawn->height};
  }
  const Box box = BoxOf(host);
  // The count goes up with each undrawn event of the same activity, so the first is placed with
  // index 0, the next with 1.
  const Box placed = BoundaryEventBox(box, undrawn++, true);
  return Box{placed.x - box.x, placed.y - box.y, placed.width, placed.height};
}

}  // namespace

void AttachBoundaryEvents(BpmnModel& model) {
  int32_t next = FirstFreeId(model.store);
  // Own pools carry store ids too, so numbering starts above the highest of them as well.
  for (const OwnPool& pool : model.own_pools) next = std::max(next, pool.store_id + 1);
  std::map<size_t, int32_t> event_id;       // element -> its attached event's id
  std::map<size_t, size_t> undrawn_count;   // activity -> undrawn events so far
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& event = model.elements[i];
    if (event.kind != BpmnKind::kBoundaryEvent || event.attached_to < 0) continue;
    const size_t a = static_cast<size_t>(event.attached_to);
    const BpmnElement& activity = model.elements[a];
    Symbol* host = StoreSymbol(model, activity);
    if (host == nullptr) continue;
    const Box offset = OffsetOf(model, event, activity, *host, undrawn_count[a]);
    AttachedEvent attached;
    attached.id = next++;
    attached.name = NameForStore(model, event.name);
    attached.offset = {Whole(offset.x), Whole(offset.y)};
    attached.size = {Whole(offset.width), Whole(offset.height)};
    attached.kind = SymbolKindOf(event);
    host->attached.push_back(std::move(attached));
    event_id[i] = host->attached.back().id;
  }
  if (event_id.empty()) return;
  // A second pass, since a flow may come before its event in the element list and needs the ids
  // given above.
  for (const BpmnElement& flow : model.elements) {
    if (flow.kind != BpmnKind::kConnection) continue;
    Symbol* symbol = StoreSymbol(model, flow);
    if (symbol == nullptr) continue;
    auto id_of = [&](int end) {
      // A negative end is unresolved and must not be cast to an index; it gives 0, as does an end
      // that is no attached event.
      auto found = end < 0 ? event_id.end() : event_id.find(static_cast<size_t>(end));
      return found == event_id.end() ? 0 : found->second;
    };
    symbol->origin_event = id_of(flow.source);
    symbol->destination_event = id_of(flow.target);
  }
}

}  // namespace kovdgm::host
