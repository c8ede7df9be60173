// The edge step of writing a laid-out BPMN diagram: which edges get a fresh
// route, and the symbols each route keeps clear of.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"

namespace kovdgm::host {

// Fills `geometry.route` of every edge whose ends are drawn: the file's
// waypoints where both ends kept their place, else a fresh orthogonal
// route (`rerouted`) that keeps clear of the other flow nodes, artifacts
// and boundary events of its plane where it can. Edges between shapes are
// routed first; then edges ending on an edge, at that edge's midpoint.
// Requires: the shape step has filled `final_box`, `moved`.
void RouteChangedEdges(const BpmnModel& model, WrittenGeometry& geometry);

}  // namespace kovdgm::host
