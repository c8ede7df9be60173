// The element walk of the BPMN reader: tag kinds and type codes, the id
// record, containers and owners.
#include "bpmn/bpmn_elements.h"

#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 500;

// One row ties a tag, written without its prefix, to its kind and store type code. Type 0 stands
// for no code.
struct TagKind {
  std::string_view tag;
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

// The qualified name of a BPMN child `local` of `node`, with its prefix.
std::string ChildName(const pugi::xml_node& node, const char* local) {
  std::string name = node.name();
  size_t colon = name.find(':');
  // The prefix is kept with its colon: for a node named "bpmn:textAnnotation" the colon is at 4,
  // so the first 5 characters plus "text" give "bpmn:text". A node without a prefix gives plain
  // "text".
  return colon == std::string::npos ? local : name.substr(0, colon + 1) + local;
}

int AddElement(BpmnModel& model, const pugi::xml_node& node, std::string_view tag,
               const char* id, int container, int owner) {
  // The index is the slot the element is about to fill, so the id must be recorded with it before
  // anything else is appended.
  int index = static_cast<int>(model.elements.size());
  model.RecordId(node, id, false, index);
  BpmnElement& element = model.elements.emplace_back();
  element.node = node;
  element.id = id;
  element.tag = tag;
  element.name = node.attribute("name").value();
  element.container = container;
  element.owner = owner;
  // A tag without a row keeps the kind and type a new BpmnElement starts with, yet its id is still
  // recorded and it still takes a slot.
  for (const TagKind& kind : kTagKinds) {
    if (tag == kind.tag) {
      element.kind = kind.kind;
      element.type = kind.type;
      break;
    }
  }
  element.is_container = element.kind == BpmnKind::kCollaboration ||
                         element.kind == BpmnKind::kProcess || IsSubProcessTag(tag);
  // An annotation carries its words in a child element, which replaces the name attribute read
  // above. pugixml compares names with their prefix, hence the qualified name.
  if (tag == "textAnnotation") element.name = node.child_value(ChildName(node, "text").c_str());
  return index;
}

// Goes depth first and adds a parent before its children, so the elements end up in document
// order. `container` is the innermost enclosing collaboration, process or sub-process, and `owner`
// the innermost flow node or boundary event, each -1 when there is none. For a task inside a
// sub-process both are the sub-process; for an element inside that task the owner is the task.
void Walk(BpmnModel& model, const pugi::xml_node& node, int container, int owner, int depth) {
  if (depth > kMaxDepth) model.Fail(node, "elements are nested too deeply");
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    // Skipping a child here skips its whole subtree, so BPMN elements nested in foreign ones are
    // not read either.
    if (!model.InNamespace(child, kBpmnModelNamespace)) continue;
    std::string_view tag = LocalName(child.name());
    if (tag == "extensionElements") continue;
    int next_container = container;
    int next_owner = owner;
    const char* id = child.attribute("id").value();
    // An element without an id gets no entry, but its children are still walked and take the
    // container and owner from above it.
    if (*id != '\0') {
      int index = AddElement(model, child, tag, id, container, owner);
      // This reference must not be used after the recursive call below, which appends to the same
      // vector.
      const BpmnElement& added = model.elements[static_cast<size_t>(index)];
      if (added.is_container) next_container = index;
      // Tested apart from is_container because a sub-process is both: it becomes container and
      // owner of its content.
      if (added.kind == BpmnKind::kFlowNode || added.kind == BpmnKind::kBoundaryEvent) {
        next_owner = index;
      }
    }
    Walk(model, child, next_container, next_owner, depth + 1);
  }
}

}  // namespace

void ReadElements(BpmnModel& model, const pugi::xml_node& root) {
  // The namespace check counted the elements with an id.
  model.all_ids.Reserve(model.elements_with_id);
  // `root` itself gets no entry; its children start with no container and no owner.
  model.elements.reserve(model.model_elements_with_id);
  Walk(model, root, -1, -1, 0);
}

// Expects the tag without its prefix. A callActivity is not among these, so it never becomes a
// container.
bool IsSubProcessTag(std::string_view tag) {
  return tag == "subProcess" || tag == "transaction" || tag == "adHocSubProcess";
}

}  // namespace kovdgm::host
