// List upkeep between the thread loop and the orphan loop.
#include "run/run_loop_helpers.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/first_text_index.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/record_keys.h"
#include "core/text_hash.h"
#include "threads/thread_text.h"

namespace kovdgm {
namespace {

std::string_view OriginOf(std::string_view record) {
  std::string_view connection_id, origin, destination;
  SplitThreeFields(record, connection_id, origin, destination);
  return origin;
}

}  // namespace

// Removing the first matching entry and starting over until a whole run
// removes nothing takes out exactly the entries that match, since neither
// the grid nor ConnectionList changes meanwhile; one filter does the same.
// Whether a start stands in the grid comes from the grid's index (an empty
// id stands where a cell is free).
void PruneStartSymbols(const TextList& ConnectionList,
                       TextList& StartSymbolList, const LayoutGrid& grid,
                       bool& again) {
  again = false;
  if (ConnectionList.empty()) return;
  std::erase_if(StartSymbolList, [&](const std::string& start) {
    return StandsWithin(grid, start, grid.LastRow(), grid.LastColumn());
  });
  // The starts left that some connection starts at: the few starts are
  // looked for among the origins, not the origins gathered.
  std::unordered_map<std::string_view, bool, TextHash> starts_a_connection;
  for (const std::string& start : StartSymbolList) {
    starts_a_connection.try_emplace(start, false);
  }
  for (const std::string& record : ConnectionList) {
    auto start = starts_a_connection.find(OriginOf(record));
    if (start != starts_a_connection.end()) start->second = true;
  }
  // Decided for all before any is moved: the keys view the list's texts.
  std::vector<bool> keep;
  keep.reserve(StartSymbolList.size());
  for (const std::string& start : StartSymbolList) {
    keep.push_back(starts_a_connection.at(start));
  }
  TextList kept;
  for (size_t i = 0; i < StartSymbolList.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(StartSymbolList[i]));
  }
  StartSymbolList = std::move(kept);
  again = !StartSymbolList.empty();
}

void DropGroupBoxIds(TextList& SymbolIdList, const TextList& GroupBoxList) {
  for (const std::string& record : GroupBoxList) {
    RemoveFirstEqual(SymbolIdList, KeyValue(kGroupBoxDDID, record));
  }
}

// A cell text that stands k times takes out the first k equal entries; the
// count of each id comes from the grid's index the first time it is met.
// Empty cells are not counted, so an empty id stays.
void DropPlacedSymbolIds(TextList& SymbolIdList, const LayoutGrid& grid,
                         Coord GridRowBound, Coord GridColumnBound) {
  RequireScanBounds(grid, GridRowBound, GridColumnBound);
  auto cells_within = [&](std::string_view id) {
    int32_t count = 0;
    for (const CellPosition& cell : grid.CellsOf(id)) {
      if (cell.row > GridRowBound) break;
      if (cell.column <= GridColumnBound) ++count;
    }
    return count;
  };
  // As many entries of an id are dropped, first to last, as cells within
  // the bounds hold it. The entries stay in place while they are counted,
  // so the index of first entries holds only their numbers.
  const size_t count = SymbolIdList.size();
  if (count >= 0x7FFFFFFFu) {
    ThrowOverflow("SymbolIdList holds too many entries to compare");
  }
  FirstTextIndex first_of_id(count);
  auto id_of = [&](uint32_t number) -> std::string_view {
    return SymbolIdList[number - 1];
  };
  std::vector<int32_t> cells_left(count, 0);  // by first entry
  std::vector<char> dropped(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t number = static_cast<uint32_t>(i + 1);
    const uint32_t first = first_of_id.Insert(SymbolIdList[i], number, id_of);
    if (first == number) cells_left[i] = cells_within(SymbolIdList[i]);
    int32_t& left = cells_left[first - 1];
    if (left == 0) continue;
    --left;
    dropped[i] = 1;
  }
  size_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    if (dropped[i]) continue;
    if (next != i) SymbolIdList[next] = std::move(SymbolIdList[i]);
    ++next;
  }
  SymbolIdList.resize(next);
}

// IsPoolOrSwimlaneId for every end, answered from the set of the ids both
// lists carry (the empty one for a record without its key, as KeyValue
// reads it).
void DropPoolAndSwimlaneConnections(TextList& ConnectionList,
                                    const TextList& PoolList,
                                    const TextList& SwimlaneList) {
  std::unordered_set<std::string_view, TextHash> frame_ids;
  for (const std::string& record : PoolList) {
    frame_ids.insert(KeyView(kPoolDDID, record));
  }
  for (const std::string& record : SwimlaneList) {
    frame_ids.insert(KeyView(kSwimlaneDDID, record));
  }
  std::string connection_id, origin, destination;
  std::erase_if(ConnectionList, [&](const std::string& record) {
    SplitThreeFields(record, connection_id, origin, destination);
    return frame_ids.count(origin) != 0 || frame_ids.count(destination) != 0;
  });
}

void IsPoolOrSwimlaneId(const std::string& id, const TextList& PoolList,
                        const TextList& SwimlaneList, bool& result) {
  result = false;
  for (const std::string& record : PoolList) {
    if (KeyView(kPoolDDID, record) == id) {
      result = true;
      return;
    }
  }
  for (const std::string& record : SwimlaneList) {
    if (KeyView(kSwimlaneDDID, record) == id) {
      result = true;
      return;
    }
  }
}

Coord ExtendColumnBoundToThread(const LayoutGrid& grid, Coord GridRowBound,
                                  Coord GridColumnBound,
                                  const std::string& threadText) {
  // The leftmost column of a symbol in rows 1 to GridRowBound; 0 while
  // unseen. The grid's index holds every cell of a symbol; an empty id is
  // met in every free cell.
  auto leftmost = [&](std::string_view id) -> Coord {
    Coord column = 0;
    if (id.empty()) {
      for (Coord r = 1; r <= GridRowBound; ++r) {
        for (Coord c = 1; c <= grid.LastColumn(); ++c) {
          if (grid.Cell(r, c).empty() && (column == 0 || c < column)) {
            column = c;
          }
        }
      }
      return column;
    }
    for (const CellPosition& cell : grid.CellsOf(id)) {
      if (cell.row > GridRowBound) break;
      if (column == 0 || cell.column < column) column = cell.column;
    }
    return column;
  };
  const std::vector<std::string_view> entries = ThreadEntries(threadText);
  RequireScanBounds(grid, GridRowBound, grid.LastColumn());
  Coord bound = GridColumnBound;
  for (std::string_view entry : entries) {
    bound = std::max(bound, leftmost(EntrySymbolId(entry)));
  }
  return bound;
}

}  // namespace kovdgm
