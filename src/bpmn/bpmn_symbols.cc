// Mapping a read BPMN file's elements to store symbols: ids, geometry, the
// DI left unused, and the store itself.
#include "bpmn/bpmn_symbols.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bpmn/bpmn_symbol_kinds.h"
#include "bpmn/bpmn_xml_input.h"
#include "kovdgm/errors.h"
#include "kovdgm/host_model.h"
#include "core/numbers.h"

namespace kovdgm::host {
namespace {

// Kinds a person sees drawn; an edge to anything else is not missed.
bool IsDrawable(BpmnKind kind) {
  // Boundary events count as drawable although IsSymbolKind gives them no symbol: a flow from one
  // is still a flow a person would miss. Lanes, groups and connections do not count, so
  // MapsConnection drops a flow to one of those without a warning.
  return kind == BpmnKind::kFlowNode || kind == BpmnKind::kArtifact ||
         kind == BpmnKind::kParticipant || kind == BpmnKind::kBoundaryEvent;
}

// The element whose symbol stands for `index` as the end of a connection:
// a boundary event stands for its activity; a connection stands for none,
// since it has no cell for the layout to plan.
int EndElement(const BpmnModel& model, int index) {
  if (index < 0) return -1;
  const BpmnElement* end = &model.elements[static_cast<size_t>(index)];
  if (end->kind == BpmnKind::kBoundaryEvent) {
    // One step is enough, since the activity is not itself a boundary event. With an event
    // attached to element 7, a flow from the event is treated as a flow from 7.
    index = end->attached_to;  // always an activity, or -1
    if (index < 0) return -1;
    end = &model.elements[static_cast<size_t>(index)];
  }
  return end->kind == BpmnKind::kConnection ? -1 : index;
}

bool IsSymbolKind(BpmnModel& model, const BpmnElement& element) {
  switch (element.kind) {
    case BpmnKind::kParticipant:
    case BpmnKind::kFlowNode:
    case BpmnKind::kArtifact:
      return true;
    case BpmnKind::kLane:
      return element.child_lanes.empty();
    case BpmnKind::kGroup: {
      // A group frames by its box; one without is fitted around the
      // elements that name its category value, if any (FrameGroupsByCategory).
      int shape = model.ShapeIn(model.PlaneOfDiagram(element.diagram), element.id);
      return shape >= 0 && model.di[static_cast<size_t>(shape)].bounds;
    }
    case BpmnKind::kChoreography:
      model.Warn(element.node, "choreography elements are not laid out");
      return false;
    default:
      return false;
  }
}

// Needs `mapped` to be settled for everything that is not a connection, because it looks up both
// ends there. An end that was not resolved (-1) drops the flow without a warning from here.
bool MapsConnection(BpmnModel& model, const BpmnElement& flow, const std::vector<bool>& mapped) {
  if (flow.source < 0 || flow.target < 0) return false;
  int origin = EndElement(model, flow.source);
  int destination = EndElement(model, flow.target);
  auto laid_out_here = [&](int end) {
    return end >= 0 && mapped[static_cast<size_t>(end)] &&
           model.elements[static_cast<size_t>(end)].diagram == flow.diagram;
  };
  if (laid_out_here(origin) && laid_out_here(destination)) return true;
  // Tests the ends as the file names them, not as EndElement replaced them, so a flow from a
  // boundary event without an activity is still warned of.
  if (IsDrawable(model.elements[static_cast<size_t>(flow.source)].kind) &&
      IsDrawable(model.elements[static_cast<size_t>(flow.target)].kind)) {
    model.Warn(flow.node, "its ends are not both laid out in this diagram: not given to the layout");
  }
  return false;
}

Box WholeUnits(const BpmnModel& model, const pugi::xml_node& node, const Box& box) {
  try {
    int32_t right = RoundTo32(box.right(), "right edge");
    int32_t bottom = RoundTo32(box.bottom(), "bottom edge");
    int32_t width = RoundTo32(box.width, "width");
    int32_t height = RoundTo32(box.height, "height");
    return Box{static_cast<double>(right) - width, static_cast<double>(bottom) - height,
               static_cast<double>(width), static_cast<double>(height)};
  } catch (const LayoutError& error) {
    model.Fail(node, std::string("bounds beyond the host's coordinate range: ") + error.what());
  }
}

void UseShape(BpmnModel& model, BpmnElement& element) {
  if (element.diagram == 0) return;
  element.shape = model.ShapeIn(model.PlaneOfDiagram(element.diagram), element.id);
  if (element.shape < 0) return;
  DiItem& di = model.di[static_cast<size_t>(element.shape)];
  di.used = true;
  if (di.edge != (element.kind == BpmnKind::kConnection)) {
    di.wrong_kind = true;
    model.Warn(element.node, di.edge ? "is drawn by a BPMNEdge, which draws flows: its drawing "
                                       "is left as it is"
                                     : "is drawn by a BPMNShape, which draws nodes: its drawing "
                                       "is left as it is");
    return;
  }
  bool laid_out = element.store_id != 0 && element.kind != BpmnKind::kConnection;
  if (laid_out && di.bounds) element.read_box = WholeUnits(model, di.node, *di.bounds);
  if (laid_out && di.label) WholeUnits(model, di.label_bounds_node, *di.label);
  // Only pools and lanes have a direction worth a look.
  if (laid_out && (element.kind == BpmnKind::kParticipant || element.kind == BpmnKind::kLane) &&
      std::string_view(di.node.attribute("isHorizontal").value()) == "false") {
    model.Warn(element.node, "is drawn vertically; the layout files symbols by their y alone");
  }
}

Symbol MakeSymbol(const BpmnModel& model, const BpmnElement& element) {
  Symbol symbol;
  symbol.id = element.store_id;
  symbol.type = element.type;
  symbol.name = NameForStore(model, element.name);
  symbol.kind = SymbolKindOf(element);
  auto store_id = [&](int index) { return model.elements[static_cast<size_t>(index)].store_id; };
  if (element.kind == BpmnKind::kConnection) {
    symbol.origin = store_id(EndElement(model, element.source));
    symbol.destination = store_id(EndElement(model, element.target));
    symbol.crosses_pools = element.tag == "messageFlow";
    return symbol;
  }
  if (std::optional<Box> given = element.GivenBox()) {
    const Box& box = *given;
    symbol.position = {static_cast<int32_t>(box.right()), static_cast<int32_t>(box.bottom())};
    symbol.size = {static_cast<int32_t>(box.width), static_cast<int32_t>(box.height)};
  }
  if (element.kind == BpmnKind::kLane) {
    symbol.pool = DrawnPoolOfLane(model, element);
    const OwnPool* own = model.FindOwnPool(element.diagram, element.container);
    if (symbol.pool == 0 && own != nullptr) symbol.pool = own->store_id;
  }
  for (int framed : element.framed) symbol.frames.push_back(store_id(framed));
  return symbol;
}

Symbol MakeSymbol(const BpmnModel& model, const OwnPool& pool) {
  Symbol symbol;
  symbol.id = pool.store_id;
  symbol.type = kTypePool;
  symbol.name = NameForStore(model, pool.name);
  symbol.position = {static_cast<int32_t>(pool.box.right()),
                     static_cast<int32_t>(pool.box.bottom())};
  symbol.size = {static_cast<int32_t>(pool.box.width), static_cast<int32_t>(pool.box.height)};
  return symbol;
}

// A sub-process's diagram takes the name of the sub-process and does not look at a plane.
// Otherwise the plane's name wins, then its root element's name, then that element's id.
std::string DiagramName(const BpmnModel& model, const DiagramSource& source) {
  int root = source.subprocess;
  if (root < 0) {
    const BpmnPlane& plane = model.planes[static_cast<size_t>(source.plane)];
    if (!plane.name.empty()) return plane.name;
    root = plane.root;
  }
  const BpmnElement& element = model.elements[static_cast<size_t>(root)];
  return element.name.empty() ? element.id : element.name;
}

// A process's own inputs and outputs (its ioSpecification's, not an
// activity's) that the file draws are shown as data objects are: laid out
// as artifacts beside what their data associations join them to, rather
// than left where they were drawn while the flow around them moves. Those
// the file does not draw stay out of the layout, as the viewers leave them
// out of the picture.
void TakeDrawnProcessData(BpmnModel& model) {
  for (BpmnElement& element : model.elements) {
    if (element.kind != BpmnKind::kOther || element.diagram == 0 || element.owner >= 0 ||
        (element.tag != "dataInput" && element.tag != "dataOutput")) {
      continue;
    }
    const int shape = model.ShapeIn(model.PlaneOfDiagram(element.diagram), element.id);
    if (shape < 0) continue;
    const DiItem& di = model.di[static_cast<size_t>(shape)];
    if (di.edge || !di.bounds) continue;
    element.kind = BpmnKind::kArtifact;
    element.type = kTypeArtifact;
  }
}

}  // namespace

void MapSymbols(BpmnModel& model) {
  TakeDrawnProcessData(model);
  std::vector<bool> mapped(model.elements.size(), false);
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    mapped[i] = element.diagram != 0 && IsSymbolKind(model, element);
  }
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    if (element.diagram != 0 && element.kind == BpmnKind::kConnection) {
      mapped[i] = MapsConnection(model, element, mapped);
    }
  }
  int32_t next = 1;
  for (size_t i = 0; i < model.elements.size(); ++i) {
    if (mapped[i]) model.elements[i].store_id = next++;
  }
}

