// Loads librsvg once, on the first PNG, and looks up the calls PNG drawing
// makes; cairo and GLib come with it as its own dependencies.
#include "picture/rsvg_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kovdgm::host {
namespace {

constexpr const char* kRsvgSoname = "librsvg-2.so.2";

// `Function` is deduced from the table's field, so the cast gives each symbol the type its header
// declares. `why` is written only on failure.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function,
             std::string& why) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    why = std::string(kRsvgSoname) + " has no " + name +
          " (librsvg 2.52 or later is needed)";
  }
  return function != nullptr;
}

bool Load(RsvgLibrary& calls, std::string& why) {
  // The loader is looked up rather than called by name: a dynamically
  // linked program finds the C library's; a statically linked one (the
  // kovdgm command, whose PNG pictures kovdgm-png draws) has none that could
  // load librsvg and its dependencies, and names none, so that its link
  // does not warn of one.
  auto load = reinterpret_cast<decltype(&dlopen)>(dlsym(RTLD_DEFAULT, "dlopen"));
  if (load == nullptr) {
    why = "this program is linked statically and cannot load " + std::string(kRsvgSoname) +
          " for PNG pictures";
    return false;
  }
  void* library = load(kRsvgSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    why = std::string("cannot load ") + kRsvgSoname + " (" +
          (reason != nullptr ? reason : "not found") +
          "); PNG pictures need librsvg, Debian package librsvg2-2";
    return false;
  }
  // The library stays loaded for the rest of the process.
  return Resolve(library, "rsvg_handle_new_from_data",
                 calls.handle_new_from_data, why) &&
         Resolve(library, "rsvg_handle_get_intrinsic_size_in_pixels",
                 calls.get_intrinsic_size, why) &&
         Resolve(library, "rsvg_handle_render_document", calls.render_document,
                 why) &&
         Resolve(library, "g_object_unref", calls.object_unref, why) &&
         Resolve(library, "g_error_free", calls.error_free, why) &&
         Resolve(library, "cairo_image_surface_create",
                 calls.image_surface_create, why) &&
         Resolve(library, "cairo_surface_status", calls.surface_status, why) &&
         Resolve(library, "cairo_surface_destroy", calls.surface_destroy,
                 why) &&
         Resolve(library, "cairo_create", calls.create, why) &&
         Resolve(library, "cairo_destroy", calls.destroy, why) &&
         Resolve(library, "cairo_surface_write_to_png_stream",
                 calls.write_to_png_stream, why);
}

}  // namespace

// Concurrent first callers wait in call_once until the one load ends. A failure is kept as well:
// later calls return nullptr with the same text and do not try again.
const RsvgLibrary* LoadRsvgLibrary(std::string& why) {
  static std::once_flag once;
  static RsvgLibrary calls;
  static bool loaded = false;
  static std::string failure;
  std::call_once(once, [] { loaded = Load(calls, failure); });
  // Overwrites what the caller had in `why`, leaving it empty after a successful load.
  why = failure;
  return loaded ? &calls : nullptr;
}

}  // namespace kovdgm::host
