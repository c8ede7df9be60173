// Tests of the grid population: threads laid into rows, with and without
// lanes, and the growth along the remaining connections.
#include "grid/step4_populate_the_layout_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

// Fills small grids, runs the placement functions on them and checks in which cell each symbol
// ends up. Threads are texts such as "|1|2|3|", with a lane number after a backslash when lanes
// are used. Connections are "label|from|to" texts that leave the list once both ends stand in the
// grid. Put writes the starting cells, Where reads a symbol's cell back, and ExpectBranches sends
// tables of cases through either placement function. Each lane owns a band of 20 rows, so lane n
// starts at row 20 * (n - 1) + 1, and column 0 holds the lane numbers.
struct Placed {
  Coord row;
  Coord column;
  std::string id;
};

// The grid must already cover the listed cells: Put does not widen it. A later entry for the same
// cell overwrites an earlier one.
void Put(LayoutGrid& grid, const std::vector<Placed>& cells) {
  for (const Placed& cell : cells) grid.Cell(cell.row, cell.column) = cell.id;
}

// "(row, column)" of the first cell holding `id`, or "nowhere".
std::string Where(const LayoutGrid& grid, const std::string& id) {
  Coord row = 0;
  Coord column = 0;
  if (!FindSymbolInGrid(grid, id, row, column)) return "nowhere";
  return "(" + std::to_string(row) + ", " + std::to_string(column) + ")";
}

// ---- without lanes ----

TEST(PlaceThreadWithoutLanes, FirstThreadInRowOneNextInFirstEmptyRow) {
  LayoutGrid grid(100, 3);
  TextList connections;
  EXPECT_EQ(PlaceThreadWithoutLanes(grid, connections, "|1|2|3|"), 1);
  EXPECT_EQ(Where(grid, "1"), "(1, 1)");
  EXPECT_EQ(Where(grid, "3"), "(1, 3)");
  // One symbol in column 2 is enough to make row 2 count as taken, so the second thread skips to
  // row 3. The returned value is the last row in use, here 3.
  grid.Cell(2, 2) = "9";
  EXPECT_EQ(PlaceThreadWithoutLanes(grid, connections, "|4|5|"), 3);
  EXPECT_EQ(Where(grid, "4"), "(3, 1)");
  EXPECT_EQ(Where(grid, "5"), "(3, 2)");
}

// One growth case: `before` is written into a fresh grid, `connections` drive the growth, and `id`
// must then stand in the cell written as `expected`.
struct BranchCase {
  const char* name;
  std::vector<Placed> before;
  TextList connections;
  std::string id;
  std::string expected;
};

// Every connection of a case has to be used up, so a case that leaves one waiting cannot go in
// these tables. With lanes, `last_row` should be a multiple of 20, because the lane count is
// last_row / 20: 80 rows give 4 lanes.
void ExpectBranches(const BranchCase* cases, size_t count, bool lanes,
                    Coord last_row, Coord last_column,
                    const AffiliatedSymbolLists& affiliated = {}) {
  for (size_t i = 0; i < count; ++i) {
    const BranchCase& c = cases[i];
    LayoutGrid grid(last_row, last_column);
    Put(grid, c.before);
    // Placement removes entries from the list it is given, so it works on a copy and the shared
    // case table stays unchanged.
    TextList connections = c.connections;
    if (lanes) {
      // The bare "|" is a thread without entries. Nothing is laid into a row first, so the result
      // comes from the connections alone.
      PlaceThreadInLanes(grid, connections, "|", last_row / 20, affiliated);
    } else {
      PlaceThreadWithoutLanes(grid, connections, "|");
    }
    EXPECT_EQ(Where(grid, c.id), c.expected) << c.name;
    EXPECT_TRUE(connections.empty()) << c.name;
  }
}

