// Successor and predecessor passes that grow the placed part of the grid
// along the remaining connections, shared by both placements.
#include "grid/branch_placement.h"

#include <algorithm>
#include <string_view>

#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {

Coord FirstRowOfLaneRecord(const std::string* record) {
  double n = record == nullptr ? 1.0
                               : NumericValue(KeyValue(kSwimlaneNumber, *record));
  return RoundTo16((n - 1) * kRowsPerLane + 1, "first row of a lane band");
}

BranchPlacement::BranchPlacement(LayoutGrid& grid, TextList& ConnectionList,
                                 const AffiliatedSymbolLists* lanes)
    : grid_(grid),
      ConnectionList_(ConnectionList),
      lanes_(lanes),
      R_(grid.LastRow()),
      C_(grid.LastColumn()) {}

// FindSymbolInGrid over the array's own bounds, answered from the ends'
// first cells.
bool BranchPlacement::FindPlaced(int32_t end, CellPosition& cell) const {
  const End& known = ends_[end];
  // An empty id "stands" in the first free cell, which writes move on.
  if (known.text.empty()) {
    return FindSymbolInGrid(grid_, known.text, cell.row, cell.column);
  }
  if (!known.placed) return false;
  cell = known.first;
  return true;
}

void BranchPlacement::Write(Coord row, Coord column, std::string_view id) {
  grid_.Set(row, column, id);
  if (id.empty()) return;
  const int32_t number = EndNumber(id);
  if (number < 0) return;
  if (row <= R_ && column >= 1 && column <= C_ && IsPhaseOrigin(number)) {
    candidates_.emplace(row, column);
  }
  End& end = ends_[number];
  const CellPosition cell{row, column};
  if (!end.placed || cell < end.first) {
    end.placed = true;
    end.first = cell;
  }
}

int32_t BranchPlacement::EndNumber(std::string_view text) const {
  auto found = end_number_.find(text);
  return found == end_number_.end() ? -1 : found->second;
}

bool BranchPlacement::IsPhaseOrigin(int32_t end) const {
  return end >= 0 && static_cast<size_t>(end) < live_origin_records_.size() &&
         first_origin_record_[end + 1] > first_origin_record_[end];
}

Coord BranchPlacement::AddColumn() {
  Coord column = Add16(grid_.LastColumn(), 1, "grid last column");
  ResizeGrid(grid_, grid_.LastRow(), column);
  return column;
}

Coord BranchPlacement::FirstEmptyRow(Coord column, Coord from) const {
  for (Coord r = from; r <= R_; ++r) {
    if (CellText(r, column).empty()) return r;
  }
  return 0;
}

void BranchPlacement::ParseConnections() {
  connections_.clear();
  ends_.clear();
  end_number_.clear();
  connections_.reserve(ConnectionList_.size());
  end_number_.reserve(2 * ConnectionList_.size());
  std::string_view connection_id, origin, destination;
  for (const std::string& record : ConnectionList_) {
    SplitThreeFields(record, connection_id, origin, destination);
    Connection& connection = connections_.emplace_back();
    connection.origin = NumberEnd(origin);
    connection.destination = NumberEnd(destination);
  }
}

int32_t BranchPlacement::NumberEnd(std::string_view text) {
  auto [known, added] =
      end_number_.try_emplace(text, static_cast<int32_t>(ends_.size()));
  if (!added) return known->second;
  const int32_t number = known->second;
  End& end = ends_.emplace_back();
  end.text = text;
  const std::vector<CellPosition>& cells = grid_.CellsOf(text);
  end.placed = !cells.empty();
  if (end.placed) end.first = cells.front();
  return number;
}

void BranchPlacement::RemoveConnection(size_t k) {
  connections_[k].removed = true;
  if (!live_origin_records_.empty()) {
    --live_origin_records_[connections_[k].origin];
  }
}

void BranchPlacement::CommitRemovals() {
  size_t kept = 0;
  for (size_t k = 0; k < connections_.size(); ++k) {
    if (connections_[k].removed) continue;
    if (kept != k) {
      ConnectionList_[kept] = std::move(ConnectionList_[k]);
      connections_[kept] = connections_[k];
    }
    ++kept;
  }
  ConnectionList_.resize(kept);
  connections_.resize(kept);
}

// The records are read once: after the successor phase the records not
// removed, in their order, and the ends' first cells that Write keeps
// current, are what a new reading of the shortened ConnectionList would
// give; the removals of both phases are taken out at the end.
void BranchPlacement::GrowAlongConnections() {
  if (ConnectionList_.empty()) return;
  ParseConnections();
  IndexSuccessorCandidates();
  RunPhase([this] { return SuccessorPass(); });
  origin_records_.clear();
  first_origin_record_.clear();
  live_origin_records_.clear();
  candidates_.clear();
  const bool any_left =
      std::any_of(connections_.begin(), connections_.end(),
                  [](const Connection& connection) { return !connection.removed; });
  if (any_left) RunPhase([this] { return PredecessorPass(); });
  CommitRemovals();
}

// Every placement ends its pass and the next pass starts again from the top.
// A pass that met work but changed nothing leaves the grid and the list as
// they were (widening the grid is always followed by a placement into the
// new column), so every further pass up to the cap would repeat it
// unchanged: the phase may end there with the same result.
template <typename Pass>
void BranchPlacement::RunPhase(Pass pass) {
  for (int passes = 0; passes < kMaxPlacementPasses; ++passes) {
    if (pass() != PassOutcome::kChanged) return;
  }
}

