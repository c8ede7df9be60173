// Columns from the flow: which sequence flows close a loop, and a column for
// every node so that every other flow runs from left to right.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/plan_graph.h"

namespace kovdgm {

// One entry per flow of `graph`: true for the flows that close a loop. A
// depth-first walk follows the flows in the order the steps placed their
// nodes (by column, then row), starting from the nodes no flow enters, then
// from any node not yet reached; a flow back to a node still on the walk's
// path closes a loop. The other flows form no cycle.
std::vector<bool> FindLoopReturns(const PlanGraph& graph);

// Sets every node's layer from 1: one more than the highest layer of its
// predecessors over the flows that close no loop (1 for a node no such flow
// enters). With `message_starts_after_senders`, a node that no such flow
// enters but a message flow does (a pool's message start) counts the
// message's origin as a predecessor too, unless that would close a cycle,
// so that a pool starts where its message comes from; without, the pool
// starts at its left and the message flow bends. A node whose predecessors lead nowhere else, back to a node no
// flow enters, is then moved right to just before its nearest successor, so
// that a later thread starts beside the flow it joins. A node without flows
// takes the layer of a node it is associated with, else keeps the column the
// steps gave it. Finally empty layers are closed up. Returns the highest
// layer (0 for no nodes).
int32_t AssignFlowLayers(PlanGraph& graph, const std::vector<bool>& loop_returns,
                         bool message_starts_after_senders = true);

// Renumbers the layers the nodes take 1, 2, ... in their order, so that no
// layer is left empty. Returns the highest (0 for no nodes).
int32_t CloseUpLayers(PlanGraph& graph);

}  // namespace kovdgm