// Successors go one column right of their origin, predecessors one column left of their
// destination. In the last case column 3 is taken in row 3, so X goes to the top of that column at
// (1, 3). Y must then follow X to (1, 4) in the same call, although X now lies above A's row 3.
TEST(PlaceThreadWithoutLanes, SuccessorsAndPredecessors) {
  static const BranchCase cases[] = {
      {"successor beside its origin", {{1, 3, "A"}}, {"c|A|X"}, "X", "(1, 4)"},
      {"successor into a taken column: first free cell from the top",
       {{1, 3, "A"}, {1, 4, "B"}}, {"c|A|X"}, "X", "(2, 4)"},
      {"first free cell from the top lies above the origin",
       {{3, 3, "A"}, {3, 4, "B"}}, {"c|A|X"}, "X", "(1, 4)"},
      {"predecessor beside its destination", {{5, 4, "D"}}, {"c|P|D"}, "P",
       "(5, 3)"},
      {"predecessor below when taken, never above",
       {{5, 4, "D"}, {5, 3, "Q"}, {6, 3, "R"}}, {"c|P|D"}, "P", "(7, 3)"},
      {"successor chain in one call", {{1, 1, "A"}}, {"c|A|B", "d|B|C"}, "C",
       "(1, 3)"},
      {"successor of a symbol just written above its origin",
       {{3, 2, "A"}, {3, 3, "B"}}, {"c|A|X", "d|X|Y"}, "Y", "(1, 4)"},
  };
  ExpectBranches(cases, std::size(cases), false, 100, 4);
}

// Column 1 has no layout column to its left, so P stays in column 1 and takes the first free row
// below D: rows 5 and 6 are taken, which gives row 7. Column 0 must stay empty.
TEST(PlaceThreadWithoutLanes, PredecessorOfColumnOneStaysInALayoutCell) {
  LayoutGrid grid(100, 3);
  grid.Cell(5, 1) = "D";
  grid.Cell(6, 1) = "E";
  TextList connections = {"c|P|D"};
  PlaceThreadWithoutLanes(grid, connections, "|");
  EXPECT_EQ(Where(grid, "P"), "(7, 1)");
  EXPECT_EQ(grid.Cell(5, 0), "");
  EXPECT_TRUE(connections.empty());
}

// A connection between two placed symbols is dropped in either direction, even with the symbols
// far apart. The comparison includes row 0 and column 0, so a stray write outside the layout cells
// would show up too.
TEST(PlaceThreadWithoutLanes, PlacedEndsOnlyLoseTheirConnection) {
  LayoutGrid grid(100, 5);
  Put(grid, {{1, 1, "A"}, {9, 5, "B"}});
  LayoutGrid before = grid;
  TextList connections = {"c|A|B", "d|B|A"};
  PlaceThreadWithoutLanes(grid, connections, "|");
  EXPECT_TRUE(connections.empty());
  for (Coord r = 0; r <= grid.LastRow(); ++r) {
    for (Coord c = 0; c <= grid.LastColumn(); ++c) {
      ASSERT_EQ(grid.Cell(r, c), before.Cell(r, c)) << r << ", " << c;
    }
  }
}

// The thread ends with C in column 3, the last one, so X needs a fourth column. Growth scans only
// as far as the old last column, which limits the widening to one column per call and leaves X ->
// Y in the list.
TEST(PlaceThreadWithoutLanes, SuccessorOfLastColumnWidensByOneColumn) {
  LayoutGrid grid(100, 3);
  TextList connections = {"c|C|X", "d|X|Y"};
  PlaceThreadWithoutLanes(grid, connections, "|A|B|C|");
  EXPECT_EQ(grid.LastColumn(), 4);
  EXPECT_EQ(Where(grid, "X"), "(1, 4)");
  // C stays the bound of the scans: X's own successor waits.
  EXPECT_EQ(Where(grid, "Y"), "nowhere");
  EXPECT_EQ(connections, TextList{"d|X|Y"});
}

// X takes (1, 4) and Y the next free cell of that column, (2, 4). Row 2 is empty in columns 1 to
// 3, so a row bound taken from the old width would return 1 and lose Y.
TEST(PlaceThreadWithoutLanes, BoundCoversRowWhoseOnlySymbolIsInTheWidenedColumn) {
  LayoutGrid grid(100, 3);
  TextList connections = {"c|C|X", "d|C|Y"};
  EXPECT_EQ(PlaceThreadWithoutLanes(grid, connections, "|A|B|C|"), 2);
  EXPECT_EQ(Where(grid, "Y"), "(2, 4)");
}

