// Tests of the thread search: the random walks, their tables, and the lane
// tags of threads in diagrams with lanes.
#include "threads/step3_find_longest_process_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/keyed_record.h"
#include "kovdgm/errors.h"
#include "scripted_services.h"

namespace kovdgm {
namespace {

using testing::SequenceRandomSource;

// "c1|A|B", "c2|B|C" ... from origin and destination pairs.
TextList ConnectionsOf(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  TextList list;
  for (size_t i = 0; i < pairs.size(); ++i) {
    // The destination is joined in as given, bars included: a second pair of B and A|B becomes
    // c2|B|A|B, whose destination is all that follows the second bar.
    list.push_back("c" + std::to_string(i + 1) + "|" + pairs[i].first + "|" +
                   pairs[i].second);
  }
  return list;
}

std::string Trace(const TextList& connections, const TextList& starts,
                  std::vector<double> numbers, Coord* count = nullptr) {
  // The numbers repeat in a cycle through the whole search. The list must not be empty when a walk
  // has a choice to make, because the source takes a remainder by its size.
  SequenceRandomSource random(std::move(numbers));
  std::string thread;
  Coord entries =
      FindLongestProcessThread(connections, starts, false, {}, {}, random,
                               thread);
  if (count != nullptr) *count = entries;
  return thread;
}

struct WalkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> connections;
  TextList starts;
  std::vector<double> numbers;
  std::string thread;
  Coord count;
};

TEST(FindLongestProcessThread, TracesTheExpectedThread) {
  // A draw x among n choices takes the one at index floor(x * n), so 0.6 among the starts S, S, T
  // gives 1, the second S. Walks compete by the length of their text, and a later one must be
  // longer to win: |100|200| has 9 characters and beats |1|2|3| with 7. In the branch case 0.0
  // leads to A, and 0.75 gives index 1, so the second walk takes B and then C.
  const WalkCase cases[] = {
      {"chain", {{"A", "B"}, {"B", "C"}}, {"A"}, {0.5}, "|A|B|C|", 3},
      {"cycle is not followed back", {{"A", "B"}, {"B", "A"}}, {"A"}, {0.5},
       "|A|B|", 2},
      {"dead end", {{"S", "E"}}, {"S"}, {0.5}, "|S|E|", 2},
      {"longer branch found on the second walk",
       {{"S", "A"}, {"S", "B"}, {"B", "C"}}, {"S"}, {0.0, 0.75},
       "|S|B|C|", 3},
      {"branch never drawn stays unfound",
       {{"S", "A"}, {"S", "B"}, {"B", "C"}}, {"S"}, {0.0}, "|S|A|", 2},
      {"equal lengths: first found wins (Y)", {{"X", "1"}, {"Y", "2"}},
       {"X", "Y"}, {0.9, 0.1}, "|Y|2|", 2},
      {"equal lengths: first found wins (X)", {{"X", "1"}, {"Y", "2"}},
       {"X", "Y"}, {0.1, 0.9}, "|X|1|", 2},
      {"text length beats entry count",
       {{"1", "2"}, {"2", "3"}, {"100", "200"}}, {"1", "100"}, {0.0, 0.6},
       "|100|200|", 2},
      {"start chosen by its position in the list, copies included",
       {{"S", "A"}, {"T", "B"}, {"B", "C"}}, {"S", "S", "T"}, {0.6},
       "|S|A|", 2},
      // A destination may hold bars (the rest of its record); the path's
      // text is then searched for "|next|" as it stands, so "A|B" counts
      // as visited once A and B are.
      {"destination with a bar that the path text already holds",
       {{"A", "B"}, {"B", "A|B"}}, {"A"}, {0.5}, "|A|B|", 2},
      {"destination with a bar that the path text does not hold",
       {{"A", "B"}, {"B", "B|C"}}, {"A"}, {0.5}, "|A|B|B|C|", 4},
  };
  for (const WalkCase& c : cases) {
    Coord count = 0;
    EXPECT_EQ(Trace(ConnectionsOf(c.connections), c.starts, c.numbers, &count),
              c.thread)
        << c.name;
    // The count follows the bars of the thread, not the steps of the walk: A, B and B|C are three
    // steps but four entries.
    EXPECT_EQ(count, c.count) << c.name;
  }
}

TEST(TraceRandomThreads, ReseedsOnceAndDrawsOnlyAtRealChoices) {
  struct DrawCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> connections;
    TextList starts;
    int drawn;
  };
  // The second row shows the number of walks: one draw per walk, for the start, adds up to 100. A
  // single start or a single connection needs no draw, so the first row stays at 0.
  const DrawCase cases[] = {
      {"one start, no branch", {{"A", "B"}, {"B", "C"}}, {"A"}, 0},
      {"two starts", {{"A", "B"}, {"C", "D"}}, {"A", "C"}, 100},
      {"one branch point per walk", {{"S", "A"}, {"S", "B"}}, {"S"}, 100},
  };
  for (const DrawCase& c : cases) {
    SequenceRandomSource random({0.25});
    std::string thread;
    FindLongestProcessThread(ConnectionsOf(c.connections), c.starts, false, {},
                             {}, random, thread);
    EXPECT_EQ(random.reseeds(), 1) << c.name;
    EXPECT_EQ(random.drawn(), c.drawn) << c.name;
  }
}

