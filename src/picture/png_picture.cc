// PNG pictures: the SVG text handed to librsvg, drawn on a cairo image
// surface and encoded in memory, then written like every other output.
#include "picture/png_picture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <memory>

#include "picture/rsvg_library.h"
#include "picture/svg_renderer.h"
#include "store/document_error.h"
#include "store/file_io.h"

namespace kovdgm::host {
namespace {

// Frees through the loaded library's own calls.
struct GObjectFree {
  const RsvgLibrary* calls;
  void operator()(void* object) const { calls->object_unref(object); }
};
struct SurfaceFree {
  const RsvgLibrary* calls;
  void operator()(cairo_surface_t* surface) const {
    calls->surface_destroy(surface);
  }
};
struct ContextFree {
  const RsvgLibrary* calls;
  void operator()(cairo_t* context) const { calls->destroy(context); }
};

cairo_status_t AppendBytes(void* closure, const unsigned char* data,
                           unsigned int length) {
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string LowerSuffix(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  std::string suffix = path.substr(dot + 1);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix;
}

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

std::string RenderPngHere(const std::string& svg, const PngSize& size,
                          const std::string& name) {
  std::string why;
  const RsvgLibrary* calls = LoadRsvgLibrary(why);
  if (calls == nullptr) throw DocumentError(name, "", why);
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectFree> handle(
      calls->handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                  svg.size(), &error),
      GObjectFree{calls});
  if (!handle) {
    std::string reason = error != nullptr ? error->message : "unknown reason";
    if (error != nullptr) calls->error_free(error);
    throw DocumentError(name, "", "cannot read the picture to draw it: " + reason);
  }
  gdouble svg_width = 0, svg_height = 0;
  if (!calls->get_intrinsic_size(handle.get(), &svg_width, &svg_height) ||
      svg_width <= 0 || svg_height <= 0) {
    throw DocumentError(name, "", "the picture has no size to draw");
  }
  double scale = size.scale.value_or(1.0);
  if (size.width) scale = static_cast<double>(*size.width) / svg_width;
  const double width = std::ceil(svg_width * scale);
  const double height = std::ceil(svg_height * scale);
  if (!(width >= 1 && height >= 1)) {
    throw DocumentError(name, "", "the picture would be smaller than a pixel");
  }
  if (width * height > kMostPngPixels || width > 32767 || height > 32767) {
    throw DocumentError(name, "",
                        "the picture would be " + std::to_string(int64_t(width)) +
                            " by " + std::to_string(int64_t(height)) +
                            " pixels, more than a PNG of this command may "
                            "hold (32767 a side, 200 million in all); give "
                            "a smaller --scale or --width");
  }
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      calls->image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                  static_cast<int>(height)),
      SurfaceFree{calls});
  if (calls->surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw DocumentError(name, "", "cannot allocate the image");
  }
  std::unique_ptr<cairo_t, ContextFree> context(calls->create(surface.get()),
                                                ContextFree{calls});
  RsvgRectangle viewport{0, 0, width, height};
  if (!calls->render_document(handle.get(), context.get(), &viewport,
                              &error)) {
    std::string reason = error != nullptr ? error->message : "unknown reason";
    if (error != nullptr) calls->error_free(error);
    throw DocumentError(name, "", "cannot draw the picture: " + reason);
  }
  std::string png;
  if (calls->write_to_png_stream(surface.get(), AppendBytes, &png) !=
      CAIRO_STATUS_SUCCESS) {
    throw DocumentError(name, "", "cannot encode the picture as PNG");
  }
  return png;
}

void WritePictureFile(const Diagram& diagram, const std::string& path,
                      const PngSize& size, const WriteOptions& options) {
  std::string svg = RenderSvg(diagram);
  if (PictureFormatOfName(path) == PictureFormat::kPng) {
    WriteFileAtomically(path, RenderPng(svg, size, path), options);
  } else {
    WriteFileAtomically(path, svg, options);
  }
}

}  // namespace kovdgm::host