// Row 2 is empty between A in row 1 and Z in row 3. The bound is the last row in use, not the row
// before the first gap.
TEST(PlaceThreadWithoutLanes, BoundCoversRowBelowAGap) {
  LayoutGrid grid(100, 3);
  grid.Cell(3, 2) = "Z";
  TextList connections;
  EXPECT_EQ(PlaceThreadWithoutLanes(grid, connections, "|A|"), 3);
}

// Both rows hold a symbol, so neither is empty although each still has a free cell. A thread is
// not squeezed into a partly used row: the grid grows by one row and keeps its old cells.
TEST(PlaceThreadWithoutLanes, ThreadWithoutAnEmptyRowGetsANewRow) {
  LayoutGrid grid(2, 2);
  Put(grid, {{1, 1, "P"}, {2, 2, "Q"}});
  TextList connections;
  EXPECT_EQ(PlaceThreadWithoutLanes(grid, connections, "|A|B|"), 3);
  EXPECT_EQ(grid.LastRow(), 3);
  EXPECT_EQ(Where(grid, "A"), "(3, 1)");
  EXPECT_EQ(Where(grid, "P"), "(1, 1)");
}

// The four entries widen the grid to column 4 before the connections are followed. D is therefore
// within the scan, and its successor E widens the grid again to column 5.
TEST(PlaceThreadWithoutLanes, ThreadLongerThanTheGridWidensIt) {
  LayoutGrid grid(100, 2);
  TextList connections = {"c|D|E"};
  PlaceThreadWithoutLanes(grid, connections, "|A|B|C|D|");
  EXPECT_EQ(Where(grid, "D"), "(1, 4)");
  EXPECT_EQ(Where(grid, "E"), "(1, 5)");
}

// All three rows are taken, which would force a new row if there were anything to lay. With no
// entries, the size stays the same and the result is still the last used row.
TEST(PlaceThreadWithoutLanes, EmptyThreadPlacesNothing) {
  LayoutGrid grid(3, 2);
  Put(grid, {{1, 1, "P"}, {2, 1, "Q"}, {3, 1, "R"}});
  TextList connections;
  EXPECT_EQ(PlaceThreadWithoutLanes(grid, connections, "|"), 3);
  EXPECT_EQ(grid.LastRow(), 3);
  EXPECT_EQ(grid.LastColumn(), 2);
}

TEST(PopulateTheLayoutGrid, RejectsAThreadTextWithoutLeadingBar) {
  LayoutGrid grid(100, 2);
  TextList connections;
  EXPECT_THROW(PopulateTheLayoutGrid(false, 5, grid, connections, {}, "A|"),
               LayoutError);
}

// Each phase stops after 1000 passes, one placement per pass.
TEST(PlaceThreadWithoutLanes, EachPhaseStopsAfterAThousandPasses) {
  struct CapCase {
    const char* name;
    Placed anchor;
    bool successors;
  };
  const CapCase cases[] = {{"successors", {1, 1, "A"}, true},
                           {"predecessors", {1, 2, "A"}, false}};
  for (const CapCase& c : cases) {
    // 1200 rows leave space for all 1100 symbols, so it is the pass limit that ends the phase and
    // not the height of the grid. 1100 connections less 1000 placements leave 100.
    LayoutGrid grid(1200, 2);
    Put(grid, {c.anchor});
    TextList connections;
    for (int i = 1; i <= 1100; ++i) {
      std::string other = "X" + std::to_string(i);
      connections.push_back(c.successors ? "c|A|" + other : "c|" + other + "|A");
    }
    PlaceThreadWithoutLanes(grid, connections, "|");
    EXPECT_EQ(connections.size(), 100u) << c.name;
    EXPECT_EQ(Where(grid, "X1000"), c.successors ? "(1000, 2)" : "(1000, 1)")
        << c.name;
    EXPECT_EQ(Where(grid, "X1001"), "nowhere") << c.name;
  }
}

// ---- with lanes ----

class LanePlacementTest : public ::testing::Test {
 protected:
  // The three lists together decide a symbol's lane: S1, P2, S3 and U4 belong to lanes 1 to 4.
  // "Bad" has a record without a lane number, which is a different case from a symbol found in no
  // list.
  LanePlacementTest() {
    affiliated_.SwimlaneSymbolList = {"|SymbolDDID=S3|SwimlaneNumber=3|",
                                      "|SymbolDDID=S1|SwimlaneNumber=1|"};
    affiliated_.PoolSymbolList = {"|SymbolDDID=P2|SwimlaneNumber=2|"};
    affiliated_.UnaffiliatedSymbolList = {"|SymbolDDID=U4|SwimlaneNumber=4|",
                                          "|SymbolDDID=Bad|"};
  }
  AffiliatedSymbolLists affiliated_;
};

