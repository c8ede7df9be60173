// A build without librsvg (the WebAssembly module): SVG pictures only, and a
// clear error for every PNG asked of it.
#include "picture/png_picture.h"

#include "store/document_error.h"

namespace kovdgm::host {

std::string RenderPngHere(const std::string& /*svg*/, const PngSize& /*size*/,
                          const std::string& name) {
  throw DocumentError(name, "",
                      "this build draws no PNG pictures (it has no librsvg); "
                      "draw SVG instead");
}

}  // namespace kovdgm::host
