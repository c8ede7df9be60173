// The notation of a BPMN element as its picture needs it: the element's tag,
// its event definition, and the flags that change how it is drawn.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// The kind of the symbol `element` becomes.
SymbolKind SymbolKindOf(const BpmnElement& element);

}  // namespace kovdgm::host
