// Document: the public face of a DocumentFile and the store as it stands.
#include "kovdgm/document.h"

#include <utility>

#include "api/document_access.h"
#include "core/numbers.h"
#include "kovdgm/host_model.h"

namespace kovdgm {
namespace {

// A missing format stays missing, which lets ChooseFormat in Load see that the caller made no
// choice; any value other than kJson becomes "bpmn".
std::optional<std::string> FormatOption(
    const std::optional<DocumentFormat>& format) {
  if (!format) return std::nullopt;
  return *format == DocumentFormat::kJson ? "json" : "bpmn";
}

}  // namespace

std::optional<DocumentFormat> FormatOfFileName(const std::string& path) {
  return host::FormatOfName(path);
}

// The move operations and destructor are defined here because the unique_ptr can only delete Impl
// where its full definition is visible. A moved-from Document holds a null impl_, so the accessors
// below must not be called on it until it is assigned again.
Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::Load(const std::string& path,
                        std::optional<DocumentFormat> format) {
  host::DocumentFormat chosen = host::ChooseFormat(path, FormatOption(format));
  host::DocumentFile file = host::DocumentFile::Load(path, chosen);
  // Starts the working state as its own copy of the loaded store. This has to come before the file
  // is moved into Impl.
  host::DiagramStore current = file.store();
  std::string name = path == "-" ? "standard input" : path;
  return Document(std::make_unique<Impl>(
      Impl{std::move(file), std::move(current), std::move(name)}));
}

Document Document::Parse(const std::string& text, DocumentFormat format,
                         const std::string& name) {
  host::DocumentFile file =
      host::DocumentFile::Parse(text, name, format);
  host::DiagramStore current = file.store();
  return Document(
      std::make_unique<Impl>(Impl{std::move(file), std::move(current), name}));
}

DocumentFormat Document::format() const {
  return impl_->file.format();
}

const std::string& Document::name() const { return impl_->name; }

// Sorts each symbol into exactly one count: a diagram with one pool, two lanes, three other shapes
// and two connections reports symbol_count 3, not 8.
std::vector<DiagramInfo> Document::diagrams() const {
  std::vector<DiagramInfo> list;
  for (const host::Diagram& diagram : impl_->current.diagrams()) {
    DiagramInfo info{diagram.number, diagram.name, diagram.modified};
    for (const host::Symbol& symbol : diagram.symbols) {
      if (host::IsConnectionType(symbol.type)) {
        ++info.connection_count;
      } else if (symbol.type == kTypePool) {
        ++info.pool_count;
      } else if (symbol.type == kTypeSwimlane) {
        ++info.lane_count;
      } else {
        ++info.symbol_count;
      }
    }
    list.push_back(std::move(info));
  }
  return list;
}

const std::vector<std::string>& Document::warnings() const {
  return impl_->file.warnings();
}

// Passes the current store along with the file, so the text carries the geometry as it stands now
// rather than as loaded.
std::string Document::Serialize() const {
  return impl_->file.Serialize(impl_->current);
}

void Document::Save(const std::string& path) const {
  impl_->file.Save(impl_->current, path);
}

// The reference points into the document's own store, so it must not be used after that store is
// replaced or destroyed.
const host::Diagram& DiagramOf(const Document& document, int32_t number) {
  const host::DiagramStore& store = DocumentAccess::Current(document);
  if (const host::Diagram* diagram = store.FindDiagram(number)) {
    return *diagram;
  }
  std::string numbers;
  for (const host::Diagram& diagram : store.diagrams()) {
    // The separator goes before every number but the first: asking for 3 when the store holds 1
    // and 4 ends in "there is no diagram 3 (it has 1, 4)".
    numbers += (numbers.empty() ? "" : ", ") + DecimalText(diagram.number);
  }
  throw DocumentError(DocumentAccess::Name(document), "",
                      "there is no diagram " + DecimalText(number) +
                          (numbers.empty() ? " (it holds none)"
                                           : " (it has " + numbers + ")"));
}

}  // namespace kovdgm
