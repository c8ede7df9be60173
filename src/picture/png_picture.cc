// PNG pictures drawn in this process: the SVG text handed to librsvg, drawn
// on a cairo image surface and encoded in memory.
#include "picture/png_picture.h"

#include <cmath>
#include <memory>

#include "picture/rsvg_library.h"
#include "store/document_error.h"

namespace kovdgm::host {
namespace {

// Frees through the loaded library's own calls.
struct GObjectFree {
  // The deleters carry the call table because these functions are found at run time, not linked.
  // The table is a static of LoadRsvgLibrary and outlives every object freed through it.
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

// Cairo hands over the encoded PNG in successive pieces; `closure` is the std::string that
// collects them in order.
cairo_status_t AppendBytes(void* closure, const unsigned char* data,
                           unsigned int length) {
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string RenderPngHere(const std::string& svg, const PngSize& size,
                          const std::string& name) {
  std::string why;
  const RsvgLibrary* calls = LoadRsvgLibrary(why);
  if (calls == nullptr) throw DocumentError(name, "", why);
  GError* error = nullptr;
  // Declared before the surface and the context, so it is released last: context, then surface,
  // then handle.
  std::unique_ptr<RsvgHandle, GObjectFree> handle(
      calls->handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                  svg.size(), &error),
      GObjectFree{calls});
  if (!handle) {
    // The message belongs to the GError, so it is copied before the error is freed.
    std::string reason = error != nullptr ? error->message : "unknown reason";
    if (error != nullptr) calls->error_free(error);
    throw DocumentError(name, "", "cannot read the picture to draw it: " + reason);
  }
  gdouble svg_width = 0, svg_height = 0;
  // A positive width is also what the division for the scale below depends on.
  if (!calls->get_intrinsic_size(handle.get(), &svg_width, &svg_height) ||
      svg_width <= 0 || svg_height <= 0) {
    throw DocumentError(name, "", "the picture has no size to draw");
  }
  double scale = size.scale.value_or(1.0);
  // A width overrides a scale when both are given: 400 for a picture 800 wide gives 0.5, which
  // then sets the height.
  if (size.width) scale = static_cast<double>(*size.width) / svg_width;
  // A width asked for is the width drawn: the scale's rounding error must not
  // add a column of pixels (400 / w * w can come out a hair above 400).
  constexpr double kRoundingSlack = 1e-6;
  // Partial pixels round up, so 100.2 becomes 101, while the slack keeps 400.0000001 at 400.
  const double width =
      size.width ? static_cast<double>(*size.width) : std::ceil(svg_width * scale - kRoundingSlack);
  const double height = std::ceil(svg_height * scale - kRoundingSlack);
  // Written as a negation so that a NaN, for which every comparison is false, is refused too.
  if (!(width >= 1 && height >= 1)) {
    throw DocumentError(name, "", "the picture would be smaller than a pixel");
  }
  // Both limits are needed: 32767 by 32767 passes the side limit but is over a billion pixels,
  // while 20000 by 10000 is exactly the most allowed. The casts to int below rely on this check.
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
  // Cairo reports a failed allocation through the surface's status, not by returning null.
  if (calls->surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw DocumentError(name, "", "cannot allocate the image");
  }
  std::unique_ptr<cairo_t, ContextFree> context(calls->create(surface.get()),
                                                ContextFree{calls});
  // The scale reaches librsvg only through this rectangle, into which it fits the whole document.
  RsvgRectangle viewport{0, 0, width, height};
  // `error` is still null here, as GLib requires of an error passed in, because a failed read has
  // already thrown.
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

}  // namespace kovdgm::host
