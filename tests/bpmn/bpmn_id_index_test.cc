// The id index of the reader: first entries kept, groups apart, growth
// without losing entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bpmn/bpmn_id_index.h"

namespace kovdgm::host {
namespace {

// The index maps a group number and an id to a value, and these tests fix its contract: Insert
// returns the value now held and whether it was added, and Find returns a null pointer for a
// missing key. A second Insert under a taken key leaves the first value in place.
TEST(IdIndex, KeepsTheFirstValueOfAKeyAndTellsGroupsApart) {
  IdIndex<int> index;
  EXPECT_EQ(index.Find(0, "T"), nullptr);
  EXPECT_TRUE(index.Insert(0, "T", 1).second);
  auto [kept, inserted] = index.Insert(0, "T", 2);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(index.Insert(3, "T", 4).second);  // the same id in another group
  ASSERT_NE(index.Find(0, "T"), nullptr);
  EXPECT_EQ(*index.Find(0, "T"), 1);
  EXPECT_EQ(*index.Find(3, "T"), 4);
  EXPECT_EQ(index.Find(1, "T"), nullptr);
  EXPECT_EQ(index.Find(0, "Tx"), nullptr);
  EXPECT_EQ(index.Find(0, ""), nullptr);
  EXPECT_EQ(index.size(), 2u);
}

TEST(IdIndex, FindsEveryEntryAfterGrowingPastWhatWasReserved) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back("n" + std::to_string(i));
  // Room for none, for 100 and for all 5000 entries, so the same inserts run with and without
  // outgrowing the reservation.
  for (size_t reserved : {size_t{0}, size_t{100}, ids.size()}) {
    IdIndex<int> index;
    index.Reserve(reserved);
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_TRUE(index.Insert(static_cast<int>(i % 3), ids[i], static_cast<int>(i)).second);
    }
    ASSERT_EQ(index.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      const int* found = index.Find(static_cast<int>(i % 3), ids[i]);
      ASSERT_NE(found, nullptr) << ids[i];
      EXPECT_EQ(*found, static_cast<int>(i));
      // Id n4 was put in group 1, so looking in group 2 must miss.
      EXPECT_EQ(index.Find(static_cast<int>(i % 3) + 1, ids[i]), nullptr) << ids[i];
    }
  }
}

}  // namespace
}  // namespace kovdgm::host
