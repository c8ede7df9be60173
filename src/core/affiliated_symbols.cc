// The first affiliated-symbol record of each id, across the three lists.
#include "core/affiliated_symbols.h"

#include "core/keyed_record.h"
#include "core/record_keys.h"

namespace kovdgm {

// A cheap fingerprint of the lists: new entries show as another size or another block of storage,
// without reading any text. An id changed in place would go unnoticed.
std::array<AffiliatedSymbolLists::ListShape, 3> AffiliatedSymbolLists::Shape()
    const {
  return {ListShape{SwimlaneSymbolList.size(), SwimlaneSymbolList.data()},
          ListShape{PoolSymbolList.size(), PoolSymbolList.data()},
          ListShape{UnaffiliatedSymbolList.size(),
                    UnaffiliatedSymbolList.data()}};
}

// Although const, a search may rebuild the mutable index without a lock, so searches of one object
// must not overlap between threads.
const std::string* AffiliatedSymbolLists::FindFirstRecord(
    std::string_view id) const {
  const std::array<ListShape, 3> shape = Shape();
  auto id_of = [this](uint32_t number) { return IdOf(number); };
  if (!indexed_ || shape != indexed_shape_) {
    const size_t count = SwimlaneSymbolList.size() + PoolSymbolList.size() +
                         UnaffiliatedSymbolList.size();
    records_.clear();
    records_.reserve(count);
    id_spans_.clear();
    id_spans_.reserve(count);
    ids_.clear();
    // The count covers all three lists, so probing always reaches an empty slot: 20 records get 64
    // slots.
    first_record_ = FirstTextIndex(count);
    // Insert keeps the first number of an id, so list order decides.
    for (const TextList* list :
         {&SwimlaneSymbolList, &PoolSymbolList, &UnaffiliatedSymbolList}) {
      for (const std::string& record : *list) {
        const std::string_view id = KeyView(kSymbolDDID, record);
        records_.push_back(&record);
        // Offsets rather than views, because `ids_` may move as it grows.
        id_spans_.push_back(IdSpan{static_cast<uint32_t>(ids_.size()),
                                   static_cast<uint32_t>(id.size())});
        ids_.append(id);
        // The size after push_back is this record's number, from 1, as 0 marks an empty slot. For
        // ids A, B, A the third insert leaves A at 1.
        first_record_.Insert(id, static_cast<uint32_t>(records_.size()),
                             id_of);
      }
    }
    indexed_shape_ = shape;
    indexed_ = true;
  }
  const uint32_t found = first_record_.Find(id, id_of);
  return found == 0 ? nullptr : records_[found - 1];
}

}  // namespace kovdgm
