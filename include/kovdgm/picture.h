// Pictures of a document's diagrams as SVG: frames, shapes, routed
// connections and names, one unit one pixel. The same diagram always gives
// the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "kovdgm/document.h"
#include "kovdgm/export.h"

namespace kovdgm {

// The SVG text of diagram `diagram` as it stands now. Throws DocumentError
// when the document has no such diagram.
KOVDGM_API std::string RenderSvg(const Document& document, int32_t diagram);
// Writes RenderSvg to `path` through a temporary file ("-": standard
// output). Throws DocumentError when there is no such diagram or it cannot
// write.
KOVDGM_API void SaveSvg(const Document& document, int32_t diagram,
                        const std::string& path);

}  // namespace kovdgm
