// Tests of the ordering and numbering of pools and lanes, and of the lane
// numbers handed to filed symbols.
#include "inventory/swimlane_numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory_fixtures.h"
#include "kovdgm/errors.h"

namespace kovdgm::testing {
namespace {

std::string LaneAt(const std::string& name, const std::string& y) {
  return "|SwimlaneName=" + name + "|SwimlaneOrigPosY=" + y + "|";
}

TEST(NumberSwimlanes, OrdersStablyByPositionAndNumbersFromOne) {
  struct Case {
    const char* name;
    TextList lanes;
    TextList expected;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"single", {LaneAt("A", "50")}, {LaneAt("A", "50") + "SwimlaneNumber=1|"}},
      {"reordered",
       {LaneAt("A", "300"), LaneAt("B", "100"), LaneAt("C", "200")},
       {LaneAt("B", "100") + "SwimlaneNumber=1|",
        LaneAt("C", "200") + "SwimlaneNumber=2|",
        LaneAt("A", "300") + "SwimlaneNumber=3|"}},
      {"equal positions keep list order",
       {LaneAt("A", "200"), LaneAt("B", "100"), LaneAt("C", "200"),
        LaneAt("D", "100")},
       {LaneAt("B", "100") + "SwimlaneNumber=1|",
        LaneAt("D", "100") + "SwimlaneNumber=2|",
        LaneAt("A", "200") + "SwimlaneNumber=3|",
        LaneAt("C", "200") + "SwimlaneNumber=4|"}},
      {"catch-all lane after a lane at 9999",
       {LaneAt("Low", "9999"), LaneAt("Neg", "-40"),
        LaneAt("DummyForUnaffiliateds", "9999")},
       {LaneAt("Neg", "-40") + "SwimlaneNumber=1|",
        LaneAt("Low", "9999") + "SwimlaneNumber=2|",
        LaneAt("DummyForUnaffiliateds", "9999") + "SwimlaneNumber=3|"}},
      {"positions rounded half to even",
       {LaneAt("A", "12.5"), LaneAt("B", "12")},
       {LaneAt("A", "12.5") + "SwimlaneNumber=1|",
        LaneAt("B", "12") + "SwimlaneNumber=2|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextList lanes = c.lanes;
    NumberSwimlanes(lanes);
    EXPECT_EQ(lanes, c.expected);
  }
}

TEST(NumberPools, OrdersByPoolPositionAndAppendsPoolNumber) {
  TextList pools{"|PoolName=B|PoolOrigPosY=1500|", "|PoolName=A|PoolOrigPosY=700|"};
  NumberPools(pools);
  EXPECT_EQ(pools, (TextList{"|PoolName=A|PoolOrigPosY=700|PoolNumber=1|",
                             "|PoolName=B|PoolOrigPosY=1500|PoolNumber=2|"}));
}

TEST(NumberSwimlanes, PositionBeyondSixteenBitsIsAnOverflow) {
  TextList lanes{LaneAt("A", "100"), LaneAt("Far", "40000")};
  ExpectLayoutError([&] { NumberSwimlanes(lanes); }, ErrorCode::kOverflow,
                    "Far");
}

// A numbered SwimlaneList: two lanes named Clerk (pools 100 and 200), pool
// 100's lanes in order of position, an unnamed lane of pool 200, a synthetic
// lane for pool 300 and one for a pool named Unaffiliateds, which shares its
// name with the catch-all lane.
const TextList kNumberedLanes{
    "|SwimlaneName=Clerk|SwimlaneDDID=110|PoolDDID=100|SwimlaneNumber=1|",
    "|SwimlaneName=Boss|SwimlaneDDID=120|PoolDDID=100|SwimlaneNumber=2|",
    "|SwimlaneName=Clerk|SwimlaneDDID=210|PoolDDID=200|SwimlaneNumber=3|",
    "|SwimlaneName=|SwimlaneDDID=220|PoolDDID=200|SwimlaneNumber=4|",
    "|SwimlaneName=DummyForBay|SwimlaneDDID=0|PoolDDID=300|SwimlaneNumber=5|",
    "|SwimlaneName=DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=400|"
    "SwimlaneNumber=6|",
    "|SwimlaneName=DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=0|"
    "SwimlaneNumber=7|"};

// Every filed symbol gets the number of the lane it was filed under, found
// by identity: same-named and unnamed lanes each keep their own symbols.
TEST(PropagateSwimlaneNumbers, GivesEveryFiledSymbolItsLaneNumber) {
  struct Case {
    const char* lane;      // what the record carries of its lane
    const char* number;    // the SwimlaneNumber it must get, "" for none
  };
  const Case cases[] = {
      {"SwimlaneName=Boss|SwimlaneDDID=120|PoolDDID=100|", "2"},
      {"SwimlaneName=Clerk|SwimlaneDDID=110|PoolDDID=100|", "1"},
      {"SwimlaneName=Clerk|SwimlaneDDID=210|PoolDDID=200|", "3"},
      {"SwimlaneName=|SwimlaneDDID=220|PoolDDID=200|", "4"},
      {"SwimlaneName=Gone|SwimlaneDDID=999|PoolDDID=100|", ""},
  };
  AffiliatedSymbolLists affiliated;
  for (const Case& c : cases) {
    affiliated.SwimlaneSymbolList.push_back(std::string("|SymbolName=A|SymbolDDID=1|") +
                                            c.lane);
  }
  affiliated.PoolSymbolList = {
      "|SymbolName=D|SymbolDDID=4|PoolName=Sales|PoolDDID=100|",
      "|SymbolName=E|SymbolDDID=5|PoolName=Bay|PoolDDID=300|",
      "|SymbolName=G|SymbolDDID=7|PoolName=Unaffiliateds|PoolDDID=400|"};
  affiliated.UnaffiliatedSymbolList = {
      "|SymbolName=F|SymbolDDID=6|SwimlaneName=DummyForUnaffiliateds|"
      "SwimlaneDDID=0|PoolDDID=0|"};
  PropagateSwimlaneNumbers(kNumberedLanes, affiliated);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string expected = std::string("|SymbolName=A|SymbolDDID=1|") + cases[i].lane;
    if (*cases[i].number) expected += std::string("SwimlaneNumber=") + cases[i].number + "|";
    EXPECT_EQ(affiliated.SwimlaneSymbolList[i], expected);
  }
  EXPECT_EQ(affiliated.PoolSymbolList,
            (TextList{"|SymbolName=D|SymbolDDID=4|PoolName=Sales|PoolDDID=100|"
                      "SwimlaneName=Clerk|SwimlaneDDID=110|SwimlaneNumber=1|",
                      "|SymbolName=E|SymbolDDID=5|PoolName=Bay|PoolDDID=300|"
                      "SwimlaneName=DummyForBay|SwimlaneDDID=0|SwimlaneNumber=5|",
                      "|SymbolName=G|SymbolDDID=7|PoolName=Unaffiliateds|"
                      "PoolDDID=400|SwimlaneName=DummyForUnaffiliateds|"
                      "SwimlaneDDID=0|SwimlaneNumber=6|"}));
  // The catch-all lane is itself, not the pool lane of the same name.
  EXPECT_EQ(affiliated.UnaffiliatedSymbolList,
            (TextList{"|SymbolName=F|SymbolDDID=6|SwimlaneName="
                      "DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=0|"
                      "SwimlaneNumber=7|"}));
}

}  // namespace
}  // namespace kovdgm::testing
