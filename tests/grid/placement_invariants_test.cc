// Every symbol of a generated diagram ends in a layout cell inside the
// bounds the run carries, after the thread loop, the orphan loop and the
// compaction, with and without lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "grid/grid_compaction.h"
#include "grid/step4_populate_the_layout_grid.h"
#include "kovdgm/host_model.h"
#include "run/run_loop_helpers.h"
#include "threads/orphan_functions.h"
#include "threads/step3_find_longest_process_thread.h"

namespace kovdgm {
namespace {

struct Diagram {
  Coord laneCount = 5;
  bool hasLanes = false;
  TextList SymbolIdList;
  TextList ConnectionList;
  TextList StartSymbolList;
  TextList SwimlaneList;
  AffiliatedSymbolLists affiliated;
};

// Processes as they come: chains from start symbols with branches and
// merges, chains that no start symbol reaches (some leading into a start
// symbol or into the middle of a process), back edges and lone symbols.
// With lanes most symbols are filed under a lane and a few under none.
class DiagramMaker {
 public:
  // `scale` multiplies the number of processes and of loose chains.
  DiagramMaker(std::mt19937& engine, bool lanes, int scale = 1)
      : engine_(engine), scale_(scale) {
    d_.hasLanes = lanes;
    d_.laneCount = static_cast<Coord>(lanes ? 1 + Below(4) : 5);
    for (Coord lane = 1; lanes && lane <= d_.laneCount; ++lane) {
      d_.SwimlaneList.push_back("|SwimlaneName=L" + std::to_string(lane) +
                                "|SwimlaneNumber=" + std::to_string(lane) +
                                "|");
    }
  }

  Diagram Make() {
    int processes = 1 + Below(4 * scale_);
    for (int p = 0; p < processes; ++p) Chain(true);
    for (int o = Below(4 * scale_); o > 0; --o) Chain(false);
    for (int lone = Below(3); lone > 0; --lone) NewSymbol();
    for (int back = Below(4); back > 0; --back) Connect(Any(), Any());
    return d_;
  }

 private:
  int Below(int n) { return static_cast<int>(engine_() % n); }
  int Any() { return 1 + Below(static_cast<int>(d_.SymbolIdList.size())); }

  int NewSymbol() {
    int id = static_cast<int>(d_.SymbolIdList.size()) + 1;
    std::string text = std::to_string(id);
    d_.SymbolIdList.push_back(text);
    int lane = 1 + Below(d_.laneCount);
    if (Below(20) == 0) return id;  // filed under no lane
    d_.affiliated.SwimlaneSymbolList.push_back(
        "|SymbolDDID=" + text + "|SwimlaneName=L" + std::to_string(lane) +
        "|SwimlaneNumber=" + std::to_string(lane) + "|");
    return id;
  }

  void Connect(int from, int to) {
    std::string origin = std::to_string(from);
    d_.ConnectionList.push_back("c|" + origin + "|" + std::to_string(to));
    if (starts_.count(from) != 0) d_.StartSymbolList.push_back(origin);
  }

  // A chain of 2 to 12 symbols; now and then a branch of its own, a merge
  // into what exists, or (without a start) a last link into a start symbol.
  void Chain(bool from_start) {
    int current = NewSymbol();
    if (from_start) starts_.insert(current);
    for (int length = 1 + Below(11); length > 0; --length) {
      int next = NewSymbol();
      Connect(current, next);
      if (Below(4) == 0) Connect(current, NewSymbol());
      if (Below(6) == 0) Connect(next, Any());
      current = next;
    }
    if (!from_start && !starts_.empty() && Below(2) == 0) {
      Connect(current, *starts_.begin());
    }
  }

  std::mt19937& engine_;
  int scale_;
  Diagram d_;
  std::set<int> starts_;
};

struct Outcome {
  LayoutGrid grid;
  Coord GridRowBound = 0;
  Coord GridColumnBound = 0;
};

// The two loops of a layout run and its compaction.
Outcome Lay(Diagram d, uint64_t seed) {
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  Outcome out;
  std::string thread;
  out.GridColumnBound =
      FindLongestProcessThread(d.ConnectionList, d.StartSymbolList, d.hasLanes,
                               d.SwimlaneList, d.affiliated, *random, thread);
  out.grid = LayoutGrid(static_cast<Coord>(d.laneCount * 20),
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
    Coord n = BuildOrphanThread(d.SymbolIdList, d.ConnectionList, d.hasLanes,
                                  d.affiliated, thread);
    if (n > out.GridColumnBound) {
      out.GridColumnBound = n;
      ResizeGrid(out.grid, out.grid.LastRow(),
                 std::max(n, out.grid.LastColumn()));
    }
    out.GridRowBound = PopulateTheLayoutGrid(d.hasLanes, d.laneCount, out.grid,
                                             d.ConnectionList, d.affiliated,
                                             thread);
    out.GridColumnBound = ExtendColumnBoundToThread(
        out.grid, out.GridRowBound, out.GridColumnBound, thread);
  }
  CompactGridRows(out.grid, out.GridRowBound, out.GridColumnBound);
  ResizeGrid(out.grid, out.GridRowBound, out.GridColumnBound);
  return out;
}

void ExpectEverySymbolPlaced(const Diagram& d, const Outcome& out,
                             const std::string& name) {
  for (const std::string& id : d.SymbolIdList) {
    Coord row = 0;
    Coord column = 0;
    ASSERT_TRUE(FindSymbolInGrid(out.grid, id, row, column))
        << name << " lost symbol " << id;
  }
}

TEST(PlacementInvariants, EverySymbolEndsInALayoutCell) {
  std::mt19937 engine(20240611);
  for (int i = 0; i < 300; ++i) {
    bool lanes = i % 2 == 1;
    Diagram d = DiagramMaker(engine, lanes).Make();
    Outcome out = Lay(d, static_cast<uint64_t>(i));
    std::string name = "diagram " + std::to_string(i) +
                       (lanes ? " with" : " without") + " lanes";
    ExpectEverySymbolPlaced(d, out, name);
    for (Coord r = 1; r <= out.grid.LastRow() && !lanes; ++r) {
      ASSERT_EQ(out.grid.Cell(r, 0), "") << name << " row " << r;
    }
  }
}

// Many processes in few lanes fill the 20 rows of a band, so that threads
// and orphans spill into further columns of it.
TEST(PlacementInvariants, CrowdedLaneBandLosesNoSymbol) {
  std::mt19937 engine(7);
  for (int i = 0; i < 12; ++i) {
    Diagram d = DiagramMaker(engine, true, 9 + i).Make();
    Outcome out = Lay(d, static_cast<uint64_t>(i));
    ExpectEverySymbolPlaced(d, out,
                            "diagram " + std::to_string(i) + " of " +
                                std::to_string(d.laneCount) + " lanes");
  }
}

}  // namespace
}  // namespace kovdgm
