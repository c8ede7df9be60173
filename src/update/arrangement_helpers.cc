// The symbol arrangement's smaller procedures: cell measures and group box
// spans and centres.
#include "update/arrangement_helpers.h"

#include <algorithm>
#include <limits>
#include <string>

#include "groupbox/group_box_grid.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

Coord CenterAt(const std::vector<Coord>& centers, int32_t index,
                 std::string_view what) {
  // The vector is indexed by the row or column number itself, so the greatest usable number is its
  // size less one.
  if (index < 0 || static_cast<size_t>(index) >= centers.size()) {
    ThrowIndexOutOfRange(
        std::string(what) + " " + std::to_string(index) +
        " has no centre (centres 1 to " +
        std::to_string(static_cast<int64_t>(centers.size()) - 1) + ")");
  }
  return centers[static_cast<size_t>(index)];
}

// The excess of the first entry for the cell's text over 140, by `size_of`.
template <typename SizeOf>
bool CellExcess(const LayoutGrid& grid, Coord row, Coord column,
                const CellTable& table, SizeOf size_of, Coord& excess) {
  const std::string& text = grid.Cell(row, column);
  if (text.empty()) return false;
  const CellTableEntry* entry = table.FindFirst(text);
  // A size of exactly 140 fits and gives false, while 150 gives an excess of 10. On false, excess
  // keeps the caller's value, so the result has to be tested first.
  if (entry == nullptr || size_of(*entry) <= kLargestFittingSize) return false;
  excess = Sub16(size_of(*entry), kLargestFittingSize, "cell excess");
  return true;
}

// The largest count within a single row, not the total: a box marked over three columns and two
// rows gives 3, not 6. Both bounds are inclusive, and 0 means that no cell within them holds the
// mark.
Coord LargestMarksInOneRow(const LayoutGrid& grid, std::string_view mark,
                             Coord row_bound, Coord column_bound) {
  Coord largest = 0;
  for (Coord r = 1; r <= row_bound; ++r) {
    Coord count = 0;
    for (Coord c = 1; c <= column_bound; ++c) {
      if (grid.Cell(r, c) == mark) ++count;
    }
    largest = std::max(largest, count);
  }
  return largest;
}

// The pointer leads into GroupBoxSpanList and holds only while that list is unchanged. Of several
// records for one id the first decides.
const std::string* FindSpanRecord(const TextList& GroupBoxSpanList,
                                  std::string_view group_box_id) {
  for (const std::string& record : GroupBoxSpanList) {
    if (KeyValue(kGroupBoxDDID, record) == group_box_id) return &record;
  }
  return nullptr;
}

// The smallest and the largest column of the entries holding `mark`.
bool FindCoveredColumns(const CellTable& table, std::string_view mark,
                        Coord& first, Coord& last) {
  bool found = false;
  for (const CellTableEntry& entry : table.entries) {
    if (entry.cell_text != mark) continue;
    // found tells the first match from later ones, so the values passed in for first and last
    // never enter the minimum or maximum.
    first = found ? std::min(first, entry.column) : entry.column;
    last = found ? std::max(last, entry.column) : entry.column;
    found = true;
  }
  return found;
}

// x of the middle of columns first..last: the centre of the middle column
// for an odd count; for an even count the first column's centre plus half
// the distance to the last one's, that half rounded on its own (half to
// even), so 101 and 356 give 101 + 128.
Coord MiddleOfColumns(const std::vector<Coord>& column_centers,
                        Coord first, Coord last) {
  int32_t count = last - first + 1;
  if (count % 2 == 1) {
    // Columns 3 to 5 count 3, and 3 + 3 / 2 in whole numbers is column 4.
    return CenterAt(column_centers, first + count / 2, "column");
  }
  Coord left = CenterAt(column_centers, first, "column");
  Coord right = CenterAt(column_centers, last, "column");
  // Rounding the full sum instead would move the box: 101 + 127.5 is 228.5, which goes to the even
  // 228, not to 229.
  Coord half = RoundTo16((right - left) / 2.0, "group box centre x");
  return Add16(left, half, "group box centre x");
}

}  // namespace

void CellTable::IndexEntries() const {
  // The room is a power of two, so that the mask can stand in for a modulo, and at least twice the
  // entry count, so that probing meets an empty slot. Twenty entries need 40 and get 64.
  size_t room = 16;
  while (room < 2 * entries.size()) room *= 2;
  first_by_text_.assign(room, 0);
  const size_t mask = room - 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view text = entries[i].cell_text;
    for (size_t s = TextHash{}(text) & mask;; s = (s + 1) & mask) {
      uint32_t& slot = first_by_text_[s];
      if (slot == 0) {
        // Slots hold the entry's position plus one, which leaves 0 to mean empty.
        slot = static_cast<uint32_t>(i + 1);
        break;
      }
      if (entries[slot - 1].cell_text == text) break;  // keeps the first
    }
  }
  // FindFirst compares these two values to notice that entries has grown, shrunk or moved. They do
  // not reflect a cell_text changed in place, so texts must stay as they are once a lookup has
  // built the index.
  indexed_entries_ = entries.size();
  indexed_data_ = entries.data();
}

