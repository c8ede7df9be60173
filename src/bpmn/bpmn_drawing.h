// A BPMN diagram's drawing as the file has it: the waypoints of its edges,
// the bounds of its labels and the lane each flow node is listed in, keyed
// by store ids, so that a document can be judged as it stands.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "routes/connection_routes.h"

namespace kovdgm::host {

struct BpmnDrawing {
  // Connections with at least two waypoints.
  std::map<int32_t, std::vector<RoutePoint>> waypoints;
  // Named symbols and connections with label bounds.
  std::map<int32_t, SymbolBox> labels;
  // Flow nodes listed in a lane: the store id of the innermost such lane.
  std::map<int32_t, int32_t> lanes;
  // Groups whose members cannot be known (drawn nowhere, and no element
  // names their category value), so that they are not drawn.
  int groups_not_drawn = 0;
};

}  // namespace kovdgm::host
