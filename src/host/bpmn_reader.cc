// The BPMN reader: XML and root checks, the walk over the semantic model,
// references, DI shapes and edges, diagrams per plane and the store symbols.
#include "host/bpmn_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "host/bpmn_placement.h"
#include "host/document_error.h"
#include "kovdgm/errors.h"
#include "kovdgm/host_model.h"
#include "layout/numbers.h"

namespace kovdgm::host {
namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 500;

struct TagKind {
  const char* tag;
  BpmnKind kind;
  int32_t type;
};

// Type codes are stored in documents; never renumber.
constexpr TagKind kTagKinds[] = {
    {"collaboration", BpmnKind::kCollaboration, 0},
    {"process", BpmnKind::kProcess, 0},
    {"participant", BpmnKind::kParticipant, kTypePool},
    {"lane", BpmnKind::kLane, kTypeSwimlane},
    {"startEvent", BpmnKind::kFlowNode, kTypeStartSymbol},
    {"task", BpmnKind::kFlowNode, kTypeActivity},
    {"userTask", BpmnKind::kFlowNode, kTypeActivity},
    {"serviceTask", BpmnKind::kFlowNode, kTypeActivity},
    {"sendTask", BpmnKind::kFlowNode, kTypeActivity},
    {"receiveTask", BpmnKind::kFlowNode, kTypeActivity},
    {"manualTask", BpmnKind::kFlowNode, kTypeActivity},
    {"businessRuleTask", BpmnKind::kFlowNode, kTypeActivity},
    {"scriptTask", BpmnKind::kFlowNode, kTypeActivity},
    {"callActivity", BpmnKind::kFlowNode, kTypeActivity},
    {"subProcess", BpmnKind::kFlowNode, kTypeActivity},
    {"transaction", BpmnKind::kFlowNode, kTypeActivity},
    {"adHocSubProcess", BpmnKind::kFlowNode, kTypeActivity},
    {"intermediateCatchEvent", BpmnKind::kFlowNode, kTypeEvent},
    {"intermediateThrowEvent", BpmnKind::kFlowNode, kTypeEvent},
    {"implicitThrowEvent", BpmnKind::kFlowNode, kTypeEvent},
    {"endEvent", BpmnKind::kFlowNode, kTypeEvent},
    {"exclusiveGateway", BpmnKind::kFlowNode, kTypeGateway},
    {"inclusiveGateway", BpmnKind::kFlowNode, kTypeGateway},
    {"parallelGateway", BpmnKind::kFlowNode, kTypeGateway},
    {"complexGateway", BpmnKind::kFlowNode, kTypeGateway},
    {"eventBasedGateway", BpmnKind::kFlowNode, kTypeGateway},
    {"boundaryEvent", BpmnKind::kBoundaryEvent, 0},
    {"dataObjectReference", BpmnKind::kArtifact, kTypeArtifact},
    {"dataStoreReference", BpmnKind::kArtifact, kTypeArtifact},
    {"textAnnotation", BpmnKind::kArtifact, kTypeArtifact},
    {"group", BpmnKind::kGroup, kTypeGroupBox},
    {"sequenceFlow", BpmnKind::kConnection, kTypeSequenceConnection},
    {"messageFlow", BpmnKind::kConnection, kTypeMessageConnection},
    {"association", BpmnKind::kConnection, kTypeAssociation},
    {"dataInputAssociation", BpmnKind::kConnection, kTypeAssociation},
    {"dataOutputAssociation", BpmnKind::kConnection, kTypeAssociation},
    {"choreographyTask", BpmnKind::kChoreography, 0},
    {"subChoreography", BpmnKind::kChoreography, 0},
    {"callChoreography", BpmnKind::kChoreography, 0},
};

bool IsSubProcessTag(const std::string& tag) {
  return tag == "subProcess" || tag == "transaction" || tag == "adHocSubProcess";
}

bool IsDataAssociation(const std::string& tag) {
  return tag == "dataInputAssociation" || tag == "dataOutputAssociation";
}

// Kinds a person sees drawn; an edge to anything else is not missed.
bool IsDrawable(BpmnKind kind) {
  return kind == BpmnKind::kFlowNode || kind == BpmnKind::kArtifact ||
         kind == BpmnKind::kParticipant || kind == BpmnKind::kBoundaryEvent;
}

class Reader {
 public:
  explicit Reader(BpmnModel& model) : m_(model) {}

