// Picture names checked before any work, and the pictures drawn after it.
#include "cli/picture_output.h"

#include <filesystem>
#include <system_error>

#include "cli/jobs.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

using host::PictureFormat;

std::string Expected(PictureFormat format) {
  return format == PictureFormat::kPng ? ".png" : ".svg";
}

// A device or pipe (/dev/null, /dev/stdout) takes a picture under any name,
// as SVG.
bool IsStream(const std::string& path) {
  // The error-code form keeps a failed lookup from throwing. A path that does not exist yet is no
  // stream, so its name has to tell the format.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_regular_file(status) &&
         !fs::is_directory(status);
}

// Returns silently when the name suits the option, otherwise throws a UsageError that says what to
// name the file. An empty `wanted` accepts either format, as render's -o does.
void CheckName(const std::string& option, const std::string& path,
               std::optional<PictureFormat> wanted) {
  std::optional<PictureFormat> named = host::PictureFormatOfName(path);
  // `--svg /dev/null` and `-o /dev/null` end here, while `--png /dev/null` goes on to be refused
  // below, since streams get SVG.
  if (!named && IsStream(path) && wanted != PictureFormat::kPng) return;
  // Tested ahead of the general cases so that `--png -` gets advice of its own.
  if (path == "-" && wanted == PictureFormat::kPng) {
    throw UsageError{option + " -: a PNG picture goes into a file; name it "
                              "FILE.png"};
  }
  if (!named) {
    throw UsageError{option + " " + path + ": pictures are drawn as SVG or PNG; " +
                     (wanted ? "name it FILE" + Expected(*wanted)
                             : std::string("name it FILE.svg or FILE.png"))};
  }
  // Both formats are known by now. `--svg a.png` gives "--svg a.png: --svg draws SVG; name it
  // FILE.svg or give --png for PNG".
  if (wanted && named != wanted) {
    throw UsageError{option + " " + path + ": " + option + " draws " +
                     (*wanted == PictureFormat::kPng ? "PNG" : "SVG") +
                     "; name it FILE" + Expected(*wanted) + " or give " +
                     (*wanted == PictureFormat::kPng ? "--svg" : "--png") +
                     " for " + (*named == PictureFormat::kPng ? "PNG" : "SVG")};
  }
}

void CheckSizes(const PictureOptions& pictures, bool png) {
  if (png || (!pictures.scale && !pictures.width)) return;
  throw UsageError{std::string(pictures.scale ? "--scale" : "--width") +
                   " sizes PNG pictures; there is none to draw"};
}

}  // namespace

// `--svg` alone with `--scale` is refused too, because only a PNG name counts as something to
// size.
void CheckPictureNames(const PictureOptions& pictures) {
  if (pictures.svg) CheckName("--svg", *pictures.svg, PictureFormat::kSvg);
  if (pictures.png) CheckName("--png", *pictures.png, PictureFormat::kPng);
  if (pictures.svg && pictures.png && *pictures.svg == *pictures.png) {
    throw UsageError{"--svg and --png name the same file"};
  }
  CheckSizes(pictures, pictures.png.has_value());
}

void CheckRenderName(const std::string& output, const PictureOptions& sizes) {
  CheckName("-o", output, std::nullopt);
  // CheckName has already refused unknown names, so one without a format here is a stream. That
  // counts as no PNG, and `-o /dev/null --width 800` is an error.
  CheckSizes(sizes, host::PictureFormatOfName(output) == PictureFormat::kPng);
}

void WritePictures(const host::Diagram& diagram, const PictureOptions& pictures,
                   const host::WriteOptions& write_options) {
  // The SVG gets an empty size, so `--scale` and `--width` change only the PNG when both pictures
  // are drawn.
  if (pictures.svg) {
    host::WritePictureFile(diagram, *pictures.svg, {}, write_options);
  }
  if (pictures.png) {
    host::WritePictureFile(diagram, *pictures.png, pictures.png_size(),
                           write_options);
  }
}

}  // namespace kovdgm::cli
