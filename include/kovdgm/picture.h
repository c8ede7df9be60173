// Pictures of a document's diagrams as SVG: frames, shapes, routed
// connections and names, one unit one pixel; and as PNG, drawn from the SVG
// through librsvg. The same diagram always gives the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kovdgm/document.h"
#include "kovdgm/export.h"

namespace kovdgm {

// Threads: these may be called from any thread, for a Document that no
// other thread uses meanwhile.

// The SVG text of diagram `diagram` as it stands now, drawn as Serialize
// writes it (a BPMN document's pools apart, groups fitted around what they
// frame, as the written file shows them). Throws DocumentError
// when the document has no such diagram (the message names the numbers it
// has).
KOVDGM_API std::string RenderSvg(const Document& document, int32_t diagram);
// Writes RenderSvg to `path` through a temporary file ("-": standard
// output). Throws DocumentError when there is no such diagram or it cannot
// write.
KOVDGM_API void SaveSvg(const Document& document, int32_t diagram,
                        const std::string& path);

// How large a PNG picture is drawn: `width` pixels wide (the height
// follows), else `scale` pixels per unit, else one pixel per unit.
struct PngSize {
  std::optional<double> scale;
  std::optional<int> width;
};

// The PNG bytes of diagram `diagram` as it stands now. Throws DocumentError
// when the document has no such diagram, when librsvg cannot be loaded (it
// is loaded on the first PNG; a build without it draws SVG only), or when the
// picture would be empty or larger than 32,767 pixels a side or 200 million
// in all.
KOVDGM_API std::string RenderPng(const Document& document, int32_t diagram,
                                 const PngSize& size = {});

}  // namespace kovdgm
