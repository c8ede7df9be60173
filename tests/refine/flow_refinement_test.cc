#include "refine/flow_refinement.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "store/memory_host.h"

namespace kovdgm {
namespace {

// A diagram of `symbols` tasks (ids 1 to symbols) and sequence flows between
// them; the refinement reads only the flows from the host.
host::DiagramStore Flows(int32_t symbols, const std::vector<std::pair<int32_t, int32_t>>& flows) {
  host::DiagramStore store;
  host::Diagram& diagram = store.diagrams().emplace_back();
  for (int32_t id = 1; id <= symbols; ++id) {
    host::Symbol& task = diagram.symbols.emplace_back();
    task.id = id;
    task.type = kTypeActivity;
  }
  int32_t id = 1000;
  for (auto [origin, destination] : flows) {
    host::Symbol& flow = diagram.symbols.emplace_back();
    flow.id = id++;
    flow.type = kTypeSequenceConnection;
    flow.origin = origin;
    flow.destination = destination;
  }
  return store;
}

// Two lanes of 20 rows each, labelled in column 0, and `columns` columns.
LayoutGrid TwoLanes(Coord columns) {
  LayoutGrid grid(2 * kRowsPerLane, columns);
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    grid.Set(r, 0, DecimalText((r - 1) / kRowsPerLane + 1));
  }
  return grid;
}

// Every non-empty cell: its text and where it stands.
std::multimap<std::string, CellPosition> Cells(const LayoutGrid& grid) {
  std::multimap<std::string, CellPosition> cells;
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    for (Coord c = 1; c <= grid.LastColumn(); ++c) {
      if (!grid.Cell(r, c).empty()) cells.emplace(grid.Cell(r, c), CellPosition{r, c});
    }
  }
  return cells;
}

TEST(FlowRefinement, ColumnsFollowTheFlowAndEachSymbolKeepsTheLaneOfItsWrittenCell) {
  host::MemoryHost model(Flows(3, {{1, 2}, {2, 3}}), 1);
  LayoutGrid grid = TwoLanes(4);
  grid.Set(1, 3, "1");
  grid.Set(21, 1, "2");
  grid.Set(2, 4, "3");
  grid.Set(22, 2, "3");  // later in scan order (rows first): the cell written
  Coord rows = grid.LastRow();
  Coord columns = 4;
  PlacedPlan plan{model, 1, true, grid, rows, columns};
  FlowRefinement().Refine(plan);

  const std::multimap<std::string, CellPosition> expected = {
      {"1", {1, 1}}, {"2", {21, 2}}, {"3", {21, 3}}};
  EXPECT_EQ(Cells(grid), expected);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 2 * kRowsPerLane);
  EXPECT_EQ(grid.Cell(21, 0), "2") << "lane labels stay";
}

TEST(FlowRefinement, ALaneTooNarrowForAColumnLeavesThePlanAsItWas) {
  // One symbol feeds 21 others in one lane of 20 rows: the second column
  // cannot hold them, so the steps' plan stands.
  std::vector<std::pair<int32_t, int32_t>> flows;
  for (int32_t id = 2; id <= 22; ++id) flows.emplace_back(1, id);
  host::MemoryHost model(Flows(22, flows), 1);
  LayoutGrid grid = TwoLanes(3);
  grid.Set(1, 1, "1");
  for (Coord row = 1; row <= kRowsPerLane; ++row) {
    grid.Set(row, 2, DecimalText(row + 1));
  }
  grid.Set(1, 3, "22");
  const std::multimap<std::string, CellPosition> before = Cells(grid);
  Coord rows = grid.LastRow();
  Coord columns = 3;
  PlacedPlan plan{model, 1, true, grid, rows, columns};
  FlowRefinement().Refine(plan);
  EXPECT_EQ(Cells(grid), before);
  EXPECT_EQ(columns, 3);
}

