// The label bounds the BPMN writer gives events and gateways, after their
// shapes have their final bounds.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// Fills `geometry.label` for the drawn events, boundary events and
// gateways whose label changes: a start symbol's label goes where the
// layout put it (its label position names the right and bottom edges);
// another label keeps its offset from a shape that moved; a new shape with
// a name, or a label whose shape had no bounds to keep an offset from, gets
// its label centred below the shape.
void PlaceLabels(const BpmnModel& model, const DiagramStore& laid_out, WrittenGeometry& geometry);

}  // namespace kovdgm::host
