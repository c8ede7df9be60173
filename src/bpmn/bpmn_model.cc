// Lookups over a read BPMN model and namespace resolution on pugixml nodes,
// which know prefixes only.
#include "bpmn/bpmn_model.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "store/document_error.h"

namespace kovdgm::host {

// The far edges are compared before the width and height are taken from them: {0, 0, 10, 10} and
// {20, 5, 10, 10} give {0, 0, 30, 15}. A box of zero size still counts as a point, so a default
// Box stretches the result to the origin.
Box Union(const Box& a, const Box& b) {
  double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Box{x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

Box Shifted(const Box& box, double dx, double dy) {
  return Box{box.x + dx, box.y + dy, box.width, box.height};
}

const LineIndex& BpmnModel::Lines() const {
  if (!lines_) lines_.emplace(text);
  return *lines_;
}

int BpmnModel::LineOf(const pugi::xml_node& node) const {
  return Lines().LineOf(OffsetOf(node));
}

size_t BpmnModel::OffsetOf(const pugi::xml_node& node) const {
  ptrdiff_t offset = node.offset_debug();
  // pugixml answers a negative offset when it has none for the node. Such a node counts as
  // standing at the start of the text, so a message about it still gets a line.
  if (offset <= 0) return 0;
  size_t at = static_cast<size_t>(offset);
  // pugixml names the element's name; the tag starts one byte before it.
  if (at < text.size() && text[at] != '<' && at > 0 && text[at - 1] == '<') return at - 1;
  return at;
}

const BpmnElement* BpmnModel::ElementByStoreId(int32_t id) const {
  for (const BpmnElement& element : elements) {
    // Elements that are not symbols all have store_id 0, so without the test on `id` a lookup of 0
    // would return the first of them.
    if (element.store_id == id && id != 0) return &element;
  }
  return nullptr;
}

const OwnPool* BpmnModel::FindOwnPool(int32_t diagram, int container) const {
  for (const OwnPool& pool : own_pools) {
    if (pool.diagram == diagram && pool.container == container) return &pool;
  }
  return nullptr;
}

int BpmnModel::FindElement(std::string_view id) const {
  const IdEntry* found = all_ids.Find(0, id);
  // -1 has two causes: the id was never recorded, or it was recorded without an element index, as
  // DI ids are.
  return found == nullptr ? -1 : found->element;
}

int BpmnModel::ShapeIn(int plane, std::string_view id) const {
  const int* found = shape_at.Find(plane, id);
  return found == nullptr ? -1 : *found;
}

int BpmnModel::PlaneOfDiagram(int32_t number) const {
  // Diagram numbers start at 1, so diagram 1 is diagrams[0]. The index is not checked: `number`
  // must lie between 1 and diagrams.size().
  return diagrams[static_cast<size_t>(number - 1)].plane;
}

// Needs `text` and the complete `element_namespaces`, sorted by name address; entries added later
// call for a new run. Both the slots and the entries rise, so one forward pass over the list fills
// every slot.
void BpmnModel::IndexElementNamespaces(const pugi::xml_node& root) {
  namespace_starts.clear();
  ptrdiff_t offset = root.offset_debug();
  if (element_namespaces.empty() || offset < 0) return;
  // The parser's one copy of the text holds every element's name.
  names_base = reinterpret_cast<uintptr_t>(root.name()) - static_cast<uintptr_t>(offset);
  // The extra slot covers the last, partly filled stretch: 300 bytes give 300 / 128 + 1 = 3 slots,
  // starting at bytes 0, 128 and 256.
  namespace_starts.resize(text.size() / kNamesPerStart + 1);
  size_t entry = 0;
  for (size_t k = 0; k < namespace_starts.size(); ++k) {
    uintptr_t from = names_base + k * kNamesPerStart;
    while (entry < element_namespaces.size() &&
           reinterpret_cast<uintptr_t>(element_namespaces[entry].name) < from) {
      ++entry;
    }
    namespace_starts[k] = static_cast<uint32_t>(entry);
  }
}

// Looks up by the address of `name`, not its characters, so a copy of the same text finds nothing.
// A name 300 bytes after `names_base` starts at slot 2 and is searched for from the first entry at
// or after byte 256.
const BpmnModel::ElementNamespace* BpmnModel::NamespaceEntry(const char* name) const {
  uintptr_t at = reinterpret_cast<uintptr_t>(name);
  if (!namespace_starts.empty() && at >= names_base &&
      (at - names_base) / kNamesPerStart < namespace_starts.size()) {
    for (size_t k = namespace_starts[(at - names_base) / kNamesPerStart];
         k < element_namespaces.size(); ++k) {
      uintptr_t entry = reinterpret_cast<uintptr_t>(element_namespaces[k].name);
      if (entry == at) return &element_namespaces[k];
      // Addresses rise along the list, so once one lies past `at` the name has no entry.
      if (entry > at) return nullptr;
    }
    return nullptr;
  }
  // Reached when there is no slot table or the name lies outside the stretch it covers. std::less
  // orders pointers even when they belong to different arrays, which a plain < does not promise.
  auto found = std::lower_bound(
      element_namespaces.begin(), element_namespaces.end(), name,
      [](const ElementNamespace& entry, const char* key) { return std::less<>()(entry.name, key); });
  return found == element_namespaces.end() || found->name != name ? nullptr : &*found;
}

bool BpmnModel::InNamespace(const pugi::xml_node& node, const char* uri) const {
  const ElementNamespace* found = NamespaceEntry(node.name());
  // A node without an entry has its namespace worked out from the declarations in its scope
  // instead.
  if (found == nullptr) return host::InNamespace(node, uri);
  // The namespaces the reader asks for are told by their address, without
  // comparing the text.
  int wanted = uri == kBpmnModelNamespace ? 1
               : uri == kBpmnDiNamespace  ? 2
               : uri == kDcNamespace      ? 3
               : uri == kDiNamespace      ? 4
                                          : 0;
  // `known` was set by KnownNamespace, so the numbers chosen above must stay the same as the ones
  // there. A uri with equal text at another address gets 0 and is compared as text below.
  if (wanted != 0) return found->known == wanted;
  return std::strcmp(found->uri, uri) == 0;
}

int KnownNamespace(const char* uri) {
  if (std::strcmp(uri, kBpmnModelNamespace) == 0) return 1;
  if (std::strcmp(uri, kBpmnDiNamespace) == 0) return 2;
  if (std::strcmp(uri, kDcNamespace) == 0) return 3;
  if (std::strcmp(uri, kDiNamespace) == 0) return 4;
  return 0;
}

bool BpmnModel::IsNamed(const pugi::xml_node& node, const char* local, const char* uri) const {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  // The local name is compared first, so the namespace is looked up only for nodes that could
  // match.
  if (std::strcmp(colon == nullptr ? name : colon + 1, local) != 0) return false;
  return InNamespace(node, uri);
}

pugi::xml_node BpmnModel::ChildElement(const pugi::xml_node& node, const char* local,
                                       const char* uri) const {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && IsNamed(child, local, uri)) return child;
  }
  return {};
}

void BpmnModel::RecordId(const pugi::xml_node& node, bool is_di) {
  // A DI id only ever gives a warning, and FindElement answers -1 for it as
  // for an id never noted (the elements' ids are all noted before any DI
  // id): a text that is only checked keeps no warnings, so its DI ids can
  // go unnoted.
  if (is_di && !keep_warnings) return;
  RecordId(node, node.attribute("id").value(), is_di);
}

void BpmnModel::RecordId(const pugi::xml_node& node, std::string_view id, bool is_di,
                         int element) {
  // A node without an id attribute yields an empty value here, so it is neither recorded nor
  // reported as a duplicate.
  if (id.empty()) return;
  // For a known id the index keeps its old entry, so `first` is the earlier node and `element` is
  // dropped.
  auto [first, inserted] = all_ids.Insert(0, id, IdEntry{node, element});
  if (inserted) return;
  std::string what = "duplicate id \"" + std::string(id) + "\" (first used on line " +
                     std::to_string(LineOf(first.node)) + ")";
  // Fail throws, so only DI duplicates go on to the warning.
  if (!is_di) Fail(node, what);
  Warn(node, what + ": kept");
}

std::string BpmnModel::Where(const pugi::xml_node& node) const {
  std::string where = "line " + std::to_string(LineOf(node)) + ", <" + std::string(node.name());
  const char* id = node.attribute("id").value();
  if (*id != '\0') where += " id=\"" + std::string(id) + "\"";
  return where + ">";
}

void BpmnModel::Fail(const pugi::xml_node& node, const std::string& what) const {
  throw DocumentError(source_name, Where(node), what);
}

void BpmnModel::Warn(const pugi::xml_node& node, const std::string& what) {
  if (!keep_warnings) return;
  warnings.push_back(TerminalSafe(Where(node) + ": " + what));
}

std::string_view LocalName(const char* qualified_name) {
  const char* colon = std::strchr(qualified_name, ':');
  return colon == nullptr ? qualified_name : colon + 1;
}

namespace {

// The value of the declaration of the node's own prefix in its scope, a
// null attribute when there is none. Called for nearly every element read
// or written, so the declaration's name is built without allocating.
pugi::xml_attribute DeclarationOf(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  size_t prefix_length = colon == nullptr ? 0 : static_cast<size_t>(colon - name);
  char small[64];
  std::string large;
  const char* attribute = "xmlns";
  if (colon != nullptr) {
    // The 7 is "xmlns:" plus the closing NUL: a prefix of 57 bytes just fills the 64, and one of
    // 58 goes to the string.
    if (prefix_length + 7 <= sizeof small) {
      std::memcpy(small, "xmlns:", 6);
      std::memcpy(small + 6, name, prefix_length);
      small[6 + prefix_length] = '\0';
      attribute = small;
    } else {
      large = "xmlns:" + std::string(name, prefix_length);
      attribute = large.c_str();
    }
  }
  // The search starts at the node itself and moves outward, so the nearest declaration wins, as
  // XML scoping requires.
  for (pugi::xml_node at = node; at; at = at.parent()) {
    pugi::xml_attribute declaration = at.attribute(attribute);
    if (declaration) return declaration;
  }
  return {};
}

}  // namespace

std::string NamespaceOf(const pugi::xml_node& node) {
  // A null attribute has the value "", so an undeclared prefix and an empty declaration give the
  // same result.
  return DeclarationOf(node).value();
}

bool InNamespace(const pugi::xml_node& node, const char* uri) {
  return std::strcmp(DeclarationOf(node).value(), uri) == 0;
}

bool IsNamed(const pugi::xml_node& node, const char* local, const char* uri) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  if (std::strcmp(colon == nullptr ? name : colon + 1, local) != 0) return false;
  return std::strcmp(DeclarationOf(node).value(), uri) == 0;
}

