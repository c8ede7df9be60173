// Finds the affiliated-symbol record of a symbol id: the first record whose
// SymbolDDID equals the id, searching SwimlaneSymbolList, PoolSymbolList and
// UnaffiliatedSymbolList in this order, each first to last.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/affiliated_symbols.h"

namespace kovdgm {

class AffiliatedRecordIndex {
 public:
  // Reads the lists once; they must outlive the index and stay unchanged.
  explicit AffiliatedRecordIndex(const AffiliatedSymbolLists& lists);

  // The record, or nullptr when no record carries the id. A record without
  // a SymbolDDID key counts as carrying the empty id.
  const std::string* Find(const std::string& id) const;

 private:
  std::unordered_map<std::string, const std::string*> first_record_;
};

}  // namespace kovdgm
