// A step of writing a laid-out BPMN diagram, after the shapes have their
// bounds and before the edges are routed: pools apart from each other.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"

namespace kovdgm::host {

// The layout stacks pools edge to edge, so that two pools read as one pool
// with more lanes. On every plane whose pools were laid out, each pool and
// everything drawn from its top down moves down until it stands at least
// kPoolGap below the pool above it; a group reaching from one pool into a
// lower one grows by the difference, any other shape moves with its top.
// What moves is `moved`.
void SpacePools(const BpmnModel& model, WrittenGeometry& geometry);

inline constexpr double kPoolGap = 30;

}  // namespace kovdgm::host