  void Run() {
    Parse();
    pugi::xml_node root = CheckRoot();
    Walk(root, -1, -1, 0);
    ReadDi(root);
    ResolveReferences();
    AssignDiagrams();
    MapSymbols();
    ReadGeometry();
    PlaceMissingShapes(m_);
    FindFramedSymbols(m_);
    WarnUnusedDi();
    BuildStore();
  }

 private:
  // ---- errors and warnings ----

  std::string Where(const pugi::xml_node& node) const {
    std::string where = "line " + std::to_string(m_.LineOf(node)) + ", <" +
                        std::string(node.name());
    const char* id = node.attribute("id").value();
    if (*id != '\0') where += " id=\"" + std::string(id) + "\"";
    return where + ">";
  }

  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
    throw DocumentError(m_.source_name, Where(node), what);
  }

  void Warn(const pugi::xml_node& node, const std::string& what) {
    m_.warnings.push_back(Where(node) + ": " + what);
  }

  // ---- XML ----

  void Parse() {
    CheckEncoding();
    // pugixml expands only the predefined and numeric entities and never
    // opens a DTD or an external entity; a DOCTYPE is refused outright so
    // that no file can even ask for one. The bytes are parsed as they are
    // (no conversion), so that every offset pugixml reports is an offset
    // into the file, which the writer edits in place.
    unsigned flags = pugi::parse_default | pugi::parse_doctype;
    pugi::xml_parse_result result = m_.xml.load_buffer(
        m_.text.data(), m_.text.size(), flags, pugi::encoding_utf8);
    if (!result) {
      size_t at = static_cast<size_t>(result.offset);
      throw DocumentError(m_.source_name,
                          "line " + std::to_string(m_.lines.LineOf(at)) +
                              ", column " + std::to_string(m_.lines.ColumnOf(at)),
                          std::string("not well-formed XML: ") + result.description());
    }
    for (pugi::xml_node child : m_.xml.children()) {
      if (child.type() == pugi::node_doctype) {
        Fail(child, "a DOCTYPE is not accepted in a BPMN document");
      }
    }
  }

