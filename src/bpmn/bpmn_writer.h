// Writing laid-out geometry back into the BPMN text it was read from,
// touching nothing but diagram interchange (DI) elements.
#pragma once

#include <string>

#include "bpmn/bpmn_model.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// The model's text with new DI for `laid_out`, which must hold every
// diagram and symbol the reader made (DocumentError otherwise):
// - a shape whose symbol moved gets bounds x = position.x - width,
//   y = position.y - height; an undrawn one gets a new BPMNShape;
// - content of an expanded sub-process keeps its offset inside it (the
//   sub-process grows when its content did), boundary events keep their
//   offset to their activity, a parent lane spans its child lanes;
// - labels of events and gateways follow their shape (a start symbol's
//   label goes where the layout put it: position = its right and bottom);
// - every edge with an end that moved, and every undrawn one, gets a fresh
//   orthogonal route.
// Shapes, edges and labels that did not move keep their bytes, and so does
// everything outside DI.
std::string WriteBpmnText(const BpmnModel& model, const DiagramStore& laid_out);

}  // namespace kovdgm::host
