// The drawing quality of a Document's diagrams, as `kovdgm check --json`
// reports it: overlaps, flows through symbols, crossings, bends and more.
#pragma once

#include <cstdint>
#include <string>

#include "kovdgm/document.h"
#include "kovdgm/export.h"

namespace kovdgm {

// The JSON text `kovdgm check --json` prints for `document` saved as it
// stands now (after LayOut: as it would be saved), byte for byte: the
// document's name, then one object of figures per diagram, every diagram
// when `diagram` is 0, else that one. Throws DocumentError when the document
// holds no diagram or not the one asked for.
KOVDGM_API std::string CheckJson(const Document& document, int32_t diagram = 0);

}  // namespace kovdgm