// The cells of rows 1 to R and columns 1 to C holding an origin, from the
// grid's index: empty cells start nothing.
void BranchPlacement::IndexSuccessorCandidates() {
  live_origin_records_.assign(ends_.size(), 0);
  for (const Connection& connection : connections_) {
    ++live_origin_records_[connection.origin];
  }
  first_origin_record_.assign(ends_.size() + 1, 0);
  for (size_t end = 0; end < ends_.size(); ++end) {
    first_origin_record_[end + 1] =
        first_origin_record_[end] + live_origin_records_[end];
  }
  origin_records_.resize(connections_.size());
  std::vector<size_t> filled(first_origin_record_.begin(),
                             first_origin_record_.end() - 1);
  for (size_t k = 0; k < connections_.size(); ++k) {
    origin_records_[filled[connections_[k].origin]++] = k;
  }
  for (size_t end = 0; end < ends_.size(); ++end) {
    if (!IsPhaseOrigin(static_cast<int32_t>(end)) || ends_[end].text.empty()) {
      continue;
    }
    for (const CellPosition& cell : grid_.CellsOf(ends_[end].text)) {
      if (cell.row <= R_ && cell.column <= C_) {
        candidates_.emplace(cell.row, cell.column);
      }
    }
  }
}

// Cells row by row, rows 1 to R and columns 1 to C; for each cell the
// connections that start at it, in list order. Cells whose symbol starts
// no connection do nothing in a pass, so only the candidates are visited;
// one whose connections are all used up leaves the candidates for good.
BranchPlacement::PassOutcome BranchPlacement::SuccessorPass() {
  bool met_work = false;
  for (auto cell = candidates_.begin(); cell != candidates_.end();) {
    auto [r, c] = *cell;
    const int32_t origin = EndNumber(CellText(r, c));
    if (!IsPhaseOrigin(origin) || live_origin_records_[origin] == 0) {
      cell = candidates_.erase(cell);
      continue;
    }
    met_work = true;
    // A successful placement changes the records; the pass ends at once.
    for (size_t i = first_origin_record_[origin];
         i < first_origin_record_[origin + 1]; ++i) {
      const size_t k = origin_records_[i];
      if (connections_[k].removed) continue;
      if (PlaceSuccessor(r, c, k)) return PassOutcome::kChanged;
    }
    ++cell;
  }
  return met_work ? PassOutcome::kWorkOnly : PassOutcome::kNoWork;
}

// True when the connection was used up (and the pass ends).
bool BranchPlacement::PlaceSuccessor(Coord row, Coord column, size_t k) {
  std::string_view destination = ends_[connections_[k].destination].text;
  CellPosition placed;
  if (FindPlaced(connections_[k].destination, placed)) {
    RemoveConnection(k);
    return true;
  }
  // A successor of the last column gets one more column; C stays the bound
  // of the scans, so widening again for the same C changes nothing.
  if (column == C_ && grid_.LastColumn() == C_) AddColumn();
  Coord target = SuccessorRow(row, column + 1, destination);
  if (target == 0) return false;
  Write(target, column + 1, destination);
  RemoveConnection(k);
  return true;
}

Coord BranchPlacement::SuccessorRow(Coord row, Coord column,
                                      std::string_view destination) {
  if (lanes_ == nullptr) {
    if (CellText(row, column).empty()) return row;
    return FirstEmptyRow(column, 1);
  }
  Coord lane_row = FirstRowOfLaneRecord(lanes_->FindFirstRecord(destination));
  if (lane_row < 1 || lane_row > R_) {
    ThrowInvalidArgument("the lane of symbol \"" + std::string(destination) +
                         "\" starts at grid row " + std::to_string(lane_row) +
                         ", outside rows 1 to " + std::to_string(R_));
  }
  return FirstEmptyRow(column, lane_row);
}

// Connections in list order whose origin is unplaced and destination placed.
BranchPlacement::PassOutcome BranchPlacement::PredecessorPass() {
  bool met_work = false;
  for (size_t k = 0; k < connections_.size(); ++k) {
    if (connections_[k].removed) continue;
    CellPosition cell;
    if (FindPlaced(connections_[k].origin, cell)) continue;
    if (!FindPlaced(connections_[k].destination, cell)) continue;
    met_work = true;
    Coord column = PredecessorColumn(cell.column);
    if (column == 0) continue;
    std::string_view origin = ends_[connections_[k].origin].text;
    Coord row = PredecessorRow(cell.row, column, origin);
    if (row == 0) continue;
    Write(row, column, origin);
    RemoveConnection(k);
    return PassOutcome::kChanged;
  }
  return met_work ? PassOutcome::kWorkOnly : PassOutcome::kNoWork;
}

// A predecessor in the destination's lane goes next to it; one of another
// lane (a flow that crosses lanes or pools) goes into its own lane's band,
// which decides the lane it is drawn in.
Coord BranchPlacement::PredecessorRow(Coord row, Coord column,
                                        std::string_view origin) {
  if (lanes_ == nullptr) return FirstEmptyRow(column, row);
  Coord lane_row = FirstRowOfLaneRecord(lanes_->FindFirstRecord(origin));
  if (lane_row < 1 || lane_row > R_) {
    ThrowInvalidArgument("the lane of symbol \"" + std::string(origin) +
                         "\" starts at grid row " + std::to_string(lane_row) +
                         ", outside rows 1 to " + std::to_string(R_));
  }
  bool same_lane = row >= lane_row && row - lane_row < kRowsPerLane;
  return FirstEmptyRow(column, same_lane ? row : lane_row);
}

// The column left of a destination. Column 0 is no layout column: with
// lanes it holds the lane labels and a predecessor of column 1 finds no
// place; without lanes such a predecessor goes below it in column 1, which
// moves nothing already placed.
Coord BranchPlacement::PredecessorColumn(Coord column) const {
  if (column > 1) return column - 1;
  return lanes_ == nullptr ? 1 : 0;
}

}  // namespace kovdgm
