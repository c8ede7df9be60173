// Encoding check, XML parse and root check of a BPMN file.
#include "bpmn/bpmn_xml_input.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/document_error.h"
#include "xml/xml_text.h"

namespace kovdgm::host {
namespace {

constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
constexpr char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";
// Deeper nesting is no diagram; refusing it keeps every later step's
// recursion shallow.
constexpr int kMaxDepth = 1000;

std::string DeclaredEncoding(std::string_view text) {
  size_t start = text.find("<?xml");
  if (start == std::string::npos || start > 3) return "";  // 3: a byte order mark
  size_t end = text.find("?>", start);
  size_t at = text.find("encoding", start);
  if (end == std::string::npos || at == std::string::npos || at > end) return "";
  size_t quote = text.find_first_of("\"'", at);
  if (quote == std::string::npos || quote > end) return "";
  size_t close = text.find(text[quote], quote + 1);
  if (close == std::string::npos || close > end) return "";
  return std::string(text.substr(quote + 1, close - quote - 1));
}

// Latin-1 names are converted for the store; the file's bytes are kept as
// they are for writing.
void CheckEncoding(BpmnModel& model) {
  std::string_view text = model.text;
  bool utf16 = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                                    (text[0] == '\xFE' && text[1] == '\xFF'));
  if (utf16 || (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'))) {
    throw DocumentError(model.source_name, "line 1", "UTF-16 and UTF-32 documents are not read");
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
    model.latin1 = true;
    return;
  }
  throw DocumentError(model.source_name, "line 1",
                      "encoding \"" + as_written + "\" is not read (UTF-8 or ISO-8859-1 only)");
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

constexpr bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}



bool IsXmlCharacter(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Control characters other than the blanks, which XML does not allow.
constexpr bool IsControl(unsigned char c) {
  return c < 0x20 && c != ' ' && c != '\t' && c != '\n' && c != '\r';
}

struct ByteTable {
  bool stops[256] = {};
  constexpr bool operator[](unsigned char c) const { return stops[c]; }
};

// The bytes that end a run of text inside the root element.
constexpr ByteTable kStopsText = [] {
  ByteTable table;
  for (int c = 0; c < 256; ++c) {
    table.stops[c] = c == '<' || c == '&' || IsControl(static_cast<unsigned char>(c));
  }
  return table;
}();

// The bytes that end a run inside an attribute value (either quote, to be
// told apart by the caller).
constexpr ByteTable kStopsValue = [] {
  ByteTable table;
  for (int c = 0; c < 256; ++c) {
    table.stops[c] = c == '<' || c == '&' || c == '"' || c == '\'' ||
                     IsControl(static_cast<unsigned char>(c));
  }
  return table;
}();

// What the parser lets pass but XML forbids, found in the text itself:
// text or a second element outside the root element, references to
// entities that are not defined (no DTD is ever read, so only the five
// predefined ones are), character references to what is no character,
// '<' inside an attribute value, and control characters.
class MarkupChecker {
 public:
  explicit MarkupChecker(const BpmnModel& model) : m_(model), text_(model.text) {}

  void Run() {
    const size_t size = text_.size();
    size_t i = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < size) {
      char c = text_[i];
      if (c == '<') {
        i = Markup(i);
      } else if (c == '&') {
        if (depth_ == 0) Fail(i, "text outside the root element");
        i = Reference(i);
      } else if (depth_ == 0) {
        if (!IsXmlBlank(c)) Fail(i, "text outside the root element");
        ++i;
      } else {
        // A run of text inside the root: only markup, references and
        // control characters stop it.
        while (i < size && !kStopsText[static_cast<unsigned char>(text_[i])]) ++i;
        if (i < size && text_[i] != '<' && text_[i] != '&') Character(i);
      }
    }
  }

  // The elements of the text, as Run found their start tags.
  size_t start_tags() const { return start_tags_; }

 private:
  [[noreturn]] void Fail(size_t at, const std::string& what) const {
    throw DocumentError(m_.source_name,
                        "line " + std::to_string(m_.Lines().LineOf(at)) + ", column " +
                            std::to_string(m_.Lines().ColumnOf(at)),
                        "not well-formed XML: " + what);
  }

  void Character(size_t at) const {
    unsigned char c = static_cast<unsigned char>(text_[at]);
    if (c < 0x20 && !IsXmlBlank(static_cast<char>(c))) {
      Fail(at, "control character " + TerminalSafe(std::string(1, static_cast<char>(c))) +
                   " is not allowed in XML");
    }
  }

  size_t Past(size_t from, std::string_view terminator) const {
    size_t found = text_.find(terminator, from);
    return found == std::string::npos ? text_.size() : found + terminator.size();
  }

  size_t Markup(size_t at) {
    // Most markup is a start tag, told by the byte after the '<'.
    char next = at + 1 < text_.size() ? text_[at + 1] : '\0';
    if (next != '!' && next != '?' && next != '/') {
      if (depth_ == 0 && root_done_) Fail(at, "a second element outside the root element");
      return StartTag(at);
    }
    std::string_view rest = std::string_view(text_).substr(at);
    if (rest.starts_with("<!--")) return Past(at + 4, "-->");
    if (rest.starts_with("<![CDATA[")) {
      if (depth_ == 0) Fail(at, "text outside the root element");
      return Past(at + 9, "]]>");
    }
    if (rest.starts_with("<?")) return Past(at + 2, "?>");
    if (rest.starts_with("<!")) return Past(at + 2, ">");
    if (rest.starts_with("</")) {
      if (--depth_ == 0) root_done_ = true;
      return Past(at + 2, ">");
    }
    if (depth_ == 0 && root_done_) Fail(at, "a second element outside the root element");
    return StartTag(at);
  }

  // Past the start tag at `at`, checking the references in its values.
  size_t StartTag(size_t at) {
    const size_t size = text_.size();
    size_t i = at + 1;
    while (true) {
      // The text is a std::string's, so it ends in a NUL; one within it stops
      // strcspn early and is stepped over, as bytes outside values are.
      i += std::strcspn(text_.data() + i, "\"'>");
      if (i >= size) return size;
      if (text_[i] == '\0') {
        ++i;
        continue;
      }
      if (text_[i] == '>') {
        if (text_[i - 1] == '/') {
          if (depth_ == 0) root_done_ = true;
        } else if (++depth_ > kMaxDepth) {
          Fail(at, "elements nested more than " + std::to_string(kMaxDepth) + " deep");
        }
        ++start_tags_;
        return i + 1;
      }
      i = PastValue(i);
    }
  }

  // Past the quoted value whose opening quote is at `at`.
  size_t PastValue(size_t at) {
    const size_t size = text_.size();
    const char quote = text_[at];
    size_t i = at + 1;
    while (true) {
      while (i < size && !kStopsValue[static_cast<unsigned char>(text_[i])]) ++i;
      if (i >= size) return size;
      char c = text_[i];
      if (c == quote) return i + 1;
      if (c == '<') Fail(i, "'<' inside an attribute value (write &lt;)");
      if (c == '&') {
        i = Reference(i);
      } else {
        if (c != '"' && c != '\'') Character(i);  // the other quote is part of the value
        ++i;
      }
    }
  }

  // Past the reference at `at` (its '&'), which must be defined.
  size_t Reference(size_t at) const {
    size_t end = text_.find(';', at + 1);
    size_t name_end = at + 1;
    while (name_end < text_.size() && name_end - at < 40 &&
           (IsNameChar(static_cast<unsigned char>(text_[name_end])) || text_[name_end] == '#')) {
      ++name_end;
    }
    if (end != name_end || end == at + 1) {
      Fail(at, "'&' starts no entity or character reference (write &amp; for an ampersand)");
    }
    std::string_view name = std::string_view(text_).substr(at + 1, end - at - 1);
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") {
      return end + 1;
    }
    if (name[0] != '#') {
      Fail(at, "entity &" + std::string(name) +
                   "; is not defined (XML defines &lt; &gt; &amp; &apos; &quot; only)");
    }
    bool hex = name.size() > 1 && name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t value = 0;
    bool valid = !digits.empty() && digits.size() <= 8;
    for (char d : digits) {
      int v = d >= '0' && d <= '9'              ? d - '0'
              : hex && d >= 'a' && d <= 'f'     ? d - 'a' + 10
              : hex && d >= 'A' && d <= 'F'     ? d - 'A' + 10
                                                : -1;
      if (v < 0) valid = false;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(v < 0 ? 0 : v);
    }
    if (!valid || !IsXmlCharacter(value)) {
      Fail(at, "character reference &" + std::string(name) + "; names no XML character");
    }
    return end + 1;
  }

