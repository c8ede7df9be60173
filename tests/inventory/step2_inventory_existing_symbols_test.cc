// Tests of step 2: connection, start symbol and symbol id inventories, the
// warning gate, and duplicate connections.
#include "inventory/step2_inventory_existing_symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/keyed_record.h"
#include "faulty_host.h"
#include "inventory_fixtures.h"
#include "kovdgm/errors.h"
#include "scripted_services.h"
#include "test_host.h"

namespace kovdgm::testing {
namespace {

// One call of InventoryExistingSymbols on a one-diagram document. The lists
// start with a stale entry, so that what was replaced and what was left
// alone shows.
struct Step2Run {
  // The symbol lines become the content of a single diagram with number 1, the number that Run
  // passes on to the inventory.
  explicit Step2Run(const std::string& symbol_lines)
      : host(HostFromJson(DiagramJson(symbol_lines))) {}

  bool Run() { return Run(*host); }
  // Takes the model separately so that a test can put a FaultyHost around the same host. Open
  // references are then still counted on the wrapped host itself.
  bool Run(HostModel& model) {
    return InventoryExistingSymbols(model, 1, strings, box, SymbolIdList,
                                    ConnectionList, StartSymbolList);
  }

  std::unique_ptr<host::MemoryHost> host;
  NumberedStringTable strings;
  ScriptedMessageBox box;
  // The seeds tell three outcomes apart: a list filled anew has lost "stale", a list cleared but
  // not filled is empty, and a list the run never reached still holds it.
  TextList SymbolIdList{"stale"};
  TextList ConnectionList{"stale"};
  TextList StartSymbolList{"stale"};
};

TEST(InventoryExistingSymbols, ListsConnectionsStartSymbolsAndSymbolIds) {
  Step2Run run(Lines({
      Pool(100, "Sales", 900, 900),
      Lane(110, "Clerk", 900, 900, 100),
      Shape(1, kTypeStartSymbol, "Received", 130),
      Shape(2, kTypeActivity, "Check", 300),
      Shape(-3, kTypeEvent, "Done", 500),
      Shape(4, kTypeArtifact, "Note", 700),
      Box(500, "Checks", 700, 400, 300, 200, "2"),
      Link(900, kTypeSequenceConnection, 1, 2),
      Link(901, kTypeMessageConnection, 2, -3),
      Link(902, kTypeAssociation, -3, 2),
  }));
  ASSERT_TRUE(run.Run());
  // A record is connection id, origin and destination. Message connections are searched first,
  // then sequence connections, then associations, so 901 comes ahead of 900 although 900 stands
  // first in the document.
  EXPECT_EQ(run.ConnectionList,
            (TextList{"901|2|-3", "900|1|2", "902|-3|2"}));
  EXPECT_EQ(run.StartSymbolList, (TextList{"1"}));
  // Symbols keep document order. Pool 100, lane 110 and the three connections are left out, while
  // group box 500 stays in, and the negative id -3 keeps its sign.
  EXPECT_EQ(run.SymbolIdList, (TextList{"1", "2", "-3", "4", "500"}));
  EXPECT_TRUE(run.box.shown().empty());
  EXPECT_EQ(run.host->open_reference_count(), 0);
}

// The search meets 911 first, then 910, 913 and 914, then 912 and 915. Thus 910, 913 and 912 fall
// to 911 as repeats of 1 -> 2, and 915 falls to 914 as a repeat of 2 -> 1.
TEST(InventoryExistingSymbols, KeepsFirstConnectionOfEachPairInTypeOrder) {
  Step2Run run(Lines({
      Shape(1, kTypeStartSymbol, "A", 100),
      Shape(2, kTypeActivity, "B", 200),
      Link(910, kTypeSequenceConnection, 1, 2),
      Link(911, kTypeMessageConnection, 1, 2),
      Link(912, kTypeAssociation, 1, 2),
      Link(913, kTypeSequenceConnection, 1, 2),
      Link(914, kTypeSequenceConnection, 2, 1),
      Link(915, kTypeAssociation, 2, 1),
  }));
  ASSERT_TRUE(run.Run());
  // 782 comes first, so 911 stands for 1 -> 2; B -> A is a pair of its own.
  EXPECT_EQ(run.ConnectionList, (TextList{"911|1|2", "914|2|1"}));
  // Four connections lead from symbol 1 to symbol 2, yet it is listed once: start symbols are
  // taken from the connection list after its duplicates are gone.
  EXPECT_EQ(run.StartSymbolList, (TextList{"1"}));
}

TEST(InventoryExistingSymbols, ListsStartSymbolOncePerOutgoingConnection) {
  Step2Run run(Lines({
      Shape(1, kTypeStartSymbol, "Start", 100),
      Shape(2, kTypeActivity, "A", 200),
      Shape(3, kTypeActivity, "B", 300),
      Shape(4, kTypeActivity, "C", 400),
      Link(901, kTypeSequenceConnection, 1, 2),
      Link(902, kTypeSequenceConnection, 2, 3),
      Link(903, kTypeSequenceConnection, 1, 3),
      Link(904, kTypeSequenceConnection, 1, 4),
  }));
  ASSERT_TRUE(run.Run());
  // One entry each for 901, 903 and 904, because the list follows connections and is not made
  // unique. 902 adds nothing, as its origin is an activity.
  EXPECT_EQ(run.StartSymbolList, (TextList{"1", "1", "1"}));
}

TEST(InventoryExistingSymbols, WarnsOnceAndStopsWhenNothingCanBeLaidOut) {
  struct Case {
    const char* name;
    std::string symbols;
    std::string message;
    TextList connections;
    TextList starts;
  };
  // The first two cases stop at the connection check: self-loops such as 1 -> 1 are not listed, so
  // the connection list ends up empty and the start list is never touched. In the third, both
  // connections are listed, but start symbol 1 is only a destination, so the start list is cleared
  // and stays empty.
  const Case cases[] = {
      {"no connection", Lines({Shape(1, kTypeStartSymbol, "S", 100)}),
       "message 45238", {}, {"stale"}},
      {"only self-loops",
       Lines({Shape(1, kTypeStartSymbol, "S", 100),
              Shape(2, kTypeActivity, "A", 200),
              Link(901, kTypeSequenceConnection, 1, 1),
              Link(902, kTypeMessageConnection, 2, 2)}),
       "message 45238", {}, {"stale"}},
      {"no start symbol at an origin",
       Lines({Shape(1, kTypeStartSymbol, "S", 100),
              Shape(2, kTypeActivity, "A", 200),
              Shape(3, kTypeActivity, "B", 300),
              Link(901, kTypeSequenceConnection, 2, 3),
              Link(902, kTypeSequenceConnection, 3, 1)}),
       "message 45239", {"901|2|3", "902|3|1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Step2Run run(c.symbols);
    EXPECT_FALSE(run.Run());
    // An ASSERT, because the next lines index the first message and would read past the end if
    // none had been shown.
    ASSERT_EQ(run.box.shown().size(), 1u);
    EXPECT_EQ(run.box.shown()[0].text, c.message);
    EXPECT_EQ(run.box.shown()[0].title, "message 45237");
    EXPECT_EQ(run.box.shown()[0].style, kStyleOkExclamation);
    EXPECT_EQ(run.ConnectionList, c.connections);
    EXPECT_EQ(run.StartSymbolList, c.starts);
    // Symbol ids are gathered only after both checks have passed, so a stopped run leaves this
    // list as it was.
    EXPECT_EQ(run.SymbolIdList, (TextList{"stale"}));
    EXPECT_EQ(run.host->open_reference_count(), 0);
  }
}

// Symbols in document order: 1, 2, 900. OpenSymbol 1 is the connection's,
// 2 and 3 open symbols 1 and 2 for their ids. GetSymbolProperty 1 and 2
// read the connection's id and symbol 1's type for the start check; then
// each symbol's type and id follow (3 and 4 for symbol 1).
TEST(InventoryExistingSymbols, SkipsSymbolsThatCannotBeOpenedOrReadAndClosesThem) {
  const StatusFault cases[] = {
      {"open fails", "OpenSymbol", 2},
      {"type read fails", "GetSymbolProperty", 3},
      {"id read fails", "GetSymbolProperty", 4},
  };
  for (const StatusFault& c : cases) {
    SCOPED_TRACE(c.name);
    Step2Run run(Lines({Shape(1, kTypeStartSymbol, "S", 100),
                        Shape(2, kTypeActivity, "A", 200),
                        Link(900, kTypeSequenceConnection, 1, 2)}));
    FaultyHost faulty(*run.host);
    // ReturnStatus makes the nth call come back with status 1 instead of throwing. The inventory
    // treats that as one unreadable symbol and goes on, unlike the thrown failure in
    // FailingHostCallPropagates.
    faulty.ReturnStatus(c.operation, c.nth, 1);
    // The run still succeeds, since the faults strike after the connection and the start symbol
    // have been found.
    ASSERT_TRUE(run.Run(faulty));
    EXPECT_EQ(run.SymbolIdList, (TextList{"2"}));
    // The last argument is the number of opens that were made to fail; such an open yields nothing
    // to close.
    ExpectOpenedSymbolsClosed(*run.host, faulty, FailsAnOpen(c) ? 1 : 0);
  }
}

TEST(InventoryExistingSymbols, FailingHostCallPropagates) {
  Step2Run run(Lines({Shape(1, kTypeStartSymbol, "S", 100),
                      Shape(2, kTypeActivity, "A", 200),
                      Link(900, kTypeSequenceConnection, 1, 2)}));
  FaultyHost faulty(*run.host);
  faulty.FailCall("FindNextRelated", 2);
  EXPECT_THROW(run.Run(faulty), HostCallError);
  // An exception must not be mistaken for an empty search, which would show the user a warning
  // about missing connections.
  EXPECT_TRUE(run.box.shown().empty());
}

TEST(RemoveDuplicateConnections, KeepsFirstRecordOfEachExactPair) {
  struct Case {
    const char* name;
    TextList input;
    TextList expected;
  };
  // Only origin and destination are compared, and direction counts, so 1|2 and 2|1 both stay.
  // Nothing is trimmed or read as a number: "6 " differs from "6", and "05" from "5".
  const Case cases[] = {
      {"empty list", {}, {}},
      {"single record", {"7|1|2"}, {"7|1|2"}},
      {"connection id ignored", {"7|1|2", "8|1|2", "7|2|1"}, {"7|1|2", "7|2|1"}},
      {"later repeat of an earlier pair",
       {"1|5|6", "2|6|7", "3|5|6", "4|6|7", "5|7|5"},
       {"1|5|6", "2|6|7", "5|7|5"}},
      {"fields compared as exact text", {"1|5|6", "2|5|6 ", "3|05|6"},
       {"1|5|6", "2|5|6 ", "3|05|6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextList list = c.input;
    RemoveDuplicateConnections(list);
    EXPECT_EQ(list, c.expected);
  }
}

TEST(RemoveDuplicateConnections, KeepsWhatAPairwiseSearchKeeps) {
  // Generated records with few ids, bars in destinations and empty fields;
  // the reference compares each record's two ends with every record kept.
  uint64_t state = 17;
  // The fixed seed makes each run produce the same lists. Unsigned overflow wraps by definition,
  // and the shift drops the low bits, which repeat with short periods in a generator of this kind.
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % range);
  };
  // The values provoke mix-ups of joined keys: "" with "12", "1" with "2" and "12" with "" all
  // join to 12. Origins are drawn from the first four only, because a bar there would be
  // ambiguous: origin 1|2 with an empty destination gives the same text as origin 1 with
  // destination 2|.
  const std::vector<std::string> ends = {"", "1", "2", "12", "1|2", "2|"};
  for (int list_number = 0; list_number < 300; ++list_number) {
    TextList list;
    // Gives 0 to 11 records, so empty lists occur too. Counting down makes each connection id
    // unique within its list.
    for (int n = next(12); n > 0; --n) {
      list.push_back("c" + std::to_string(n) + "|" + ends[next(4)] + "|" +
                     ends[next(ends.size())]);
    }
    TextList expected;
    std::vector<std::pair<std::string, std::string>> kept_ends;
    for (const std::string& record : list) {
      std::string id, origin, destination;
      SplitThreeFields(record, id, origin, destination);
      std::pair<std::string, std::string> pair{origin, destination};
      if (std::find(kept_ends.begin(), kept_ends.end(), pair) !=
          kept_ends.end()) {
        continue;
      }
      kept_ends.push_back(pair);
      expected.push_back(record);
    }
    RemoveDuplicateConnections(list);
    EXPECT_EQ(list, expected) << "list " << list_number;
  }
}

TEST(RemoveDuplicateConnections, RejectsRecordWithoutThreeFields) {
  // The first record is well formed, so the check has to reach beyond the start of the list, and
  // the error has to quote the offending record.
  TextList list{"1|2|3", "12"};
  ExpectLayoutError([&] { RemoveDuplicateConnections(list); },
                    ErrorCode::kInvalidArgument, "\"12\"");
}

}  // namespace
}  // namespace kovdgm::testing
