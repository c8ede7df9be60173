// Step 4: a thread laid into the grid as a row of cells, without lanes from
// the top, with lanes in their bands, then grown along its connections.
#include "grid/step4_populate_the_layout_grid.h"


#include "grid/branch_placement.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "threads/thread_text.h"

namespace kovdgm {
namespace {

// A lane takes threads only into the first ten rows of its band.
constexpr Coord kThreadRowsPerBand = 10;

Coord BandFirstRow(Coord lane) {
  return Add16(Mul16(lane - 1, kRowsPerLane, "lane band start"), 1,
               "lane band start");
}

Coord FirstEmptyGridRow(const LayoutGrid& grid, Coord from, Coord to,
                          Coord last_column) {
  for (Coord r = from; r <= to; ++r) {
    if (RowIsEmpty(grid, r, last_column)) return r;
  }
  return 0;
}

// The last row holding anything in the layout columns, widened ones
// included, so that cutting the grid to it never drops a symbol.
Coord LastRowInUse(const LayoutGrid& grid) {
  for (Coord r = grid.LastRow(); r >= 1; --r) {
    if (!RowIsEmpty(grid, r, grid.LastColumn())) return r;
  }
  return 0;
}

// Without lanes every entry needs a column and the thread an empty row.
void MakeRoomForThread(LayoutGrid& grid, size_t entry_count) {
  Coord columns = Checked16(static_cast<int64_t>(entry_count),
                              "thread entry count");
  if (columns > grid.LastColumn()) ResizeGrid(grid, grid.LastRow(), columns);
  if (FirstEmptyGridRow(grid, 1, grid.LastRow(), grid.LastColumn()) == 0) {
    ResizeGrid(grid, Add16(grid.LastRow(), 1, "grid last row"),
               grid.LastColumn());
  }
}

struct LaneEntry {
  std::string_view id;
  Coord lane = 1;
  Coord column = 0;
};

// "id\p" entries; a lane number outside 1 to laneCount (an orphan of no
// lane carries an empty one) counts as lane 1.
std::vector<LaneEntry> ReadLaneEntries(
    const std::vector<std::string_view>& entries, Coord laneCount) {
  std::vector<LaneEntry> lane_entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view entry = entries[i];
    size_t separator = entry.find(kLaneSeparator);
    if (separator == std::string_view::npos) {
      ThrowInvalidArgument("thread entry \"" + std::string(entry) +
                           "\" has no lane number after a backslash");
    }
    Coord p = TextTo16(entry.substr(separator + 1), "lane number");
    LaneEntry lane_entry;
    lane_entry.id = entry.substr(0, separator);
    lane_entry.lane = p >= 1 && p <= laneCount ? p : 1;
    lane_entry.column = Checked16(static_cast<int64_t>(i) + 1, "thread column");
    lane_entries.push_back(lane_entry);
  }
  return lane_entries;
}

void RequireLaneBands(const LayoutGrid& grid, Coord laneCount) {
  if (laneCount >= 1 && int32_t{laneCount} * kRowsPerLane <= grid.LastRow()) {
    return;
  }
  ThrowInvalidArgument("lane count " + std::to_string(laneCount) +
                       " does not fit the grid's rows 1 to " +
                       std::to_string(grid.LastRow()) +
                       " at 20 rows per lane");
}

void WriteLaneLabels(LayoutGrid& grid) {
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    grid.Set(r, 0, DecimalText((r - 1) / kRowsPerLane + 1));
  }
}

// For a lane whose ten thread rows are taken: the first row of its band
// that is free in every column its entries go to; 0 when there is none.
Coord SharedBandRow(const LayoutGrid& grid, Coord lane,
                      const std::vector<LaneEntry>& entries) {
  Coord first = BandFirstRow(lane);
  for (Coord r = first; r < first + kRowsPerLane; ++r) {
    bool free = true;
    for (const LaneEntry& entry : entries) {
      if (entry.lane == lane && !grid.Cell(r, entry.column).empty()) {
        free = false;
        break;
      }
    }
    if (free) return r;
  }
  return 0;
}

// First row among the band's rows `first` to `first` + 19 whose cell in
// `column` is empty; 0 when there is none.
Coord FreeBandRow(const LayoutGrid& grid, Coord first, Coord column) {
  for (Coord r = first; r < first + kRowsPerLane; ++r) {
    if (grid.Cell(r, column).empty()) return r;
  }
  return 0;
}

// Last resort, still inside the lane's band (the band decides the lane the
// symbol is drawn in): the first free band row of the entry's own column,
// then of the columns to its left, nearest first, then of those to its
// right; else the band's first row of a new column. Columns up to the
// entry's own lie within the columns the run keeps for an orphan thread, so
// a crowded band does not push the symbol out of the kept grid.
void WriteInBand(BranchPlacement& placement, const LayoutGrid& grid,
                 const LaneEntry& entry) {
  Coord first = BandFirstRow(entry.lane);
  auto write_in = [&](Coord column) {
    Coord row = FreeBandRow(grid, first, column);
    if (row != 0) placement.Write(row, column, entry.id);
    return row != 0;
  };
  for (Coord c = entry.column; c >= 1; --c) {
    if (write_in(c)) return;
  }
  for (Coord c = entry.column + 1; c <= placement.C(); ++c) {
    if (write_in(c)) return;
  }
  placement.Write(first, placement.AddColumn(), entry.id);
}

