// The hash of the texts the steps look up by (symbol ids, cell texts,
// lane identities): FNV-1a, worked out inline. The standard hash of a text
// calls a general routine whose set-up costs more than the few characters
// of an id; lookups by id are what the layout does most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kovdgm {

struct TextHash {
  // Strings and views alike, without making one from the other.
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept {
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
    return static_cast<size_t>(hash);
  }
};

}  // namespace kovdgm
