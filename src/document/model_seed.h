// The seed a diagram is laid out with when none is given: a hash of what the
// diagram is (its symbols' ids, types, names and relations, its lanes'
// pools), never of how it is drawn (positions, sizes, labels, routes). The
// same diagram thus always gets the same layout, and laying out a laid-out
// diagram again starts from the seed that laid it out.
#pragma once

#include <cstdint>

#include "store/diagram_store.h"

namespace kovdgm::host {

// Seeds fit in 53 bits, so that a JSON reader that keeps numbers as doubles
// (JavaScript's) reads the seed of a report exactly.
inline constexpr uint64_t kLargestModelSeed = (uint64_t{1} << 53) - 1;

uint64_t ModelSeed(const Diagram& diagram);

}  // namespace kovdgm::host