// An entry's column is its position in the thread and its row comes from its lane, so b, second
// and in lane 2, goes to (21, 2). Lane numbers fill column 0 down the whole band, and the result
// is the end of the last band, 40, not the last used row.
TEST_F(LanePlacementTest, EntriesGoIntoTheFreeRowOfTheirLane) {
  LayoutGrid grid(40, 3);
  TextList connections;
  EXPECT_EQ(PlaceThreadInLanes(grid, connections, "|a\\1|b\\2|c\\1|", 2,
                               affiliated_),
            40);
  EXPECT_EQ(Where(grid, "a"), "(1, 1)");
  EXPECT_EQ(Where(grid, "b"), "(21, 2)");
  EXPECT_EQ(Where(grid, "c"), "(1, 3)");
  EXPECT_EQ(grid.Cell(20, 0), "1");
  EXPECT_EQ(grid.Cell(21, 0), "2");
  EXPECT_EQ(grid.Cell(40, 0), "2");
  EXPECT_THROW(grid.Cell(41, 0), LayoutError);
}

// Unlike the search without lanes, this one starts at the first row of the successor's own lane,
// not at the top of the column. With rows 41 to 60 of column 2 full, it runs on into row 61, which
// belongs to lane 4.
TEST_F(LanePlacementTest, SuccessorsStartInTheirLanesBand) {
  std::vector<Placed> lane_three_taken;
  for (Coord r = 41; r <= 60; ++r) lane_three_taken.push_back({r, 2, "f"});
  lane_three_taken.push_back({1, 1, "A"});
  static const BranchCase cases[] = {
      {"lane 3 from its first row", {{1, 1, "A"}}, {"c|A|S3"}, "S3", "(41, 2)"},
      {"below when taken", {{1, 1, "A"}, {41, 2, "f"}}, {"c|A|S3"}, "S3",
       "(42, 2)"},
      {"pool symbol's lane", {{1, 1, "A"}}, {"c|A|P2"}, "P2", "(21, 2)"},
      {"unaffiliated list's lane", {{1, 1, "A"}}, {"c|A|U4"}, "U4", "(61, 2)"},
      {"symbol of no list goes to lane 1", {{30, 1, "A"}}, {"c|A|Z"}, "Z",
       "(1, 2)"},
  };
  ExpectBranches(cases, std::size(cases), true, 80, 3, affiliated_);
  const BranchCase into_next_band[] = {
      {"into lane 4's band", lane_three_taken, {"c|A|S3"}, "S3", "(61, 2)"}};
  ExpectBranches(into_next_band, 1, true, 80, 3, affiliated_);
}

// A flow from another lane or pool must not pull its origin out of its own
// lane: the band decides the lane a symbol is drawn in.
TEST_F(LanePlacementTest, PredecessorsGoIntoTheirOwnLanesBand) {
  // D in row 25 lies in lane 2, rows 21 to 40. Only a predecessor of that same lane starts beside
  // D; the others start at the first row of their own band.
  static const BranchCase cases[] = {
      {"same lane: beside its destination", {{25, 2, "D"}}, {"c|P2|D"}, "P2",
       "(25, 1)"},
      {"same lane, taken: below it", {{25, 2, "D"}, {25, 1, "f"}}, {"c|P2|D"},
       "P2", "(26, 1)"},
      {"lane below: its own band", {{25, 2, "D"}}, {"c|S3|D"}, "S3", "(41, 1)"},
      {"lane above: its own band", {{25, 2, "D"}}, {"c|S1|D"}, "S1", "(1, 1)"},
      {"catch-all lane", {{25, 2, "D"}}, {"c|U4|D"}, "U4", "(61, 1)"},
  };
  ExpectBranches(cases, std::size(cases), true, 80, 3, affiliated_);
}

