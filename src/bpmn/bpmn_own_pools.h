// Pools of the host's own for lanes that no drawn participant holds: a
// reader step between placing undrawn shapes and building the store.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Fills `model.own_pools`: one pool for each process (or sub-process) whose
// lane symbols in a diagram have no participant drawn there, in the order
// of their first lanes. Each gets a store id above every element's, the
// container's name ("Lanes" when it has none) and the smallest box holding
// its lanes. Requires: store ids given and every lane symbol placed.
// Throws DocumentError when that box exceeds the host's 32-bit coordinate
// range.
void AddOwnPools(BpmnModel& model);

}  // namespace kovdgm::host
