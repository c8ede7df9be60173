// After the layout of a diagram: data objects, data stores and text
// annotations moved next to the symbol they are associated with.
#pragma once

#include "store/diagram_store.h"

namespace kovdgm::host {

// The layout files artifacts in the grid like any symbol, so that they
// stand in the flow's row or far from what they belong to. Each artifact
// (type 900) with an association to a symbol that is no artifact moves
// above or below that symbol (data objects and stores below first, text
// annotations above), or beside one of those places, inside the same lane
// (or pool) and clear of every other symbol, artifact and the names drawn
// under events, gateways and data; the first free place wins. Where a
// second associated symbol stands in the same row, the artifact is centred
// between the two. An artifact with no free place stays where it is.
// Symbols are taken in document order, so the result is the same every
// time.
void PlaceArtifactsBesideTheirElements(Diagram& diagram);

}  // namespace kovdgm::host
