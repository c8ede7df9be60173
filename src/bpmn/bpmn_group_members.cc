// Members of undrawn groups by the category values their elements name.
#include "bpmn/bpmn_group_members.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovdgm::host {
namespace {

// A reference without its namespace prefix.
std::string_view LocalReference(std::string_view reference) {
  // Trims the four XML whitespace characters, since element text may be indented or broken over
  // lines; a reference of nothing but whitespace ends up empty.
  while (!reference.empty() && (reference.front() == ' ' || reference.front() == '\n' ||
                                reference.front() == '\t' || reference.front() == '\r')) {
    reference.remove_prefix(1);
  }
  while (!reference.empty() && (reference.back() == ' ' || reference.back() == '\n' ||
                                reference.back() == '\t' || reference.back() == '\r')) {
    reference.remove_suffix(1);
  }
  // Cuts through the first colon only: "ns:Value_1" gives "Value_1", and a reference without a
  // colon is returned whole.
  const size_t colon = reference.find(':');
  return colon == std::string_view::npos ? reference : reference.substr(colon + 1);
}

// A shape alone is not enough: one without bounds gives no frame to read, so its group counts as
// undrawn.
bool Drawn(const BpmnModel& model, const BpmnElement& group) {
  return group.shape >= 0 && model.di[static_cast<size_t>(group.shape)].bounds;
}

// Groups with diagram 0 belong to no store diagram, so they are neither framed nor warned about.
bool Undrawn(const BpmnModel& model, const BpmnElement& element) {
  return element.kind == BpmnKind::kGroup && element.diagram != 0 && !Drawn(model, element);
}

}  // namespace

void FrameGroupsByCategory(BpmnModel& model) {
  // Elements by the category values they name: (diagram, value) -> indices.
  std::map<std::pair<int32_t, std::string>, std::vector<int>> naming;
  // Files whose groups are all drawn leave here, before any element's children are searched.
  bool any = false;
  for (const BpmnElement& element : model.elements) any = any || Undrawn(model, element);
  if (!any) return;
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    // An element without a store symbol has no place in the layout, so a group could not be fitted
    // around it.
    if (element.store_id == 0 ||
        (element.kind != BpmnKind::kFlowNode && element.kind != BpmnKind::kArtifact)) {
      continue;
    }
    // An element may name several values; it is filed under each, and so can be framed by several
    // groups.
    for (pugi::xml_node child : element.node.children()) {
      if (LocalName(child.name()) != "categoryValueRef" ||
          !model.InNamespace(child, kBpmnModelNamespace)) {
        continue;
      }
      naming[{element.diagram, std::string(LocalReference(child.child_value()))}].push_back(
          static_cast<int>(i));
    }
  }
  for (BpmnElement& group : model.elements) {
    if (!Undrawn(model, group)) continue;
    // An empty value is never looked up, or it would match elements whose own reference is empty.
    // The diagram in the key keeps out elements of other diagrams that name the same value.
    const std::string value(LocalReference(group.node.attribute("categoryValueRef").value()));
    auto found = value.empty() ? naming.end() : naming.find({group.diagram, value});
    if (found == naming.end()) {
      model.Warn(group.node, std::string(group.shape < 0 ? "has no shape" : "has no bounds") +
                                 " and no element names its category value: its members "
                                 "cannot be known, so it is not drawn");
      continue;
    }
    // Copied rather than moved, because another group of the diagram may name the same value and
    // needs the same members.
    group.framed = found->second;
    group.fitted_group = true;
  }
}

// Meaningful only after FrameGroupsByCategory: until then `framed` is still empty for groups whose
// members can be found, and they would be counted too.
int GroupsNotDrawn(const BpmnModel& model, int32_t number) {
  int count = 0;
  for (const BpmnElement& element : model.elements) {
    count += element.diagram == number && Undrawn(model, element) && element.framed.empty();
  }
  return count;
}

}  // namespace kovdgm::host