const CellTableEntry* CellTable::FindFirst(std::string_view text) const {
  // The index is built on the first lookup and again after a change in size or storage. The test
  // for an empty index matters for a table without entries too: the mask below needs a size of at
  // least 1.
  if (indexed_entries_ != entries.size() || indexed_data_ != entries.data() ||
      first_by_text_.empty()) {
    if (entries.size() >= 0x7FFFFFFFu) {
      // Numbered from 1 in 32 bits: past that, the search goes in order.
      for (const CellTableEntry& entry : entries) {
        if (entry.cell_text == text) return &entry;
      }
      return nullptr;
    }
    IndexEntries();
  }
  const size_t mask = first_by_text_.size() - 1;
  for (size_t s = TextHash{}(text) & mask;; s = (s + 1) & mask) {
    const uint32_t slot = first_by_text_[s];
    // An empty slot ends the search, because inserting the text would have used this slot at the
    // latest.
    if (slot == 0) return nullptr;
    if (entries[slot - 1].cell_text == text) return &entries[slot - 1];
  }
}

bool GetCellExcessWidth(const LayoutGrid& grid, Coord row, Coord column,
                        const CellTable& table, Coord& excess) {
  return CellExcess(
      grid, row, column, table,
      [](const CellTableEntry& entry) { return entry.width; }, excess);
}

bool GetCellExcessHeight(const LayoutGrid& grid, Coord row, Coord column,
                         const CellTable& table, Coord& excess) {
  const std::string& text = grid.Cell(row, column);
  // A box over several rows reports no height excess, as its height belongs to no single row; a
  // mark within one row is measured like other cells. Testing the prefix first spares ordinary
  // texts the scan of the whole table.
  if (text.starts_with(kGroupBoxMarkPrefix) && SpansSeveralRows(text, table)) {
    return false;
  }
  return CellExcess(
      grid, row, column, table,
      [](const CellTableEntry& entry) { return entry.height; }, excess);
}

void CollectGroupBoxSpans(const TextList& GroupBoxList,
                          TextList& GroupBoxSpanList, const LayoutGrid& grid,
                          Coord row_bound, Coord column_bound) {
  for (const std::string& group_box : GroupBoxList) {
    const std::string id = KeyValue(kGroupBoxDDID, group_box);
    Coord width = 0;
    Coord height = 0;
    // The pair is split as a whole, but only the width goes into the record.
    SplitNumberPair(KeyValue(kGroupBoxSizeXY, group_box), width, height);
    Coord straddle =
        LargestMarksInOneRow(grid, GroupBoxMark(id), row_bound, column_bound);
    // A box without a mark inside the bounds gets no record, and GetGroupBoxCenterX throws for an
    // id that has none.
    if (straddle == 0) continue;
    std::string record;
    AppendKeyValue(record, kGroupBoxDDID, id);
    AppendKeyValue(record, kGroupBoxStraddleCnt, DecimalText(straddle));
    AppendKeyValue(record, kGroupBoxWidth, DecimalText(width));
    AppendEntry(GroupBoxSpanList, std::move(record), "GroupBoxSpanList");
  }
}

Coord GetGroupBoxCenterX(const TextList& GroupBoxSpanList,
                           std::string_view group_box_id,
                           const CellTable& table,
                           const std::vector<Coord>& column_centers,
                           Coord& width) {
  // The record supplies the width and the cell table the columns, so the box must be present in
  // both. The caller's width is written only after both checks have passed.
  const std::string* record = FindSpanRecord(GroupBoxSpanList, group_box_id);
  if (record == nullptr) {
    ThrowInvalidArgument("group box " + std::string(group_box_id) +
                         " has no record in GroupBoxSpanList");
  }
  // The columns the marks really cover: after an unfinished fitting the
  // first mark in scan order need not stand in the box's first column.
  Coord first = 0;
  Coord last = 0;
  if (!FindCoveredColumns(table, GroupBoxMark(group_box_id), first, last)) {
    ThrowInvalidArgument("group box " + std::string(group_box_id) +
                         " has no mark in the cell table");
  }
  width = TextTo16(KeyValue(kGroupBoxWidth, *record), "GroupBoxWidth");
  return MiddleOfColumns(column_centers, first, last);
}

Coord GetGroupBoxCenterY(std::string_view group_box_id,
                           const CellTable& table,
                           const std::vector<Coord>& row_centers,
                           Coord anchor_row) {
  const std::string mark = GroupBoxMark(group_box_id);
  // With its marks in one row, or with no mark at all, the box takes the centre of anchor_row;
  // otherwise anchor_row is not used.
  if (!SpansSeveralRows(mark, table)) {
    return CenterAt(row_centers, anchor_row, "row");
  }
  // Bounds start beyond every centre: a fixed start below the largest
  // centres would pull the box above rows lower than it.
  Coord low = std::numeric_limits<Coord>::max();
  Coord high = std::numeric_limits<Coord>::min();
  for (const CellTableEntry& entry : table.entries) {
    if (entry.cell_text != mark) continue;
    Coord center = CenterAt(row_centers, entry.row, "row");
    low = std::min(low, center);
    high = std::max(high, center);
  }
  // Only the outermost centres count: rows at 100, 150 and 400 give 250. The sum is halved and
  // rounded in one go, so 101 and 356 give 228 here, where MiddleOfColumns gives 229.
  return RoundTo16((low + high) / 2.0, "group box centre y");
}

bool SpansSeveralRows(std::string_view cell_text, const CellTable& table) {
  const CellTableEntry* reference = nullptr;
  for (const CellTableEntry& entry : table.entries) {
    if (entry.cell_text != cell_text) continue;
    if (reference == nullptr) {
      // Comparing with the first match is enough: if two matching entries differ in row, at least
      // one of them differs from the first. A text that is absent or occurs once gives false.
      reference = &entry;
    } else if (entry.row != reference->row) {
      return true;
    }
  }
  return false;
}

}  // namespace kovdgm
