// Tests of the list upkeep between the run's loops.
#include "run/run_loop_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_record.h"
#include "diagram_generator.h"
#include "store/memory_host.h"
#include "kovdgm/application.h"
#include "scripted_services.h"

namespace kovdgm {
namespace {

// Without connections the call answers at once. Neither "1" nor "2" is the origin of a connection
// here, which in the next test is enough to drop a start, yet both stay. The flag begins as true
// so that a call that never writes it fails.
TEST(PruneStartSymbols, NoConnectionLeftAnswersFalseAndTouchesNothing) {
  LayoutGrid grid(5, 2);
  TextList starts = {"1", "2"};
  bool again = true;
  PruneStartSymbols({}, starts, grid, again);
  EXPECT_FALSE(again);
  EXPECT_EQ(starts, (TextList{"1", "2"}));
}

// A start leaves the list when its text stands in the grid or when no connection has it as origin,
// and the flag tells whether a start is left. In the first case "1" stands in cell (60, 3), so
// both copies go, while "9" has no cell and still begins "c|9|4", so it stays and the answer is
// true.
TEST(PruneStartSymbols, DropsPlacedAndExhaustedStartSymbolsInAllCopies) {
  struct Case {
    const char* name;
    TextList connections;
    TextList starts;
    TextList left;
    bool again;
  };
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
    // Row 0 and column 0 lie outside the area where symbols are placed, so "7" and "8" here must
    // still count as waiting.
    grid.Cell(4, 0) = "7";
    grid.Cell(0, 2) = "8";
    TextList starts = c.starts;
    // Seeded with the opposite of the expected answer, so a flag left unwritten shows up in both
    // directions.
    bool again = !c.again;
    PruneStartSymbols(c.connections, starts, grid, again);
    EXPECT_EQ(starts, c.left) << c.name;
    EXPECT_EQ(again, c.again) << c.name;
  }
}

// Each group box takes out the first matching entry and no more: box 500 removes the first "500"
// and leaves the second, 501 removes its single entry, and 502 finds nothing and changes nothing.
TEST(DropGroupBoxIds, RemovesOneEntryPerGroupBox) {
  TextList symbols = {"5", "500", "6", "500", "501"};
  DropGroupBoxIds(symbols, {"|GroupBoxName=G|GroupBoxDDID=500|",
                            "|GroupBoxName=H|GroupBoxDDID=501|",
                            "|GroupBoxName=I|GroupBoxDDID=502|"});
  EXPECT_EQ(symbols, (TextList{"5", "6", "500"}));
}

// Each filled cell within rows 1 to 3 and columns 1 to 4 uses up one list entry of the same text.
// "7" fills two such cells, so two of its three copies go and the last one stays. "X" and "GB500"
// are matched like other texts.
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
  EXPECT_EQ(symbols, (TextList{"8", "7", "9", "10"}));
}

// One matching end is enough to drop a connection: "a" goes for its destination 110, "b" for its
// origin 100. "d" goes because the dummy lane carries the id 0. Ids are compared as whole texts,
// so 1100 does not match 110.
TEST(DropPoolAndSwimlaneConnections, DropsConnectionsTouchingPoolsOrLanes) {
  TextList pools = {"|PoolName=P|PoolDDID=100|"};
  TextList lanes = {"|SwimlaneName=L|SwimlaneDDID=110|PoolDDID=100|",
                    "|SwimlaneName=DummyForQ|SwimlaneDDID=0|PoolDDID=200|"};
  TextList connections = {"a|1|110", "b|100|2", "c|1|2", "d|0|3", "e|3|1100"};
  DropPoolAndSwimlaneConnections(connections, pools, lanes);
  EXPECT_EQ(connections, (TextList{"c|1|2", "e|3|1100"}));
}

// "10" is a mere prefix of "100" and "0100" has the same numeric value, so both would slip through
// a prefix or number comparison. The empty id is false here because both records do carry an id.
TEST(IsPoolOrSwimlaneId, ExactTextOfEitherList) {
  TextList pools = {"|PoolName=P|PoolDDID=100|"};
  TextList lanes = {"|SwimlaneName=L|SwimlaneDDID=110|"};
  const std::pair<const char*, bool> cases[] = {
      {"100", true}, {"110", true}, {"10", false}, {"0100", false}, {"", false}};
  for (auto [id, expected] : cases) {
    bool result = !expected;
    IsPoolOrSwimlaneId(id, pools, lanes, result);
    EXPECT_EQ(result, expected) << id;
  }
}

