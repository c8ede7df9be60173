// The first affiliated-symbol record of each id, across the three lists.
#include "threads/affiliated_record_index.h"

#include "core/keyed_record.h"
#include "core/record_keys.h"

namespace kovdgm {

AffiliatedRecordIndex::AffiliatedRecordIndex(
    const AffiliatedSymbolLists& lists) {
  // emplace keeps the first record of an id, so list order decides.
  for (const TextList* list :
       {&lists.SwimlaneSymbolList, &lists.PoolSymbolList,
        &lists.UnaffiliatedSymbolList}) {
    for (const std::string& record : *list) {
      first_record_.emplace(KeyValue(kSymbolDDID, record), &record);
    }
  }
}

const std::string* AffiliatedRecordIndex::Find(const std::string& id) const {
  auto found = first_record_.find(id);
  return found == first_record_.end() ? nullptr : found->second;
}

}  // namespace kovdgm
