// Encoding check, XML parse and root check of a BPMN file.
#include "bpmn/bpmn_xml_input.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/document_error.h"

namespace kovdgm::host {
namespace {

constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
constexpr char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";
// Deeper nesting is no diagram; refusing it keeps every later step's
// recursion shallow.
constexpr int kMaxDepth = 1000;

std::string DeclaredEncoding(const std::string& text) {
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

// Latin-1 names are converted for the store; the file's bytes are kept as
// they are for writing.
void CheckEncoding(BpmnModel& model) {
  const std::string& text = model.text;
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

bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// A name without a colon, as namespace prefixes and local names must be.
bool IsNcName(std::string_view name) {
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!IsNameChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsXmlCharacter(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// What the parser lets pass but XML forbids, found in the text itself:
// text or a second element outside the root element, references to
// entities that are not defined (no DTD is ever read, so only the five
// predefined ones are), character references to what is no character,
// '<' inside an attribute value, and control characters.
class MarkupChecker {
 public:
  explicit MarkupChecker(const BpmnModel& model) : m_(model), text_(model.text) {}

  void Run() {
    size_t i = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '<') {
        i = Markup(i);
      } else if (c == '&') {
        if (depth_ == 0) Fail(i, "text outside the root element");
        i = Reference(i);
      } else {
        if (depth_ == 0 && !IsXmlBlank(c)) Fail(i, "text outside the root element");
        Character(i);
        ++i;
      }
    }
  }

 private:
  [[noreturn]] void Fail(size_t at, const std::string& what) const {
    throw DocumentError(m_.source_name,
                        "line " + std::to_string(m_.lines.LineOf(at)) + ", column " +
                            std::to_string(m_.lines.ColumnOf(at)),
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
    char quote = 0;
    for (size_t i = at + 1; i < text_.size(); ++i) {
      char c = text_[i];
      if (quote != 0) {
        if (c == quote) {
          quote = 0;
        } else if (c == '<') {
          Fail(i, "'<' inside an attribute value (write &lt;)");
        } else if (c == '&') {
          i = Reference(i) - 1;
        } else {
          Character(i);
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        if (text_[i - 1] == '/') {
          if (depth_ == 0) root_done_ = true;
        } else if (++depth_ > kMaxDepth) {
          Fail(at, "elements nested more than " + std::to_string(kMaxDepth) + " deep");
        }
        return i + 1;
      }
    }
    return text_.size();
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
  const std::string& text_;
  int depth_ = 0;
  bool root_done_ = false;
};

// Namespaces used as XML requires: prefixes that are names, declared
// before use, bound to a namespace name, the reserved ones left alone; at
// most one colon in a name; no attribute twice.
class NamespaceChecker {
 public:
  explicit NamespaceChecker(const BpmnModel& model) : m_(model) {}

  void Run(const pugi::xml_node& root) {
    struct Frame {
      pugi::xml_node node;
      size_t bindings;  // how many bindings were in scope before it
    };
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
      Frame frame = stack.back();
      stack.pop_back();
      bindings_.resize(frame.bindings);
      Check(frame.node);
      size_t scope = bindings_.size();
      // Children go on in reverse, so that the first is checked first.
      for (pugi::xml_node child = frame.node.last_child(); child;
           child = child.previous_sibling()) {
        if (child.type() == pugi::node_element) stack.push_back({child, scope});
      }
    }
  }

 private:
  const std::string* Bound(std::string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->first == prefix) return &it->second;
    }
    return nullptr;
  }

  void Declare(const pugi::xml_node& node, std::string_view prefix, const std::string& uri) {
    std::string quoted = "\"" + std::string(prefix) + "\"";
    if (!prefix.empty() && !IsNcName(prefix)) {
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
      m_.Fail(node, "namespace prefix " + quoted + " is bound to an empty namespace name");
    }
    bindings_.emplace_back(std::string(prefix), uri);
  }

  // The namespace of a qualified name's prefix; "" for none.
  std::string_view UriOf(const pugi::xml_node& node, std::string_view name, bool attribute) const {
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
      if (!IsNcName(name)) m_.Fail(node, QuotedInput(name) + " is not a name");
      if (attribute) return "";
      const std::string* uri = Bound("");
      return uri ? std::string_view(*uri) : std::string_view();
    }
    std::string_view prefix = name.substr(0, colon), local = name.substr(colon + 1);
    if (!IsNcName(prefix) || !IsNcName(local)) {
      m_.Fail(node, QuotedInput(name) + " is not a name with a namespace prefix");
    }
    if (prefix == "xml") return kXmlNamespace;
    if (prefix == "xmlns") m_.Fail(node, QuotedInput(name) + " uses the reserved prefix xmlns");
    const std::string* uri = Bound(prefix);
    if (uri == nullptr) {
      m_.Fail(node, "namespace prefix " + QuotedInput(prefix) + " is not declared");
    }
    return *uri;
  }

  void Check(const pugi::xml_node& node) {
    for (pugi::xml_attribute attribute : node.attributes()) {
      std::string_view name = attribute.name();
      if (name == "xmlns") Declare(node, "", attribute.value());
      if (name.starts_with("xmlns:")) Declare(node, name.substr(6), attribute.value());
    }
    UriOf(node, node.name(), false);
    names_.clear();
    expanded_.clear();
    for (pugi::xml_attribute attribute : node.attributes()) {
      std::string_view name = attribute.name();
      if (!names_.insert(name).second) {
        m_.Fail(node, "attribute " + QuotedInput(name) + " is given twice");
      }
      if (name == "xmlns" || name.starts_with("xmlns:") || name.find(':') == name.npos) continue;
      std::string_view uri = UriOf(node, name, true);
      std::string_view local = name.substr(name.find(':') + 1);
      if (!expanded_.insert(std::string(uri) + " " + std::string(local)).second) {
        m_.Fail(node, "attribute " + QuotedInput(name) +
                          " is given twice, under two prefixes of one namespace");
      }
    }
  }

  const BpmnModel& m_;
  std::vector<std::pair<std::string, std::string>> bindings_;  // prefix, namespace name
  std::unordered_set<std::string_view> names_;  // attributes of the element checked
  std::unordered_set<std::string> expanded_;    // their namespace and local names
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
                        "line " + std::to_string(model.lines.LineOf(at)) + ", column " +
                            std::to_string(model.lines.ColumnOf(at)),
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
  MarkupChecker(model).Run();
}

}  // namespace

pugi::xml_node ParseBpmnXml(BpmnModel& model) {
  CheckEncoding(model);
  ParseText(model);
  pugi::xml_node root = model.xml.document_element();
  if (!root) throw DocumentError(model.source_name, "", "the document has no root element");
  NamespaceChecker(model).Run(root);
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
