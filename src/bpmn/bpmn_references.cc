// Resolving the id references of a read BPMN file into element indices.
#include "bpmn/bpmn_references.h"

#include <string>
#include <string_view>

#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

// The text of a reference element: an id, whatever blanks surround it.
std::string_view ReferenceText(const pugi::xml_node& node) {
  std::string_view id = node.child_value();
  size_t begin = id.find_first_not_of(" \t\r\n");
  size_t end = id.find_last_not_of(" \t\r\n");
  return begin == std::string_view::npos ? std::string_view() : id.substr(begin, end - begin + 1);
}

int Resolve(const BpmnModel& model, const pugi::xml_node& node, std::string_view attribute,
            std::string_view id) {
  int index = model.FindElement(id);
  if (index < 0) {
    model.Fail(node, std::string(attribute) + " \"" + std::string(id) +
                         "\" names no element of the document");
  }
  return index;
}

// A data association is drawn between its data and the activity or event
// that holds it, whatever input or output of that activity it names.
void ResolveDataAssociation(const BpmnModel& model, BpmnElement& flow) {
  bool input = flow.tag == "dataInputAssociation";
  bool have_source = false;
  for (pugi::xml_node child : flow.node.children()) {
    std::string_view local = LocalName(child.name());
    if (local != "sourceRef" && local != "targetRef") continue;
    std::string_view id = ReferenceText(child);
    int index = id.empty() ? -1 : Resolve(model, child, local, id);
    if (input && local == "sourceRef" && !have_source) {
      flow.source = index;
      have_source = !id.empty();
    }
    if (!input && local == "targetRef") flow.target = index;
  }
  if (input) {
    flow.target = flow.owner;
  } else {
    flow.source = flow.owner;
  }
}

void ResolveConnection(BpmnModel& model, BpmnElement& flow) {
  if (flow.tag == "dataInputAssociation" || flow.tag == "dataOutputAssociation") {
    ResolveDataAssociation(model, flow);
    return;
  }
  std::string_view source = flow.node.attribute("sourceRef").value();
  std::string_view target = flow.node.attribute("targetRef").value();
  if (source.empty() || target.empty()) {
    model.Warn(flow.node, std::string("has no ") + (source.empty() ? "sourceRef" : "targetRef") +
                              ": not laid out");
    return;
  }
  flow.source = Resolve(model, flow.node, "sourceRef", source);
  flow.target = Resolve(model, flow.node, "targetRef", target);
}

void ResolveLaneNodes(BpmnModel& model, int lane_index) {
  BpmnElement& lane = model.elements[static_cast<size_t>(lane_index)];
  for (pugi::xml_node child : lane.node.children()) {
    std::string_view local = LocalName(child.name());
    if (local == "childLaneSet") {
      for (pugi::xml_node sub : child.children()) {
        int index = model.FindElement(sub.attribute("id").value());
        if (LocalName(sub.name()) == "lane" && index >= 0) lane.child_lanes.push_back(index);
      }
    }
    if (local != "flowNodeRef") continue;
    std::string_view id = ReferenceText(child);
    int node = model.FindElement(id);
    if (node < 0) {
      model.Warn(lane.node, "flowNodeRef \"" + std::string(id) + "\" names no element: ignored");
      continue;
    }
    // Parent lanes come first in the walk, so the innermost lane wins.
    model.elements[static_cast<size_t>(node)].lane = lane_index;
  }
}

void ResolveParticipant(BpmnModel& model, int index) {
  BpmnElement& participant = model.elements[static_cast<size_t>(index)];
  std::string_view process = participant.node.attribute("processRef").value();
  if (process.empty()) return;
  BpmnElement& target =
      model.elements[static_cast<size_t>(Resolve(model, participant.node, "processRef", process))];
  if (target.kind == BpmnKind::kProcess && target.participant < 0) target.participant = index;
}

// A boundary event follows the activity it names. Anything else (another
// boundary event, a gateway, itself) gives it nothing to follow, and a
// chain of such references would never end.
void ResolveAttachment(BpmnModel& model, BpmnElement& event) {
  std::string_view host = event.node.attribute("attachedToRef").value();
  if (host.empty()) {
    model.Warn(event.node, "has no attachedToRef: left where it is");
    return;
  }
  int index = Resolve(model, event.node, "attachedToRef", host);
  const BpmnElement& activity = model.elements[static_cast<size_t>(index)];
  if (activity.kind != BpmnKind::kFlowNode || activity.type != kTypeActivity) {
    model.Warn(event.node, "attachedToRef \"" + std::string(host) +
                               "\" names no activity: left where it is");
    return;
  }
  event.attached_to = index;
}

}  // namespace

void ResolveReferences(BpmnModel& model) {
  for (size_t i = 0; i < model.elements.size(); ++i) {
    BpmnElement& element = model.elements[i];
    switch (element.kind) {
      case BpmnKind::kConnection: ResolveConnection(model, element); break;
      case BpmnKind::kLane: ResolveLaneNodes(model, static_cast<int>(i)); break;
      case BpmnKind::kParticipant: ResolveParticipant(model, static_cast<int>(i)); break;
      case BpmnKind::kBoundaryEvent: ResolveAttachment(model, element); break;
      default: break;
    }
  }
}

}  // namespace kovdgm::host
