// The store symbols of a read BPMN file: which elements the layout sees,
// their ids 1, 2, 3 ..., the geometry their shapes give, and the store.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Gives `store_id` 1, 2, 3 ... in document order to the elements of a
// diagram that are symbols: participants, lanes without child lanes, flow
// nodes, artifacts (with a process's own data inputs and outputs where the
// file draws them), groups drawn with bounds, and connections between two
// such symbols of the same diagram (a boundary event's flows run from its
// activity). Connections ending on a connection are left to the writer.
// What is dropped is named in a warning.
void MapSymbols(BpmnModel& model);

// Links every element to its shape on its diagram's plane and gives each
// symbol its box in whole units (`read_box`). Throws DocumentError for
// bounds outside the host's 32-bit coordinate range.
void ReadGeometry(BpmnModel& model);

// Warns of every shape and edge that no laid-out element uses.
void WarnUnusedDi(BpmnModel& model);

// The store id of the participant, drawn in the lane's diagram, that holds
// the lane's process; 0 when there is none.
int32_t DrawnPoolOfLane(const BpmnModel& model, const BpmnElement& lane);

// Fills `model.store`: its diagrams, named after their plane or element,
// and their symbols in document order. An own pool goes just before its
// first lane, and lanes without a drawn pool name their own pool.
void BuildStore(BpmnModel& model);

}  // namespace kovdgm::host
