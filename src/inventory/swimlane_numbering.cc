// Last part of step 1: ordering and numbering of pools and lanes.
#include "inventory/swimlane_numbering.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

// Stable ordering by the rounded position under `position_key`, then the
// number appended under `number_key`. The stable sort gives what a repeated
// search for the first smallest position gives: equal positions keep their
// list order.
void OrderAndNumber(TextList& list, std::string_view position_key,
                    std::string_view number_key) {
  struct Entry {
    int16_t position;
    std::string record;
  };
  std::vector<Entry> entries;
  entries.reserve(list.size());
  for (std::string& record : list) {
    int16_t position = TextTo16(
        KeyValue(position_key, record),
        std::string(position_key) + " of record \"" + record + "\"");
    entries.push_back({position, std::move(record)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) {
                     return a.position < b.position;
                   });
  for (size_t n = 0; n < entries.size(); ++n) {
    AppendKeyValue(entries[n].record, number_key, DecimalText(n + 1));
    list[n] = std::move(entries[n].record);
  }
}

// The first lane whose value under `key` equals `value`, or nullptr.
const std::string* FirstLaneWith(const TextList& SwimlaneList,
                                 std::string_view key,
                                 const std::string& value) {
  for (const std::string& lane : SwimlaneList) {
    if (KeyValue(key, lane) == value) return &lane;
  }
  return nullptr;
}

// Lane-filed symbols (and the unaffiliated ones, filed under the catch-all
// lane) find their lane by its identity, never by its name: unnamed lanes
// and same-named lanes of two pools each keep their own symbols.
void NumberByLaneIdentity(const TextList& SwimlaneList, TextList& symbols) {
  for (std::string& record : symbols) {
    const std::string identity = LaneIdentity(record);
    const std::string* lane = nullptr;
    for (const std::string& candidate : SwimlaneList) {
      if (LaneIdentity(candidate) == identity) {
        lane = &candidate;
        break;
      }
    }
    if (lane == nullptr) continue;
    AppendKeyValue(record, kSwimlaneNumber, KeyValue(kSwimlaneNumber, *lane));
  }
}

// Pool-filed symbols go to the first lane of their pool in the numbered
// list: its topmost lane, or its synthetic one. They get its name and its
// id; their PoolDDID is already the lane's.
void NumberByPool(const TextList& SwimlaneList, TextList& symbols) {
  for (std::string& record : symbols) {
    const std::string* lane =
        FirstLaneWith(SwimlaneList, kPoolDDID, KeyValue(kPoolDDID, record));
    if (lane == nullptr) continue;
    AppendKeyValue(record, kSwimlaneName, KeyValue(kSwimlaneName, *lane));
    AppendKeyValue(record, kSwimlaneDDID, KeyValue(kSwimlaneDDID, *lane));
    AppendKeyValue(record, kSwimlaneNumber, KeyValue(kSwimlaneNumber, *lane));
  }
}

}  // namespace

void NumberPools(TextList& PoolList) {
  OrderAndNumber(PoolList, kPoolOrigPosY, kPoolNumber);
}

void NumberSwimlanes(TextList& SwimlaneList) {
  OrderAndNumber(SwimlaneList, kSwimlaneOrigPosY, kSwimlaneNumber);
}

void PropagateSwimlaneNumbers(const TextList& SwimlaneList,
                              AffiliatedSymbolLists& affiliated) {
  NumberByLaneIdentity(SwimlaneList, affiliated.SwimlaneSymbolList);
  NumberByPool(SwimlaneList, affiliated.PoolSymbolList);
  NumberByLaneIdentity(SwimlaneList, affiliated.UnaffiliatedSymbolList);
}

}  // namespace kovdgm
