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
// 100's lanes in order of position, a synthetic lane for pool 300.
const TextList kNumberedLanes{
    "|SwimlaneName=Clerk|SwimlaneDDID=110|PoolDDID=100|SwimlaneNumber=1|",
    "|SwimlaneName=Boss|SwimlaneDDID=120|PoolDDID=100|SwimlaneNumber=2|",
    "|SwimlaneName=Clerk|SwimlaneDDID=210|PoolDDID=200|SwimlaneNumber=3|",
    "|SwimlaneName=DummyForBay|SwimlaneDDID=0|PoolDDID=300|SwimlaneNumber=4|",
    "|SwimlaneName=DummyForUnaffiliateds|SwimlaneDDID=0|PoolDDID=0|"
    "SwimlaneNumber=5|"};

TEST(PropagateSwimlaneNumbers, GivesEveryFiledSymbolItsLaneNumber) {
  AffiliatedSymbolLists affiliated;
  affiliated.SwimlaneSymbolList = {
      "|SymbolName=A|SymbolDDID=1|SwimlaneName=Boss|",
      "|SymbolName=B|SymbolDDID=2|SwimlaneName=Clerk|",
      "|SymbolName=C|SymbolDDID=3|SwimlaneName=Gone|"};
  affiliated.PoolSymbolList = {
      "|SymbolName=D|SymbolDDID=4|PoolName=Sales|PoolDDID=100|",
      "|SymbolName=E|SymbolDDID=5|PoolName=Bay|PoolDDID=300|"};
  affiliated.UnaffiliatedSymbolList = {
      "|SymbolName=F|SymbolDDID=6|SwimlaneName=DummyForUnaffiliateds|"};
  PropagateSwimlaneNumbers(kNumberedLanes, affiliated);
  EXPECT_EQ(affiliated.SwimlaneSymbolList,
            (TextList{"|SymbolName=A|SymbolDDID=1|SwimlaneName=Boss|"
                      "SwimlaneNumber=2|",
                      // Same-named lanes: the first in the list answers.
                      "|SymbolName=B|SymbolDDID=2|SwimlaneName=Clerk|"
                      "SwimlaneNumber=1|",
                      "|SymbolName=C|SymbolDDID=3|SwimlaneName=Gone|"}));
  EXPECT_EQ(affiliated.PoolSymbolList,
            (TextList{"|SymbolName=D|SymbolDDID=4|PoolName=Sales|PoolDDID=100|"
                      "SwimlaneName=Clerk|SwimlaneNumber=1|",
                      "|SymbolName=E|SymbolDDID=5|PoolName=Bay|PoolDDID=300|"
                      "SwimlaneName=DummyForBay|SwimlaneNumber=4|"}));
  EXPECT_EQ(affiliated.UnaffiliatedSymbolList,
            (TextList{"|SymbolName=F|SymbolDDID=6|SwimlaneName="
                      "DummyForUnaffiliateds|SwimlaneNumber=5|"}));
}

}  // namespace
}  // namespace kovdgm::testing
