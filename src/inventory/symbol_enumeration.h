// Host enumeration and read patterns shared by the inventories: every symbol
// of a type, every item related to one, and a run of property reads that
// stops at the first failing status.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>

#include "kovdgm/host_model.h"

namespace kovdgm {

// A host's enumeration that does not end: a value found again that it had
// given before. Throws HostCallError naming the call.
[[noreturn]] void ThrowEndlessEnumeration(const char* call, int32_t found);

// The values an enumeration has found so far, so that one that comes
// round again (a cycle of any length) ends it at once.
class EnumerationGuard {
 public:
  explicit EnumerationGuard(const char* call) : call_(call) {}
  void See(int32_t found) {
    if (!seen_.insert(found).second) ThrowEndlessEnumeration(call_, found);
  }

 private:
  const char* call_;
  std::unordered_set<int32_t> seen_;
};

// Calls `visit` with the handle of every symbol of `type_code` (0: any), in
// the host's order: FindNextSymbol from handle 0, then from the handle found
// last, with the empty name filter, until the host sets the end flag. A
// host that answers a handle it answered before ends it with
// ThrowEndlessEnumeration.
// A template, so that the visit is called directly for every symbol.
template <typename Visit>
void ForEachSymbol(HostModel& model, int32_t diagram_id, int32_t type_code,
                   Visit&& visit) {
  static const std::string kNoNameFilter;
  EnumerationGuard guard("FindNextSymbol");
  int32_t found = 0;
  int32_t end = 0;
  model.FindNextSymbol(diagram_id, 0, kNoNameFilter, type_code, found, end);
  while (end == 0) {
    guard.See(found);
    visit(found);
    int32_t previous = found;
    model.FindNextSymbol(diagram_id, previous, kNoNameFilter, type_code, found,
                         end);
  }
}

// Calls `visit` with every value FindNextRelated finds for `item_id` under
// `relation_code`: from previous 0, then from the value found last, until
// the host sets the end flag; an endless answer ends it as ForEachSymbol's.
template <typename Visit>
void ForEachRelated(HostModel& model, int32_t relation_code, int32_t item_id,
                    Visit&& visit) {
  EnumerationGuard guard("FindNextRelated");
  int32_t found = 0;
  int32_t end = 0;
  model.FindNextRelated(0, relation_code, item_id, found, end);
  while (end == 0) {
    guard.See(found);
    visit(found);
    int32_t previous = found;
    model.FindNextRelated(previous, relation_code, item_id, found, end);
  }
}

// The value of the first FindNextRelated call from previous 0; `end` gets
// that call's end flag. `found` starts at 0, so a host that finds nothing
// and leaves it alone answers 0.
int32_t FirstRelated(HostModel& model, int32_t relation_code, int32_t item_id,
                     int32_t& end);

// Opens the symbol at `handle`. True on status 0, `reference` then naming
// it; false otherwise, with nothing to close.
bool OpenSymbolByHandle(HostModel& model, int32_t diagram_id, int32_t handle,
                        int32_t& reference);

// One property read: `value` receives the text of `property_code`, read
// into a fresh buffer of `length` blanks.
struct PropertyRead {
  int32_t property_code;
  int32_t length;
  std::string* value;
};

// Whether a run of reads goes on after a read that fails.
enum class AfterFailedRead { kStop, kReadOn };

// Reads `reads` in order through ReadProperty; with kStop the first
// non-zero status ends the run, with kReadOn every read is made. True when
// every read succeeded. The symbol stays open either way; closing it is the
// caller's part.
bool ReadPropertiesInOrder(HostModel& model, int32_t diagram_id,
                           int32_t reference,
                           std::initializer_list<PropertyRead> reads,
                           AfterFailedRead after_failure);

// The four texts that pools, lanes and framed symbols are recorded with:
// name (23, 81 blanks), id (42), position (2) and size (3), 10 blanks each,
// read in that order, the first failing read ending the run.
struct SymbolTexts {
  std::string name;
  std::string id;
  std::string position;
  std::string size;
};
bool ReadSymbolTexts(HostModel& model, int32_t diagram_id, int32_t reference,
                     SymbolTexts& texts);

}  // namespace kovdgm