// The tables are parallel columns: origins with destinations, then the distinct origins with their
// out-degrees. Index floor(0.5 * 2) = 1 leads from S to B, whose single connection ends the walk
// at C.
TEST(TraceRandomThreads, WalksTheGivenTables) {
  SequenceRandomSource random({0.5});
  // 0.5 picks the second of two connections of S.
  std::string thread = TraceRandomThreads({"S"}, 3, {"S", "S", "B"},
                                          {"A", "B", "C"}, 2, {"S", "B"},
                                          {2, 1}, random);
  EXPECT_EQ(thread, "|S|B|C|");
  EXPECT_EQ(random.reseeds(), 1);
}

TEST(TraceRandomThreads, RejectsBrokenInput) {
  SequenceRandomSource random({0.5});
  EXPECT_THROW(TraceRandomThreads({}, 1, {"A"}, {"B"}, 1, {"A"}, {1}, random),
               LayoutError);
  EXPECT_THROW(
      TraceRandomThreads({"A"}, 2, {"A"}, {"B"}, 1, {"A"}, {1}, random),
      LayoutError);
  // An out-degree larger than the origin's connections.
  EXPECT_THROW(
      TraceRandomThreads({"A"}, 1, {"A"}, {"B"}, 1, {"A"}, {2}, random),
      LayoutError);
}

TEST(TraceRandomThreads, RandomNumberOutsideUnitIntervalIsAnError) {
  SequenceRandomSource random({1.0});
  try {
    // Two starts force a draw, as a single one would be taken without asking the source. Index
    // floor(1.0 * 2) = 2 lies past the last start, so a source must stay below 1.
    TraceRandomThreads({"A", "C"}, 1, {"A"}, {"B"}, 1, {"A"}, {1}, random);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kIndexOutOfRange);
  }
}

TEST(FindLongestProcessThread, EmptyListsAreInvalidArguments) {
  SequenceRandomSource random({0.5});
  std::string thread;
  EXPECT_THROW(FindLongestProcessThread({}, {"A"}, false, {}, {}, random,
                                        thread),
               LayoutError);
  EXPECT_THROW(FindLongestProcessThread(ConnectionsOf({{"A", "B"}}), {}, false,
                                        {}, {}, random, thread),
               LayoutError);
}

TEST(FindLongestProcessThread, ConnectionRecordWithoutTwoBarsIsAnError) {
  SequenceRandomSource random({0.5});
  std::string thread;
  EXPECT_THROW(FindLongestProcessThread({"c1|A"}, {"A"}, false, {}, {},
                                        random, thread),
               LayoutError);
}

// Fixture for searches with lanes on. A tag is the position, from 1, of the entry's lane in
// lanes_, and a lane is recognised by its own id together with its pool's id, because names
// repeat. Symbols 1, 2 and 6 are filed in the lane list, 3 in the pool list, and 4 names a lane
// with id 0 that lanes_ lacks.
class LaneTagTest : public ::testing::Test {
 protected:
  LaneTagTest() {
    // Two lanes named Clerk, in pools 8 and 9.
    lanes_ = {"|SwimlaneName=Clerk|SwimlaneDDID=11|PoolDDID=8|SwimlaneNumber=1|",
              "|SwimlaneName=Boss|SwimlaneDDID=12|PoolDDID=9|SwimlaneNumber=2|",
              "|SwimlaneName=Clerk|SwimlaneDDID=13|PoolDDID=9|SwimlaneNumber=3|"};
    affiliated_.SwimlaneSymbolList = {
        "|SymbolName=a|SymbolDDID=1|SwimlaneName=Clerk|SwimlaneDDID=11|"
        "PoolDDID=8|SwimlaneNumber=1|",
        "|SymbolName=b|SymbolDDID=2|SwimlaneName=Boss|SwimlaneDDID=12|"
        "PoolDDID=9|SwimlaneNumber=2|",
        "|SymbolName=e|SymbolDDID=6|SwimlaneName=Clerk|SwimlaneDDID=13|"
        "PoolDDID=9|SwimlaneNumber=3|"};
    affiliated_.PoolSymbolList = {
        "|SymbolName=c|SymbolDDID=3|PoolName=P|PoolDDID=9|"
        "SwimlaneName=Boss|SwimlaneDDID=12|SwimlaneNumber=2|"};
    affiliated_.UnaffiliatedSymbolList = {
        "|SymbolName=d|SymbolDDID=4|SwimlaneName=Gone|SwimlaneDDID=0|PoolDDID=0|"};
  }