// Must run after MapSymbols, whose ids UseShape tests, and before WarnUnusedDi, which reads the
// `used` flags and shape links set here.
void ReadGeometry(BpmnModel& model) {
  for (BpmnElement& element : model.elements) UseShape(model, element);
  // Shapes of what a collapsed sub-process without a plane holds stay as
  // they are; the sub-process itself was already named in a warning.
  for (const BpmnElement& element : model.elements) {
    if (element.diagram != 0 || element.container < 0) continue;
    const BpmnElement& holder = model.elements[static_cast<size_t>(element.container)];
    if (holder.diagram == 0) continue;
    int shape = model.ShapeIn(model.PlaneOfDiagram(holder.diagram), element.id);
    if (shape >= 0) model.di[static_cast<size_t>(shape)].used = true;
  }
}

void WarnUnusedDi(BpmnModel& model) {
  for (const DiItem& di : model.di) {
    if (di.used) continue;
    int index = model.FindElement(di.element_id);
    if (index < 0) {
      model.Warn(di.node, "bpmnElement \"" + std::string(di.element_id) + "\" names no element: ignored");
    } else if (model.elements[static_cast<size_t>(index)].shape >= 0) {
      model.Warn(di.node, "a further shape of \"" + std::string(di.element_id) + "\": left as it is");
    } else {
      model.Warn(di.node, "draws " + std::string(model.elements[static_cast<size_t>(index)].tag) +
                              " \"" + std::string(di.element_id) + "\", which is not laid out: left as it is");
    }
  }
}

