// The references between the elements of a read BPMN file: the ends of
// flows and associations, the nodes each lane names, child lanes, the
// process each participant draws and the activity of each boundary event.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Fills `source`, `target`, `lane`, `child_lanes`, `participant` and
// `attached_to` of the model's elements. Throws DocumentError, naming the
// line and element, for a reference to an id the file does not have; what
// it can only leave alone (a flow without an end, a lane naming an unknown
// node, a boundary event on no activity) it names in a warning.
void ResolveReferences(BpmnModel& model);

}  // namespace kovdgm::host