  // UTF-8 (with or without a byte order mark) and ISO-8859-1 are read; the
  // latter's names are converted for the store, its bytes kept for writing.
  void CheckEncoding() {
    const std::string& text = m_.text;
    bool utf16 = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                                      (text[0] == '\xFE' && text[1] == '\xFF'));
    if (utf16 || (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'))) {
      throw DocumentError(m_.source_name, "line 1", "UTF-16 and UTF-32 documents are not read");
    }
    std::string as_written = DeclaredEncoding(text);
    std::string declared = as_written;
    for (char& c : declared) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (declared.empty() || declared == "utf-8" || declared == "utf8" ||
        declared == "us-ascii" || declared == "ascii") {
      return;
    }
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "iso_8859-1" ||
        declared == "latin-1") {
      latin1_ = true;
      return;
    }
    throw DocumentError(m_.source_name, "line 1",
                        "encoding \"" + as_written + "\" is not read (UTF-8 or ISO-8859-1 only)");
  }

  static std::string DeclaredEncoding(const std::string& text) {
    size_t start = text.find("<?xml");
    if (start == std::string::npos || start > 3) return "";  // 3: a byte order mark
    size_t end = text.find("?>", start);
    size_t at = text.find("encoding", start);
    if (end == std::string::npos || at == std::string::npos || at > end) return "";
    size_t quote = text.find_first_of("\"'", at);
    if (quote == std::string::npos || quote > end) return "";
    size_t close = text.find(text[quote], quote + 1);
    if (close == std::string::npos || close > end) return "";
    return text.substr(quote + 1, close - quote - 1);
  }

  std::string Utf8(const std::string& value) const {
    if (!latin1_) return value;
    std::string out;
    for (unsigned char c : value) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }

  pugi::xml_node CheckRoot() {
    pugi::xml_node root = m_.xml.document_element();
    if (!root) throw DocumentError(m_.source_name, "", "the document has no root element");
    if (LocalName(root.name()) != "definitions" ||
        NamespaceOf(root) != kBpmnModelNamespace) {
      Fail(root, "not a BPMN 2.0 document: the root must be <definitions> in "
                 "namespace " + std::string(kBpmnModelNamespace));
    }
    return root;
  }

  // ---- the semantic model ----

  // Duplicate ids of the process model make references ambiguous and are
  // refused; a duplicate DI id only names a shape twice and is reported.
  void RecordId(const pugi::xml_node& node, bool is_di = false) {
    std::string id = node.attribute("id").value();
    if (id.empty()) return;
    auto [it, inserted] = m_.all_ids.emplace(id, m_.LineOf(node));
    if (inserted) return;
    std::string what = "duplicate id \"" + id + "\" (first used on line " +
                       std::to_string(it->second) + ")";
    if (!is_di) Fail(node, what);
    Warn(node, what + ": kept");
  }

  int AddElement(const pugi::xml_node& node, const std::string& tag,
                 int container, int owner) {
    RecordId(node);
    BpmnElement element;
    element.node = node;
    element.id = node.attribute("id").value();
    element.tag = tag;
    element.name = node.attribute("name").value();
    element.line = m_.LineOf(node);
    element.container = container;
    element.owner = owner;
    for (const TagKind& kind : kTagKinds) {
      if (tag == kind.tag) {
        element.kind = kind.kind;
        element.type = kind.type;
      }
    }
    element.is_container = element.kind == BpmnKind::kCollaboration ||
                           element.kind == BpmnKind::kProcess ||
                           IsSubProcessTag(tag);
    if (tag == "textAnnotation") element.name = node.child_value(ChildName(node, "text").c_str());
    int index = static_cast<int>(m_.elements.size());
    m_.element_by_id.emplace(element.id, index);
    m_.elements.push_back(std::move(element));
    return index;
  }

  // The qualified name of a BPMN child `local` of `node`, with its prefix.
  static std::string ChildName(const pugi::xml_node& node, const char* local) {
    std::string name = node.name();
    size_t colon = name.find(':');
    return colon == std::string::npos ? local : name.substr(0, colon + 1) + local;
  }

  void Walk(const pugi::xml_node& node, int container, int owner, int depth) {
    if (depth > kMaxDepth) Fail(node, "elements are nested too deeply");
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (NamespaceOf(child) != kBpmnModelNamespace) continue;
      std::string tag = LocalName(child.name());
      if (tag == "extensionElements") continue;
      int next_container = container;
      int next_owner = owner;
      if (*child.attribute("id").value() != '\0') {
        int index = AddElement(child, tag, container, owner);
        const BpmnElement& added = m_.elements[static_cast<size_t>(index)];
        if (added.is_container) next_container = index;
        if (added.kind == BpmnKind::kFlowNode ||
            added.kind == BpmnKind::kBoundaryEvent) {
          next_owner = index;
        }
      }
      Walk(child, next_container, next_owner, depth + 1);
    }
  }

  // ---- references ----

  int Resolve(const pugi::xml_node& node, const std::string& attribute,
              const std::string& id) {
    int index = m_.FindElement(id);
    if (index < 0) {
      Fail(node, attribute + " \"" + id + "\" names no element of the document");
    }
    return index;
  }

  void ResolveConnection(BpmnElement& flow) {
    if (IsDataAssociation(flow.tag)) {
      ResolveDataAssociation(flow);
      return;
    }
    std::string source = flow.node.attribute("sourceRef").value();
    std::string target = flow.node.attribute("targetRef").value();
    if (source.empty() || target.empty()) {
      Warn(flow.node, std::string("has no ") + (source.empty() ? "sourceRef" : "targetRef") +
                          ": not laid out");
      return;
    }
    flow.source = Resolve(flow.node, "sourceRef", source);
    flow.target = Resolve(flow.node, "targetRef", target);
  }

  // A data association is drawn between its data and the activity or event
  // that holds it, whatever input or output of that activity it names.
  void ResolveDataAssociation(BpmnElement& flow) {
    bool input = flow.tag == "dataInputAssociation";
    std::string ref;
    for (pugi::xml_node child : flow.node.children()) {
      std::string local = LocalName(child.name());
      if (local == "sourceRef" || local == "targetRef") {
        std::string id = child.child_value();
        size_t begin = id.find_first_not_of(" \t\r\n");
        size_t end = id.find_last_not_of(" \t\r\n");
        id = begin == std::string::npos ? "" : id.substr(begin, end - begin + 1);
        int index = id.empty() ? -1 : Resolve(child, local, id);
        if (input && local == "sourceRef" && ref.empty()) ref = id, flow.source = index;
        if (!input && local == "targetRef") ref = id, flow.target = index;
      }
    }
    if (input) flow.target = flow.owner;
    else flow.source = flow.owner;
  }

  void ResolveLaneNodes(int lane_index) {
    BpmnElement& lane = m_.elements[static_cast<size_t>(lane_index)];
    for (pugi::xml_node child : lane.node.children()) {
      std::string local = LocalName(child.name());
      if (local == "childLaneSet") {
        for (pugi::xml_node sub : child.children()) {
          int index = m_.FindElement(sub.attribute("id").value());
          if (LocalName(sub.name()) == "lane" && index >= 0) lane.child_lanes.push_back(index);
        }
      }
      if (local != "flowNodeRef") continue;
      std::string id = child.child_value();
      int node = m_.FindElement(id);
      if (node < 0) {
        Warn(lane.node, "flowNodeRef \"" + id + "\" names no element: ignored");
        continue;
      }
      // Parent lanes come first in the walk, so the innermost lane wins.
      m_.elements[static_cast<size_t>(node)].lane = lane_index;
    }
  }

  void ResolveReferences() {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      BpmnElement& element = m_.elements[i];
      if (element.kind == BpmnKind::kConnection) ResolveConnection(element);
      if (element.kind == BpmnKind::kLane) ResolveLaneNodes(static_cast<int>(i));
      if (element.kind == BpmnKind::kParticipant) {
        std::string process = element.node.attribute("processRef").value();
        if (process.empty()) continue;
        int index = Resolve(element.node, "processRef", process);
        BpmnElement& target = m_.elements[static_cast<size_t>(index)];
        if (target.kind == BpmnKind::kProcess && target.participant < 0) {
          target.participant = static_cast<int>(i);
        }
      }
      if (element.kind == BpmnKind::kBoundaryEvent) {
        std::string host = element.node.attribute("attachedToRef").value();
        if (host.empty()) {
          Warn(element.node, "has no attachedToRef: left where it is");
          continue;
        }
        element.attached_to = Resolve(element.node, "attachedToRef", host);
      }
    }
  }

  // ---- diagram interchange ----

  std::optional<Box> ReadBounds(const pugi::xml_node& shape) {
    for (pugi::xml_node child : shape.children()) {
      if (LocalName(child.name()) != "Bounds" || NamespaceOf(child) != kDcNamespace) continue;
      Box box;
      box.x = Number(child, "x");
      box.y = Number(child, "y");
      box.width = Number(child, "width");
      box.height = Number(child, "height");
      if (box.width < 0 || box.height < 0) Fail(child, "negative width or height");
      return box;
    }
    return std::nullopt;
  }

  double Number(const pugi::xml_node& node, const char* attribute) {
    std::string text = node.attribute(attribute).value();
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value)) {
      Fail(node, std::string("attribute ") + attribute + " is not a number: \"" + text + "\"");
    }
    return value;
  }

  void ReadPlane(const pugi::xml_node& diagram) {
    RecordId(diagram, true);
    for (pugi::xml_node plane : diagram.children()) {
      if (LocalName(plane.name()) != "BPMNPlane" || NamespaceOf(plane) != kBpmnDiNamespace) continue;
      RecordId(plane, true);
      BpmnPlane entry;
      entry.diagram_node = diagram;
      entry.plane_node = plane;
      entry.name = diagram.attribute("name").value();
      int plane_index = static_cast<int>(m_.planes.size());
      std::string root = plane.attribute("bpmnElement").value();
      entry.root = m_.FindElement(root);
      if (entry.root < 0) Warn(plane, "bpmnElement \"" + root + "\" names no element: its shapes are ignored");
      m_.planes.push_back(entry);
      for (pugi::xml_node item : plane.children()) {
        std::string local = LocalName(item.name());
        if ((local != "BPMNShape" && local != "BPMNEdge") ||
            NamespaceOf(item) != kBpmnDiNamespace) continue;
        RecordId(item, true);
        DiItem di;
        di.node = item;
        di.element_id = item.attribute("bpmnElement").value();
        di.plane = plane_index;
        if (local == "BPMNShape") di.bounds = ReadBounds(item);
        m_.di.push_back(di);
      }
      return;  // a diagram holds one plane
    }
  }

  void ReadDi(const pugi::xml_node& root) {
    for (pugi::xml_node child : root.children()) {
      if (LocalName(child.name()) == "BPMNDiagram" && NamespaceOf(child) == kBpmnDiNamespace) {
        ReadPlane(child);
      }
    }
    for (size_t i = 0; i < m_.di.size(); ++i) {
      shape_at_.emplace(std::make_pair(m_.di[i].plane, m_.di[i].element_id), static_cast<int>(i));
    }
  }

  int ShapeIn(int plane, const std::string& id) const {
    auto found = shape_at_.find(std::make_pair(plane, id));
    return found == shape_at_.end() ? -1 : found->second;
  }

  // ---- diagrams ----

  int PlaneOfDiagram(int32_t number) const {
    return m_.diagrams[static_cast<size_t>(number - 1)].plane;
  }

  int32_t AddDiagram(int plane, int subprocess) {
    int32_t number = static_cast<int32_t>(m_.diagrams.size()) + 1;
    m_.diagrams.push_back(DiagramSource{number, plane, subprocess});
    return number;
  }

  void Claim(int container, int32_t number) {
    diagram_of_container_[container] = number;
    const BpmnElement& root = m_.elements[static_cast<size_t>(container)];
    if (root.kind != BpmnKind::kCollaboration) return;
    for (const BpmnElement& element : m_.elements) {
      if (element.kind != BpmnKind::kParticipant || element.container != container) continue;
      int process = m_.FindElement(element.node.attribute("processRef").value());
      if (process >= 0 && !diagram_of_container_.count(process)) {
        diagram_of_container_[process] = number;
      }
    }
  }

  // Without any DI: one plane for each collaboration and for each process
  // that no participant draws.
  void AddMissingPlanes() {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      bool root_process = element.kind == BpmnKind::kProcess && element.participant < 0;
      if (element.kind == BpmnKind::kCollaboration || root_process) {
        BpmnPlane plane;
        plane.root = static_cast<int>(i);
        m_.planes.push_back(plane);
      }
    }
  }

  void ClaimPlanes() {
    for (size_t p = 0; p < m_.planes.size(); ++p) {
      int root = m_.planes[p].root;
      if (root < 0) continue;
      const BpmnElement& element = m_.elements[static_cast<size_t>(root)];
      if (!element.is_container) {
        Warn(m_.planes[p].plane_node, "draws " + element.tag + " \"" + element.id +
                                          "\", which holds no diagram: ignored");
      } else if (diagram_of_container_.count(root)) {
        Warn(m_.planes[p].plane_node, "draws \"" + element.id +
                                          "\" a second time: ignored");
      } else {
        Claim(root, AddDiagram(static_cast<int>(p), -1));
      }
    }
    ClaimProcessesDrawnElsewhere();
    if (m_.diagrams.empty()) ClaimMissingPlanes();
  }

  // No plane that draws anything: the file is read as one without DI.
  void ClaimMissingPlanes() {
    size_t first = m_.planes.size();
    AddMissingPlanes();
    for (size_t p = first; p < m_.planes.size(); ++p) {
      Claim(m_.planes[p].root, AddDiagram(static_cast<int>(p), -1));
    }
  }

  // A process that no plane or participant names, but whose content is
  // drawn on some plane, joins that plane's diagram (lanes drawn without a
  // pool, for one).
  void ClaimProcessesDrawnElsewhere() {
    std::map<int, int32_t> diagram_of_plane;
    for (const DiagramSource& diagram : m_.diagrams) diagram_of_plane.emplace(diagram.plane, diagram.number);
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (m_.elements[i].kind != BpmnKind::kProcess || diagram_of_container_.count(static_cast<int>(i))) continue;
      for (const BpmnElement& element : m_.elements) {
        if (element.container != static_cast<int>(i)) continue;
        int32_t found = 0;
        for (const DiItem& di : m_.di) {
          if (di.element_id == element.id && diagram_of_plane.count(di.plane)) {
            found = diagram_of_plane[di.plane];
            break;
          }
        }
        if (found != 0) {
          Claim(static_cast<int>(i), found);
          break;
        }
      }
    }
  }

  bool HasContent(int container) const {
    for (const BpmnElement& element : m_.elements) {
      if (element.container == container &&
          (element.kind == BpmnKind::kFlowNode || element.kind == BpmnKind::kArtifact)) {
        return true;
      }
    }
    return false;
  }

  // An expanded sub-process is drawn open (isExpanded) or, without any
  // shape, has content of its own; a collapsed one shows only its box.
  void DecideSubProcess(BpmnElement& sub, int index) {
    int shape = ShapeIn(PlaneOfDiagram(sub.diagram), sub.id);
    bool has_content = HasContent(index);
    if (shape >= 0) {
      sub.expanded = std::string(m_.di[static_cast<size_t>(shape)].node
                                     .attribute("isExpanded").value()) == "true";
    } else {
      sub.expanded = has_content;
    }
    if (sub.expanded) {
      Claim(index, AddDiagram(PlaneOfDiagram(sub.diagram), index));
    } else if (has_content) {
      Warn(sub.node, "is collapsed and has no plane of its own: its content is not laid out");
    }
  }

  void AssignDiagrams() {
    ClaimPlanes();
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      BpmnElement& element = m_.elements[i];
      if (element.kind == BpmnKind::kCollaboration || element.kind == BpmnKind::kProcess) {
        if (!diagram_of_container_.count(static_cast<int>(i)) && HasContent(static_cast<int>(i))) {
          Warn(element.node, "is drawn in no diagram: not laid out");
        }
        continue;
      }
      auto found = diagram_of_container_.find(element.container);
      if (found == diagram_of_container_.end()) continue;
      element.diagram = found->second;
      if (IsSubProcessTag(element.tag) && !diagram_of_container_.count(static_cast<int>(i))) {
        DecideSubProcess(element, static_cast<int>(i));
      }
    }
  }

  // ---- symbols ----

  // The element whose symbol stands for `index` as the end of a connection:
  // a boundary event stands for its activity.
  int SymbolFor(int index) const {
    if (index < 0) return -1;
    const BpmnElement& end = m_.elements[static_cast<size_t>(index)];
    if (end.kind == BpmnKind::kBoundaryEvent) return SymbolFor(end.attached_to);
    return mapped_.count(index) ? index : -1;
  }

  bool IsSymbolKind(const BpmnElement& element, int index) {
    switch (element.kind) {
      case BpmnKind::kParticipant:
      case BpmnKind::kFlowNode:
      case BpmnKind::kArtifact:
        return true;
      case BpmnKind::kLane:
        return element.child_lanes.empty();
      case BpmnKind::kGroup:
        if (ShapeIn(PlaneOfDiagram(element.diagram), element.id) >= 0) return true;
        Warn(element.node, "has no shape: not laid out");
        return false;
      case BpmnKind::kChoreography:
        Warn(element.node, "choreography elements are not laid out");
        return false;
      default:
        (void)index;
        return false;
    }
  }

  void MapConnection(const BpmnElement& flow, int index) {
    if (flow.source < 0 || flow.target < 0) return;
    int origin = SymbolFor(flow.source);
    int destination = SymbolFor(flow.target);
    if (origin >= 0 && destination >= 0 &&
        m_.elements[static_cast<size_t>(origin)].diagram == flow.diagram &&
        m_.elements[static_cast<size_t>(destination)].diagram == flow.diagram) {
      mapped_.insert(index);
      return;
    }
    if (IsDrawable(m_.elements[static_cast<size_t>(flow.source)].kind) &&
        IsDrawable(m_.elements[static_cast<size_t>(flow.target)].kind)) {
      Warn(flow.node, "its ends are not both laid out in this diagram: not given to the layout");
    }
  }

  void MapSymbols() {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      if (element.diagram != 0 && IsSymbolKind(element, static_cast<int>(i))) {
        mapped_.insert(static_cast<int>(i));
      }
    }
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      if (element.diagram != 0 && element.kind == BpmnKind::kConnection) {
        MapConnection(element, static_cast<int>(i));
      }
    }
    int32_t next = 1;
    for (int index : mapped_) m_.elements[static_cast<size_t>(index)].store_id = next++;
  }

  // ---- geometry ----

  Box WholeUnits(const pugi::xml_node& node, const Box& box) const {
    try {
      int16_t right = RoundTo16(box.right(), "right edge");
      int16_t bottom = RoundTo16(box.bottom(), "bottom edge");
      int16_t width = RoundTo16(box.width, "width");
      int16_t height = RoundTo16(box.height, "height");
      return Box{static_cast<double>(right - width), static_cast<double>(bottom - height),
                 static_cast<double>(width), static_cast<double>(height)};
    } catch (const LayoutError& error) {
      Fail(node, std::string("bounds beyond the host's coordinate range: ") + error.what());
    }
  }

  void UseShape(BpmnElement& element) {
    if (element.diagram == 0) return;
    element.shape = ShapeIn(PlaneOfDiagram(element.diagram), element.id);
    if (element.shape < 0) return;
    DiItem& di = m_.di[static_cast<size_t>(element.shape)];
    di.used = true;
    bool laid_out = element.store_id != 0 && element.kind != BpmnKind::kConnection;
    if (laid_out && di.bounds) element.read_box = WholeUnits(di.node, *di.bounds);
    bool vertical = std::string(di.node.attribute("isHorizontal").value()) == "false";
    if (laid_out && vertical && (element.kind == BpmnKind::kParticipant ||
                                 element.kind == BpmnKind::kLane)) {
      Warn(element.node, "is drawn vertically; the layout files symbols by their y alone");
    }
  }

  void ReadGeometry() {
    for (BpmnElement& element : m_.elements) UseShape(element);
    // Shapes of what a collapsed sub-process without a plane holds stay as
    // they are; the sub-process itself was already named in a warning.
    for (const BpmnElement& element : m_.elements) {
      if (element.diagram != 0 || element.container < 0) continue;
      const BpmnElement& holder = m_.elements[static_cast<size_t>(element.container)];
      if (holder.diagram == 0) continue;
      int shape = ShapeIn(PlaneOfDiagram(holder.diagram), element.id);
      if (shape >= 0) m_.di[static_cast<size_t>(shape)].used = true;
    }
  }

  void WarnUnusedDi() {
    for (const DiItem& di : m_.di) {
      if (di.used) continue;
      int index = m_.FindElement(di.element_id);
      if (index < 0) {
        Warn(di.node, "bpmnElement \"" + di.element_id + "\" names no element: ignored");
      } else if (m_.elements[static_cast<size_t>(index)].shape >= 0) {
        Warn(di.node, "a further shape of \"" + di.element_id + "\": left as it is");
      } else {
        Warn(di.node, "draws " + m_.elements[static_cast<size_t>(index)].tag + " \"" +
                          di.element_id + "\", which is not laid out: left as it is");
      }
    }
  }

  // ---- the store ----

  Symbol MakeSymbol(const BpmnElement& element) const {
    Symbol symbol;
    symbol.id = element.store_id;
    symbol.type = element.type;
    symbol.name = Utf8(element.name);
    if (element.kind == BpmnKind::kConnection) {
      symbol.origin = m_.elements[static_cast<size_t>(SymbolFor(element.source))].store_id;
      symbol.destination = m_.elements[static_cast<size_t>(SymbolFor(element.target))].store_id;
      return symbol;
    }
    if (element.read_box) {
      const Box& box = *element.read_box;
      symbol.position = {static_cast<int16_t>(box.right()), static_cast<int16_t>(box.bottom())};
      symbol.size = {static_cast<int16_t>(box.width), static_cast<int16_t>(box.height)};
    }
    if (element.kind == BpmnKind::kLane) symbol.pool = PoolOfLane(element);
    return symbol;
  }

  int32_t PoolOfLane(const BpmnElement& lane) const {
    if (lane.container < 0) return 0;
    int participant = m_.elements[static_cast<size_t>(lane.container)].participant;
    if (participant < 0) return 0;
    const BpmnElement& pool = m_.elements[static_cast<size_t>(participant)];
    return pool.diagram == lane.diagram ? pool.store_id : 0;
  }

  std::string DiagramName(const DiagramSource& source) const {
    int root = source.subprocess;
    if (root < 0) {
      const BpmnPlane& plane = m_.planes[static_cast<size_t>(source.plane)];
      if (!plane.name.empty()) return plane.name;
      root = plane.root;
    }
    const BpmnElement& element = m_.elements[static_cast<size_t>(root)];
    return element.name.empty() ? element.id : element.name;
  }

  void BuildStore() {
    for (const DiagramSource& source : m_.diagrams) {
      Diagram diagram;
      diagram.number = source.number;
      diagram.name = DiagramName(source);
      m_.store.diagrams().push_back(std::move(diagram));
    }
    for (int index : mapped_) {
      const BpmnElement& element = m_.elements[static_cast<size_t>(index)];
      Diagram* diagram = m_.store.FindDiagram(element.diagram);
      Symbol symbol = MakeSymbol(element);
      for (int framed : element.framed) {
        symbol.frames.push_back(m_.elements[static_cast<size_t>(framed)].store_id);
      }
      diagram->symbols.push_back(std::move(symbol));
    }
  }

  BpmnModel& m_;
  std::map<std::pair<int, std::string>, int> shape_at_;
  std::map<int, int32_t> diagram_of_container_;
  std::set<int> mapped_;  // element indices in document order
  bool latin1_ = false;
};

}  // namespace

std::unique_ptr<BpmnModel> ReadBpmnModel(const std::string& text,
                                         const std::string& source_name) {
  auto model = std::make_unique<BpmnModel>();
  model->source_name = source_name;
  model->text = text;
  model->lines = LineIndex(model->text);
  Reader(*model).Run();
  return model;
}

}  // namespace kovdgm::host