TEST(DropPoolAndSwimlaneConnections, DropsWhatIsPoolOrSwimlaneIdSaysTouches) {
  // Records without their id key count as carrying the empty id, so that
  // connections with an empty end are dropped with them.
  const TextList pools = {"|PoolName=P|PoolDDID=100|", "|PoolName=Q|"};
  const TextList lanes = {"|SwimlaneName=L|SwimlaneDDID=110|PoolDDID=100|",
                          "|SwimlaneName=M|SwimlaneDDID=0|PoolDDID=7|"};
  const std::vector<std::string> ids = {"", "0", "7", "100", "110", "1",
                                        "2", "1100", "x|y"};
  // Pairing the nine ids with each other gives 81 connections, covering an empty end, a pool or
  // lane at one end or both, and an id that itself contains the separator.
  TextList connections;
  for (const std::string& origin : ids) {
    for (const std::string& destination : ids) {
      connections.push_back("c|" + origin + "|" + destination);
    }
  }
  TextList expected;
  for (const std::string& record : connections) {
    std::string id, origin, destination;
    // The ends are taken from the split record, not from the loop that built it: with "x|y" the
    // record has more than three fields, and the expectation must cut it by this helper's rule.
    SplitThreeFields(record, id, origin, destination);
    bool origin_touches = false;
    bool destination_touches = false;
    IsPoolOrSwimlaneId(origin, pools, lanes, origin_touches);
    IsPoolOrSwimlaneId(destination, pools, lanes, destination_touches);
    if (!origin_touches && !destination_touches) expected.push_back(record);
  }
  DropPoolAndSwimlaneConnections(connections, pools, lanes);
  EXPECT_EQ(connections, expected);
}

// The list upkeep as whole-grid scans, as the steps read the grid before it
// kept an index: the reference for the lookups through the index.
void ScannedDropPlacedSymbolIds(TextList& SymbolIdList, const LayoutGrid& grid,
                                Coord GridRowBound, Coord GridColumnBound) {
  // Counts cells per text, because a text standing in two cells may remove two list entries but
  // not a third.
  std::map<std::string, int32_t> to_remove;
  for (Coord r = 1; r <= GridRowBound; ++r) {
    for (Coord c = 1; c <= GridColumnBound; ++c) {
      if (!grid.Cell(r, c).empty()) ++to_remove[grid.Cell(r, c)];
    }
  }
  std::erase_if(SymbolIdList, [&](const std::string& id) {
    auto found = to_remove.find(id);
    // Once the count is used up, later copies of the same text stay in the list.
    if (found == to_remove.end() || found->second == 0) return false;
    --found->second;
    return true;
  });
}

Coord ScannedColumnBound(const LayoutGrid& grid, Coord GridRowBound,
                           Coord GridColumnBound,
                           const std::vector<std::string>& ids) {
  Coord bound = GridColumnBound;
  for (const std::string& id : ids) {
    // Columns are scanned from 1, so 0 can mean that the text was not found; the maximum below
    // then leaves the bound as it was.
    Coord leftmost = 0;
    for (Coord r = 1; r <= GridRowBound; ++r) {
      for (Coord c = 1; c <= grid.LastColumn(); ++c) {
        if (grid.Cell(r, c) == id && (leftmost == 0 || c < leftmost)) {
          leftmost = c;
        }
      }
    }
    bound = std::max(bound, leftmost);
  }
  return bound;
}

