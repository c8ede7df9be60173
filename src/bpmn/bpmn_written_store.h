// The diagrams of a laid-out BPMN document as the writer draws them, for
// pictures: what the writer does after the layout (pools moved apart,
// activities widened for their boundary events, groups fitted around what
// they frame) put back into a copy of the store.
#pragma once

#include "bpmn/bpmn_model.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// `laid_out` (the document's store as read, then laid out) with every
// drawn symbol's box as the writer writes it, the events on an activity's
// border where the writer puts them, and each group that the writer fits
// after the layout (it is no symbol of the store) added as a group box
// symbol framing its members, with an id past every symbol's and attached
// event's. Throws DocumentError, as the writer does, when `laid_out` lacks a
// diagram or symbol of the document.
DiagramStore WrittenStore(const BpmnModel& model, const DiagramStore& laid_out);

}  // namespace kovdgm::host
