// Tests of the filing of symbols under lanes and pools, and of the synthetic
// lanes.
#include "inventory/symbol_affiliation.h"

#include <gtest/gtest.h>

#include <string>

#include "faulty_host.h"
#include "inventory_fixtures.h"
#include "test_host.h"

namespace kovdgm::testing {
namespace {

// Pool Sales (band 0 to 700) with lanes Clerk (0 to 400) and Boss (400 to
// 700), touching at 400; pool Bay (800 to 1500) without lanes.
const TextList kPools{
    "|PoolName=Sales|PoolDDID=100|PoolOrigPosY=700|PoolHeight=700|",
    "|PoolName=Bay|PoolDDID=200|PoolOrigPosY=1500|PoolHeight=700|"};
const TextList kLanes{
    "|SwimlaneName=Clerk|SwimlaneDDID=110|SwimlaneOrigPosY=400|"
    "SwimlaneOrigHeight=400|PoolDDID=100|",
    "|SwimlaneName=Boss|SwimlaneDDID=120|SwimlaneOrigPosY=700|"
    "SwimlaneOrigHeight=300|PoolDDID=100|"};

TEST(AffiliateSymbols, FilesEachSymbolUnderLaneThenPoolThenNeither) {
  auto host = HostFromJson(DiagramJson(Lines({
      Shape(1, kTypeStartSymbol, "Received", 130),
      Shape(2, kTypeActivity, "Check", 400),
      Shape(3, kTypeGateway, "Ok?", 600),
      Shape(4, kTypeActivity, "Ship", 1000),
      Shape(5, kTypeEvent, "Stray", 2000),
      Shape(6, kTypeActivity, "Gap", 750),
  })));
  AffiliatedSymbolLists affiliated;
  AffiliateSymbols(*host, 1, {"5", "4", "3", "2", "1", "6"}, kPools, kLanes,
                   affiliated);
  EXPECT_EQ(affiliated.SwimlaneSymbolList,
            (TextList{"|SymbolName=Ok?|SymbolDDID=3|SwimlaneName=Boss|SwimlaneDDID=120|"
                      "PoolDDID=100|",
                      "|SymbolName=Check|SymbolDDID=2|SwimlaneName=Clerk|"
                      "SwimlaneDDID=110|PoolDDID=100|",
                      "|SymbolName=Received|SymbolDDID=1|SwimlaneName=Clerk|"
                      "SwimlaneDDID=110|PoolDDID=100|"}));
  EXPECT_EQ(affiliated.PoolSymbolList,
            (TextList{"|SymbolName=Ship|SymbolDDID=4|PoolName=Bay|PoolDDID=200|"}));
  EXPECT_EQ(affiliated.UnaffiliatedSymbolList,
            (TextList{"|SymbolName=Stray|SymbolDDID=5|SwimlaneName="
                      "DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=0|",
                      "|SymbolName=Gap|SymbolDDID=6|SwimlaneName="
                      "DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=0|"}));
  EXPECT_EQ(host->open_reference_count(), 0);
}

TEST(AffiliateSymbols, OnlyYDecidesForPoolsSideBySide) {
  // Two pools overlapping vertically: the symbol lies under pool 200 by x,
  // but the first lane whose band holds its y is one of pool 100.
  const TextList lanes{
      "|SwimlaneName=Left|SwimlaneDDID=110|SwimlaneOrigPosY=700|"
      "SwimlaneOrigHeight=700|PoolDDID=100|",
      "|SwimlaneName=Right|SwimlaneDDID=210|SwimlaneOrigPosY=700|"
      "SwimlaneOrigHeight=700|PoolDDID=200|"};
  auto host = HostFromJson(DiagramJson(
      R"({"id": 1, "type": 6, "name": "A", "position": [3000, 300], "size": [100, 60]})"));
  AffiliatedSymbolLists affiliated;
  AffiliateSymbols(*host, 1, {"1"}, {}, lanes, affiliated);
  EXPECT_EQ(affiliated.SwimlaneSymbolList,
            (TextList{"|SymbolName=A|SymbolDDID=1|SwimlaneName=Left|"
                      "SwimlaneDDID=110|PoolDDID=100|"}));
}

// Symbol 1 opens first and reads name, type, position and size
// (GetSymbolProperty 1 to 4); ids that name no symbol do not open.
TEST(AffiliateSymbols, LeavesOutSymbolsThatCannotBeOpenedOrRead) {
  const StatusFault cases[] = {
      {"open fails", "OpenSymbolById", 1},
      {"name read fails", "GetSymbolProperty", 1},
      {"type read fails", "GetSymbolProperty", 2},
      {"size read fails", "GetSymbolProperty", 4},
  };
  for (const StatusFault& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = HostFromJson(DiagramJson(Lines(
        {Shape(1, kTypeActivity, "A", 130), Shape(2, kTypeActivity, "B", 600)})));
    FaultyHost faulty(*host);
    faulty.ReturnStatus(c.operation, c.nth, 1);
    AffiliatedSymbolLists affiliated;
    AffiliateSymbols(faulty, 1, {"1", "77", "0", "2"}, kPools, kLanes,
                     affiliated);
    EXPECT_EQ(affiliated.SwimlaneSymbolList,
              (TextList{"|SymbolName=B|SymbolDDID=2|SwimlaneName=Boss|"
                        "SwimlaneDDID=120|PoolDDID=100|"}));
    EXPECT_TRUE(affiliated.PoolSymbolList.empty());
    EXPECT_TRUE(affiliated.UnaffiliatedSymbolList.empty());
    // Ids 77 and 0 name no symbol and do not open either.
    ExpectOpenedSymbolsClosed(*host, faulty, FailsAnOpen(c) ? 3 : 2);
  }
}

TEST(AddPoolDummySwimlanes, AddsOneLaneForEachPoolWithoutLanes) {
  TextList lanes = {kLanes[0]};
  TextList pools = kPools;
  // A second record of pool Bay finds the lane added for the first.
  pools.push_back("|PoolName=Bay again|PoolDDID=200|PoolOrigPosY=1|PoolHeight=1|");
  AddPoolDummySwimlanes(pools, lanes);
  EXPECT_EQ(lanes, (TextList{kLanes[0],
                             "|SwimlaneName=DummyForBay|SwimlaneDDID=0|"
                             "SwimlaneOrigPosY=1500|PoolDDID=200|"}));
}

TEST(AddUnaffiliatedDummySwimlane, AddsCatchAllLaneOnlyForStraySymbols) {
  TextList lanes = kLanes;
  AddUnaffiliatedDummySwimlane({}, lanes);
  EXPECT_EQ(lanes, kLanes);
  AddUnaffiliatedDummySwimlane(
      {"|SymbolName=S|SymbolDDID=5|SwimlaneName=DummyForUnaffiliateds|"},
      lanes);
  ASSERT_EQ(lanes.size(), 3u);
  EXPECT_EQ(lanes[2],
            "|SwimlaneName=DummyForUnaffiliateds|SwimlaneDDID=0|"
            "SwimlaneOrigPosY=9999|PoolDDID=0|");
}

}  // namespace
}  // namespace kovdgm::testing