  // Hides the free Trace inside the fixture's tests. Walks start at symbol 1, and the connections
  // these tests pass do not branch, so the 0.5 is not drawn and the thread follows them in order.
  std::string Trace(const TextList& connections, Coord& count) {
    SequenceRandomSource random({0.5});
    std::string thread;
    count = FindLongestProcessThread(connections, {"1"}, true, lanes_,
                                     affiliated_, random, thread);
    return thread;
  }

  TextList lanes_;
  AffiliatedSymbolLists affiliated_;
};

// Symbol 3 gets its lane, 12 in pool 9, from the pool list; that is the second record of lanes_,
// hence the tag 2.
TEST_F(LaneTagTest, TagsEveryEntryWithItsLanePosition) {
  Coord count = 0;
  EXPECT_EQ(Trace(ConnectionsOf({{"1", "2"}, {"2", "3"}}), count),
            "|1\\1|2\\2|3\\2|");
  EXPECT_EQ(count, 3);
}

// The walk is |1|4|2|5|. Dropping 4 and 5 leaves two entries, and the count follows the tagged
// thread, not the walk.
TEST_F(LaneTagTest, EntryWhoseLaneIsNotListedIsLeftOutAndNotCounted) {
  Coord count = 0;
  // 4 names a catch-all lane the list lacks; 5 stands in no affiliated list.
  EXPECT_EQ(Trace(ConnectionsOf({{"1", "4"}, {"4", "2"}, {"2", "5"}}), count),
            "|1\\1|2\\2|");
  EXPECT_EQ(count, 2);
}

TEST_F(LaneTagTest, SameNamedLanesEachKeepTheirOwnPosition) {
  Coord count = 0;
  // Symbols 1 and 6 lie in the two lanes named Clerk, at positions 1 and 3.
  EXPECT_EQ(Trace(ConnectionsOf({{"1", "2"}, {"2", "6"}}), count),
            "|1\\1|2\\2|6\\3|");
}

TEST_F(LaneTagTest, NoTaggableEntryGivesTheEmptyThread) {
  affiliated_ = {};
  // The start value -1 shows that the 0 checked below was written by the call.
  Coord count = -1;
  EXPECT_EQ(Trace(ConnectionsOf({{"1", "2"}}), count), "|");
  EXPECT_EQ(count, 0);
}

// Ids and lanes are parallel columns, a lane being written as its id, a space and its pool's id.
// Entry 7 fails at row one and takes row three, 2 5, which is the second lane; 8 finds 1 5, the
// first.
TEST(TagThreadWithLaneNumbers, TriesEveryTablePositionOfAnEntry) {
  // The first position of id 7 names no lane; the second does.
  std::string tagged = TagThreadWithLaneNumbers(
      {"|SwimlaneName=L|SwimlaneDDID=1|PoolDDID=5|",
       "|SwimlaneName=L|SwimlaneDDID=2|PoolDDID=5|"},
      "|7|8|", 3, {"7", "8", "7"}, {"nowhere", "1 5", "2 5"});
  EXPECT_EQ(tagged, "|7\\2|8\\1|");
}

// TagThreadWithLaneNumbers as it reads: each entry tries its table
// positions in order and takes the first whose lane is listed.
std::string LiteralTag(const TextList& SwimlaneList, const std::string& thread,
                       const TextList& ids, const TextList& lanes) {
  std::string out = "|";
  size_t start = 1;
  // Each entry ends at a bar, and start 1 steps over the leading one, so a thread of a single bar
  // has no entries and comes back unchanged.
  for (size_t bar = thread.find('|', start); bar != std::string::npos;
       start = bar + 1, bar = thread.find('|', start)) {
    const std::string entry = thread.substr(start, bar - start);
    for (size_t j = 0; j < ids.size(); ++j) {
      if (ids[j] != entry) continue;
      size_t p = 0;
      // When no record has this lane, p ends at the list's size and the next table position of the
      // same id is tried; an entry that runs out of positions is left out.
      while (p < SwimlaneList.size() && LaneIdentity(SwimlaneList[p]) != lanes[j]) {
        ++p;
      }
      if (p == SwimlaneList.size()) continue;
      out += entry + "\\" + std::to_string(p + 1) + "|";
      break;
    }
  }
  return out;
}

