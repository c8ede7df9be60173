// The last step of reading a BPMN file into the store: boundary events,
// which the layout does not plan, kept on their activities for pictures.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Gives every activity symbol of the store its boundary events (an
// AttachedEvent each, with ids past every symbol's) and every connection
// that leaves from or arrives at one its origin or destination event. A
// drawn event keeps its offset from the activity as drawn; an undrawn one
// stands where the writer puts it on an activity of the same size.
// Requires: BuildStore has filled the store.
void AttachBoundaryEvents(BpmnModel& model);

}  // namespace kovdgm::host
