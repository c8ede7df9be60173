// The three lists that file every placeable symbol under a lane, a pool or
// neither. Filled by the swimlane inventory; read by threads, grid and orphans.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/first_text_index.h"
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

  // The records of the three lists in search order, their ids copied one
  // after another into one text (where each starts and ends), and the first
  // number (from 1) of each id among them.
  struct IdSpan {
    uint32_t start = 0;
    uint32_t length = 0;
  };
  std::string_view IdOf(uint32_t number) const {
    const IdSpan span = id_spans_[number - 1];
    return std::string_view(ids_).substr(span.start, span.length);
  }
  mutable std::vector<const std::string*> records_;
  mutable std::string ids_;
  mutable std::vector<IdSpan> id_spans_;
  mutable FirstTextIndex first_record_;
  mutable std::array<ListShape, 3> indexed_shape_{};
  mutable bool indexed_ = false;
};

}  // namespace kovdgm
