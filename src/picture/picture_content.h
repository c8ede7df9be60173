// What one picture of a document shows: a diagram with the content of the
// expanded sub-processes drawn in it, as the viewers show a plane.
#pragma once

#include <cstdint>

#include "store/diagram_store.h"

namespace kovdgm::host {

// Diagram `number` of `store` with the symbols of every diagram drawn
// inside one of its symbols (and inside theirs, at any depth) appended, in
// diagram order. Ids are unique across a document, so the merged symbols
// keep theirs. Requires: `store` has diagram `number`.
Diagram DiagramWithContent(const DiagramStore& store, int32_t number);

}  // namespace kovdgm::host
