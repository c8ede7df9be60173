// Numbers of texts found by their text, the first of equal texts kept: for
// the lists whose duplicates a step looks for. The texts stay with their
// owner; the index holds only numbers, in one block of twice as many slots
// as texts (open addressing), so that filling it allocates once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text_hash.h"

namespace kovdgm {

class FirstTextIndex {
 public:
  // No room: finds nothing until made anew with room.
  FirstTextIndex() = default;

  // Room for `count` numbers from 1 to `count`.
  explicit FirstTextIndex(size_t count) {
    size_t room = 16;
    while (room < 2 * count) room *= 2;
    slots_.assign(room, 0);
  }

  // Stores `number` (from 1) for `text` unless one is stored for an equal
  // text already; answers the number stored for it. `text_of(n)` gives the
  // text of a number stored before.
  template <typename TextOf>
  uint32_t Insert(std::string_view text, uint32_t number,
                  const TextOf& text_of) {
    const size_t mask = slots_.size() - 1;
    for (size_t s = TextHash{}(text) & mask;; s = (s + 1) & mask) {
      uint32_t& slot = slots_[s];
      if (slot == 0) {
        slot = number;
        return number;
      }
      if (text_of(slot) == text) return slot;
    }
  }

  // The number stored for `text`, or 0 when none is.
  template <typename TextOf>
  uint32_t Find(std::string_view text, const TextOf& text_of) const {
    if (slots_.empty()) return 0;
    const size_t mask = slots_.size() - 1;
    for (size_t s = TextHash{}(text) & mask;; s = (s + 1) & mask) {
      const uint32_t slot = slots_[s];
      if (slot == 0 || text_of(slot) == text) return slot;
    }
  }

 private:
  std::vector<uint32_t> slots_;
};

}  // namespace kovdgm