TEST(FlowRefinement, WithoutLanesTheGridShrinksToTheRowsAndColumnsInUse) {
  host::MemoryHost model(Flows(3, {{1, 2}, {1, 3}}), 1);
  LayoutGrid grid(100, 9);
  grid.Set(40, 9, "1");
  grid.Set(70, 2, "2");
  grid.Set(5, 5, "3");
  Coord rows = 100;
  Coord columns = 9;
  PlacedPlan plan{model, 1, false, grid, rows, columns};
  FlowRefinement().Refine(plan);
  // 3 stood higher than 2 in the steps' plan and keeps that order.
  const std::multimap<std::string, CellPosition> expected = {
      {"1", {1, 1}}, {"3", {1, 2}}, {"2", {2, 2}}};
  EXPECT_EQ(Cells(grid), expected);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(grid.LastRow(), 2);
  EXPECT_EQ(grid.LastColumn(), 2);
}

TEST(FlowRefinement, TheLongestPathRunsOnOneRowAboveTheBranchesOffIt) {
  // 1 -> 2 -> 3 -> 4 -> 5, and 2 -> 6 (as a boundary event's flow to an
  // end): the steps put 6 above 3, and the merge 5 is fed from below too
  // (2 -> 7 -> 5). The main path keeps one row, the first; 6 and 7 go below.
  host::MemoryHost model(Flows(7, {{1, 2}, {2, 6}, {2, 3}, {3, 4}, {4, 5}, {2, 7}, {7, 5}}), 1);
  LayoutGrid grid(10, 6);
  grid.Set(3, 1, "1");
  grid.Set(3, 2, "2");
  grid.Set(1, 3, "6");
  grid.Set(2, 3, "7");
  grid.Set(3, 3, "3");
  grid.Set(3, 4, "4");
  grid.Set(3, 5, "5");
  Coord rows = 10;
  Coord columns = 6;
  PlacedPlan plan{model, 1, false, grid, rows, columns};
  FlowRefinement().Refine(plan);
  const std::multimap<std::string, CellPosition> cells = Cells(grid);
  for (const char* id : {"1", "2", "3", "4", "5"}) {
    ASSERT_EQ(cells.count(id), 1u) << id;
    EXPECT_EQ(cells.find(id)->second.row, 1) << id << " leaves the main row";
  }
  EXPECT_GT(cells.find("6")->second.row, 1);
  EXPECT_GT(cells.find("7")->second.row, 1);
  EXPECT_EQ(cells.find("6")->second.column, 3);
}

TEST(FlowRefinement, OfPathsThatCrossAsLittleTheStraighterOnesAreKept) {
  // 1 splits into 2 and 3; 2 runs long (over columns 3 to 5) into the merge
  // 10, 3 -> 4, then 4 -> 5 -> 6 -> 10 and 4 -> 7 -> 8 -> 10. The steps put 2
  // above 3. Taking the path with the most symbols (1, 3, 4, 5, 6, 10) as the
  // main one would push the long flow down a row where 7 comes in above it;
  // the steps' main path (1, 2, 10) keeps every path straight.
  host::MemoryHost model(Flows(10, {{1, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 10},
                                    {4, 7}, {7, 8}, {8, 10}, {2, 10}}),
                         1);
  LayoutGrid grid(10, 7);
  grid.Set(1, 1, "1");
  grid.Set(1, 2, "2");
  grid.Set(2, 2, "3");
  grid.Set(2, 3, "4");
  grid.Set(2, 4, "5");
  grid.Set(2, 5, "6");
  grid.Set(3, 4, "7");
  grid.Set(3, 5, "8");
  grid.Set(1, 6, "10");
  Coord rows = 10;
  Coord columns = 7;
  PlacedPlan plan{model, 1, false, grid, rows, columns};
  FlowRefinement().Refine(plan);
  const std::multimap<std::string, CellPosition> cells = Cells(grid);
  const auto row = [&](const char* id) { return cells.find(id)->second.row; };
  for (const char* id : {"2", "10"}) EXPECT_EQ(row(id), row("1")) << id;
  for (const char* id : {"4", "5", "6"}) EXPECT_EQ(row(id), row("3")) << id;
  EXPECT_EQ(row("7"), row("8"));
  EXPECT_LT(row("1"), row("3"));
  EXPECT_LT(row("3"), row("7"));
}

}  // namespace
}  // namespace kovdgm