  const BpmnModel& m_;
  std::string_view text_;
  size_t start_tags_ = 0;
  int depth_ = 0;
  bool root_done_ = false;
};

// Namespaces used as XML requires: prefixes that are names, declared
// before use, bound to a namespace name, the reserved ones left alone; at
// most one colon in a name; no attribute twice. On the way it notes the
// namespace of every element in `model.element_namespaces`.
class NamespaceChecker {
 public:
  explicit NamespaceChecker(BpmnModel& model) : m_(model) {}

  void Run(const pugi::xml_node& root) {
    struct Frame {
      pugi::xml_node node;
      size_t bindings;  // how many bindings were in scope before it
    };
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
      Frame frame = stack.back();
      stack.pop_back();
      if (bindings_.size() != frame.bindings) {
        bindings_.resize(frame.bindings);
        resolved_.clear();
      }
      Check(frame.node);
      size_t scope = bindings_.size();
      // Children go on in reverse, so that the first is checked first.
      for (pugi::xml_node child = frame.node.last_child(); child;
           child = child.previous_sibling()) {
        if (child.type() == pugi::node_element) stack.push_back({child, scope});
      }
    }
    std::vector<BpmnModel::ElementNamespace>& found = m_.element_namespaces;
    // The walk goes in document order, so they are in order already; the
    // sort is there should the parser ever keep names elsewhere.
    auto by_name = [](const BpmnModel::ElementNamespace& a, const BpmnModel::ElementNamespace& b) {
      return std::less<>()(a.name, b.name);
    };
    if (!std::is_sorted(found.begin(), found.end(), by_name)) {
      std::sort(found.begin(), found.end(), by_name);
    }
  }

