// Generated BPMN processes without diagram information, and the same flow
// graph for Graphviz dot, so that both layouters can be timed on one graph.
#pragma once

#include <cstdint>
#include <string>

namespace kovdgm::testing {

struct ProcessOptions {
  uint64_t seed = 1;
  // Tasks in the process; gateways, start and end events come on top.
  int activities = 50;
  // Lanes of the process's one pool; 0 gives a process without a pool.
  int lanes = 0;
  // Chance that a task opens an exclusive split of two short branches.
  double branch_chance = 0.15;
  // Chance that a task is followed by a gateway looping back.
  double back_loop_chance = 0.05;
  // Chance that the next task moves to another lane.
  double lane_change_chance = 0.3;
};

struct GeneratedProcess {
  std::string bpmn;  // a collaboration of one pool when lanes > 0
  std::string dot;   // the same nodes and flows; lanes as clusters
  int nodes = 0;
  int flows = 0;
};

// The same process for the same options. Throws std::invalid_argument when
// an option is out of range.
GeneratedProcess GenerateProcess(const ProcessOptions& options);

}  // namespace kovdgm::testing
