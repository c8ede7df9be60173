// Every symbol of a generated diagram ends in a layout cell inside the
// bounds the run carries, after the thread loop, the orphan loop and the
// compaction, with and without lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "grid/grid_compaction.h"
#include "grid/step4_populate_the_layout_grid.h"
#include "kovdgm/host_model.h"
#include "layout/run_loop_helpers.h"
#include "threads/orphan_functions.h"
#include "threads/step3_find_longest_process_thread.h"

namespace kovdgm {
namespace {

struct Diagram {
  int16_t laneCount = 5;
  bool hasLanes = false;
  TextList SymbolIdList;
  TextList ConnectionList;
  TextList StartSymbolList;
  TextList SwimlaneList;
  AffiliatedSymbolLists affiliated;
};

// Symbols 1..n; some start symbols; up to three connections per symbol;
// with lanes most symbols filed under a lane, a few under none.
Diagram Generate(std::mt19937& engine, bool lanes) {
  Diagram d;
  auto below = [&](int n) { return static_cast<int>(engine() % n); };
  int symbols = 10 + below(51);
  d.hasLanes = lanes;
  d.laneCount = static_cast<int16_t>(lanes ? 1 + below(4) : 5);
  for (int16_t lane = 1; lanes && lane <= d.laneCount; ++lane) {
    d.SwimlaneList.push_back("|SwimlaneName=L" + std::to_string(lane) +
                             "|SwimlaneNumber=" + std::to_string(lane) + "|");
  }
  for (int id = 1; id <= symbols; ++id) {
    std::string text = std::to_string(id);
    d.SymbolIdList.push_back(text);
    int lane = 1 + below(d.laneCount);
    std::string record = "|SymbolDDID=" + text + "|SwimlaneName=L" +
                         std::to_string(lane) + "|SwimlaneNumber=" +
                         std::to_string(lane) + "|";
    if (below(20) != 0) d.affiliated.SwimlaneSymbolList.push_back(record);
    bool start = below(4) == 0;
    for (int k = below(4); k > 0; --k) {
      std::string to = std::to_string(1 + below(symbols));
      d.ConnectionList.push_back("c|" + text + "|" + to);
      if (start) d.StartSymbolList.push_back(text);
    }
  }
  return d;
}

struct Outcome {
  LayoutGrid grid;
  int16_t GridRowBound = 0;
  int16_t GridColumnBound = 0;
};

// The two loops of a layout run and its compaction.
Outcome Lay(Diagram d, uint64_t seed) {
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  Outcome out;
  std::string thread;
  out.GridColumnBound =
      FindLongestProcessThread(d.ConnectionList, d.StartSymbolList, d.hasLanes,
                               d.SwimlaneList, d.affiliated, *random, thread);
  out.grid = LayoutGrid(static_cast<int16_t>(d.laneCount * 20),
                        out.GridColumnBound);
  while (true) {
    size_t connections = d.ConnectionList.size();
    size_t starts = d.StartSymbolList.size();
    out.GridRowBound = PopulateTheLayoutGrid(d.hasLanes, d.laneCount, out.grid,
                                             d.ConnectionList, d.affiliated,
                                             thread);
    bool again = false;
    PruneStartSymbols(d.ConnectionList, d.StartSymbolList, out.grid, again);
    if (!again) break;
    if (d.ConnectionList.size() == connections &&
        d.StartSymbolList.size() == starts) {
      break;
    }
    FindLongestProcessThread(d.ConnectionList, d.StartSymbolList, d.hasLanes,
                             d.SwimlaneList, d.affiliated, *random, thread);
  }
  while (true) {
    DropPlacedSymbolIds(d.SymbolIdList, out.grid, out.GridRowBound,
                        out.GridColumnBound);
    if (d.SymbolIdList.empty()) break;
    int16_t n = BuildOrphanThread(d.SymbolIdList, d.ConnectionList, d.hasLanes,
                                  d.affiliated, thread);
    if (n > out.GridColumnBound) {
      out.GridColumnBound = n;
      ResizeGrid(out.grid, out.grid.LastRow(),
                 std::max(n, out.grid.LastColumn()));
    }
    out.GridRowBound = PopulateTheLayoutGrid(d.hasLanes, d.laneCount, out.grid,
                                             d.ConnectionList, d.affiliated,
                                             thread);
  }
  CompactGridRows(out.grid, out.GridRowBound, out.GridColumnBound);
  ResizeGrid(out.grid, out.GridRowBound, out.GridColumnBound);
  return out;
}

TEST(PlacementInvariants, EverySymbolEndsInALayoutCell) {
  std::mt19937 engine(20240611);
  for (int i = 0; i < 300; ++i) {
    bool lanes = i % 2 == 1;
    Diagram d = Generate(engine, lanes);
    if (d.StartSymbolList.empty()) continue;
    Outcome out = Lay(d, static_cast<uint64_t>(i));
    for (const std::string& id : d.SymbolIdList) {
      int16_t row = 0;
      int16_t column = 0;
      ASSERT_TRUE(FindSymbolInGrid(out.grid, id, row, column))
          << "diagram " << i << (lanes ? " with" : " without")
          << " lanes lost symbol " << id;
    }
    for (int16_t r = 1; r <= out.grid.LastRow() && !lanes; ++r) {
      ASSERT_EQ(out.grid.Cell(r, 0), "") << "diagram " << i << " row " << r;
    }
  }
}

}  // namespace
}  // namespace kovdgm
