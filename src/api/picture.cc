// Pictures of a Document's diagrams, through the SVG renderer; PNG drawn
// from the SVG.
#include "kovdgm/picture.h"

#include "api/document_access.h"
#include "picture/picture_content.h"
#include "picture/png_picture.h"
#include "picture/svg_renderer.h"

namespace kovdgm {
namespace {

// The document's diagrams as it writes them.
host::DiagramStore Drawn(const Document& document) {
  return DocumentAccess::File(document).AsWritten(DocumentAccess::Current(document));
}

}  // namespace

std::string RenderSvg(const Document& document, int32_t diagram) {
  DiagramOf(document, diagram);  // refuses a number the document lacks
  return host::RenderSvg(host::DiagramWithContent(Drawn(document), diagram));
}

void SaveSvg(const Document& document, int32_t diagram,
             const std::string& path) {
  DiagramOf(document, diagram);
  host::WriteSvgFile(host::DiagramWithContent(Drawn(document), diagram), path);
}

std::string RenderPng(const Document& document, int32_t diagram,
                      const PngSize& size) {
  // Drawn from the SVG picture this API draws, so that both show the same.
  const std::string svg = RenderSvg(document, diagram);
  return host::RenderPng(svg, host::PngSize{size.scale, size.width},
                         DocumentAccess::Name(document));
}

}  // namespace kovdgm
