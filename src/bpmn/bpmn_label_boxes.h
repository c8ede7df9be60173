// The label bounds the BPMN writer gives events and gateways, after their
// shapes have their final bounds and the router has placed their names.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_shape_boxes.h"
#include "bpmn/bpmn_written_geometry.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// Fills `geometry.label` for the drawn events, boundary events and
// gateways that moved: where the router placed the name (`placed_label`,
// the place the pictures draw it too); without one, an old label keeps its
// offset from its shape, and a new shape with a name gets its label
// centred below it. Requires: the edge step has filled `placed_label`.
void PlaceLabels(const BpmnModel& model, const LaidOutSymbols& laid_out, WrittenGeometry& geometry);

}  // namespace kovdgm::host
