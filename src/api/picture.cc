// Pictures of a Document's diagrams, through the SVG renderer.
#include "kovdgm/picture.h"

#include "api/document_access.h"
#include "picture/svg_renderer.h"

namespace kovdgm {

std::string RenderSvg(const Document& document, int32_t diagram) {
  return host::RenderSvg(DiagramOf(document, diagram));
}

void SaveSvg(const Document& document, int32_t diagram,
             const std::string& path) {
  host::WriteSvgFile(DiagramOf(document, diagram), path);
}

}  // namespace kovdgm