 private:
  // Attributes up to this many are told apart by comparing each with those
  // before it; more go through hash sets.
  static constexpr size_t kFewAttributes = 16;
  // Element names whose namespace is kept for the scope; a diagram uses a
  // handful.
  static constexpr size_t kMostResolvedNames = 16;

  struct ResolvedName {
    std::string_view name;
    const char* uri;
    int known;  // KnownNamespace(uri)
  };

  // One namespace declaration in scope. The views are of the document's own
  // text, which outlives the check.
  struct Binding {
    std::string_view prefix;
    const char* uri;
    bool plain;  // declared by "xmlns" itself, not by "xmlns:..."
  };

  const Binding* Bound(std::string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->prefix == prefix) return &*it;
    }
    return nullptr;
  }

  // The namespace an element's prefix names as NamespaceOf finds it: the
  // innermost "xmlns:prefix" (or, without a prefix, "xmlns") in scope.
  const char* DeclaredUri(std::string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->prefix == prefix && (!prefix.empty() || it->plain)) return it->uri;
    }
    return "";
  }

  void Declare(const pugi::xml_node& node, std::string_view prefix, const char* value,
               bool plain) {
    std::string_view uri = value;
    if (!prefix.empty() && !IsNcName(prefix, m_.latin1)) {
      m_.Fail(node, "namespace prefix " + QuotedInput(prefix) + " is not a name");
    }
    if (prefix == "xmlns") m_.Fail(node, "the prefix \"xmlns\" cannot be declared");
    if (prefix == "xml" && uri != kXmlNamespace) {
      m_.Fail(node, "the prefix \"xml\" cannot be bound to another namespace");
    }
    if (prefix != "xml" && uri == kXmlNamespace) {
      m_.Fail(node, "only the prefix \"xml\" may name the XML namespace");
    }
    if (uri == kXmlnsNamespace) m_.Fail(node, "the xmlns namespace cannot be declared");
    if (!prefix.empty() && uri.empty()) {
      m_.Fail(node, "namespace prefix \"" + std::string(prefix) +
                        "\" is bound to an empty namespace name");
    }
    bindings_.push_back(Binding{prefix, value, plain});
    resolved_.clear();
  }

  // The namespace of a qualified name's prefix; "" for none.
  std::string_view UriOf(const pugi::xml_node& node, std::string_view name, bool attribute) const {
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
      if (!IsNcName(name, m_.latin1)) m_.Fail(node, QuotedInput(name) + " is not a name");
      if (attribute) return "";
      const Binding* bound = Bound("");
      return bound ? std::string_view(bound->uri) : std::string_view();
    }
    std::string_view prefix = name.substr(0, colon), local = name.substr(colon + 1);
    if (!IsNcName(prefix, m_.latin1) || !IsNcName(local, m_.latin1)) {
      m_.Fail(node, QuotedInput(name) + " is not a name with a namespace prefix");
    }
    if (prefix == "xml") return kXmlNamespace;
    if (prefix == "xmlns") m_.Fail(node, QuotedInput(name) + " uses the reserved prefix xmlns");
    const Binding* bound = Bound(prefix);
    if (bound == nullptr) {
      m_.Fail(node, "namespace prefix " + QuotedInput(prefix) + " is not declared");
    }
    return bound->uri;
  }

  // Checks the name of `node` and gives its namespace as DeclaredUri does.
  // Most elements repeat a name already met in the same scope, whose answer
  // is kept until the bindings change; the one met last is tried first, as
  // elements of one name often come in runs (waypoints, flows, lane
  // members).
  ResolvedName ResolveElementName(const pugi::xml_node& node, std::string_view name) {
    if (last_resolved_ < resolved_.size() && SameName(resolved_[last_resolved_].name, name)) {
      return resolved_[last_resolved_];
    }
    for (size_t k = 0; k < resolved_.size(); ++k) {
      if (SameName(resolved_[k].name, name)) {
        last_resolved_ = k;
        return resolved_[k];
      }
    }
    UriOf(node, name, false);
    size_t colon = name.find(':');
    const char* uri =
        DeclaredUri(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
    ResolvedName resolved{name, uri, KnownNamespace(uri)};
    if (resolved_.size() < kMostResolvedNames) {
      last_resolved_ = resolved_.size();
      resolved_.push_back(resolved);
    }
    return resolved;
  }

  // Names compared by their length and last byte first: the names of one
  // element and of one scope mostly differ in those.
  static bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || a.back() == b.back()) && a == b;
  }

  // An attribute's name and where its first colon is (npos for none).
  struct AttributeName {
    std::string_view name;
    size_t colon;
  };

  // A name's length and first colon in one pass over its bytes (names are
  // a few bytes long), written into `named`.
  static void ReadName(const char* name, AttributeName& named) {
    size_t colon = std::string_view::npos;
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
      if (name[length] == ':' && colon == std::string_view::npos) colon = length;
    }
    named.name = std::string_view(name, length);
    named.colon = colon;
  }

  void Check(const pugi::xml_node& node) {
    // One pass over the attributes through the parser; the checks below go
    // over the names it gathered.
    attributes_.clear();
    bool has_id = false;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      AttributeName& named = attributes_.emplace_back();
      ReadName(attribute.name(), named);
      const std::string_view name = named.name;
      const size_t colon = named.colon;
      if (colon == std::string_view::npos) {
        has_id = has_id || name == "id";
        if (name == "xmlns") Declare(node, "", attribute.value(), true);
      } else if (colon == 5 && name.starts_with("xmlns:")) {
        Declare(node, name.substr(6), attribute.value(), false);
      }
    }
    const char* element_name = node.name();
    ResolvedName resolved = ResolveElementName(node, element_name);
    m_.element_namespaces.push_back({element_name, resolved.uri, resolved.known});
    if (has_id) {
      ++m_.elements_with_id;
      if (resolved.known == 1) ++m_.model_elements_with_id;
    }
    bool few = attributes_.size() <= kFewAttributes;
    if (!few) {
      names_.clear();
      expanded_.clear();
    }
    few_expanded_.clear();
    for (size_t k = 0; k < attributes_.size(); ++k) {
      const std::string_view name = attributes_[k].name;
      const size_t colon = attributes_[k].colon;
      bool repeated = false;
      if (few) {
        for (size_t before = 0; before < k && !repeated; ++before) {
          repeated = SameName(attributes_[before].name, name);
        }
      } else {
        repeated = !names_.insert(name).second;
      }
      if (repeated) m_.Fail(node, "attribute " + QuotedInput(name) + " is given twice");
      // Names without a prefix, and declarations, have no namespace.
      if (colon == std::string_view::npos || (colon == 5 && name.starts_with("xmlns:"))) continue;
      std::string_view uri = UriOf(node, name, true);
      std::string_view local = name.substr(colon + 1);
      if (few) {
        std::pair<std::string_view, std::string_view> key(uri, local);
        repeated = std::find(few_expanded_.begin(), few_expanded_.end(), key) !=
                   few_expanded_.end();
        few_expanded_.push_back(key);
      } else {
        repeated = !expanded_.insert(std::string(uri) + " " + std::string(local)).second;
      }
      if (repeated) {
        m_.Fail(node, "attribute " + QuotedInput(name) +
                          " is given twice, under two prefixes of one namespace");
      }
    }
  }

  BpmnModel& m_;
  std::vector<Binding> bindings_;
  std::vector<ResolvedName> resolved_;  // valid while `bindings_` stays as it is
  size_t last_resolved_ = 0;             // in `resolved_`, when below its size
  // The attribute names of the element checked, and the namespace and
  // local names of those with a prefix: in vectors for a few, in hash sets
  // for many.
  std::vector<AttributeName> attributes_;
  std::vector<std::pair<std::string_view, std::string_view>> few_expanded_;
  std::unordered_set<std::string_view> names_;
  std::unordered_set<std::string> expanded_;
};

