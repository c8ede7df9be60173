// Encoding check, XML parse and root check of a BPMN file.
#include "bpmn/bpmn_xml_input.h"

#include <cctype>

#include "store/document_error.h"

namespace kovdgm::host {
namespace {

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
      model.Fail(child, "a DOCTYPE is not accepted in a BPMN document");
    }
  }
}

}  // namespace

pugi::xml_node ParseBpmnXml(BpmnModel& model) {
  CheckEncoding(model);
  ParseText(model);
  pugi::xml_node root = model.xml.document_element();
  if (!root) throw DocumentError(model.source_name, "", "the document has no root element");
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