TEST_F(LanePlacementTest, SuccessorOfLastColumnWidensTheGrid) {
  LayoutGrid grid(20, 2);
  TextList connections = {"c|B|S1"};
  PlaceThreadInLanes(grid, connections, "|A\\1|B\\1|", 1, affiliated_);
  EXPECT_EQ(grid.LastColumn(), 3);
  EXPECT_EQ(Where(grid, "S1"), "(1, 3)");
  EXPECT_TRUE(connections.empty());
}

TEST_F(LanePlacementTest, LaterThreadLongerThanTheGridWidensIt) {
  LayoutGrid grid(20, 1);
  TextList connections;
  PlaceThreadInLanes(grid, connections, "|A\\1|B\\1|C\\1|", 1, affiliated_);
  EXPECT_EQ(Where(grid, "C"), "(1, 3)");
}

// With lanes, column 0 holds the lane label, so a predecessor of column 1 is not placed at all.
// Its connection stays in the list, whereas without lanes the same symbol moves down column 1.
TEST_F(LanePlacementTest, PredecessorOfColumnOneFindsNoCell) {
  LayoutGrid grid(20, 2);
  TextList connections = {"c|P|D"};
  PlaceThreadInLanes(grid, connections, "|D\\1|", 1, affiliated_);
  EXPECT_EQ(Where(grid, "P"), "nowhere");
  EXPECT_EQ(connections, TextList{"c|P|D"});
  EXPECT_EQ(grid.Cell(1, 0), "1");
}

// With two lanes, 7, an empty number and 0 all fall back to lane 1. Columns still follow the
// thread, so D as fourth entry widens the grid from 3 to 4 columns.
TEST_F(LanePlacementTest, LaneNumberOutsideTheLanesMeansLaneOne) {
  LayoutGrid grid(40, 3);
  TextList connections;
  PlaceThreadInLanes(grid, connections, "|A\\7|B\\|C\\2|D\\0|", 2,
                     affiliated_);
  EXPECT_EQ(Where(grid, "A"), "(1, 1)");
  EXPECT_EQ(Where(grid, "B"), "(1, 2)");
  EXPECT_EQ(Where(grid, "C"), "(21, 3)");
  EXPECT_EQ(Where(grid, "D"), "(1, 4)");
}

// Column 3 makes each of lane 1's first ten rows non-empty, so FindFreeLaneRows has no row to
// offer and reports 0. That 0 must not be used as a row: A and B take the first free cells of
// their own columns, and row 0 stays empty.
TEST_F(LanePlacementTest, LaneWithTenThreadRowsTakenStillPlacesInItsBand) {
  LayoutGrid grid(40, 3);
  for (Coord r = 1; r <= 10; ++r) grid.Cell(r, 3) = "t" + std::to_string(r);
  grid.Cell(11, 1) = "u";
  TextList connections;
  PlaceThreadInLanes(grid, connections, "|A\\1|B\\1|C\\2|", 2, affiliated_);
  EXPECT_EQ(Where(grid, "A"), "(1, 1)");
  EXPECT_EQ(Where(grid, "B"), "(1, 2)");
  EXPECT_EQ(Where(grid, "C"), "(21, 3)");
  EXPECT_EQ(grid.Cell(0, 1), "");
}

// Lane 1 has just two free cells in its band, (9, 1) and (3, 3). Lane 2 is empty, so A is not
// affected. An entry changes column before it leaves its band, and no column is added while the
// band has a free cell.
TEST_F(LanePlacementTest, FullBandColumnsStillKeepEntriesInTheBand) {
  LayoutGrid grid(40, 3);
  for (Coord r = 1; r <= 20; ++r) {
    grid.Cell(r, 2) = "f" + std::to_string(r);
    if (r != 9) grid.Cell(r, 1) = "g" + std::to_string(r);
    if (r != 3) grid.Cell(r, 3) = "h" + std::to_string(r);
  }
  TextList connections;
  PlaceThreadInLanes(grid, connections, "|A\\2|B\\1|C\\1|", 2, affiliated_);
  EXPECT_EQ(Where(grid, "A"), "(21, 1)");
  // B's column 2 is full: the nearest column to its left comes first.
  EXPECT_EQ(Where(grid, "B"), "(9, 1)");
  EXPECT_EQ(Where(grid, "C"), "(3, 3)");
  EXPECT_EQ(grid.LastColumn(), 3);
}