void ParseText(BpmnModel& model) {
  // pugixml expands only the predefined and numeric entities and never
  // opens a DTD or an external entity; a DOCTYPE is refused outright so
  // that no file can even ask for one. The bytes are parsed as they are
  // (no conversion), so that every offset pugixml reports is an offset
  // into the file, which the writer edits in place.
  unsigned flags = pugi::parse_default | pugi::parse_doctype;
  pugi::xml_parse_result result = model.xml.load_buffer(
      model.text.data(), model.text.size(), flags, pugi::encoding_utf8);
  if (!result) {
    size_t at = static_cast<size_t>(result.offset);
    throw DocumentError(model.source_name,
                        "line " + std::to_string(model.Lines().LineOf(at)) + ", column " +
                            std::to_string(model.Lines().ColumnOf(at)),
                        std::string("not well-formed XML: ") + result.description());
  }
  for (pugi::xml_node child : model.xml.children()) {
    if (child.type() == pugi::node_doctype) {
      std::string name = child.value();
      name = name.substr(0, name.find_first_of(" \t\r\n["));
      throw DocumentError(model.source_name,
                          "line " + std::to_string(model.LineOf(child)) + ", <!DOCTYPE " +
                              name.substr(0, 40) + ">",
                          "a DOCTYPE is not accepted in a BPMN document");
    }
  }
  MarkupChecker markup(model);
  markup.Run();
  model.element_namespaces.reserve(markup.start_tags());
}

}  // namespace

pugi::xml_node ParseBpmnXml(BpmnModel& model) {
  CheckEncoding(model);
  ParseText(model);
  pugi::xml_node root = model.xml.document_element();
  if (!root) throw DocumentError(model.source_name, "", "the document has no root element");
  NamespaceChecker(model).Run(root);
  model.IndexElementNamespaces(root);
  if (LocalName(root.name()) != "definitions" || NamespaceOf(root) != kBpmnModelNamespace) {
    model.Fail(root, "not a BPMN 2.0 document: the root must be <definitions> in namespace " +
                         std::string(kBpmnModelNamespace));
  }
  return root;
}

std::string NameForStore(const BpmnModel& model, const std::string& value) {
  if (!model.latin1) return value;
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

}  // namespace kovdgm::host
