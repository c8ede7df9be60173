// After the layout of a diagram: data objects, data stores and text
// annotations moved next to the symbol they are associated with.
#pragma once

#include <set>
#include <utility>
#include <vector>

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

// Text annotations that nothing ties (no association of the diagram names
// them, nor one the layout was not given: `associated` holds the symbols
// those name) belong to no place in the flow: the layout stacks them in a
// column below all pools or files them in a pool, whose band they make
// taller. In a diagram with pools, TakeOut takes them out of the diagram
// before it is closed up, and PutBack, after, puts each where the drawing
// has room anyway: right of a pool narrower than the drawing, inside the
// extent of everything else, kLooseGap clear of every pool, lane and symbol
// and out of the strip between the two ends of every message flow; places
// are tried top down, then left to right. One that finds no place goes in
// a row below everything else. The tied annotations that lie in no lane or
// pool (the column below) move up together to kLooseGap below the rest.
class LooseAnnotations {
 public:
  // `in_pools`: those filed in a pool too, else only those outside every
  // pool and lane.
  static LooseAnnotations TakeOut(Diagram& diagram, const std::set<int32_t>& associated,
                                  bool in_pools);
  void PutBack(Diagram& diagram) const;

 private:
  std::vector<std::pair<size_t, Symbol>> taken_;  // (index in the diagram, annotation)
};

inline constexpr double kLooseGap = 30;

}  // namespace kovdgm::host
