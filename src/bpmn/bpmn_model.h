// What the BPMN reader learns from a file, kept for the writer: the parsed
// XML, every element that has an id, the diagram interchange (DI) shapes and
// edges, the planes, and how each element maps into the diagram store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "bpmn/bpmn_id_index.h"
#include "xml/xml_text.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

inline constexpr char kBpmnModelNamespace[] =
    "http://www.omg.org/spec/BPMN/20100524/MODEL";
inline constexpr char kBpmnDiNamespace[] =
    "http://www.omg.org/spec/BPMN/20100524/DI";
inline constexpr char kDcNamespace[] = "http://www.omg.org/spec/DD/20100524/DC";
inline constexpr char kDiNamespace[] = "http://www.omg.org/spec/DD/20100524/DI";

// A rectangle in DI coordinates: left, top, width, height.
struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  double center_x() const { return x + width / 2; }
  double center_y() const { return y + height / 2; }
  bool operator==(const Box&) const = default;
};

// The smallest box holding both.
Box Union(const Box& a, const Box& b);
// `box` moved by (dx, dy).
Box Shifted(const Box& box, double dx, double dy);

enum class BpmnKind {
  kOther,          // has an id, takes no part in the layout (message, dataInput ...)
  kCollaboration,
  kProcess,
  kParticipant,
  kLane,
  kFlowNode,       // events, activities, gateways (sub-processes included)
  kBoundaryEvent,
  kArtifact,       // data object and store references, text annotations
  kGroup,
  kConnection,     // sequence and message flows, associations
  kChoreography,
};

// One BPMNShape or BPMNEdge.
struct DiItem {
  pugi::xml_node node;
  std::string_view element_id;  // its bpmnElement, in the parsed document
  int plane = -1;
  std::optional<Box> bounds;  // shapes only
  pugi::xml_node bounds_node;        // its dc:Bounds, shapes only
  pugi::xml_node label_node;         // its bpmndi:BPMNLabel, if any
  pugi::xml_node label_bounds_node;  // the label's dc:Bounds, if any
  std::optional<Box> label;          // the label's bounds, checked like a shape's
  bool used = false;
  bool edge = false;  // a BPMNEdge; else a BPMNShape
  // A shape drawing a flow or an edge drawing a node: reported, and left
  // as it is by the writer, which neither fills it nor makes another.
  bool wrong_kind = false;
};

// One BPMNPlane, or one the writer must create (null nodes).
struct BpmnPlane {
  pugi::xml_node diagram_node;
  pugi::xml_node plane_node;
  int root = -1;          // element index of what the plane draws
  std::string name;
};

struct BpmnElement {
  pugi::xml_node node;
  std::string id;
  std::string_view tag;  // local name, in the parsed document: "userTask" ...
  std::string name;
  BpmnKind kind = BpmnKind::kOther;
  int32_t type = 0;  // store type code of the kind, 0 when none
  int container = -1;      // collaboration, process or sub-process holding it
  int owner = -1;          // the flow node a data association belongs to
  int source = -1;         // connections: element indices of the ends
  int target = -1;
  int attached_to = -1;    // boundary events
  int participant = -1;    // processes: the participant drawing them
  int lane = -1;           // flow nodes: the innermost lane naming them
  std::vector<int> child_lanes;  // lanes with a child lane set
  std::vector<int> framed;       // groups: the flow nodes inside their shape
  bool is_container = false;     // collaboration, process or sub-process
  bool expanded = false;         // sub-processes drawn open in their parent
  bool drill_down = false;       // sub-processes drawn closed, content on a plane of their own
  int shape = -1;                // DiItem index, -1 when not drawn
  int32_t diagram = 0;           // store diagram it belongs to, 0 for none
  int32_t store_id = 0;          // store symbol id, 0 when not a symbol
  std::optional<Box> read_box;   // geometry as the file draws it (whole units)
  // Geometry given to the store when it differs from `read_box`: pools
  // stacked, nodes moved into the band of their lane (see
  // PresentModelGeometry).
  std::optional<Box> given_box;
  // Groups that frame nodes of several lanes or pools: not given to the
  // layout as a group box, but fitted around the nodes they frame after it.
  bool fitted_group = false;

  // The box the store is given, when there is one.
  std::optional<Box> GivenBox() const { return given_box ? given_box : read_box; }
};

// A store diagram: the plane it is drawn on and, for an expanded
// sub-process, the sub-process element.
struct DiagramSource {
  int32_t number = 0;
  int plane = -1;
  int subprocess = -1;
};

// A pool the host gives the layout for lanes that no participant drawn in
// their diagram holds, so that the layout lays them out as a pool's lanes.
// The file has no element for it and the writer writes nothing for it.
struct OwnPool {
  int32_t diagram = 0;
  int container = -1;      // the process (or sub-process) holding the lanes
  int32_t store_id = 0;    // an id that no element has
  std::string name;        // the container's name, else "Lanes"
  Box box;                 // encloses its lanes, in whole units
};

