// Tests of the group box inventory: boxes, the symbols they frame, and the
// kinds that can be framed.
#include "groupbox/group_box_inventory.h"

#include <gtest/gtest.h>

#include <string>

#include "faulty_host.h"
#include "inventory_fixtures.h"
#include "kovdgm/errors.h"
#include "core/keyed_record.h"
#include "core/record_keys.h"
#include "test_host.h"

namespace kovdgm::testing {
namespace {

// Runs the group box inventory on small in-memory diagrams and compares the text records it
// appends. A GroupBoxRun builds its host from JSON, and Run then fills the two lists it holds,
// either straight from that host or through a FaultyHost wrapped around it. Faults are addressed
// by call number, so they have to be armed before Run. In these tests Run gives true when a framed
// symbol was recorded, not merely when a box was found. The type filter that decides which framed
// symbols count is checked on its own at the end.
struct GroupBoxRun {
  explicit GroupBoxRun(const std::string& symbol_lines)
      : host(HostFromJson(DiagramJson(symbol_lines))) {}
  bool Run() { return Run(*host); }
  bool Run(HostModel& model) {
    return InventoryGroupBoxes(model, 1, GroupBoxList, EmbeddedSymbolList);
  }
  std::unique_ptr<host::MemoryHost> host;
  TextList GroupBoxList;
  TextList EmbeddedSymbolList;
};

TEST(InventoryGroupBoxes, DiagramWithoutGroupBoxesGivesEmptyLists) {
  GroupBoxRun run(Lines({Shape(1, kTypeStartSymbol, "S", 100),
                         Shape(2, kTypeActivity, "A", 200),
                         Link(900, kTypeSequenceConnection, 1, 2)}));
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(run.GroupBoxList.empty());
  EXPECT_TRUE(run.EmbeddedSymbolList.empty());
}

// Boxes come out in diagram order, so 501 precedes 500, and framed symbols follow the order of the
// box's frames: 2, 1, 3. The event is framed by both boxes and gets a record under each. The pool,
// lane, connection, nested box and artifact are passed over.
TEST(InventoryGroupBoxes, RecordsEmbeddableFramedSymbolsWithTheirBoxPosition) {
  GroupBoxRun run(Lines({
      Pool(100, "Sales", 900, 900),
      Lane(110, "Clerk", 900, 900, 100),
      Shape(1, kTypeStartSymbol, "S1", 100),
      Shape(2, kTypeStartSymbol, "S2", 200),
      Shape(3, kTypeEvent, "E", 300),
      Shape(4, kTypeArtifact, "Note", 400),
      Box(501, "Inner", 600, 350, 200, 100, "3"),
      Link(900, kTypeSequenceConnection, 1, 3),
      Box(500, "Outer", 700, 400, 400, 300, "2, 100, 110, 900, 501, 4, 1, 3"),
  }));
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.GroupBoxList,
            (TextList{"|GroupBoxName=Inner|GroupBoxDDID=501|"
                      "GroupBoxSizeXY=200 100|",
                      "|GroupBoxName=Outer|GroupBoxDDID=500|"
                      "GroupBoxSizeXY=400 300|"}));
  const std::string outer = "|ParentSymbolDDID=500|ParentSymbolPosXY=700 400|";
  EXPECT_EQ(run.EmbeddedSymbolList,
            (TextList{"|ParentSymbolDDID=501|ParentSymbolPosXY=600 350|"
                      "EmbeddedSymbolName=E|EmbeddedSymbolDDID=3|"
                      "EmbeddedSymbolPosXY=500 300|EmbeddedSymbolSizeXY=100 60|",
                      outer + "EmbeddedSymbolName=S2|EmbeddedSymbolDDID=2|"
                              "EmbeddedSymbolPosXY=500 200|"
                              "EmbeddedSymbolSizeXY=100 60|",
                      outer + "EmbeddedSymbolName=S1|EmbeddedSymbolDDID=1|"
                              "EmbeddedSymbolPosXY=500 100|"
                              "EmbeddedSymbolSizeXY=100 60|",
                      outer + "EmbeddedSymbolName=E|EmbeddedSymbolDDID=3|"
                              "EmbeddedSymbolPosXY=500 300|"
                              "EmbeddedSymbolSizeXY=100 60|"}));
  // A box's position goes into the records of its framed symbols, beside their own position; the
  // box record itself carries only the size.
  for (const std::string& record : run.GroupBoxList) {
    std::string position;
    EXPECT_FALSE(GetKeyValue(kParentSymbolPosXY, record, position));
  }
  EXPECT_EQ(run.host->open_reference_count(), 0);
}

TEST(InventoryGroupBoxes, BoxFramingOnlyOtherKindsListsTheBoxAlone) {
  GroupBoxRun run(Lines({
      Pool(100, "Sales", 900, 900),
      Lane(110, "Clerk", 900, 900, 100),
      Shape(1, kTypeStartSymbol, "S", 100),
      Shape(2, kTypeArtifact, "Note", 200),
      Link(900, kTypeSequenceConnection, 1, 1),
      Box(501, "Empty", 300, 300, 50, 50, ""),
      Box(500, "Odd", 700, 400, 400, 300, "100, 110, 900, 501, 2"),
  }));
  // Two boxes are listed, yet the result is false, because none of the framed ids 100, 110, 900,
  // 501 and 2 is of a kind that gets recorded.
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.GroupBoxList.size(), 2u);
  EXPECT_TRUE(run.EmbeddedSymbolList.empty());
  EXPECT_EQ(run.host->open_reference_count(), 0);
}

