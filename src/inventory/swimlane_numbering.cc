// Last part of step 1: ordering and numbering of pools and lanes.
#include "inventory/swimlane_numbering.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "core/text_hash.h"

namespace kovdgm {
namespace {

// Stable ordering by the rounded position under `position_key`, then the
// number appended under `number_key`. The stable sort gives what a repeated
// search for the first smallest position gives: equal positions keep their
// list order.
void OrderAndNumber(TextList& list, std::string_view position_key,
                    std::string_view number_key) {
  struct Entry {
    Coord position;
    std::string record;
  };
  std::vector<Entry> entries;
  entries.reserve(list.size());
  for (std::string& record : list) {
    Coord position = TextTo16(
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

// The first lane of SwimlaneList for each value of `value_of(lane)`.
template <typename ValueOf>
std::unordered_map<std::string, const std::string*> FirstLaneBy(
    const TextList& SwimlaneList, ValueOf value_of) {
  std::unordered_map<std::string, const std::string*> first;
  for (const std::string& lane : SwimlaneList) {
    first.emplace(value_of(lane), &lane);  // keeps the first
  }
  return first;
}

const std::string* Find(
    const std::unordered_map<std::string, const std::string*>& first,
    const std::string& value) {
  auto found = first.find(value);
  return found == first.end() ? nullptr : found->second;
}

// Lane-filed symbols (and the unaffiliated ones, filed under the catch-all
// lane) find their lane by its identity, never by its name: unnamed lanes
// and same-named lanes of two pools each keep their own symbols.
// The lanes are few and the symbols many: each lane's number is found once,
// and each symbol's identity is put together in one reused buffer.
void NumberByLaneIdentity(const TextList& SwimlaneList, TextList& symbols) {
  std::unordered_map<std::string, std::string_view, TextHash, std::equal_to<>>
      number_of_identity;
  for (const std::string& lane : SwimlaneList) {
    number_of_identity.emplace(LaneIdentity(lane),
                               KeyView(kSwimlaneNumber, lane));  // the first
  }
  std::string identity;
  for (std::string& record : symbols) {
    AssignLaneIdentity(record, identity);
    auto found = number_of_identity.find(std::string_view(identity));
    if (found == number_of_identity.end()) continue;
    AppendKeyValue(record, kSwimlaneNumber, found->second);
  }
}

// Pool-filed symbols go to the first lane of their pool in the numbered
// list: its topmost lane, or its synthetic one. They get its name and its
// id; their PoolDDID is already the lane's.
void NumberByPool(const TextList& SwimlaneList, TextList& symbols) {
  const auto lane_of_pool =
      FirstLaneBy(SwimlaneList, [](const std::string& lane) {
        return KeyValue(kPoolDDID, lane);
      });
  for (std::string& record : symbols) {
    const std::string* lane = Find(lane_of_pool, KeyValue(kPoolDDID, record));
    if (lane == nullptr) continue;
    AppendKeyValue(record, kSwimlaneName, KeyView(kSwimlaneName, *lane));
    AppendKeyValue(record, kSwimlaneDDID, KeyView(kSwimlaneDDID, *lane));
    AppendKeyValue(record, kSwimlaneNumber, KeyView(kSwimlaneNumber, *lane));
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
