// Lookups over a read BPMN model and namespace resolution on pugixml nodes,
// which know prefixes only.
#include "host/bpmn_model.h"

#include <cstring>
#include <set>

namespace kovdgm::host {
namespace {

// Splits at the first colon: "bpmn:task" gives "bpmn", and "task" gives an empty prefix.
std::string PrefixOf(const char* qualified_name) {
  const char* colon = std::strchr(qualified_name, ':');
  return colon == nullptr ? "" : std::string(qualified_name, colon);
}

}  // namespace

int BpmnModel::LineOf(const pugi::xml_node& node) const {
  return lines.LineOf(OffsetOf(node));
}

size_t BpmnModel::OffsetOf(const pugi::xml_node& node) const {
  ptrdiff_t offset = node.offset_debug();
  // pugixml reports a negative offset when it has no position for a node; such a node counts as
  // standing at the start of the text.
  if (offset <= 0) return 0;
  size_t at = static_cast<size_t>(offset);
  // pugixml names the element's name; the tag starts one byte before it.
  if (at < text.size() && text[at] != '<' && at > 0 && text[at - 1] == '<') return at - 1;
  return at;
}

const BpmnElement* BpmnModel::ElementByStoreId(int32_t id) const {
  for (const BpmnElement& element : elements) {
    // An id of 0 matches nothing, even though elements may carry store_id 0.
    if (element.store_id == id && id != 0) return &element;
  }
  return nullptr;
}

int BpmnModel::FindElement(const std::string& id) const {
  auto found = element_by_id.find(id);
  return found == element_by_id.end() ? -1 : found->second;
}

std::string LocalName(const char* qualified_name) {
  const char* colon = std::strchr(qualified_name, ':');
  return colon == nullptr ? qualified_name : colon + 1;
}

std::string NamespaceOf(const pugi::xml_node& node) {
  std::string prefix = PrefixOf(node.name());
  // A name without a prefix is governed by the default declaration, "xmlns" alone.
  std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  for (pugi::xml_node at = node; at; at = at.parent()) {
    pugi::xml_attribute declaration = at.attribute(attribute.c_str());
    // The walk goes outwards from the node, so the nearest declaration wins.
    if (declaration) return declaration.value();
  }
  return "";
}

std::optional<std::string> PrefixInScope(const pugi::xml_node& node,
                                         const std::string& uri) {
  std::set<std::string> shadowed;
  for (pugi::xml_node at = node; at; at = at.parent()) {
    for (pugi::xml_attribute attribute : at.attributes()) {
      std::string name = attribute.name();
      std::string prefix;
      if (name == "xmlns") {
        prefix = "";
      } else if (name.rfind("xmlns:", 0) == 0) {
        prefix = name.substr(6);
      } else {
        continue;
      }
      // The prefix is noted even when its URI does not match, because an inner declaration hides
      // outer ones. If the node binds "a" to another URI, an ancestor's "a" for the wanted URI is
      // passed over.
      if (!shadowed.insert(prefix).second) continue;
      // An empty prefix here means the default namespace; nullopt means that no usable declaration
      // exists.
      if (attribute.value() == uri) return prefix;
    }
  }
  return std::nullopt;
}

}  // namespace kovdgm::host
