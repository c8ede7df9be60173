// The calling thread's canvas and its bounds.
#include "core/canvas.h"

#include <limits>

namespace kovdgm {
namespace {

// One variable per thread, so no lock is needed; a new thread starts on 16 bits whatever its
// creator has in force.
thread_local Canvas canvas_in_force = Canvas::k16Bit;

}  // namespace

Canvas CanvasInForce() { return canvas_in_force; }

int CanvasBits() { return canvas_in_force == Canvas::k16Bit ? 16 : 32; }

// -32768 on the 16-bit canvas.
Coord CanvasMin() {
  return canvas_in_force == Canvas::k16Bit
             ? std::numeric_limits<int16_t>::min()
             : std::numeric_limits<int32_t>::min();
}

Coord CanvasMax() {
  return canvas_in_force == Canvas::k16Bit
             ? std::numeric_limits<int16_t>::max()
             : std::numeric_limits<int32_t>::max();
}

// The old canvas is saved before the body replaces it.
CanvasScope::CanvasScope(Canvas canvas) : before_(canvas_in_force) {
  canvas_in_force = canvas;
}

// Also runs when an exception leaves the scope.
CanvasScope::~CanvasScope() { canvas_in_force = before_; }

}  // namespace kovdgm