void BuildStore(BpmnModel& model) {
  // Room for the symbols of each diagram is made at once: its elements
  // and the host's own pools in it.
  std::vector<size_t> symbol_count(model.diagrams.size() + 1, 0);
  // Diagram numbers index this list directly; slot 0 belongs to no diagram.
  for (const BpmnElement& element : model.elements) {
    if (element.store_id != 0) ++symbol_count[static_cast<size_t>(element.diagram)];
  }
  for (const OwnPool& pool : model.own_pools) ++symbol_count[static_cast<size_t>(pool.diagram)];
  for (const DiagramSource& source : model.diagrams) {
    Diagram diagram;
    diagram.symbols.reserve(symbol_count[static_cast<size_t>(source.number)]);
    diagram.number = source.number;
    diagram.name = NameForStore(model, DiagramName(model, source));
    diagram.lanes_from_pool_band = true;
    if (source.subprocess >= 0) {
      diagram.inside = model.elements[static_cast<size_t>(source.subprocess)].store_id;
    }
    model.store.diagrams().push_back(std::move(diagram));
  }
  std::set<int32_t> pools_given;
  for (const BpmnElement& element : model.elements) {
    if (element.store_id == 0) continue;
    std::vector<Symbol>& symbols = model.store.FindDiagram(element.diagram)->symbols;
    const OwnPool* own = element.kind == BpmnKind::kLane
                             ? model.FindOwnPool(element.diagram, element.container)
                             : nullptr;
    // The insertion succeeds only the first time, so two lanes A and B of one own pool give the
    // order pool, A, B.
    if (own != nullptr && pools_given.insert(own->store_id).second) {
      symbols.push_back(MakeSymbol(model, *own));
    }
    symbols.push_back(MakeSymbol(model, element));
  }
}

int32_t DrawnPoolOfLane(const BpmnModel& model, const BpmnElement& lane) {
  if (lane.container < 0) return 0;
  int participant = model.elements[static_cast<size_t>(lane.container)].participant;
  if (participant < 0) return 0;
  const BpmnElement& pool = model.elements[static_cast<size_t>(participant)];
  // A pool drawn in another diagram counts as none: for a pool in diagram 1 and a lane in diagram
  // 2 the result is 0, and MakeSymbol then looks for an own pool.
  return pool.diagram == lane.diagram ? pool.store_id : 0;
}

}  // namespace kovdgm::host
