#include "core/affiliated_symbols.h"

#include <gtest/gtest.h>

#include <string>

#include "core/keyed_record.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

// The record a search of the three lists in order, first to last, finds:
// what the index must always answer.
const std::string* ScanForFirstRecord(const AffiliatedSymbolLists& lists,
                                      const std::string& id) {
  for (const TextList* list : {&lists.SwimlaneSymbolList, &lists.PoolSymbolList,
                               &lists.UnaffiliatedSymbolList}) {
    for (const std::string& record : *list) {
      if (KeyValue(kSymbolDDID, record) == id) return &record;
    }
  }
  return nullptr;
}

std::string Record(const std::string& id, const std::string& lane) {
  std::string record;
  AppendKeyValue(record, kSymbolDDID, id);
  AppendKeyValue(record, kSwimlaneName, lane);
  return record;
}

void ExpectSameAsScan(const AffiliatedSymbolLists& lists) {
  for (const char* id : {"1", "2", "3", "4", "5", "9", ""}) {
    EXPECT_EQ(lists.FindFirstRecord(id), ScanForFirstRecord(lists, id))
        << "id \"" << id << "\"";
  }
}

TEST(FindFirstRecord, AnswersAsTheSearchInListOrderAfterEveryChange) {
  AffiliatedSymbolLists lists;
  ExpectSameAsScan(lists);
  lists.PoolSymbolList = {Record("2", "pool"), Record("1", "pool")};
  lists.SwimlaneSymbolList = {Record("1", "a"), Record("1", "b")};
  lists.UnaffiliatedSymbolList = {Record("3", ""), "|Other=x|"};
  ExpectSameAsScan(lists);
  for (int i = 0; i < 50; ++i) {  // grows past the first allocation
    lists.UnaffiliatedSymbolList.push_back(Record(std::to_string(i % 6), "u"));
  }
  ExpectSameAsScan(lists);
  // A record given further keys in place keeps its id; its text may move.
  for (std::string& record : lists.SwimlaneSymbolList) {
    AppendKeyValue(record, kSwimlaneName, std::string(200, 'l'));
  }
  ExpectSameAsScan(lists);
  const AffiliatedSymbolLists copy = lists;
  ExpectSameAsScan(copy);
  EXPECT_NE(copy.FindFirstRecord("1"), lists.FindFirstRecord("1"));
  lists.SwimlaneSymbolList.clear();
  ExpectSameAsScan(lists);
}

}  // namespace
}  // namespace kovdgm
