// The store as the BPMN writer draws it, for pictures.
#include "bpmn/bpmn_written_store.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "bpmn/bpmn_pool_spacing.h"
#include "bpmn/bpmn_shape_boxes.h"
#include "bpmn/bpmn_symbol_kinds.h"
#include "bpmn/bpmn_xml_input.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

// Builds a copy of a laid-out store that carries the geometry the writer would give each shape.
// The writer object computes that geometry once from the model and the layout, and its passes then
// write it into the copied symbols. Host-owned pools shift first, because their shift is measured
// against lane positions that the main pass overwrites. Boxes, attached events and fitted groups
// follow, and the finished copy is moved out to the caller.
int32_t Whole(double value) {
  return static_cast<int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

void SetBox(Symbol& symbol, const Box& box) {
  // The store's position is the right bottom corner. Corner and size are rounded separately: right
  // 30.7 and width 20.3 become 31 and 20.
  symbol.position = {Whole(box.right()), Whole(box.bottom())};
  symbol.size = {Whole(box.width), Whole(box.height)};
}

// The `whole` box wins over the final one. The result can be empty, so callers test it before use.
std::optional<Box> WrittenBox(const WrittenGeometry& g, size_t i) {
  return g.whole[i] ? g.whole[i] : g.final_box[i];
}

// Attached events share the id range with symbols, so both are scanned, across all diagrams. An
// empty store gives 1.
int32_t FirstFreeId(const DiagramStore& store) {
  int32_t highest = 0;
  for (const Diagram& diagram : store.diagrams()) {
    for (const Symbol& symbol : diagram.symbols) {
      highest = std::max(highest, symbol.id);
      for (const AttachedEvent& event : symbol.attached) highest = std::max(highest, event.id);
    }
  }
  return highest + 1;
}

class StoreWriter {
 public:
  StoreWriter(const BpmnModel& model, const DiagramStore& laid_out)
      : m_(model), store_(laid_out) {
    const LaidOutSymbols symbols(laid_out);
    g_.emplace(PlaceShapes(model, symbols));
    // Adjusts the geometry that PlaceShapes has just produced, so it has to come second.
    SpacePools(model, *g_);
  }

  DiagramStore Run() {
    MoveOwnPools();
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      // Connections have no box to set here, and boundary events are stored as offsets within
      // their activity's symbol.
      if (element.kind == BpmnKind::kConnection || element.kind == BpmnKind::kBoundaryEvent) {
        continue;
      }
      Symbol* symbol = StoreSymbol(element);
      std::optional<Box> box = WrittenBox(*g_, i);
      if (symbol != nullptr && box) SetBox(*symbol, *box);
    }
    PlaceAttachedEvents();
    AddFittedGroups();
    return std::move(store_);
  }

 private:
  // Null when the element has no store id or diagram, or when the lookup fails. Otherwise it
  // points into `store_`, so writes through it reach the result.
  Symbol* StoreSymbol(const BpmnElement& element) {
    if (element.store_id == 0 || element.diagram == 0) return nullptr;
    Diagram* diagram = store_.FindDiagram(element.diagram);
    return diagram == nullptr ? nullptr : diagram->FindSymbol(element.store_id);
  }

  // The host's own pools (which the file has no element for) move down as
  // far as the pool spacing moved their lanes; read before the lanes move.
  void MoveOwnPools() {
    for (const OwnPool& pool : m_.own_pools) {
      Diagram* diagram = store_.FindDiagram(pool.diagram);
      Symbol* symbol = diagram == nullptr ? nullptr : diagram->FindSymbol(pool.store_id);
      if (symbol == nullptr) continue;
      for (size_t i = 0; i < m_.elements.size(); ++i) {
        const BpmnElement& lane = m_.elements[i];
        if (lane.kind != BpmnKind::kLane || lane.diagram != pool.diagram ||
            lane.container != pool.container) {
          continue;
        }
        const Symbol* laid_out = StoreSymbol(lane);
        const std::optional<Box> box = WrittenBox(*g_, i);
        if (laid_out == nullptr || !box) continue;
        // With a lane's bottom laid out at 400 and written at 460, the pool moves down 60. Its
        // size stays.
        symbol->position[1] += Whole(box->bottom()) - laid_out->position[1];
        // One lane is enough; a further one would add its shift to the pool again.
        break;
      }
    }
  }

  // An activity's events are its symbol's attached events in document
  // order, as the reader gave them.
  void PlaceAttachedEvents() {
    std::map<size_t, size_t> next;  // activity -> its next attached event
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& event = m_.elements[i];
      if (event.kind != BpmnKind::kBoundaryEvent || event.attached_to < 0) continue;
      const size_t a = static_cast<size_t>(event.attached_to);
      Symbol* host = StoreSymbol(m_.elements[a]);
      if (host == nullptr) continue;
      // Counted before the box checks, so an event without a box still uses up its slot and later
      // events keep theirs.
      const size_t k = next[a]++;
      const std::optional<Box> box = WrittenBox(*g_, i);
      const std::optional<Box> activity = WrittenBox(*g_, a);
      if (k >= host->attached.size() || !box || !activity) continue;
      AttachedEvent& attached = host->attached[k];
      // Measured between top left corners: an event at x 90 on an activity at x 100 gets -10.
      attached.offset = {Whole(box->x - activity->x), Whole(box->y - activity->y)};
      attached.size = {Whole(box->width), Whole(box->height)};
    }
  }

  // Groups the writer fits around what they frame have no symbol in the
  // store, which the layout must not see; a picture draws them.
  void AddFittedGroups() {
    int32_t id = FirstFreeId(store_);
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& group = m_.elements[i];
      if (group.kind != BpmnKind::kGroup || !group.fitted_group || group.diagram == 0) continue;
      std::optional<Box> box = WrittenBox(*g_, i);
      // Without a written box, the bounds of the group's own shape in the file serve.
      if (!box && group.shape >= 0) box = m_.di[static_cast<size_t>(group.shape)].bounds;
      Diagram* diagram = store_.FindDiagram(group.diagram);
      if (!box || diagram == nullptr) continue;
      Symbol symbol;
      symbol.id = id++;
      symbol.type = kTypeGroupBox;
      symbol.name = NameForStore(m_, group.name);
      symbol.kind = SymbolKindOf(group);
      SetBox(symbol, *box);
      for (int framed : group.framed) {
        const int32_t member = m_.elements[static_cast<size_t>(framed)].store_id;
        // Members with no symbol in the store have id 0 and are left out.
        if (member != 0) symbol.frames.push_back(member);
      }
      diagram->symbols.push_back(std::move(symbol));
    }
  }

  const BpmnModel& m_;
  DiagramStore store_;
  std::optional<WrittenGeometry> g_;
};

}  // namespace

DiagramStore WrittenStore(const BpmnModel& model, const DiagramStore& laid_out) {
  return StoreWriter(model, laid_out).Run();
}

}  // namespace kovdgm::host
