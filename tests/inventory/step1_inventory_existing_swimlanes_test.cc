// Tests of step 1: pool and swimlane inventories, lookups by vertical
// position, and the whole step on small diagrams.
#include "inventory/step1_inventory_existing_swimlanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "faulty_host.h"
#include "inventory_fixtures.h"
#include "kovdgm/errors.h"
#include "core/keyed_record.h"
#include "core/record_keys.h"
#include "test_host.h"

namespace kovdgm::testing {
namespace {

// Pool records keep the order the symbols have in the diagram: Bay at 1500 comes before Sales at
// 700, since sorting belongs to the later numbering step. The start symbol between them leaves no
// record, and the comma and period in a name pass through unchanged.
TEST(InventoryPools, RecordsNameIdPositionYAndHeightInHostOrder) {
  auto host = HostFromJson(DiagramJson(Lines({
      Pool(200, "Bay", 1500, 800),
      Shape(1, kTypeStartSymbol, "S", 100),
      Pool(100, "Sales, Inc.", 700, 700),
  })));
  TextList PoolList;
  InventoryPools(*host, 1, PoolList);
  EXPECT_EQ(PoolList,
            (TextList{
                "|PoolName=Bay|PoolDDID=200|PoolOrigPosY=1500|PoolHeight=800|",
                "|PoolName=Sales, Inc.|PoolDDID=100|PoolOrigPosY=700|"
                "PoolHeight=700|"}));
  // Reading a pool needs an open reference to it, so a count of zero shows that each one was given
  // back.
  EXPECT_EQ(host->open_reference_count(), 0);
}

// Loose is built with pool 0, so it belongs to no pool and gets no record. The other two take
// PoolDDID from the pool they lie in, not from a property of the lane itself.
TEST(InventorySwimlanes, RecordsLanesThatLieInAPool) {
  auto host = HostFromJson(DiagramJson(Lines({
      Pool(100, "Sales", 700, 700),
      Lane(110, "Clerk", 400, 400, 100),
      Lane(120, "Loose", 900, 100, 0),
      Lane(130, "Boss", 700, 300, 100),
  })));
  TextList SwimlaneList;
  InventorySwimlanes(*host, 1, SwimlaneList);
  EXPECT_EQ(SwimlaneList,
            (TextList{"|SwimlaneName=Clerk|SwimlaneDDID=110|SwimlaneOrigPosY="
                      "400|SwimlaneOrigHeight=400|PoolDDID=100|",
                      "|SwimlaneName=Boss|SwimlaneDDID=130|SwimlaneOrigPosY="
                      "700|SwimlaneOrigHeight=300|PoolDDID=100|"}));
  EXPECT_EQ(host->open_reference_count(), 0);
}

// Pools P1, P2 in this order; each opens once and reads name, id, position
// and size, so GetSymbolProperty 1 to 4 are P1's and 5 to 8 are P2's.
TEST(InventoryPools, SkipsPoolsThatCannotBeOpenedOrReadAndClosesThem) {
  // A failure at the fourth read comes after name, id and position have been read, so this case
  // shows that a half-read pool leaves no partial record behind.
  const StatusFault cases[] = {
      {"open fails", "OpenSymbol", 1},
      {"name read fails", "GetSymbolProperty", 1},
      {"id read fails", "GetSymbolProperty", 2},
      {"size read fails", "GetSymbolProperty", 4},
  };
  for (const StatusFault& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own host and FaultyHost, because the nth call is counted from the start
    // of the inventory.
    auto host = HostFromJson(DiagramJson(
        Lines({Pool(100, "P1", 700, 700), Pool(200, "P2", 1500, 700)})));
    FaultyHost faulty(*host);
    faulty.ReturnStatus(c.operation, c.nth, 1);
    TextList PoolList;
    InventoryPools(faulty, 1, PoolList);
    // This must be an ASSERT: with an empty list, PoolList[0] below would read past the end.
    ASSERT_EQ(PoolList.size(), 1u);
    EXPECT_EQ(KeyValue(kPoolName, PoolList[0]), "P2");
    // A failed open yields no reference to close. With two pools that means two opens and one
    // close in the first case, and two opens and two closes in the others.
    ExpectOpenedSymbolsClosed(*host, faulty, FailsAnOpen(c) ? 1 : 0);
  }
}

TEST(InventorySwimlanes, SkipsLaneWhoseReadFailsAndClosesIt) {
  auto host = HostFromJson(DiagramJson(Lines({
      Pool(100, "Sales", 700, 700),
      Lane(110, "Clerk", 400, 400, 100),
      Lane(130, "Boss", 700, 300, 100),
  })));
  FaultyHost faulty(*host);
  // The pool is not opened while lanes are listed, so the reads start with Clerk: name, id, then
  // position as the third.
  faulty.ReturnStatus("GetSymbolProperty", 3, 1);  // Clerk's position
  TextList SwimlaneList;
  InventorySwimlanes(faulty, 1, SwimlaneList);
  ASSERT_EQ(SwimlaneList.size(), 1u);
  EXPECT_EQ(KeyValue(kSwimlaneName, SwimlaneList[0]), "Boss");
  // Both opens succeed here, so both lanes must be closed, including Clerk, whose reading stopped
  // halfway.
  ExpectOpenedSymbolsClosed(*host, faulty, 0);
  // Only the lane that was read asks for its pool.
  EXPECT_EQ(faulty.CallCount("FindNextRelated"), 1);
}

TEST(InventorySwimlanes, FailingHostCallPropagates) {
  auto host = HostFromJson(DiagramJson(Lines({
      Pool(100, "Sales", 700, 700), Lane(110, "Clerk", 400, 400, 100)})));
  FaultyHost faulty(*host);
  // A returned status makes the inventory skip one symbol, but a call that fails outright must end
  // it. HostCallError has to reach the caller instead of becoming a shorter list.
  faulty.FailCall("FindNextRelated", 1);
  TextList SwimlaneList;
  EXPECT_THROW(InventorySwimlanes(faulty, 1, SwimlaneList), HostCallError);
}

TEST(InventoryExistingSwimlanes, ListsFilesAndNumbersPoolsLanesAndSymbols) {
  // A position is the lower edge of a band that reaches up by the height. Clerk covers 0 to 400,
  // Boss 400 to 700, Sales 0 to 700 and Bay 800 to 1500. Received and Check therefore fall in
  // lanes, Ship in a pool without lanes, and Stray at 2000 below everything. Pools and lanes are
  // listed out of order so that the sorting shows.
  auto host = HostFromJson(DiagramJson(Lines({
      Pool(200, "Bay", 1500, 700),
      Pool(100, "Sales", 700, 700),
      Lane(120, "Boss", 700, 300, 100),
      Lane(110, "Clerk", 400, 400, 100),
      Shape(1, kTypeStartSymbol, "Received", 130),
      Shape(2, kTypeActivity, "Check", 600),
      Shape(3, kTypeActivity, "Ship", 1000),
      Shape(4, kTypeEvent, "Stray", 2000),
  })));
  TextList PoolList, SwimlaneList;
  AffiliatedSymbolLists affiliated;
  // The result counts lanes, synthetic ones included: Clerk, Boss, one for Bay and the catch-all
  // make 4.
  EXPECT_EQ(InventoryExistingSwimlanes(*host, 1, {"1", "2", "3", "4"},
                                       PoolList, SwimlaneList, affiliated),
            4);
  EXPECT_EQ(PoolList,
            (TextList{"|PoolName=Sales|PoolDDID=100|PoolOrigPosY=700|"
                      "PoolHeight=700|PoolNumber=1|",
                      "|PoolName=Bay|PoolDDID=200|PoolOrigPosY=1500|"
                      "PoolHeight=700|PoolNumber=2|"}));
  // Sales has lanes of its own and gets no synthetic one. Bay's stands at the pool's own position,
  // 1500, and the catch-all at 9999, so sorting by position puts them third and fourth. Neither
  // record has a SwimlaneOrigHeight, and both have SwimlaneDDID 0, so PoolDDID is what tells them
  // apart.
  EXPECT_EQ(SwimlaneList,
            (TextList{"|SwimlaneName=Clerk|SwimlaneDDID=110|SwimlaneOrigPosY="
                      "400|SwimlaneOrigHeight=400|PoolDDID=100|"
                      "SwimlaneNumber=1|",
                      "|SwimlaneName=Boss|SwimlaneDDID=120|SwimlaneOrigPosY="
                      "700|SwimlaneOrigHeight=300|PoolDDID=100|"
                      "SwimlaneNumber=2|",
                      "|SwimlaneName=DummyForBay|SwimlaneDDID=0|"
                      "SwimlaneOrigPosY=1500|PoolDDID=200|SwimlaneNumber=3|",
                      "|SwimlaneName=DummyForUnaffiliateds|SwimlaneDDID=0|"
                      "SwimlaneOrigPosY=9999|PoolDDID=0|SwimlaneNumber=4|"}));
  EXPECT_EQ(affiliated.SwimlaneSymbolList,
            (TextList{"|SymbolName=Received|SymbolDDID=1|SwimlaneName=Clerk|"
                      "SwimlaneDDID=110|PoolDDID=100|SwimlaneNumber=1|",
                      "|SymbolName=Check|SymbolDDID=2|SwimlaneName=Boss|"
                      "SwimlaneDDID=120|PoolDDID=100|SwimlaneNumber=2|"}));
  // A symbol filed under a pool first carries the pool's keys; the name, id and number of the
  // pool's synthetic lane follow them.
  EXPECT_EQ(affiliated.PoolSymbolList,
            (TextList{"|SymbolName=Ship|SymbolDDID=3|PoolName=Bay|PoolDDID="
                      "200|SwimlaneName=DummyForBay|SwimlaneDDID=0|"
                      "SwimlaneNumber=3|"}));
  EXPECT_EQ(affiliated.UnaffiliatedSymbolList,
            (TextList{"|SymbolName=Stray|SymbolDDID=4|SwimlaneName="
                      "DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=0|"
                      "SwimlaneNumber=4|"}));
  EXPECT_EQ(host->open_reference_count(), 0);
}

// Each filed symbol as "id:lane:number", lane-filed, pool-filed, then
// unaffiliated; each lane as "name:number".
std::vector<std::string> FiledSymbols(const AffiliatedSymbolLists& lists) {
  std::vector<std::string> filed;
  // The order of these three lists fixes the order of the expected strings, which is by kind of
  // filing first and not by symbol id.
  for (const TextList* list : {&lists.SwimlaneSymbolList, &lists.PoolSymbolList,
                               &lists.UnaffiliatedSymbolList}) {
    for (const std::string& record : *list) {
      filed.push_back(KeyValue(kSymbolDDID, record) + ":" +
                      KeyValue(kSwimlaneName, record) + ":" +
                      KeyValue(kSwimlaneNumber, record));
    }
  }
  return filed;
}

// The list order is kept, so comparing the result checks the sorting of the lanes as well as their
// numbers.
std::vector<std::string> NumberedLanes(const TextList& SwimlaneList) {
  std::vector<std::string> lanes;
  for (const std::string& record : SwimlaneList) {
    lanes.push_back(KeyValue(kSwimlaneName, record) + ":" +
                    KeyValue(kSwimlaneNumber, record));
  }
  return lanes;
}

TEST(InventoryExistingSwimlanes, GivesEverySymbolALaneInSmallDiagrams) {
  struct Case {
    const char* name;
    std::string symbols;
    std::vector<std::string> lanes;
    std::vector<std::string> filed;
  };
  // A lane in no pool is never recorded, so a symbol at 100 inside Clerk's band of 0 to 400 still
  // goes to the pool's synthetic lane, or to the catch-all when there is no pool. The catch-all
  // appears only in the cases with a symbol outside every pool. Where lanes share a name or have
  // none, the number shows which lane was meant: with bands 0 to 300, 300 to 600 and 600 to 900,
  // symbols at 100, 500 and 800 get 1, 2 and 3.
  const Case cases[] = {
      {"pool without lanes",
       Lines({Pool(100, "Sales", 700, 700),
              Shape(1, kTypeStartSymbol, "S", 100),
              Shape(2, kTypeActivity, "A", 600)}),
       {"DummyForSales:1"},
       {"1:DummyForSales:1", "2:DummyForSales:1"}},
      {"lanes without pools",
       Lines({Lane(110, "Clerk", 400, 400, 0),
              Shape(1, kTypeStartSymbol, "S", 100)}),
       {"DummyForUnaffiliateds:1"},
       {"1:DummyForUnaffiliateds:1"}},
      {"pool whose only lane is in no pool",
       Lines({Pool(100, "Sales", 700, 700), Lane(110, "Clerk", 400, 400, 0),
              Shape(1, kTypeStartSymbol, "S", 100)}),
       {"DummyForSales:1"},
       {"1:DummyForSales:1"}},
      // The pool lane and the catch-all lane share a name; each keeps its
      // own symbols.
      {"pool named Unaffiliateds and a stray symbol",
       Lines({Pool(100, "Unaffiliateds", 700, 700),
              Shape(1, kTypeStartSymbol, "S", 100),
              Shape(2, kTypeActivity, "Far", 3000)}),
       {"DummyForUnaffiliateds:1", "DummyForUnaffiliateds:2"},
       {"1:DummyForUnaffiliateds:1", "2:DummyForUnaffiliateds:2"}},
      {"three unnamed lanes",
       Lines({Pool(100, "", 900, 900), Lane(110, "", 300, 300, 100),
              Lane(120, "", 600, 300, 100), Lane(130, "", 900, 300, 100),
              Shape(1, kTypeStartSymbol, "S", 100),
              Shape(2, kTypeActivity, "A", 500),
              Shape(3, kTypeActivity, "B", 800)}),
       {":1", ":2", ":3"},
       {"1::1", "2::2", "3::3"}},
      {"same-named lanes in two pools",
       Lines({Pool(100, "Sales", 400, 400), Lane(110, "Clerk", 400, 400, 100),
              Pool(200, "Bay", 900, 400), Lane(210, "Clerk", 900, 400, 200),
              Shape(1, kTypeStartSymbol, "S", 100),
              Shape(2, kTypeActivity, "A", 800)}),
       {"Clerk:1", "Clerk:2"},
       {"1:Clerk:1", "2:Clerk:2"}},
      // Bars in names are written as slashes, so no name can add a key to
      // its record or end the pair of a later one.
      {"names holding a bar and a key",
       Lines({Pool(100, "p|PoolDDID=7", 700, 700),
              Lane(110, "x|SwimlaneDDID=120|PoolDDID=100", 300, 300, 100),
              Lane(120, "y", 700, 400, 100),
              Shape(1, kTypeStartSymbol, "s|SwimlaneNumber=9", 100),
              Shape(2, kTypeActivity, "a|SwimlaneDDID=110|PoolDDID=100", 600)}),
       {"x/SwimlaneDDID=120/PoolDDID=100:1", "y:2"},
       {"1:x/SwimlaneDDID=120/PoolDDID=100:1", "2:y:2"}},
      {"symbol name holding another pool's key",
       Lines({Pool(100, "Sales", 700, 700), Pool(200, "Bay", 1500, 700),
              Shape(1, kTypeStartSymbol, "x|PoolDDID=200", 100),
              Shape(2, kTypeActivity, "A", 1000)}),
       {"DummyForSales:1", "DummyForBay:2"},
       {"1:DummyForSales:1", "2:DummyForBay:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = HostFromJson(DiagramJson(c.symbols));
    TextList PoolList, SwimlaneList;
    AffiliatedSymbolLists affiliated;
    // The same three ids serve every case. An id that has no symbol in the diagram is filed
    // nowhere, so the shorter expected lists still hold.
    Coord lane_count = InventoryExistingSwimlanes(
        *host, 1, {"1", "2", "3"}, PoolList, SwimlaneList, affiliated);
    EXPECT_EQ(lane_count, static_cast<Coord>(c.lanes.size()));
    EXPECT_EQ(NumberedLanes(SwimlaneList), c.lanes);
    EXPECT_EQ(FiledSymbols(affiliated), c.filed);
  }
}

// Lanes A (band 100 to 300) and B (band 300 to 500) touch at 300.
TEST(FindSwimlaneAtY, FirstLaneWhoseBandHoldsYWins) {
  const TextList lanes{
      "|SwimlaneName=A|SwimlaneOrigPosY=300|SwimlaneOrigHeight=200|",
      "|SwimlaneName=B|SwimlaneOrigPosY=500|SwimlaneOrigHeight=200|"};
  struct Case {
    Coord y;
    bool found;
    const char* lane;
  };
  // Both edges belong to a band: 100 and 300 are in A, 500 is in B. At 300 both lanes match and A
  // wins by coming first in the list; 99 and 501 lie one step outside.
  const Case cases[] = {{100, true, "A"}, {200, true, "A"}, {300, true, "A"},
                        {301, true, "B"}, {500, true, "B"}, {99, false, ""},
                        {501, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    std::string lane_name;
    EXPECT_EQ(FindSwimlaneAtY(lanes, c.y, lane_name), c.found);
    if (c.found) {
      EXPECT_EQ(lane_name, c.lane);
    }
  }
}

// The lane name is an output that is written only on a match, so a caller's earlier value survives
// a failed search.
TEST(FindSwimlaneAtY, EmptyListLeavesLaneNameAlone) {
  std::string lane_name = "kept";
  EXPECT_FALSE(FindSwimlaneAtY({}, 0, lane_name));
  EXPECT_EQ(lane_name, "kept");
}

// Flat spans 700 to 700 and Tall 500 to 2000. Both hold 700, where Flat wins as the first in the
// list, while 699 is left to Tall alone.
TEST(FindPoolAtY, PoolOfHeightZeroHoldsOnlyItsOwnY) {
  const TextList pools{
      "|PoolName=Flat|PoolDDID=5|PoolOrigPosY=700|PoolHeight=0|",
      "|PoolName=Tall|PoolDDID=6|PoolOrigPosY=2000|PoolHeight=1500|"};
  std::string name, id;
  EXPECT_TRUE(FindPoolAtY(pools, 700, name, id));
  EXPECT_EQ(name, "Flat");
  EXPECT_EQ(id, "5");
  EXPECT_TRUE(FindPoolAtY(pools, 699, name, id));
  EXPECT_EQ(name, "Tall");
  EXPECT_EQ(id, "6");
  EXPECT_FALSE(FindPoolAtY(pools, -299, name, id));
}

// The upper edge would be -32000 - 1000 = -33000, below the 16-bit minimum of -32768. The search
// must raise an error that names the lane instead of wrapping round to a wrong band.
TEST(FindSwimlaneAtY, BandBelowSixteenBitsIsAnOverflow) {
  const TextList lanes{
      "|SwimlaneName=Deep|SwimlaneOrigPosY=-32000|SwimlaneOrigHeight=1000|"};
  std::string lane_name;
  ExpectLayoutError([&] { FindSwimlaneAtY(lanes, 0, lane_name); },
                    ErrorCode::kOverflow, "\"Deep\"");
}

// The outcome of one search: the record found ("" for none) or the error.
template <typename Search>
std::string Outcome(Search search) {
  // Turning a LayoutError into text lets two searches be compared even when both fail, message
  // included. The "error: " prefix keeps a failure distinct from a record, an id or the empty
  // result.
  try {
    return search();
  } catch (const LayoutError& error) {
    return std::string("error: ") + error.what();
  }
}

TEST(BandIndex, FindsWhatTheSearchOverTheTextsFinds) {
  // Overlapping, touching, empty, unreadable and missing bands, some far
  // enough down that their lower edge leaves 16 bits.
  uint64_t state = 7;
  // A fixed starting state makes every run build the same lists, so a mismatch can be reproduced.
  // The unsigned multiplication wraps by definition, and the shift drops the low bits, which
  // repeat after short periods in such a generator. The range must not be zero.
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int64_t>((state >> 33) % range);
  };
  for (int list_number = 0; list_number < 300; ++list_number) {
    TextList lanes, pools;
    // A list holds 0 to 5 records, so the empty list is covered too. Counting n down gives each
    // record a different name and id, which exposes a wrong pick among overlapping bands.
    for (int64_t n = next(6); n > 0; --n) {
      // About one position in ten is -32760, where any height above 8 pushes the edge past -32768:
      // a height of 100 gives -32860.
      const std::string y = next(10) == 0 ? "-32760" : std::to_string(next(800));
      // 40000 does not fit in 16 bits, so such a height is unreadable by itself, whatever the
      // position.
      const std::string height =
          next(10) == 0 ? "40000" : std::to_string(next(300));
      std::string lane = "|SwimlaneName=L" + std::to_string(n) +
                         "|SwimlaneOrigPosY=" + y + "|";
      // About one lane in eight goes without a height, as synthetic lanes do. Pools always get
      // one.
      if (next(8) != 0) lane += "SwimlaneOrigHeight=" + height + "|";
      lanes.push_back(lane);
      pools.push_back("|PoolName=P" + std::to_string(n) + "|PoolDDID=" +
                      std::to_string(n) + "|PoolOrigPosY=" + y +
                      "|PoolHeight=" + height + "|");
    }
    // Both indexes are built outside Outcome, so an unreadable band must not raise here. Its error
    // has to wait for the search that meets it, as it does in the search over the texts.
    const BandIndex lane_bands = BandIndex::OfSwimlanes(lanes);
    const BandIndex pool_bands = BandIndex::OfPools(pools);
    // The steps run from -20 to 820. Positions end at 799, so the last few values lie below every
    // band and check the result for no match.
    for (Coord y = -20; y <= 820; y += 7) {
      SCOPED_TRACE(y);
      EXPECT_EQ(Outcome([&] {
                  int32_t i = lane_bands.FirstHolding(y);
                  return i < 0 ? std::string() : lanes[i];
                }),
                Outcome([&] {
                  const std::string* lane = FindSwimlaneRecordAtY(lanes, y);
                  return lane == nullptr ? std::string() : *lane;
                }));
      EXPECT_EQ(Outcome([&] {
                  int32_t i = pool_bands.FirstHolding(y);
                  // FindPoolAtY hands back a name and an id but no record, so pools are compared
                  // by id, which is unique within a list.
                  return i < 0 ? std::string() : KeyValue(kPoolDDID, pools[i]);
                }),
                Outcome([&] {
                  std::string name, id;
                  return FindPoolAtY(pools, y, name, id) ? id : std::string();
                }));
    }
  }
}

}  // namespace
}  // namespace kovdgm::testing
