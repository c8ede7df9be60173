// The edge step of writing a laid-out BPMN diagram: which edges get a fresh
// route, and the router's routes and name places for them.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"

namespace kovdgm::host {

// Fills `geometry.route` of every edge whose ends are drawn: the file's
// waypoints where both ends kept their place, else the router's route
// through the gutters of its plane (`rerouted`), and for a named one the
// place of its name (`label`). Edges ending on an edge start or end at
// that edge's midpoint. Fills `placed_label` of the shapes the router
// names below themselves, for the label step.
// Requires: the shape step has filled `final_box`, `moved`.
void RouteChangedEdges(const BpmnModel& model, WrittenGeometry& geometry);

}  // namespace kovdgm::host
