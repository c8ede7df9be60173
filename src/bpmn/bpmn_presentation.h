// The geometry a read BPMN file gives the layout. The layout files every
// symbol under the lane (or pool) whose band holds its bottom edge, by y
// alone, while a BPMN file says which process and lane each node belongs to.
// So the host presents a geometry that agrees with the model; the file's own
// geometry (`read_box`) stays what the writer measures moves from.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Sets `given_box` where the store must get another box than the file draws:
//  - the pools of a diagram (drawn ones and the host's own) stacked without
//    overlap in their drawn order, top to bottom, then left to right, each
//    with everything it holds;
//  - a flow node whose box lies outside the band of the lane the file
//    assigns it to (else of its pool) moved inside that band, and one of no
//    pool moved below every pool; a warning names each node so moved.
//    Artifacts only move with their pool.
// Own pools are moved in place. Run after AddOwnPools and FindFramedSymbols.
void PresentModelGeometry(BpmnModel& model);

// Marks as `fitted_group` every group whose framed nodes do not all lie in
// one lane of one process, that frames an artifact, or that frames nothing;
// those are left out of the store (their store id becomes 0, like a
// connection to one) and get their bounds fitted around the nodes they
// frame when the document is written (one that frames nothing keeps its
// bounds, moved right of the content where it would enclose a node). Run after
// FindFramedSymbols, before PresentModelGeometry.
void SeparateFittedGroups(BpmnModel& model);

}  // namespace kovdgm::host
