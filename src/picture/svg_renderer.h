// Pictures of diagrams: one diagram as it stands, drawn as an SVG document
// so that a person can read the layout (frames, shapes, routes, names).
#pragma once

#include <string>

#include "store/diagram_store.h"
#include "store/file_io.h"

namespace kovdgm::host {

// Draws `diagram` in its own coordinates (one unit, one pixel): pools and
// lanes as frames with their names in a band at their left, each symbol kind
// with its own shape, connections routed orthogonally between the sides of
// their symbols, and names at their label positions or by their shapes.
// A label position, like a position, names the label's right and bottom
// edges. Connections whose origin or destination is missing, or is itself a
// connection, are left out. Names are XML-escaped; control characters and
// malformed UTF-8 become blanks and U+FFFD, so the output is always valid
// XML. The same diagram always gives the same bytes.
std::string RenderSvg(const Diagram& diagram);

// Saves RenderSvg(diagram) into `path` as WriteFileAtomically does ("-"
// writes standard output). Throws DocumentError when it cannot write.
void WriteSvgFile(const Diagram& diagram, const std::string& path,
                  const WriteOptions& options = {});

}  // namespace kovdgm::host
