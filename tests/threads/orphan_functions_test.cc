// Tests of the orphan chains: threads built from the remaining connections
// or from a lone unplaced symbol, and their lane numbers.
#include "threads/orphan_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

// One call of BuildOrphanThread: the lists going in, the thread and count expected back, and what
// both lists must still hold afterwards, since the call takes used connections and symbols out of
// them.
struct ChainCase {
  const char* name;
  TextList connections;
  TextList symbols;
  std::string thread;
  Coord count;
  TextList connections_left;
  TextList symbols_left;
};

TEST(BuildOrphanThread, ChainsTheRemainingConnections) {
  // The chain starts with the first connection, grows at its end, then at its front. In the second
  // row a gives 5 and 6, b adds 7, nothing leaves 7, and c puts 4 in front. In the third, c stays
  // behind because the chain has moved on from 6 to 7. In the fifth, the entries 1, 2, 1 take two
  // of the three copies of 1.
  const ChainCase cases[] = {
      {"no connection: first symbol alone", {}, {"17", "23"}, "|17|", 1, {},
       {"23"}},
      {"forward then backward", {"a|5|6", "b|6|7", "c|4|5"},
       {"4", "5", "6", "7", "8"}, "|4|5|6|7|", 4, {}, {"8"}},
      {"first matching connection wins", {"a|5|6", "b|6|7", "c|6|8"},
       {"5", "6", "7", "8"}, "|5|6|7|", 3, {"c|6|8"}, {"8"}},
      {"cycle closes on its first symbol", {"a|1|2", "b|2|1"}, {"1", "2"},
       "|1|2|1|", 3, {}, {}},
      {"an entry removes one copy per occurrence", {"a|1|2", "b|2|1"},
       {"1", "1", "1", "2"}, "|1|2|1|", 3, {}, {"1"}},
      {"placed symbol joins the thread", {"a|9|3"}, {"3"}, "|9|3|", 2, {}, {}},
  };
  for (const ChainCase& c : cases) {
    // The call edits both lists and the case is const, so it gets copies.
    TextList connections = c.connections;
    TextList symbols = c.symbols;
    std::string thread;
    EXPECT_EQ(BuildOrphanThread(symbols, connections, false, {}, thread),
              c.count)
        << c.name;
    EXPECT_EQ(thread, c.thread) << c.name;
    EXPECT_EQ(connections, c.connections_left) << c.name;
    EXPECT_EQ(symbols, c.symbols_left) << c.name;
  }
}

TEST(BuildOrphanThread, TagsEntriesWithTheirSwimlaneNumbers) {
  AffiliatedSymbolLists lists;
  lists.SwimlaneSymbolList = {"|SymbolDDID=17|SwimlaneNumber=2|"};
  lists.PoolSymbolList = {"|SymbolDDID=23|SwimlaneNumber=3|"};
  TextList symbols = {"17", "23", "40"};
  TextList connections = {"a|17|23", "b|23|40"};
  std::string thread;
  EXPECT_EQ(BuildOrphanThread(symbols, connections, true, lists, thread), 3);
  // 40 stands in no list: its number is empty.
  EXPECT_EQ(thread, "|17\\2|23\\3|40\\|");
  // The symbols go although their entries carry lane tags, so removal has to compare the id in
  // front of the backslash.
  EXPECT_TRUE(symbols.empty());
}

TEST(BuildOrphanThread, LoneSymbolWithLanes) {
  AffiliatedSymbolLists lists;
  lists.UnaffiliatedSymbolList = {"|SymbolDDID=17|SwimlaneNumber=2|"};
  TextList symbols = {"17", "23"};
  TextList connections;
  std::string thread;
  EXPECT_EQ(BuildOrphanThread(symbols, connections, true, lists, thread), 1);
  EXPECT_EQ(thread, "|17\\2|");
  EXPECT_EQ(symbols, TextList{"23"});
}

// A chain 0 -> 1 -> ... -> (links) as connection records.
TextList ChainOfLinks(int links, bool reversed) {
  TextList connections;
  for (int i = 0; i < links; ++i) {
    connections.push_back("c|" + std::to_string(i) + "|" +
                          std::to_string(i + 1));
  }
  // Reversed, the list opens with the last link, which has no successor, so the chain can grow
  // only at its front.
  if (reversed) std::reverse(connections.begin(), connections.end());
  return connections;
}