// All entries of one lane go into the same row, found before any is written.
void WriteLaneThread(BranchPlacement& placement, const LayoutGrid& grid,
                     const std::vector<LaneEntry>& entries,
                     std::vector<Coord> rows) {
  std::vector<bool> searched(rows.size(), false);
  for (const LaneEntry& entry : entries) {
    if (rows[entry.lane] == 0 && !searched[entry.lane]) {
      rows[entry.lane] = SharedBandRow(grid, entry.lane, entries);
      searched[entry.lane] = true;
    }
  }
  for (const LaneEntry& entry : entries) {
    if (rows[entry.lane] != 0) {
      placement.Write(rows[entry.lane], entry.column, entry.id);
    } else {
      WriteInBand(placement, grid, entry);
    }
  }
}

}  // namespace

Coord PopulateTheLayoutGrid(bool hasLanes, Coord laneCount,
                              LayoutGrid& grid, TextList& ConnectionList,
                              const AffiliatedSymbolLists& affiliated,
                              const std::string& threadText) {
  if (!hasLanes) return PlaceThreadWithoutLanes(grid, ConnectionList, threadText);
  return PlaceThreadInLanes(grid, ConnectionList, threadText, laneCount,
                            affiliated);
}

Coord PlaceThreadWithoutLanes(LayoutGrid& grid, TextList& ConnectionList,
                                const std::string& threadText) {
  std::vector<std::string_view> entries = ThreadEntries(threadText);
  if (!entries.empty()) MakeRoomForThread(grid, entries.size());
  BranchPlacement placement(grid, ConnectionList, nullptr);
  if (!entries.empty()) {
    Coord row = FirstEmptyGridRow(grid, 1, placement.R(), placement.C());
    for (size_t i = 0; i < entries.size(); ++i) {
      placement.Write(row, static_cast<Coord>(i + 1), entries[i]);
    }
  }
  DropPlacedConnections(ConnectionList, grid, placement.R(), placement.C());
  placement.GrowAlongConnections();
  return LastRowInUse(grid);
}

Coord PlaceThreadInLanes(LayoutGrid& grid, TextList& ConnectionList,
                           const std::string& threadText, Coord laneCount,
                           const AffiliatedSymbolLists& affiliated) {
  RequireLaneBands(grid, laneCount);
  std::vector<LaneEntry> entries =
      ReadLaneEntries(ThreadEntries(threadText), laneCount);
  // A later thread can be longer than the first, which sized the grid.
  if (entries.size() > static_cast<size_t>(grid.LastColumn())) {
    ResizeGrid(grid, grid.LastRow(), entries.back().column);
  }
  WriteLaneLabels(grid);
  BranchPlacement placement(grid, ConnectionList, &affiliated);
  std::vector<Coord> free_rows;
  FindFreeLaneRows(laneCount, placement.C(), grid, free_rows);
  WriteLaneThread(placement, grid, entries, free_rows);
  DropPlacedConnections(ConnectionList, grid, placement.R(), placement.C());
  placement.GrowAlongConnections();
  return placement.R();
}

// The grid does not change here; each end is looked up in its index, and
// an empty id stands where a cell is free, as a cell-by-cell scan finds.
void DropPlacedConnections(TextList& ConnectionList, const LayoutGrid& grid,
                           Coord last_row, Coord last_column) {
  RequireScanBounds(grid, last_row, last_column);
  std::string_view connection_id, origin, destination;
  std::erase_if(ConnectionList, [&](const std::string& record) {
    SplitThreeFields(record, connection_id, origin, destination);
    return StandsWithin(grid, origin, last_row, last_column) &&
           StandsWithin(grid, destination, last_row, last_column);
  });
}

void FindFreeLaneRows(Coord laneCount, Coord last_column,
                      const LayoutGrid& grid, std::vector<Coord>& freeRows) {
  if (laneCount < 0) {
    ThrowInvalidArgument("lane count " + std::to_string(laneCount) +
                         " is negative");
  }
  freeRows.assign(static_cast<size_t>(laneCount) + 1, 0);
  for (Coord lane = 1; lane <= laneCount; ++lane) {
    Coord first = BandFirstRow(lane);
    freeRows[lane] = FirstEmptyGridRow(
        grid, first, static_cast<Coord>(first + kThreadRowsPerBand - 1),
        last_column);
  }
}

Coord FirstRowOfSymbolLane(const AffiliatedSymbolLists& affiliated,
                             const std::string& id) {
  return FirstRowOfLaneRecord(affiliated.FindFirstRecord(id));
}

}  // namespace kovdgm
