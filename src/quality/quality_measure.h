// The quality figures of a drawn diagram: what makes a picture hard to
// read, counted so that drawings can be compared and faults asserted away.
#pragma once

#include <cstdint>
#include <string>

#include "quality/drawn_diagram.h"

namespace kovdgm::quality {

// Distances below this many units count as touching: stored drawings are
// in whole or rounded units, and a flow that ends on a box's side must not
// count as running through it.
inline constexpr double kTolerance = 1.0;

struct QualityReport {
  // Pairs of symbols (groups left out) whose boxes overlap by more than
  // kTolerance both ways.
  int overlapping_symbols = 0;
  // Pairs of a flow and a symbol (groups left out) other than the flow's
  // own ends that one of its segments runs through: it enters the symbol's
  // box shrunk by kTolerance.
  int flows_through_symbols = 0;
  // Pairs of flows whose ends differ (a different origin or a different
  // destination; flows in opposite directions between the same two symbols
  // differ) that run on one line for more than kTolerance.
  int collinear_overlaps = 0;
  // Points where a segment of one flow crosses a segment of another: both
  // pass through the point strictly inside their length, at an angle.
  // Shared end points and T-junctions do not count.
  int crossings = 0;
  // Pairs of connections with two axis-parallel segments more than half a
  // unit and at most 6 apart, side by side for more than 10 units: they
  // read as one doubled line.
  int doubled_lines = 0;
  // The crossings between two sequence flows, the ones a reader follows.
  int sequence_crossings = 0;
  // Sequence flows whose destination's centre lies left of their origin's
  // by more than kTolerance: they read against the flow.
  int backward_flows = 0;
  // Turns along the flows' polylines (collinear and repeated points ignored).
  int bends = 0;
  // Flow segments that run along a side of a pool or lane frame, within
  // kTolerance of it, for more than kTolerance.
  int segments_on_borders = 0;
  // Flow segments that are neither horizontal nor vertical.
  int diagonal_segments = 0;
  // Labels overlapped by a symbol other than their owner or by another
  // label (each label counted once).
  int overlapped_labels = 0;
  // Labels that a flow other than their owner runs through (each counted
  // once).
  int labels_crossed_by_flows = 0;
  // Symbols with a lane (else a pool) whose box is not inside that frame;
  // an artifact clear of every lane and pool counts as in none.
  int symbols_outside_lane = 0;
  // Groups left undrawn because their members cannot be known (a document's
  // figure, not the drawing's: no fault of the layout).
  int groups_not_drawn = 0;
  // The extent of everything drawn.
  double width = 0;
  double height = 0;
  // How many sequence flows the diagram has, to set crossings against.
  int sequence_flows = 0;

  double area() const { return width * height; }
  // Overlaps, flows through symbols, collinear overlaps or crossings.
  bool HasFaults() const {
    return overlapping_symbols || flows_through_symbols || collinear_overlaps ||
           crossings;
  }
  bool operator==(const QualityReport&) const = default;
};

QualityReport MeasureQuality(const DrawnDiagram& diagram);

// True when `a` is the better drawing: fewer overlaps, then fewer flows
// through symbols, then fewer collinear overlaps, then fewer crossings of
// sequence flows, then fewer backward flows, then fewer crossings of the
// rest (message flows and associations), then fewer bends, then a smaller
// area.
bool IsBetter(const QualityReport& a, const QualityReport& b);

// "overlaps 0, through symbols 0, collinear 1, crossings 3 (sequence 2),
// backward 1, bends 12,
// on borders 0, diagonal 0, labels overlapped 0, labels crossed 1,
// outside lanes 0, area 840x360".
std::string Summary(const QualityReport& report);

}  // namespace kovdgm::quality
