// Lookups in the in-memory diagrams of a document.
#include "store/diagram_store.h"

#include "kovdgm/host_model.h"

namespace kovdgm::host {

// Scans in document order and returns the first match. The pointer goes into the symbols vector,
// so adding or removing symbols can invalidate it.
Symbol* Diagram::FindSymbol(int32_t id) {
  for (Symbol& symbol : symbols) {
    if (symbol.id == id) return &symbol;
  }
  return nullptr;
}

const Symbol* Diagram::FindSymbol(int32_t id) const {
  for (const Symbol& symbol : symbols) {
    if (symbol.id == id) return &symbol;
  }
  return nullptr;
}

bool IsConnectionType(int32_t type) {
  return type == kTypeSequenceConnection || type == kTypeMessageConnection ||
         type == kTypeAssociation;
}

// Tries the slot the number suggests, so 3 looks at index 2, and trusts it only if the diagram
// there carries that number. Otherwise, as for zero or negative numbers, it scans them all.
Diagram* DiagramStore::FindDiagram(int32_t number) {
  // Documents mostly number their diagrams 1, 2, 3 ... in order.
  if (number >= 1 && static_cast<size_t>(number) <= diagrams_.size() &&
      diagrams_[static_cast<size_t>(number - 1)].number == number) {
    return &diagrams_[static_cast<size_t>(number - 1)];
  }
  for (Diagram& diagram : diagrams_) {
    if (diagram.number == number) return &diagram;
  }
  return nullptr;
}

const Diagram* DiagramStore::FindDiagram(int32_t number) const {
  // Casting const away relies on the other overload changing nothing.
  return const_cast<DiagramStore*>(this)->FindDiagram(number);
}

}  // namespace kovdgm::host
