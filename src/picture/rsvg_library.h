// librsvg and the cairo calls that PNG pictures need, loaded when the first
// PNG is drawn: linking them would load some fifty libraries at the start of
// every command, most of which never draws a PNG.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

namespace kovdgm::host {

struct RsvgLibrary {
  decltype(&rsvg_handle_new_from_data) handle_new_from_data;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) get_intrinsic_size;
  decltype(&rsvg_handle_render_document) render_document;
  decltype(&g_object_unref) object_unref;
  decltype(&g_error_free) error_free;
  decltype(&cairo_image_surface_create) image_surface_create;
  decltype(&cairo_surface_status) surface_status;
  decltype(&cairo_surface_destroy) surface_destroy;
  decltype(&cairo_create) create;
  decltype(&cairo_destroy) destroy;
  decltype(&cairo_surface_write_to_png_stream) write_to_png_stream;
};

// The library's calls, loaded once per process (librsvg-2.so.2 by its
// soname, through the system's usual library search). nullptr when it cannot
// be loaded; `why` then says what is missing and which package holds it.
const RsvgLibrary* LoadRsvgLibrary(std::string& why);

}  // namespace kovdgm::host
