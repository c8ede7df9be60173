// Generated test diagrams: pools, lanes, threads with branches, joins and
// back loops, unconnected symbols and group boxes, the same for a seed.
#pragma once

#include <cstdint>

#include "store/diagram_store.h"

namespace kovdgm::testing {

struct GeneratorOptions {
  uint64_t seed = 1;
  // Symbols to place: start symbols, activities, events and gateways.
  int symbols = 50;
  // Pools stacked along y; 0 gives a diagram without pools and lanes.
  int pools = 1;
  // Lanes in every pool; 0 leaves the pools without lanes.
  int lanes_per_pool = 2;
  // Group boxes, each framing two to four neighbouring symbols of a thread.
  // Fewer are made when the threads offer too few runs.
  int group_boxes = 0;
  // Chance that a symbol of a thread opens a branch at a gateway.
  double branch_chance = 0.15;
  // Chance that a branch joins its thread again further on (else it ends).
  double join_chance = 0.6;
  // Chance that a symbol of a thread has a connection back to an earlier one.
  double back_loop_chance = 0.05;
  // Chance that a thread moves on to another lane of its pool.
  double lane_change_chance = 0.2;
  // Share of the symbols that get no connection at all.
  double unconnected_share = 0.05;
  // Length range of a thread, start symbol included (before its branches).
  int min_thread_length = 6;
  int max_thread_length = 24;
};

// A valid document of one diagram numbered 1, named "Generated", not
// modified. Symbols lie in document order pools, lanes, flow symbols, group
// boxes, connections; ids are unique, from 1 on. Each flow symbol's
// position (its right and bottom edges) lies inside its lane's band, or its
// pool's band when the pool has no lanes; each group box covers what it
// frames. Throws std::invalid_argument naming the option when an option is
// out of range, or when the diagram would not fit 16-bit coordinates.
host::DiagramStore GenerateDiagram(const GeneratorOptions& options);

}  // namespace kovdgm::testing
