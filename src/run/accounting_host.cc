// Forwarding every host call of a run, keeping account of refused writes
// and of open references.
#include "run/accounting_host.h"

#include <algorithm>

namespace kovdgm {

// Each call goes to the inner host first, and the bookkeeping follows from the status that comes
// back. A successful open puts an entry in open_, a close takes it out, and a refused property
// write looks its reference up there for the symbol id. These steps find their entry through
// PlaceOf, which relies on open_ staying in ascending order with one entry per reference.
// CloseOpenReferences then empties whatever is left.
std::vector<AccountingHost::OpenReference>::iterator AccountingHost::PlaceOf(
    int32_t reference) {
  // References usually grow, so the place is most often at the end.
  if (open_.empty() || open_.back().reference < reference) return open_.end();
  if (open_.back().reference == reference) return open_.end() - 1;
  // With 3, 5 and 9 open, 7 gives the place of 9, and inserting there keeps the order. Callers
  // must still compare the reference, since a place alone does not mean it is open.
  return std::lower_bound(open_.begin(), open_.end(), reference,
                          [](const OpenReference& open, int32_t r) {
                            return open.reference < r;
                          });
}

void AccountingHost::Remember(int32_t reference, int32_t diagram_id,
                              int32_t symbol_id) {
  auto place = PlaceOf(reference);
  // A reference handed out again while its entry is still listed overwrites that entry, so it is
  // closed once at the end, under the latest diagram.
  if (place != open_.end() && place->reference == reference) {
    *place = OpenReference{reference, diagram_id, symbol_id};
  } else {
    open_.insert(place, OpenReference{reference, diagram_id, symbol_id});
  }
}

void AccountingHost::CloseOpenReferences() noexcept {
  while (!open_.empty()) {
    // Copied and removed before the call, so a close that throws is not met again and the loop
    // ends.
    OpenReference open = open_.back();
    open_.pop_back();
    try {
      int32_t status = 0;
      inner_.CloseSymbol(open.diagram_id, open.reference, status);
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
  // Symbol id 0 here means a refused write through this reference is reported without its symbol.
  if (status == 0) Remember(reference, diagram_id, 0);
}

void AccountingHost::OpenSymbolById(int32_t diagram_id, int32_t id,
                                    int32_t& reference, int32_t& status) {
  inner_.OpenSymbolById(diagram_id, id, reference, status);
  if (status == 0) Remember(reference, diagram_id, id);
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
  // If the inner call throws, this point is not reached and no refusal is recorded.
  if (status == 0) return;
  auto open = PlaceOf(reference);
  bool known = open != open_.end() && open->reference == reference;
  refused_writes_.push_back(
      RefusedWrite{known ? open->symbol_id : 0, property_code, text, status});
}

// A close that throws leaves the reference on the list, so that the end of
// the run tries it once more.
void AccountingHost::CloseSymbol(int32_t diagram_id, int32_t reference,
                                 int32_t& status) {
  inner_.CloseSymbol(diagram_id, reference, status);
  // The entry goes whatever the status, so a refused close is not repeated at the end of the run.
  auto open = PlaceOf(reference);
  if (open != open_.end() && open->reference == reference) open_.erase(open);
}

void AccountingHost::RefreshDiagram(int32_t diagram_id, int32_t& status) {
  inner_.RefreshDiagram(diagram_id, status);
}

void AccountingHost::SaveDiagram(int32_t diagram_id, int32_t& flag,
                                 int32_t& status) {
  inner_.SaveDiagram(diagram_id, flag, status);
  // A save has no symbol or text, so kRefusedSave fills the property code's place to mark the
  // entry.
  if (status != 0) refused_writes_.push_back(RefusedWrite{0, kRefusedSave, "", status});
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
