// Symbols that no flow, association or message flow touches stand in a
// column of their own rows after the steps (one a row), which makes a
// drawing with many of them a tall strip. Here they are dealt out over the
// columns instead, fewest first, so that they fill a block about as wide
// as the flow, and at least as wide as it is high.
#pragma once

#include <cstdint>

#include "refine/plan_graph.h"

namespace kovdgm {

// Deals the loose nodes of each band that has more of them than its flow
// takes rows out over the layers, in the order the steps placed them, each
// to the layer holding the fewest nodes of its band (the leftest on a tie),
// over as many layers as the flow takes or the square root of the band's
// loose nodes, whichever is more; then closes up layers left empty. Returns
// the number of layers now used; `layer_count` when nothing was dealt.
int32_t SpreadLooseNodes(PlanGraph& graph, int32_t layer_count);

}  // namespace kovdgm
