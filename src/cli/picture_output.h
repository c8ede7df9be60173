// The pictures a command draws: --svg and --png of layout, -o of render.
// A picture's name must say SVG or PNG; the size options apply to PNG.
#pragma once

#include <optional>
#include <string>

#include "document/engine.h"

namespace kovdgm::cli {

// What the picture options say: where to draw and how large a PNG is.
struct PictureOptions {
  std::optional<std::string> svg;
  std::optional<std::string> png;
  std::optional<double> scale;
  std::optional<int> width;

  bool any() const { return svg || png; }
  host::PngSize png_size() const { return {scale, width}; }
};

// UsageError for a name that does not end as `option` asks (".svg" for
// --svg, ".png" for --png, either for render's -o; "-" is SVG on standard
// output), and for --scale or --width without a PNG to size.
void CheckPictureNames(const PictureOptions& pictures);
void CheckRenderName(const std::string& output, const PictureOptions& sizes);

// Draws `diagram` into each picture the options name.
void WritePictures(const host::Diagram& diagram, const PictureOptions& pictures,
                   const host::WriteOptions& write_options);

}  // namespace kovdgm::cli
