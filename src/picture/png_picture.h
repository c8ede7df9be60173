// Pictures as PNG: the SVG picture rasterised through librsvg, at a scale or
// a width, so that people who would rather not open SVG get an image.
#pragma once

#include <optional>
#include <string>

#include "store/diagram_store.h"
#include "store/file_io.h"

namespace kovdgm::host {

// How large a PNG is drawn: `width` pixels wide (the height follows), or
// `scale` pixels per diagram unit; neither gives one pixel per unit.
struct PngSize {
  std::optional<double> scale;
  std::optional<int> width;
};

// The PNG bytes of `svg` (an SVG document as RenderSvg writes it). Throws
// DocumentError, naming `name`, when librsvg cannot read or draw it or the
// image would be empty or larger than kMostPngPixels. Drawn by the
// PngDrawer set, by default RenderPngHere.
std::string RenderPng(const std::string& svg, const PngSize& size,
                      const std::string& name);

// RenderPng drawn in this process, through librsvg loaded into it.
std::string RenderPngHere(const std::string& svg, const PngSize& size,
                          const std::string& name);

// What draws RenderPng's pictures. A program that cannot load libraries (a
// statically linked one) sets a drawer that has another process draw them;
// it is set before any picture is drawn. nullptr sets RenderPngHere again.
using PngDrawer = std::string (*)(const std::string& svg, const PngSize& size,
                                  const std::string& name);
void SetPngDrawer(PngDrawer drawer);

// The largest image drawn (width times height), so that a mistyped --scale
// cannot ask for gigabytes.
inline constexpr double kMostPngPixels = 200.0 * 1000 * 1000;

// The picture formats by file name.
enum class PictureFormat { kSvg, kPng };

// The format a picture's name asks for: ".svg" or ".png" (any case), and "-"
// (standard output) is SVG. Nothing for any other name.
std::optional<PictureFormat> PictureFormatOfName(const std::string& path);

// Draws `diagram` into `path` in the format its name asks for (SVG for a name
// PictureFormatOfName does not know), saved as WriteFileAtomically saves.
// Throws DocumentError when it cannot draw or write.
void WritePictureFile(const Diagram& diagram, const std::string& path,
                      const PngSize& size = {},
                      const WriteOptions& options = {});

}  // namespace kovdgm::host
