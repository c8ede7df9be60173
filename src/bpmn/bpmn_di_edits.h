// The last step of writing a laid-out BPMN diagram: the byte edits that put
// the new bounds, labels and waypoints into the file's text.
#pragma once

#include <string>

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"

namespace kovdgm::host {

// The model's text with `geometry` written into its DI: new values in the
// bounds of moved shapes and labels, new waypoints (and a moved label) for
// rerouted edges, and new BPMNShape and BPMNEdge elements for what the file
// does not draw, appended to their plane or to a new BPMNDiagram. New
// elements bind the standard DI namespaces where their scope lacks them and
// take ids no element has. Every other byte is kept.
std::string WriteDiEdits(const BpmnModel& model, const WrittenGeometry& geometry);

}  // namespace kovdgm::host