// Symbols 1, 2, then box 500 framing both: the scan opens each symbol once
// (OpenSymbol 1 to 3, five reads each: GetSymbolProperty 1 to 15); the
// framed ones open as OpenSymbol 4 and 5 and read type, name, id, position
// and size (16 to 20 for symbol 1).
TEST(InventoryGroupBoxes, LeavesOutFramedSymbolsThatCannotBeOpenedOrRead) {
  // Each fault strikes symbol 1 in its second opening, as a framed symbol, so the scan is
  // undisturbed and symbol 2 must still be recorded.
  const StatusFault cases[] = {
      {"open fails", "OpenSymbol", 4},
      {"type read fails", "GetSymbolProperty", 16},
      {"name read fails", "GetSymbolProperty", 17},
      {"size read fails", "GetSymbolProperty", 20},
  };
  for (const StatusFault& c : cases) {
    SCOPED_TRACE(c.name);
    GroupBoxRun run(Lines({Shape(1, kTypeStartSymbol, "S", 100),
                           Shape(2, kTypeActivity, "A", 200),
                           Box(500, "Box", 700, 400, 400, 300, "1, 2")}));
    FaultyHost faulty(*run.host);
    faulty.ReturnStatus(c.operation, c.nth, 1);
    EXPECT_TRUE(run.Run(faulty));
    ASSERT_EQ(run.EmbeddedSymbolList.size(), 1u);
    EXPECT_EQ(KeyValue(kEmbeddedSymbolDDID, run.EmbeddedSymbolList[0]), "2");
    // A failed open leaves no reference to close and is subtracted; a failed read still needs its
    // close.
    ExpectOpenedSymbolsClosed(*run.host, faulty, FailsAnOpen(c) ? 1 : 0);
  }
}

TEST(InventoryGroupBoxes, BoxWhoseOwnNameCannotBeReadIsListedWithBlanks) {
  GroupBoxRun run(Lines({Shape(1, kTypeStartSymbol, "S", 100),
                         Box(500, "Box", 700, 400, 400, 300, "1")}));
  FaultyHost faulty(*run.host);
  // The scan of symbol 1 uses up reads 1 to 5, so the box's own reads begin at 6.
  faulty.ReturnStatus("GetSymbolProperty", 6, 1);  // the box's name
  EXPECT_TRUE(run.Run(faulty));
  // The name buffer goes to the host as 81 blanks and is recorded as the failed read left it. A
  // framed symbol with an unreadable name is dropped, but a box stays listed and its framed symbol
  // still gets a record.
  EXPECT_EQ(run.GroupBoxList,
            (TextList{"|GroupBoxName=" + std::string(81, ' ') +
                      "|GroupBoxDDID=500|GroupBoxSizeXY=400 300|"}));
  EXPECT_EQ(run.EmbeddedSymbolList.size(), 1u);
}

TEST(InventoryGroupBoxes, FailingHostCallPropagates) {
  GroupBoxRun run(Lines({Shape(1, kTypeStartSymbol, "S", 100),
                         Box(500, "Box", 700, 400, 400, 300, "1")}));
  FaultyHost faulty(*run.host);
  // Unlike a status handed back, a call that fails outright ends the inventory with an exception.
  faulty.FailCall("FindNextRelated", 1);
  EXPECT_THROW(run.Run(faulty), HostCallError);
}

TEST(IsEmbeddableSymbolType, AcceptsActivitiesStartSymbolsEventsAndGateways) {
  struct Case {
    const char* text;
    bool expected;
  };
  // The halves behave as rounding to the even neighbour would: 11.5 and 12.5 give 12 and are
  // accepted, 13.5 gives 14 and is refused. Blanks between digits and text after them do not
  // prevent a match, and 848, the type of a group box, is refused.
  const Case cases[] = {{"6", true},    {"12", true},  {"777", true},
                        {"778", true},  {" 1 2 ", true}, {"12.5", true},
                        {"11.5", true}, {"13.5", false}, {"0", false},
                        {"", false},    {"848", false}, {"779", false},
                        {"900", false}, {"6x", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsEmbeddableSymbolType(c.text), c.expected);
  }
  // The number does not fit in 32 bits, which raises an error instead of counting as not
  // embeddable.
  EXPECT_THROW(IsEmbeddableSymbolType("99999999999"), LayoutError);
}

}  // namespace
}  // namespace kovdgm::testing
