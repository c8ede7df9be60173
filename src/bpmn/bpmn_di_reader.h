// Reading the diagram interchange (DI) of a BPMN file: its planes, and the
// shapes and edges on each with the bounds of every shape.
#pragma once

#include <pugixml.hpp>

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Fills `model.planes`, `model.di` and `model.shape_at` from the
// BPMNDiagram children of `root` (one plane each). Throws DocumentError for
// shape or label bounds and waypoints that are not decimal numbers (see
// DecimalNumber), and for bounds of a negative size; a plane for an unknown
// element and a duplicate DI id are warnings.
void ReadDiagramInterchange(BpmnModel& model, const pugi::xml_node& root);

}  // namespace kovdgm::host
