// List upkeep between the thread loop and the orphan loop.
#include "run/run_loop_helpers.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/keyed_record.h"
#include "core/record_keys.h"
#include "threads/thread_text.h"

namespace kovdgm {
namespace {

// The texts of the non-empty cells in rows 1 to last_row and columns 1 to
// last_column; `has_free_cell` tells whether an empty cell is among them
// (an empty id stands in the grid exactly then). Most cells of a grid with
// lanes are empty, so they are not hashed.
std::unordered_set<std::string_view> CellTexts(const LayoutGrid& grid,
                                               int16_t last_row,
                                               int16_t last_column,
                                               bool& has_free_cell) {
  std::unordered_set<std::string_view> texts;
  has_free_cell = false;
  for (int16_t r = 1; r <= last_row; ++r) {
    for (int16_t c = 1; c <= last_column; ++c) {
      const std::string& text = grid.Cell(r, c);
      if (text.empty()) has_free_cell = true;
      else texts.insert(text);
    }
  }
  return texts;
}

std::string OriginOf(const std::string& record) {
  std::string connection_id, origin, destination;
  SplitThreeFields(record, connection_id, origin, destination);
  return origin;
}

}  // namespace

// Removing the first matching entry and starting over until a whole run
// removes nothing takes out exactly the entries that match, since neither
// the grid nor ConnectionList changes meanwhile; one filter does the same.
void PruneStartSymbols(const TextList& ConnectionList,
                       TextList& StartSymbolList, const LayoutGrid& grid,
                       bool& again) {
  again = false;
  if (ConnectionList.empty()) return;
  bool has_free_cell = false;
  std::unordered_set<std::string_view> in_grid =
      CellTexts(grid, grid.LastRow(), grid.LastColumn(), has_free_cell);
  std::erase_if(StartSymbolList, [&](const std::string& start) {
    return start.empty() ? has_free_cell : in_grid.count(start) != 0;
  });
  std::unordered_set<std::string> origins;
  for (const std::string& record : ConnectionList) {
    origins.insert(OriginOf(record));
  }
  std::erase_if(StartSymbolList, [&](const std::string& start) {
    return origins.count(start) == 0;
  });
  again = !StartSymbolList.empty();
}

void DropGroupBoxIds(TextList& SymbolIdList, const TextList& GroupBoxList) {
  for (const std::string& record : GroupBoxList) {
    RemoveFirstEqual(SymbolIdList, KeyValue(kGroupBoxDDID, record));
  }
}

// A cell text that stands k times takes out the first k equal entries.
void DropPlacedSymbolIds(TextList& SymbolIdList, const LayoutGrid& grid,
                         int16_t GridRowBound, int16_t GridColumnBound) {
  std::unordered_map<std::string_view, int32_t> to_remove;
  for (int16_t r = 1; r <= GridRowBound; ++r) {
    for (int16_t c = 1; c <= GridColumnBound; ++c) {
      const std::string& text = grid.Cell(r, c);
      if (!text.empty()) ++to_remove[text];
    }
  }
  std::erase_if(SymbolIdList, [&](const std::string& id) {
    auto found = to_remove.find(id);
    if (found == to_remove.end() || found->second == 0) return false;
    --found->second;
    return true;
  });
}

// IsPoolOrSwimlaneId for every end, answered from the set of the ids both
// lists carry (the empty one for a record without its key, as KeyValue
// reads it).
void DropPoolAndSwimlaneConnections(TextList& ConnectionList,
                                    const TextList& PoolList,
                                    const TextList& SwimlaneList) {
  std::unordered_set<std::string_view> frame_ids;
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

int16_t ExtendColumnBoundToThread(const LayoutGrid& grid, int16_t GridRowBound,
                                  int16_t GridColumnBound,
                                  const std::string& threadText) {
  // The leftmost column of each of the thread's symbols; 0 while unseen.
  std::unordered_map<std::string_view, int16_t> leftmost;
  for (std::string_view entry : ThreadEntries(threadText)) {
    leftmost.emplace(EntrySymbolId(entry), 0);
  }
  for (int16_t r = 1; r <= GridRowBound; ++r) {
    for (int16_t c = 1; c <= grid.LastColumn(); ++c) {
      auto found = leftmost.find(grid.Cell(r, c));
      if (found != leftmost.end() && (found->second == 0 || c < found->second)) {
        found->second = c;
      }
    }
  }
  int16_t bound = GridColumnBound;
  for (const auto& [id, column] : leftmost) bound = std::max(bound, column);
  return bound;
}

}  // namespace kovdgm