pugi::xml_node ChildElement(const pugi::xml_node& node, const char* local, const char* uri) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element && IsNamed(child, local, uri)) return child;
  }
  return {};
}

std::optional<std::string> PrefixInScope(const pugi::xml_node& node,
                                         const std::string& uri) {
  std::vector<std::string_view> shadowed;  // prefixes bound further in
  for (pugi::xml_node at = node; at; at = at.parent()) {
    for (pugi::xml_attribute attribute : at.attributes()) {
      const char* name = attribute.name();
      // The sixth character must end the name or be a colon; otherwise an attribute such as
      // "xmlnsx" would pass for a declaration.
      if (std::strncmp(name, "xmlns", 5) != 0 || (name[5] != '\0' && name[5] != ':')) continue;
      std::string_view prefix = name[5] == '\0' ? std::string_view() : std::string_view(name + 6);
      if (std::find(shadowed.begin(), shadowed.end(), prefix) != shadowed.end()) continue;
      // Noted even when its uri is not the wanted one: if an inner element binds "b" elsewhere, an
      // outer "b" bound to `uri` cannot be used at `node` and has to be skipped.
      shadowed.push_back(prefix);
      if (attribute.value() == uri) return std::string(prefix);
    }
  }
  return std::nullopt;
}

}  // namespace kovdgm::host
