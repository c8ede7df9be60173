// The placed plan as a graph: every symbol that stands in a written cell,
// the lane band it stands in, and the sequence flows, associations and
// message flows between such symbols as the host lists them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/plan_refinement.h"

namespace kovdgm {

struct PlanNode {
  std::string id;  // the cell text; empty for a slot kept for a long flow
  Coord band = 1;    // the lane label of its row; 1 without lanes
  Coord row = 0;     // the cell the steps put it in
  Coord column = 0;
  int32_t layer = 0;   // its column once refined, from 1
};

struct PlanEdge {
  int32_t from = 0;  // node indices
  int32_t to = 0;
};

struct PlanGraph {
  std::vector<PlanNode> nodes;
  // Sequence flows between two different nodes, each pair once, in the
  // host's order.
  std::vector<PlanEdge> flows;
  // Associations between two different nodes, each pair once.
  std::vector<PlanEdge> associations;
  // Message flows between two different nodes, each pair once.
  std::vector<PlanEdge> messages;
};

// The nodes of the cells the run will write (with lanes rows 1 to
// GridRowBound and columns 1 to GridColumnBound, else the whole grid), in
// scan order. A symbol that stands in several cells is the last of them in
// scan order, the one whose position is written. False when a cell holds
// anything but a plain decimal id.
bool CollectPlanNodes(const PlacedPlan& plan, PlanGraph& graph);

// Adds the diagram's sequence flows, associations and message flows between
// the graph's nodes, read from the host. A connection that cannot be opened, or whose
// ends are not both nodes, is left out.
void ReadPlanConnections(HostModel& model, int32_t diagram_id,
                         PlanGraph& graph);

}  // namespace kovdgm
