// Pictures by name: the format a picture's name asks for, what draws PNG
// pictures, and a diagram drawn into a file in either format.
#include "picture/png_picture.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "picture/svg_renderer.h"
#include "store/file_io.h"

namespace kovdgm::host {
namespace {

// Takes what follows the last dot of the last path component, so "out/Plan.PNG" gives "png". A dot
// before the last slash belongs to a directory: "v1.2/plan" gives "", as do a name without a dot
// and one that ends in a dot.
std::string LowerSuffix(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  std::string suffix = path.substr(dot + 1);
  // tolower is undefined for negative values, hence the lambda's unsigned char for bytes above
  // 127.
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix;
}

// Holds a callable drawer from the start, and SetPngDrawer keeps it non-null, so RenderPng calls
// it unchecked.
std::atomic<PngDrawer> drawer{RenderPngHere};

}  // namespace

std::optional<PictureFormat> PictureFormatOfName(const std::string& path) {
  if (path == "-") return PictureFormat::kSvg;
  const std::string suffix = LowerSuffix(path);
  if (suffix == "svg") return PictureFormat::kSvg;
  if (suffix == "png") return PictureFormat::kPng;
  return std::nullopt;
}

std::string RenderPng(const std::string& svg, const PngSize& size,
                      const std::string& name) {
  return drawer.load()(svg, size, name);
}

void SetPngDrawer(PngDrawer chosen) {
  drawer.store(chosen != nullptr ? chosen : RenderPngHere);
}

void WritePictureFile(const Diagram& diagram, const std::string& path,
                      const PngSize& size, const WriteOptions& options) {
  std::string svg = RenderSvg(diagram);
  // An empty result compares unequal to kPng, so an unknown suffix falls through to SVG. RenderPng
  // runs before the write begins, so if it throws, nothing has been written to `path`.
  if (PictureFormatOfName(path) == PictureFormat::kPng) {
    WriteFileAtomically(path, RenderPng(svg, size, path), options);
  } else {
    WriteFileAtomically(path, svg, options);
  }
}

}  // namespace kovdgm::host
