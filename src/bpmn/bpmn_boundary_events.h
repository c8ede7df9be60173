// A step of placing the shapes of a laid-out BPMN diagram: the boundary
// events that the file does not draw, on the borders of their activities.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"

namespace kovdgm::host {

// Places every undrawn boundary event of an activity that has its final
// box: in document order along the activity's bottom border from its left
// corner, kBoundaryEventGap apart, and the rest along its top border. An
// activity whose events do not fit on both borders is widened about its
// centre as far as the nodes beside it and its lane or pool allow (an
// expanded sub-process keeps its width); events that still do not fit go
// on along the first border, past the corner. Where an event on the bottom border would reach below
// the activity's lane or pool, the activity's events go on its top border
// first. Requires: the activities' boxes are final.
void SpreadBoundaryEvents(const BpmnModel& model, WrittenGeometry& geometry);

// The box of the `k`-th (from 0) undrawn event of an activity drawn at
// `activity`, as SpreadBoundaryEvents places it.
Box BoundaryEventBox(const Box& activity, size_t k, bool bottom_first);

inline constexpr double kBoundaryEventGap = 10;

}  // namespace kovdgm::host
