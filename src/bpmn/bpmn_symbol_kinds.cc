// Event definitions and drawing flags read from a BPMN element.
#include "bpmn/bpmn_symbol_kinds.h"

#include <string_view>

#include "bpmn/bpmn_elements.h"

namespace kovdgm::host {
namespace {

constexpr std::string_view kDefinitionSuffix = "EventDefinition";

// "timerEventDefinition" gives "timer"; compensation is spelt "compensate"
// in the file and named in full here.
std::string DefinitionName(std::string_view tag) {
  tag.remove_suffix(kDefinitionSuffix.size());
  if (tag == "compensate") return "compensation";
  return std::string(tag);
}

// The one definition of an event, "multiple" (or "parallelMultiple") when it
// has several, empty when none. Definitions given by reference count too.
std::string EventDefinition(const pugi::xml_node& event) {
  std::string found;
  int count = 0;
  for (pugi::xml_node child : event.children()) {
    if (child.type() != pugi::node_element || !InNamespace(child, kBpmnModelNamespace)) {
      continue;
    }
    const std::string_view tag = LocalName(child.name());
    if (tag == "eventDefinitionRef") {
      ++count;
      continue;
    }
    if (tag.size() > kDefinitionSuffix.size() && tag.ends_with(kDefinitionSuffix)) {
      ++count;
      found = DefinitionName(tag);
    }
  }
  if (count <= 1) return found;
  return std::string_view(event.attribute("parallelMultiple").value()) == "true"
             ? "parallelMultiple"
             : "multiple";
}

bool IsEventTag(std::string_view tag) { return tag.ends_with("Event"); }

}  // namespace

SymbolKind SymbolKindOf(const BpmnElement& element) {
  SymbolKind kind;
  kind.element = element.tag;
  if (IsEventTag(element.tag)) {
    kind.definition = EventDefinition(element.node);
    kind.interrupting =
        std::string_view(element.node.attribute("isInterrupting").value()) != "false" &&
        std::string_view(element.node.attribute("cancelActivity").value()) != "false";
  }
  if (IsSubProcessTag(element.tag)) {
    kind.collapsed = !element.expanded;
    kind.triggered_by_event =
        std::string_view(element.node.attribute("triggeredByEvent").value()) == "true";
  }
  return kind;
}

}  // namespace kovdgm::host