// A chain has one entry more than links: 99 links fill the limit of 100, and the hundredth link
// brings the entry that must throw.
TEST(BuildOrphanThread, ChainOfAHundredEntriesIsTheLimit) {
  for (bool backward : {false, true}) {
    TextList symbols = {"0"};
    TextList connections = ChainOfLinks(99, backward);
    std::string thread;
    EXPECT_EQ(BuildOrphanThread(symbols, connections, false, {}, thread), 100)
        << (backward ? "backward" : "forward");

    // The first call consumed both lists, so they are filled anew.
    symbols = {"0"};
    connections = ChainOfLinks(100, backward);
    try {
      BuildOrphanThread(symbols, connections, false, {}, thread);
      ADD_FAILURE() << "101 entries accepted "
                    << (backward ? "backward" : "forward");
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kIndexOutOfRange);
    }
  }
}

// With both lists empty there is nothing to start from; a loop placing what remains must check for
// that before it calls.
TEST(BuildOrphanThread, NothingLeftIsAnInvalidArgument) {
  TextList symbols;
  TextList connections;
  std::string thread;
  EXPECT_THROW(BuildOrphanThread(symbols, connections, false, {}, thread),
               LayoutError);
}

TEST(RemoveThreadSymbols, RemovesOneItemPerEntryIgnoringLaneNumbers) {
  TextList symbols = {"5", "6", "5", "7", "12"};
  // Ids compare as text, so 012 does not remove 12. The entry 5 takes just the first 5, and 99,
  // which matches nothing, is passed over.
  RemoveThreadSymbols(symbols, "|5\\1|012\\2|7|99|");
  EXPECT_EQ(symbols, (TextList{"6", "5", "12"}));
}

// For id 1 the first list has an empty number, so the search goes on to the pool list and finds 3.
// For id 2 it stops at 4 and does not reach the 5.
TEST(FindSymbolSwimlaneNumber, FallsThroughEmptyAnswersInListOrder) {
  AffiliatedSymbolLists lists;
  lists.SwimlaneSymbolList = {"|SymbolDDID=1|SwimlaneNumber=|",
                              "|SymbolDDID=2|SwimlaneNumber=4|"};
  lists.PoolSymbolList = {"|SymbolDDID=1|SwimlaneNumber=3|",
                          "|SymbolDDID=2|SwimlaneNumber=5|"};
  lists.UnaffiliatedSymbolList = {"|SymbolDDID=6|SwimlaneNumber=7|"};
  EXPECT_EQ(FindSymbolSwimlaneNumber("1", lists), "3");
  EXPECT_EQ(FindSymbolSwimlaneNumber("2", lists), "4");
  EXPECT_EQ(FindSymbolSwimlaneNumber("6", lists), "7");
  EXPECT_EQ(FindSymbolSwimlaneNumber("8", lists), "");
}

TEST(SwimlaneNumberInList, FirstRecordWithTheIdWins) {
  TextList list = {"|SymbolDDID=10|SwimlaneNumber=1|",
                   "|SymbolDDID=1|SwimlaneNumber=2|",
                   "|SymbolDDID=1|SwimlaneNumber=3|"};
  EXPECT_EQ(SwimlaneNumberInList("1", list), "2");
  EXPECT_EQ(SwimlaneNumberInList("01", list), "");
}

TEST(FindSymbolSwimlaneNumber, AnswersAsTheSearchOfTheListsInTurn) {
  // Ids filed in one list or several, first with an empty number or none,
  // and records without an id.
  uint64_t state = 11;
  // The fixed start state repeats the same records on every run. The upper 31 bits are taken
  // because the low bits of such a generator repeat quickly.
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % range);
  };
  auto record = [&] {
    std::string text = "|SymbolName=s|";
    if (next(6) != 0) text += "SymbolDDID=" + std::to_string(next(6)) + "|";
    // Of the four values, 0 leaves the number field out, 1 writes it empty, and 2 and 3 give it a
    // number from 0 to 4.
    const int number = next(4);
    if (number == 1) text += "SwimlaneNumber=|";
    if (number >= 2) text += "SwimlaneNumber=" + std::to_string(next(5)) + "|";
    return text;
  };
  for (int lists = 0; lists < 500; ++lists) {
    AffiliatedSymbolLists affiliated;
    for (TextList* list :
         {&affiliated.SwimlaneSymbolList, &affiliated.PoolSymbolList,
          &affiliated.UnaffiliatedSymbolList}) {
      for (int n = next(4); n > 0; --n) list->push_back(record());
    }
    // Records carry ids 0 to 5, so 6 checks an id that no list holds.
    for (const std::string id : {"", "0", "1", "2", "3", "4", "5", "6"}) {
      EXPECT_EQ(FindSymbolSwimlaneNumber(id, affiliated),
                SearchSymbolSwimlaneNumber(id, affiliated))
          << "id \"" << id << "\" in list set " << lists;
    }
  }
}

}  // namespace
}  // namespace kovdgm