// The band's only column is full in all 20 rows. A new column is added and the entry keeps its
// lane.
TEST_F(LanePlacementTest, FullBandGetsANewColumn) {
  LayoutGrid grid(20, 1);
  for (Coord r = 1; r <= 20; ++r) grid.Cell(r, 1) = "f" + std::to_string(r);
  TextList connections;
  PlaceThreadInLanes(grid, connections, "|A\\1|", 1, affiliated_);
  EXPECT_EQ(Where(grid, "A"), "(1, 2)");
}

TEST_F(LanePlacementTest, BadInputIsAClearError) {
  struct BadCase {
    const char* name;
    Coord lanes;
    std::string thread;
  };
  // 40 rows hold two bands, so a lane count of 3 would reach row 60, outside the grid.
  const BadCase cases[] = {{"entry without a backslash", 2, "|A\\1|B|"},
                           {"more lanes than bands", 3, "|A\\1|"},
                           {"no lane", 0, "|A\\1|"}};
  for (const BadCase& c : cases) {
    LayoutGrid grid(40, 3);
    TextList connections;
    try {
      PlaceThreadInLanes(grid, connections, c.thread, c.lanes, affiliated_);
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL would
      // leave the test here.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kInvalidArgument) << c.name;
    }
  }
}

// A record without a lane number gives the first row -19, which no grid has. Placement must turn
// that into an argument error whose text names the symbol, so the faulty record can be found.
TEST_F(LanePlacementTest, SuccessorWhoseLaneLiesOutsideTheGridIsAClearError) {
  LayoutGrid grid(40, 3);
  grid.Cell(1, 1) = "A";
  TextList connections = {"c|A|Bad"};
  try {
    PlaceThreadInLanes(grid, connections, "|", 2, affiliated_);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kInvalidArgument);
    EXPECT_NE(std::string(error.what()).find("Bad"), std::string::npos);
  }
}

// The row is 20 * (lane - 1) + 1: lane 3 gives 41. A symbol in no list counts as lane 1, but a
// record without a number counts as lane 0 and gives -19. The function returns that value as it
// is, and the caller has to reject it.
TEST_F(LanePlacementTest, FirstRowOfSymbolLane) {
  const std::pair<const char*, Coord> cases[] = {
      {"S3", 41}, {"S1", 1}, {"P2", 21}, {"U4", 61}, {"none", 1}, {"Bad", -19}};
  for (auto [id, row] : cases) {
    EXPECT_EQ(FirstRowOfSymbolLane(affiliated_, id), row) << id;
  }
}

// The result is indexed by lane, with entry 0 unused. Lane 1 skips its taken row 1 and gives 2.
// Lane 2 gives 0 because rows 21 to 30 are full, although row 31 is free. Lane 3 gives 41, since
// column 4 lies beyond the column bound of 3.
TEST(FindFreeLaneRows, FirstEmptyOfTheFirstTenRowsOfEachBand) {
  LayoutGrid grid(60, 4);
  grid.Cell(1, 2) = "a";
  for (Coord r = 21; r <= 30; ++r) grid.Cell(r, 1) = "b";
  grid.Cell(41, 4) = "beyond last column";
  std::vector<Coord> free_rows;
  FindFreeLaneRows(3, 3, grid, free_rows);
  EXPECT_EQ(free_rows, (std::vector<Coord>{0, 2, 0, 41}));
}

// The bounds are row 9 and column 3, and both count as inside, which B at (9, 3) shows. C is one
// column and D one row too far, so their connections stay, as does the one to X, which is nowhere.
// A connection from B to itself is removed.
TEST(DropPlacedConnections, RemovesOnlyConnectionsWithBothEndsInTheBounds) {
  LayoutGrid grid(10, 4);
  Put(grid, {{1, 1, "A"}, {9, 3, "B"}, {2, 4, "C"}, {10, 1, "D"}});
  TextList connections = {"1|A|B", "2|A|C", "3|B|A", "4|A|X", "5|D|A",
                          "6|B|B"};
  DropPlacedConnections(connections, grid, 9, 3);
  EXPECT_EQ(connections, (TextList{"2|A|C", "4|A|X", "5|D|A"}));
}

}  // namespace
}  // namespace kovdgm
