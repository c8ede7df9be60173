// Forwarding every host call of a run, keeping account of refused writes
// and of open references.
#include "run/accounting_host.h"

namespace kovdgm {

void AccountingHost::CloseOpenReferences() noexcept {
  while (!open_.empty()) {
    auto last = std::prev(open_.end());
    OpenReference open = last->second;
    int32_t reference = last->first;
    open_.erase(last);
    try {
      int32_t status = 0;
      inner_.CloseSymbol(open.diagram_id, reference, status);
    } catch (...) {
      // Given up: the run is over and has its result already.
    }
  }
}

void AccountingHost::FindNextSymbol(int32_t diagram_id, int32_t previous,
                                    const std::string& name_filter,
                                    int32_t type_code, int32_t& found,
                                    int32_t& end) {
  inner_.FindNextSymbol(diagram_id, previous, name_filter, type_code, found,
                        end);
}

void AccountingHost::OpenSymbol(int32_t diagram_id, int32_t handle,
                                int32_t& reference, int32_t& status) {
  inner_.OpenSymbol(diagram_id, handle, reference, status);
  if (status == 0) open_[reference] = OpenReference{diagram_id, 0};
}

void AccountingHost::OpenSymbolById(int32_t diagram_id, int32_t id,
                                    int32_t& reference, int32_t& status) {
  inner_.OpenSymbolById(diagram_id, id, reference, status);
  if (status == 0) open_[reference] = OpenReference{diagram_id, id};
}

void AccountingHost::GetSymbolProperty(int32_t diagram_id, int32_t reference,
                                       int32_t property_code,
                                       std::string& buffer, int32_t length,
                                       int32_t& status) {
  inner_.GetSymbolProperty(diagram_id, reference, property_code, buffer,
                           length, status);
}

void AccountingHost::SetSymbolProperty(int32_t diagram_id, int32_t reference,
                                       int32_t property_code,
                                       const std::string& text,
                                       int32_t& status) {
  inner_.SetSymbolProperty(diagram_id, reference, property_code, text,
                           status);
  if (status == 0) return;
  auto open = open_.find(reference);
  refused_writes_.push_back(RefusedWrite{
      open == open_.end() ? 0 : open->second.symbol_id, property_code, text,
      status});
}

// A close that throws leaves the reference on the list, so that the end of
// the run tries it once more.
void AccountingHost::CloseSymbol(int32_t diagram_id, int32_t reference,
                                 int32_t& status) {
  inner_.CloseSymbol(diagram_id, reference, status);
  open_.erase(reference);
}

void AccountingHost::RefreshDiagram(int32_t diagram_id, int32_t& status) {
  inner_.RefreshDiagram(diagram_id, status);
}

void AccountingHost::SaveDiagram(int32_t diagram_id, int32_t& flag,
                                 int32_t& status) {
  inner_.SaveDiagram(diagram_id, flag, status);
}

void AccountingHost::FindNextRelated(int32_t previous, int32_t relation_code,
                                     int32_t item_id, int32_t& found,
                                     int32_t& end) {
  inner_.FindNextRelated(previous, relation_code, item_id, found, end);
}

void AccountingHost::IsDiagramModified(int32_t& flag) {
  inner_.IsDiagramModified(flag);
}

}  // namespace kovdgm
