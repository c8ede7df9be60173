// The canvas the layout computes on: the range that its whole numbers
// (positions, sizes, sums, counts, rows and columns), its lists and its
// record and thread texts are held to. The steps are made for 16 bits; the
// wide canvas runs the very same steps in 32 bits, so a layout that fits 16
// bits comes out the same on both.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kovdgm {

// A whole number of the layout. Held in 32 bits; the checked helpers keep
// it within the canvas in force.
using Coord = int32_t;

enum class Canvas { k16Bit, k32Bit };

// The calling thread's canvas: 16 bits unless a CanvasScope is open on it,
// so that a caller of the layout gets the steps' own range by default.
Canvas CanvasInForce();

// The canvas in force: 16 or 32, and its least and greatest value.
int CanvasBits();
Coord CanvasMin();
Coord CanvasMax();

// The most entries a list and the most characters a record or a thread
// text may hold on the canvas in force: its greatest value (positions in
// them are canvas values).
inline size_t CanvasLength() { return static_cast<size_t>(CanvasMax()); }

// True when `value` lies within the canvas in force.
inline bool FitsCanvas(int64_t value) {
  return value >= CanvasMin() && value <= CanvasMax();
}

// Puts `canvas` in force on the calling thread for the scope's lifetime and
// restores the one before it. Each thread has its own: layouts on several
// threads at once each keep theirs.
class CanvasScope {
 public:
  explicit CanvasScope(Canvas canvas);
  ~CanvasScope();
  CanvasScope(const CanvasScope&) = delete;
  CanvasScope& operator=(const CanvasScope&) = delete;

 private:
  Canvas before_;
};

}  // namespace kovdgm
