// The three lists that file every placeable symbol under a lane, a pool or
// neither. Filled by the swimlane inventory; read by threads, grid and orphans.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text_hash.h"
#include "core/text_list.h"

namespace kovdgm {

struct AffiliatedSymbolLists {
  TextList SwimlaneSymbolList;
  TextList PoolSymbolList;
  TextList UnaffiliatedSymbolList;

  // The first record whose SymbolDDID equals `id`, searching
  // SwimlaneSymbolList, PoolSymbolList and UnaffiliatedSymbolList in this
  // order, each first to last; nullptr when no record carries the id. A
  // record without a SymbolDDID key counts as carrying the empty id.
  // The answer comes from an index of first records by id, made anew on
  // the first search after a list was given other entries (a copy of the
  // lists makes its own). A record's SymbolDDID never changes once listed.
  const std::string* FindFirstRecord(std::string_view id) const;

 private:
  struct ListShape {
    size_t size = 0;
    const std::string* data = nullptr;
    bool operator==(const ListShape&) const = default;
  };
  std::array<ListShape, 3> Shape() const;

  mutable std::unordered_map<std::string, const std::string*, TextHash,
                             std::equal_to<>>
      first_record_;
  mutable std::array<ListShape, 3> indexed_shape_{};
  mutable bool indexed_ = false;
};

}  // namespace kovdgm
