// BpmnDocument: the reader, the writer and the id map behind one value.
#include "bpmn/bpmn_document.h"

#include "kovdgm/host_model.h"

#include "bpmn/bpmn_reader.h"
#include "bpmn/bpmn_writer.h"
#include "bpmn/bpmn_written_store.h"
#include "store/file_io.h"

namespace kovdgm::host {

// Copies of a document share this one const model, so copying is cheap and the text is not
// duplicated.
BpmnDocument::BpmnDocument(std::shared_ptr<const BpmnModel> model)
    : model_(std::move(model)) {}

BpmnDocument BpmnDocument::Parse(std::string xml_text, const std::string& source_name) {
  return BpmnDocument(ReadBpmnModel(std::move(xml_text), source_name));
}

void BpmnDocument::Check(const std::string& xml_text, const std::string& source_name) {
  CheckBpmnText(xml_text, source_name);
}

BpmnDocument BpmnDocument::Load(const std::string& path) {
  return Parse(ReadWholeFile(path), path);
}

// The reference points into the shared model, so it is valid only while something still holds that
// model.
const DiagramStore& BpmnDocument::store() const { return model_->store; }

const std::vector<std::string>& BpmnDocument::warnings() const {
  return model_->warnings;
}

std::string BpmnDocument::Write(const DiagramStore& laid_out) const {
  return WriteBpmnText(*model_, laid_out);
}

DiagramStore BpmnDocument::WrittenStore(const DiagramStore& laid_out) const {
  // The host:: prefix is needed: inside the class the plain name finds this member, not the free
  // function.
  return host::WrittenStore(*model_, laid_out);
}

std::string BpmnDocument::ElementId(int32_t symbol_id) const {
  const BpmnElement* element = model_->ElementByStoreId(symbol_id);
  return element == nullptr ? "" : element->id;
}

std::set<int32_t> BpmnDocument::AssociatedSymbols() const {
  std::set<int32_t> named;
  for (const BpmnElement& element : model_->elements) {
    if (element.type != kTypeAssociation) continue;
    // Each end is an index into the elements, skipped when negative. An end whose store_id is 0 is
    // left out too, and one that several associations name enters the set once.
    for (int end : {element.source, element.target}) {
      if (end < 0) continue;
      const int32_t id = model_->elements[static_cast<size_t>(end)].store_id;
      if (id != 0) named.insert(id);
    }
  }
  return named;
}

int32_t BpmnDocument::SymbolId(const std::string& element_id) const {
  int index = model_->FindElement(element_id);
  // An unknown text id and a known element without a store id both give 0, so a caller cannot tell
  // them apart.
  return index < 0 ? 0 : model_->elements[static_cast<size_t>(index)].store_id;
}

}  // namespace kovdgm::host
