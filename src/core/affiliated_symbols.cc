// The first affiliated-symbol record of each id, across the three lists.
#include "core/affiliated_symbols.h"

#include "core/keyed_record.h"
#include "core/record_keys.h"

namespace kovdgm {

std::array<AffiliatedSymbolLists::ListShape, 3> AffiliatedSymbolLists::Shape()
    const {
  return {ListShape{SwimlaneSymbolList.size(), SwimlaneSymbolList.data()},
          ListShape{PoolSymbolList.size(), PoolSymbolList.data()},
          ListShape{UnaffiliatedSymbolList.size(),
                    UnaffiliatedSymbolList.data()}};
}

const std::string* AffiliatedSymbolLists::FindFirstRecord(
    std::string_view id) const {
  const std::array<ListShape, 3> shape = Shape();
  if (!indexed_ || shape != indexed_shape_) {
    first_record_.clear();
    first_record_.reserve(SwimlaneSymbolList.size() + PoolSymbolList.size() +
                          UnaffiliatedSymbolList.size());
    // emplace keeps the first record of an id, so list order decides.
    for (const TextList* list :
         {&SwimlaneSymbolList, &PoolSymbolList, &UnaffiliatedSymbolList}) {
      for (const std::string& record : *list) {
        first_record_.try_emplace(std::string(KeyView(kSymbolDDID, record)), &record);
      }
    }
    indexed_shape_ = shape;
    indexed_ = true;
  }
  auto found = first_record_.find(id);
  return found == first_record_.end() ? nullptr : found->second;
}

}  // namespace kovdgm
