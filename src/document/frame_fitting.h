// Diagrams drawn inside a symbol (an expanded sub-process's content, say):
// the frame sized to its content after a layout, and the content moved into
// its frame wherever the frame went.
#ifndef KOVDGM_DOCUMENT_FRAME_FITTING_H_
#define KOVDGM_DOCUMENT_FRAME_FITTING_H_

#include <cstdint>
#include <set>

#include "store/diagram_store.h"

namespace kovdgm::host {

// `value` held to the canvas the document is laid out on.
int32_t OnCanvas(int64_t value);

// How many frames hold a diagram: 0 for one drawn inside no symbol. A
// chain that comes back to where it started counts no further.
int Depth(const DiagramStore& store, const Diagram& diagram);

// Sizes the symbol diagram `number` is drawn inside to the diagram's content.
void FitFrame(DiagramStore& store, int32_t number);

// Moves the content of every diagram drawn inside a symbol into it,
// outermost first: a diagram in `laid_out` to its frame's top left, any
// other as far as its frame moved from `before`.
void PlaceContentInFrames(const DiagramStore& before, DiagramStore& after,
                          const std::set<int32_t>& laid_out);

}  // namespace kovdgm::host

#endif  // KOVDGM_DOCUMENT_FRAME_FITTING_H_