TEST(TagThreadWithLaneNumbers, AnswersAsTheLiteralSearchAlsoOnTheThreadsIdsAlone) {
  // The thread search tags from the table's ids that the thread holds; the
  // others cannot change a tag.
  uint64_t state = 29;
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % range);
  };
  // The third record repeats the identity of the first, so lane 10 1 must be tagged 1 and not 3.
  const TextList SwimlaneList = {
      "|SwimlaneName=A|SwimlaneDDID=10|PoolDDID=1|",
      "|SwimlaneName=B|SwimlaneDDID=11|PoolDDID=1|",
      "|SwimlaneName=A|SwimlaneDDID=10|PoolDDID=1|",
      "|SwimlaneName=D|SwimlaneDDID=0|PoolDDID=2|"};
  // The last two, 12 1 and the empty text, match no record and force the move to a later position.
  const TextList known_lanes = {"10 1", "11 1", "0 2", "12 1", ""};
  for (int table = 0; table < 500; ++table) {
    TextList ids, lanes;
    for (int n = next(8); n > 0; --n) {
      ids.push_back(std::to_string(next(6)));
      lanes.push_back(known_lanes[next(known_lanes.size())]);
    }
    std::string thread = "|";
    // Thread ids run from 0 to 6 but table ids end at 5, so an entry 6 must drop out.
    for (int n = next(6); n > 0; --n) thread += std::to_string(next(7)) + "|";
    const std::string expected = LiteralTag(SwimlaneList, thread, ids, lanes);
    EXPECT_EQ(TagThreadWithLaneNumbers(SwimlaneList, thread, EntryCount(ids),
                                       ids, lanes),
              expected)
        << thread;
    TextList thread_ids, thread_lanes;
    for (size_t j = 0; j < ids.size(); ++j) {
      // Bars on both sides make the id match a whole entry. The kept rows stay in order, which
      // matters because the first usable position wins.
      if (thread.find("|" + ids[j] + "|") == std::string::npos) continue;
      thread_ids.push_back(ids[j]);
      thread_lanes.push_back(lanes[j]);
    }
    EXPECT_EQ(TagThreadWithLaneNumbers(SwimlaneList, thread,
                                       EntryCount(thread_ids), thread_ids,
                                       thread_lanes),
              expected)
        << thread;
  }
}

TEST(LookUpSymbolLanes, SearchesTheListsInOrderFirstRecordWinning) {
  AffiliatedSymbolLists lists;
  lists.SwimlaneSymbolList = {"|SymbolDDID=1|SwimlaneName=A|SwimlaneDDID=11|PoolDDID=9|",
                              "|SymbolDDID=1|SwimlaneName=B|SwimlaneDDID=12|PoolDDID=9|"};
  lists.PoolSymbolList = {"|SymbolDDID=1|PoolDDID=9|SwimlaneName=C|SwimlaneDDID=13|",
                          "|SymbolDDID=2|PoolDDID=8|SwimlaneName=D|SwimlaneDDID=0|"};
  lists.UnaffiliatedSymbolList = {
      "|SymbolDDID=3|SwimlaneName=E|SwimlaneDDID=0|PoolDDID=0|"};
  TextList lanes;
  // Id 1 has three records, and the first in the lane list wins with 11 9. A lane id of 0 is still
  // written out, as in 0 8, while an id in no list gets an empty text.
  LookUpSymbolLanes(lists, 4, {"1", "2", "3", "4"}, lanes);
  EXPECT_EQ(lanes, (TextList{"11 9", "0 8", "0 0", ""}));
}

TEST(MakeRandomSource, SeedOneGivesAFixedStream) {
  // SplitMix64 outputs for state 1, shifted right by 11 bits, times 2^-53.
  const uint64_t outputs[] = {0x910a2dec89025cc1ULL, 0xbeeb8da1658eec67ULL,
                              0xf893a2eefb32555eULL, 0x71c18690ee42c90bULL};
  std::unique_ptr<RandomSource> random = MakeRandomSource(1);
  for (uint64_t output : outputs) {
    // The shift keeps 53 bits, which a double holds exactly, so the values can be compared for
    // equality, and the largest possible one is still below 1, as the walks require.
    EXPECT_EQ(random->Next(), static_cast<double>(output >> 11) * 0x1.0p-53);
    random->Reseed();  // a seeded stream ignores reseeding
  }
}

}  // namespace
}  // namespace kovdgm
