// The growth of the placed part of the grid along the remaining connections,
// shared by both thread placements: an unplaced successor goes one column to
// the right of its origin, an unplaced predecessor one column to the left of
// its destination, and each connection goes once both its ends are placed.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/layout_grid.h"
#include "core/affiliated_symbols.h"
#include "core/text_hash.h"
#include "core/text_list.h"

namespace kovdgm {

inline constexpr int kMaxPlacementPasses = 1000;

// First row of the lane band of the symbol whose affiliated record this is:
// (n - 1) × 20 + 1 for its SwimlaneNumber n ("" counts as 0); lane 1 when
// there is no record (nullptr).
Coord FirstRowOfLaneRecord(const std::string* record);

class BranchPlacement {
 public:
  // Takes the grid's last row and column now as R and C, the bounds of every
  // scan of this call. Without lanes (`lanes` null) a successor goes to the
  // row of its origin or else the first free row of its column; with lanes
  // its search starts at the first row of its own lane's band.
  BranchPlacement(LayoutGrid& grid, TextList& ConnectionList,
                  const AffiliatedSymbolLists* lanes);

  Coord R() const { return R_; }
  Coord C() const { return C_; }

  // Writes `id` into a cell and keeps the placed-symbol lookup current.
  void Write(Coord row, Coord column, std::string_view id);

  // Adds one column past the grid's own last column; returns its number.
  Coord AddColumn();

  // Successor passes, then predecessor passes while connections remain; each
  // phase ends after a pass that meets no work, and after 1000 passes.
  void GrowAlongConnections();

 private:
  // A record of ConnectionList as the placement found it, by the numbers of
  // its ends (see End). Removals are marked here and taken out of
  // ConnectionList, and of this list alike, when the growth ends, so that
  // record numbers and the records' texts stay as they are until then.
  struct Connection {
    int32_t origin = 0;
    int32_t destination = 0;
    bool removed = false;
  };
  // Every distinct text among the connections' ends, numbered, with the
  // first cell it stands in (FindSymbolInGrid's answer), kept current by
  // Write: the passes look ends up by number, not by text.
  struct End {
    std::string_view text;  // in its first record
    bool placed = false;
    CellPosition first;
  };
  enum class PassOutcome { kNoWork, kWorkOnly, kChanged };

  // The grid's cell, read without giving up its index.
  const std::string& CellText(Coord row, Coord column) const {
    return static_cast<const LayoutGrid&>(grid_).Cell(row, column);
  }
  // First row among `from` to R whose cell in `column` is empty; 0 if none.
  Coord FirstEmptyRow(Coord column, Coord from) const;
  bool FindPlaced(int32_t end, CellPosition& cell) const;
  void ParseConnections();
  int32_t NumberEnd(std::string_view text);
  // The number of the end with this text, or -1.
  int32_t EndNumber(std::string_view text) const;
  // Whether the end was the origin of a record when the successor phase
  // began.
  bool IsPhaseOrigin(int32_t end) const;
  void RemoveConnection(size_t k);
  void CommitRemovals();
  template <typename Pass>
  void RunPhase(Pass pass);
  void IndexSuccessorCandidates();
  PassOutcome SuccessorPass();
  bool PlaceSuccessor(Coord row, Coord column, size_t k);
  Coord SuccessorRow(Coord row, Coord column,
                       std::string_view destination);
  PassOutcome PredecessorPass();
  Coord PredecessorColumn(Coord column) const;
  // The row for the origin of a connection whose destination stands at
  // `row`: the first empty one of `column` from there down, unless, with
  // lanes, the origin's lane is another, whose band it then goes into.
  Coord PredecessorRow(Coord row, Coord column,
                         std::string_view origin);

  LayoutGrid& grid_;
  TextList& ConnectionList_;
  const AffiliatedSymbolLists* lanes_;
  Coord R_;
  Coord C_;
  std::vector<Connection> connections_;
  // The ends' texts, and the keys of end_number_, are views into the
  // records of ConnectionList, which stay where they are until the growth
  // ends.
  std::vector<End> ends_;
  // The ends are numbered once per placement; their entries come from one
  // arena that goes with it instead of an allocation each.
  std::pmr::monotonic_buffer_resource arena_;
  std::pmr::unordered_map<std::string_view, int32_t, TextHash> end_number_{
      &arena_};
  // Successor phase only: the records whose origin each end is, in list
  // order, ends one after the other (those of end e from
  // first_origin_record_[e] on), and how many of them are still there; and
  // the cells of rows 1 to R and columns 1 to C whose symbol is such an
  // origin, in the order the successor scan visits them.
  std::vector<size_t> origin_records_;
  std::vector<size_t> first_origin_record_;
  std::vector<int32_t> live_origin_records_;
  std::pmr::set<std::pair<Coord, Coord>> candidates_{&arena_};
};

}  // namespace kovdgm
