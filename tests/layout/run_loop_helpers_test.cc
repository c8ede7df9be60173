// Tests of the list upkeep between the run's loops.
#include "layout/run_loop_helpers.h"

#include <gtest/gtest.h>

namespace kovdgm {
namespace {

// Feeds the in-place list helpers small lists of text ids and '|'-separated records, some with a
// grid of placed ids, and compares what is left, order included. In a connection the second field
// is the origin and the third the destination. Where a helper answers through a bool reference,
// the test presets the opposite of the expected answer, so a helper that does not write it fails.
TEST(PruneStartSymbols, NoConnectionLeftAnswersFalseAndTouchesNothing) {
  LayoutGrid grid(5, 2);
  TextList starts = {"1", "2"};
  bool again = true;
  PruneStartSymbols({}, starts, grid, again);
  EXPECT_FALSE(again);
  EXPECT_EQ(starts, (TextList{"1", "2"}));
}

TEST(PruneStartSymbols, DropsPlacedAndExhaustedStartSymbolsInAllCopies) {
  struct Case {
    const char* name;
    TextList connections;
    TextList starts;
    TextList left;
    bool again;
  };
  // In the first case 1 stands in the grid, so both its copies go although two connections still
  // start there; 9 is unplaced and stays.
  const Case cases[] = {
      {"placed start goes in all its copies", {"a|1|2", "b|1|3", "c|9|4"},
       {"1", "9", "1"}, {"9"}, true},
      {"unplaced start with a connection keeps the loop going",
       {"a|9|4"}, {"9"}, {"9"}, true},
      {"start that is no origin any more goes", {"a|5|4"}, {"9", "9"}, {},
       false},
      {"start in column 0 or row 0 only is not placed", {"a|7|4", "b|8|4"},
       {"7", "8"}, {"7", "8"}, true},
  };
  for (const Case& c : cases) {
    LayoutGrid grid(60, 3);
    grid.Cell(60, 3) = "1";  // the array's own last cell counts
    grid.Cell(4, 0) = "7";
    grid.Cell(0, 2) = "8";
    TextList starts = c.starts;
    bool again = !c.again;
    PruneStartSymbols(c.connections, starts, grid, again);
    EXPECT_EQ(starts, c.left) << c.name;
    EXPECT_EQ(again, c.again) << c.name;
  }
}

TEST(DropGroupBoxIds, RemovesOneEntryPerGroupBox) {
  TextList symbols = {"5", "500", "6", "500", "501"};
  DropGroupBoxIds(symbols, {"|GroupBoxName=G|GroupBoxDDID=500|",
                            "|GroupBoxName=H|GroupBoxDDID=501|",
                            "|GroupBoxName=I|GroupBoxDDID=502|"});
  // Box 500 takes only the first 500 out, so the later copy stays; 502 is not in the list and
  // changes nothing.
  EXPECT_EQ(symbols, (TextList{"5", "6", "500"}));
}

TEST(DropPlacedSymbolIds, ScansOnlyTheBoundsInUse) {
  LayoutGrid grid(10, 5);
  grid.Cell(1, 1) = "7";
  grid.Cell(3, 2) = "7";
  grid.Cell(2, 2) = "X";
  grid.Cell(2, 3) = "GB500";
  grid.Cell(1, 5) = "8";   // beyond GridColumnBound: placed again later
  grid.Cell(9, 1) = "9";   // beyond GridRowBound
  grid.Cell(1, 0) = "10";  // a lane label is no symbol
  TextList symbols = {"7", "8", "7", "7", "9", "X", "GB500", "10"};
  DropPlacedSymbolIds(symbols, grid, 3, 4);
  // The 7 stands twice within the bounds, row 3 included, so its first two copies go and the third
  // stays.
  EXPECT_EQ(symbols, (TextList{"8", "7", "9", "10"}));
}

TEST(DropPoolAndSwimlaneConnections, DropsConnectionsTouchingPoolsOrLanes) {
  TextList pools = {"|PoolName=P|PoolDDID=100|"};
  TextList lanes = {"|SwimlaneName=L|SwimlaneDDID=110|PoolDDID=100|",
                    "|SwimlaneName=DummyForQ|SwimlaneDDID=0|PoolDDID=200|"};
  TextList connections = {"a|1|110", "b|100|2", "c|1|2", "d|0|3", "e|3|1100"};
  DropPoolAndSwimlaneConnections(connections, pools, lanes);
  // d goes because its origin 0 equals the dummy lane's id; e stays because 1100 merely begins
  // with 110.
  EXPECT_EQ(connections, (TextList{"c|1|2", "e|3|1100"}));
}

TEST(IsPoolOrSwimlaneId, ExactTextOfEitherList) {
  TextList pools = {"|PoolName=P|PoolDDID=100|"};
  TextList lanes = {"|SwimlaneName=L|SwimlaneDDID=110|"};
  // Ids compare as text: 0100 is no match for 100.
  const std::pair<const char*, bool> cases[] = {
      {"100", true}, {"110", true}, {"10", false}, {"0100", false}, {"", false}};
  for (auto [id, expected] : cases) {
    bool result = !expected;
    IsPoolOrSwimlaneId(id, pools, lanes, result);
    EXPECT_EQ(result, expected) << id;
  }
}

}  // namespace
}  // namespace kovdgm
