// The symbol arrangement's smaller procedures: the CellTable it collects,
// cell measures against the 200 pitch, and the spans and
// centres of group boxes that cover several grid cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/layout_grid.h"
#include "kovdgm/host_model.h"
#include "core/text_hash.h"
#include "core/text_list.h"

namespace kovdgm {

// Default cell pitch, and the widest / highest symbol it holds unwidened.
inline constexpr Coord kCellPitch = 200;
inline constexpr Coord kCellMargin = 60;
inline constexpr Coord kLargestFittingSize = kCellPitch - kCellMargin;

// One non-empty layout cell as the arrangement collected it. A group box
// mark carries the box's name and size (its width later replaced by its
// share per column).
struct CellTableEntry {
  std::string cell_text;
  std::string name;
  Coord row = 0;
  Coord column = 0;
  Coord width = 0;
  Coord height = 0;
};

// Entries in scan order (rows from 1, within a row columns from 1); entry n
// (from 1) is entries[n - 1]. Searched first to last, first match wins.
struct CellTable {
  std::vector<CellTableEntry> entries;

  // The first entry whose cell text equals `text`, or nullptr. Cell texts
  // are not changed once an entry is in the table, so the lookup keeps an
  // index of first entries by text, made anew whenever entries were added:
  // open addressing over twice as many slots as entries, each slot 0 or an
  // entry's number, so that the index is one block and no node per entry.
  const CellTableEntry* FindFirst(std::string_view text) const;

 private:
  void IndexEntries() const;

  mutable std::vector<uint32_t> first_by_text_;
  mutable size_t indexed_entries_ = 0;
  mutable const CellTableEntry* indexed_data_ = nullptr;
};

// For a non-empty cell whose first table entry is wider (higher) than 140:
// true and `excess` = width (height) - 140. Otherwise false, `excess`
// untouched. A group box mark whose marks lie in several rows never gives a
// height excess.
bool GetCellExcessWidth(const LayoutGrid& grid, Coord row, Coord column,
                        const CellTable& table, Coord& excess);
bool GetCellExcessHeight(const LayoutGrid& grid, Coord row, Coord column,
                         const CellTable& table, Coord& excess);

// Appends to GroupBoxSpanList, in GroupBoxList order, one record
// |GroupBoxDDID=id|GroupBoxStraddleCnt=n|GroupBoxWidth=w| per box with marks
// in rows 1..row_bound, columns 1..column_bound: n is the largest number of
// its marks in one row, w the first number of its GroupBoxSizeXY.
void CollectGroupBoxSpans(const TextList& GroupBoxList,
                          TextList& GroupBoxSpanList, const LayoutGrid& grid,
                          Coord row_bound, Coord column_bound);

// x of a group box: the middle of the columns its marks in `table` cover,
// first to last column (n columns). For odd n the centre of the middle
// column; for even n the first column's centre plus half the distance to
// the last one's, that half rounded half to even (centres 101 and 356 give
// 229). For a rectangular block this is its anchor
// column and its straddle count; a block of another shape is still centred
// over the columns it really covers. `width` receives the box's
// GroupBoxWidth from its span record. Column centres are indexed by column.
// Invalid-argument error when the box has no span record or no mark entry.
Coord GetGroupBoxCenterX(const TextList& GroupBoxSpanList,
                           std::string_view group_box_id,
                           const CellTable& table,
                           const std::vector<Coord>& column_centers,
                           Coord& width);

// y of a group box: the centre of `anchor_row` when its marks lie in one row;
// otherwise the middle between the lowest and highest row centres of its
// marks' rows, rounded half to even. Row centres are indexed by row.
Coord GetGroupBoxCenterY(std::string_view group_box_id,
                           const CellTable& table,
                           const std::vector<Coord>& row_centers,
                           Coord anchor_row);

// True when the entries whose cell text equals `cell_text` lie in more than
// one row.
bool SpansSeveralRows(std::string_view cell_text, const CellTable& table);

}  // namespace kovdgm