struct BpmnModel {
  std::string source_name;
  // The text read: `own_text` for a model that is kept, the caller's own
  // string while a text is only checked. Either is a std::string's content,
  // so a NUL follows its last byte.
  std::string own_text;
  std::string_view text;
  pugi::xml_document xml;
  std::vector<BpmnElement> elements;
  // Every id in the file: the element that has it first (whose line a
  // message on a duplicate names) and, for the elements of the process
  // model, the index in `elements` (-1 for DI and others).
  struct IdEntry {
    pugi::xml_node node;
    int element = -1;
  };
  // The keys are the id values in the parsed document, which the model
  // keeps as long as the map.
  // Group 0 (ids are unique in the file).
  IdIndex<IdEntry> all_ids;
  std::vector<DiItem> di;
  std::vector<BpmnPlane> planes;
  std::vector<DiagramSource> diagrams;
  // (plane, id) -> first DI item; the ids are those of `di`.
  // Grouped by plane.
  IdIndex<int> shape_at;
  // The namespace of every element's own prefix, as NamespaceOf finds it,
  // noted by the namespace check of the reader in document order. Each is
  // keyed by the element's name as pugixml keeps it, in its one copy of the
  // text, so the keys rise in document order too.
  struct ElementNamespace {
    const char* name;
    const char* uri;  // "" for none
    int known;        // KnownNamespace(uri)
  };
  std::vector<ElementNamespace> element_namespaces;
  // Where to start looking in `element_namespaces` for a name: for every
  // kNamesPerStart bytes of the parsed text from `names_base`, the first
  // entry whose name stands at or after them. Empty when the parser gave
  // no text offsets; lookups then search the whole list.
  static constexpr size_t kNamesPerStart = 128;
  std::vector<uint32_t> namespace_starts;
  uintptr_t names_base = 0;
  // Fills `namespace_starts` for the document of `root`.
  void IndexElementNamespaces(const pugi::xml_node& root);
  // The entry of the element named by `name` (node.name()), nullptr for none.
  const ElementNamespace* NamespaceEntry(const char* name) const;
  // Elements with an id attribute and those of them in the BPMN model
  // namespace, counted by the namespace check: the most `all_ids` and
  // `elements` can hold.
  size_t elements_with_id = 0;
  size_t model_elements_with_id = 0;
  bool latin1 = false;  // names are ISO-8859-1 bytes, converted for the store
  std::vector<OwnPool> own_pools;
  DiagramStore store;
  std::vector<std::string> warnings;
  bool keep_warnings = true;  // false when a text is only checked

 private:
  mutable std::optional<LineIndex> lines_;

 public:

  // The line numbers of `text`. A model that is kept has them from the
  // start (MakeLines), so that reading it never changes it; one that is
  // only checked makes them when a message first needs one.
  const LineIndex& Lines() const;
  void MakeLines() { lines_.emplace(text); }
  int LineOf(const pugi::xml_node& node) const;
  size_t OffsetOf(const pugi::xml_node& node) const;  // the '<' of its tag
  // nullptr for no element, an own pool among them.
  const BpmnElement* ElementByStoreId(int32_t id) const;
  // The own pool of `container`'s lanes in `diagram`, nullptr for none.
  const OwnPool* FindOwnPool(int32_t diagram, int container) const;
  // -1 when no element has the id.
  int FindElement(std::string_view id) const;
  // The first DI item of `plane` drawing element `id`, -1 for none.
  int ShapeIn(int plane, std::string_view id) const;
  // The plane diagram `number` is drawn on.
  int PlaneOfDiagram(int32_t number) const;

  // InNamespace, IsNamed and ChildElement (below) for the elements of
  // `xml`, through `element_namespaces` rather than the node's scope.
  bool InNamespace(const pugi::xml_node& node, const char* uri) const;
  bool IsNamed(const pugi::xml_node& node, const char* local, const char* uri) const;
  pugi::xml_node ChildElement(const pugi::xml_node& node, const char* local,
                              const char* uri) const;

  // Notes the id of `node` in `all_ids`. A duplicate id of the process
  // model is refused (it makes references ambiguous); a duplicate DI id
  // (`is_di`) only names a shape twice and is a warning, so DI ids are not
  // noted at all while warnings are not kept.
  void RecordId(const pugi::xml_node& node, bool is_di);
  // The same for `id`, the value of the node's id attribute as the parsed
  // document holds it, of element `element` (-1 for none).
  void RecordId(const pugi::xml_node& node, std::string_view id, bool is_di, int element = -1);

  // "line 12, <bpmn:task id="T">": where `node` stands, for messages.
  std::string Where(const pugi::xml_node& node) const;
  // Throws DocumentError naming the file and `node`.
  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const;
  // Adds a warning that names `node`.
  void Warn(const pugi::xml_node& node, const std::string& what);
};

// Which of kBpmnModelNamespace, kBpmnDiNamespace, kDcNamespace and
// kDiNamespace `uri` is (1 to 4), 0 for any other.
int KnownNamespace(const char* uri);

// Local name (after any prefix) of an element or attribute name; a view
// into `qualified_name`.
std::string_view LocalName(const char* qualified_name);
// Namespace URI of the node's own prefix, found in the node's scope.
std::string NamespaceOf(const pugi::xml_node& node);
// Whether the node's own prefix names namespace `uri` in its scope.
bool InNamespace(const pugi::xml_node& node, const char* uri);
// Whether `node` has local name `local` in namespace `uri`.
bool IsNamed(const pugi::xml_node& node, const char* local, const char* uri);
// The first child element of `node` named `local` in namespace `uri`, a
// null node when there is none.
pugi::xml_node ChildElement(const pugi::xml_node& node, const char* local, const char* uri);
// Prefix bound to `uri` in the scope of `node` ("" for a default namespace);
// nullopt when no binding is in scope.
std::optional<std::string> PrefixInScope(const pugi::xml_node& node,
                                         const std::string& uri);

}  // namespace kovdgm::host