TEST(RunLoopHelpers, LookupsThroughTheGridIndexAnswerAsScansDo) {
  const std::vector<std::string> texts = {"", "1", "2", "3", "10", "X"};
  // The fixed start value gives repeatable draws, so the grid number in a failure trace leads back
  // to the same case in the same build.
  uint64_t state = 5;
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The upper bits are used because the low bits of such a generator repeat after short periods.
    // The range must not be 0, which is why the callers pass a last index plus one.
    return static_cast<Coord>((state >> 33) % range);
  };
  for (int grid_number = 0; grid_number < 400; ++grid_number) {
    SCOPED_TRACE(grid_number);
    LayoutGrid grid(next(6), next(6));
    for (int n = next(30); n > 0; --n) {
      // Writes may hit row 0, column 0 or a cell already filled, and may store the empty text, so
      // the index must also follow overwritten and cleared cells.
      grid.Set(next(grid.LastRow() + 1), next(grid.LastColumn() + 1),
               texts[next(texts.size())]);
    }
    const Coord row_bound = next(grid.LastRow() + 1);
    const Coord column_bound = next(grid.LastColumn() + 1);
    TextList ids;
    for (int n = next(8); n > 0; --n) ids.push_back(texts[next(texts.size())]);

    TextList fast = ids;
    TextList scanned = ids;
    DropPlacedSymbolIds(fast, grid, row_bound, column_bound);
    ScannedDropPlacedSymbolIds(scanned, grid, row_bound, column_bound);
    EXPECT_EQ(fast, scanned);

    std::string thread = "|";
    // Every id gets a backslash suffix that must be cut off before the lookup: the ids 1 and X
    // give "|1\2|X\2|". Without ids the thread is a lone "|" and the bound stays.
    for (const std::string& id : ids) thread += id + "\\2|";
    EXPECT_EQ(ExtendColumnBoundToThread(grid, row_bound, column_bound, thread),
              ScannedColumnBound(grid, row_bound, column_bound, ids));

    TextList connections;
    // Each id is made an origin, so a start can be dropped here for being placed but not for
    // lacking a connection.
    for (const std::string& id : ids) connections.push_back("c|" + id + "|9");
    TextList starts = ids;
    bool again = false;
    PruneStartSymbols(connections, starts, grid, again);
    TextList expected;
    for (const std::string& id : ids) {
      // Not in the grid: no cell (a free one for the empty id) holds it.
      if (ScannedColumnBound(grid, grid.LastRow(), 0, {id}) == 0) {
        expected.push_back(id);
      }
    }
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(again, !expected.empty());
  }
}

// The bound grows to the largest of the symbols' leftmost columns, looking at rows 1 to 5 and
// starting from bound 3. Text "6" stands in columns 8 and 5, so the answer is 5 although the row
// with column 8 comes first. Text "7" is already covered by column 2, so its copy in column 7 adds
// nothing.
TEST(ExtendColumnBoundToThread, CoversEveryThreadSymbolFromItsLeftmostCell) {
  struct Case {
    const char* name;
    std::string thread;
    Coord expected;
  };
  const Case cases[] = {
      {"symbols inside the bounds", "|1|2|", 3},
      {"symbol only beyond the bound", "|1|5\\1|", 6},
      {"leftmost of two cells beyond", "|6|", 5},
      {"a cell inside is enough", "|7\\2|", 3},
      {"rows past the row bound do not count", "|8|", 3},
  };
  LayoutGrid grid(10, 8);
  grid.Cell(1, 1) = "1";
  grid.Cell(2, 3) = "2";
  grid.Cell(3, 6) = "5";
  grid.Cell(1, 8) = "6";
  grid.Cell(4, 5) = "6";
  grid.Cell(2, 2) = "7";
  grid.Cell(2, 7) = "7";
  grid.Cell(9, 7) = "8";
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendColumnBoundToThread(grid, 5, 3, c.thread), c.expected)
        << c.name;
  }
}

// A single lane of 20 band rows fills up long before 400 symbols are placed;
// orphans then spill into columns past the bound and used to be cut off when
// the grid was trimmed for the write-back, unplaced while the run succeeded.
TEST(OrphanLoop, CrowdedLaneBandLosesNoSymbol) {
  // Runs once with a lane in the pool and once with a pool that has no lanes.
  for (int lanes_per_pool : {1, 0}) {
    testing::GeneratorOptions options;
    options.symbols = 400;
    options.pools = 1;
    options.lanes_per_pool = lanes_per_pool;
    host::DiagramStore before = testing::GenerateDiagram(options);
    host::MemoryHost memory(before, 1);
    host::MemoryLauncher launcher(memory);
    host::MemoryStringTable strings;
    testing::ScriptedMessageBox box;
    std::unique_ptr<RandomSource> random = MakeRandomSource(1);
    Application application(launcher, strings, box, *random);
    RunResult result = application.Run("1");
    ASSERT_TRUE(result.ok) << result.message;

    const host::Diagram& original = *before.FindDiagram(1);
    const host::Diagram& laid_out = *memory.saved().FindDiagram(1);
    int unplaced = 0;
    // Symbols are paired by index, which relies on the saved diagram keeping their number and
    // order.
    for (size_t i = 0; i < original.symbols.size(); ++i) {
      int32_t type = original.symbols[i].type;
      bool flow = type == kTypeStartSymbol || type == kTypeActivity ||
                  type == kTypeEvent || type == kTypeGateway;
      // A flow symbol still at its input position is taken as never placed; other symbol types are
      // left out of the count.
      if (flow && laid_out.symbols[i].position == original.symbols[i].position) {
        ++unplaced;
      }
    }
    EXPECT_EQ(unplaced, 0) << "lanes per pool " << lanes_per_pool;
  }
}

}  // namespace
}  // namespace kovdgm
