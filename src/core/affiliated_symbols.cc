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
  auto id_of = [this](uint32_t number) {
    return KeyView(kSymbolDDID, *records_[number - 1]);
  };
  if (!indexed_ || shape != indexed_shape_) {
    const size_t count = SwimlaneSymbolList.size() + PoolSymbolList.size() +
                         UnaffiliatedSymbolList.size();
    records_.clear();
    records_.reserve(count);
    first_record_ = FirstTextIndex(count);
    // Insert keeps the first number of an id, so list order decides.
    for (const TextList* list :
         {&SwimlaneSymbolList, &PoolSymbolList, &UnaffiliatedSymbolList}) {
      for (const std::string& record : *list) {
        records_.push_back(&record);
        first_record_.Insert(KeyView(kSymbolDDID, record),
                             static_cast<uint32_t>(records_.size()), id_of);
      }
    }
    indexed_shape_ = shape;
    indexed_ = true;
  }
  const uint32_t found = first_record_.Find(id, id_of);
  return found == 0 ? nullptr : records_[found - 1];
}

}  // namespace kovdgm
