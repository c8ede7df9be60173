// Step 6 of the pass: measuring the grid, and writing every symbol and
// group box back to the diagram centred in its cells.
#include "update/step6_arrange_symbols_in_the_diagram.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "groupbox/group_box_geometry.h"
#include "groupbox/group_box_grid.h"
#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "core/symbol_writes.h"
#include "update/arrangement_helpers.h"

namespace kovdgm {
namespace {

// The arrangement's modes; any mode but measuring writes.
constexpr Coord kMeasuringMode = 1;

// Column widths and row heights, indexed by column and row (index 0 unused).
struct GridMeasures {
  std::vector<Coord> column_widths;
  std::vector<Coord> row_heights;
};

// What the writing pass needs besides the grid.
struct Plan {
  const TextList& GroupBoxSpanList;
  const CellTable& table;
  std::vector<Coord> column_centers;
  std::vector<Coord> row_centers;
};

bool IsFiller(const std::string& text) { return text == kFillerCell; }

Coord CountNonEmptyCells(const LayoutGrid& grid) {
  int64_t count = 0;
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    for (Coord c = 1; c <= grid.LastColumn(); ++c) {
      if (!grid.Cell(r, c).empty()) ++count;
    }
  }
  return Checked16(count, "number of non-empty grid cells");
}

// Name and size of a symbol from the host; an entry that cannot be opened
// keeps an empty name and 0 by 0. A size without a blank also gives 0 by 0,
// never the size of a symbol read before. `name` and `size` are the
// buffers of the two reads, which ReadProperty fills with blanks anew each
// time: one pair serves every cell, so that only a long name is given room
// of its own.
void ReadSymbolCell(HostModel& model, int32_t diagram_id,
                    CellTableEntry& entry, std::string& name,
                    std::string& size) {
  int32_t reference = 0;
  if (!OpenSymbolWithId(model, diagram_id,
                        TextTo32(entry.cell_text, "symbol id in the grid"),
                        reference)) {
    return;
  }
  ReadProperty(model, diagram_id, reference, kPropertyName, kNameBufferLength,
               name);
  entry.name = name;
  ReadProperty(model, diagram_id, reference, kPropertySize, kSizeBufferLength,
               size);
  SplitNumberPair(size, entry.width, entry.height);
  CloseQuietly(model, diagram_id, reference);
}

CellTable CollectCells(HostModel& model, int32_t diagram_id,
                       const LayoutGrid& grid, const TextList& GroupBoxList) {
  CellTable table;
  table.entries.reserve(static_cast<size_t>(CountNonEmptyCells(grid)));
  std::string name, size;
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    for (Coord c = 1; c <= grid.LastColumn(); ++c) {
      const std::string& text = grid.Cell(r, c);
      if (text.empty()) continue;
      CellTableEntry& entry = table.entries.emplace_back();
      entry.cell_text = text;
      entry.row = r;
      entry.column = c;
      if (text.starts_with(kGroupBoxMarkPrefix)) {
        LookUpGroupBox(GroupBoxList, text, entry.name, entry.width,
                       entry.height);
      } else {
        ReadSymbolCell(model, diagram_id, entry, name, size);
      }
    }
  }
  return table;
}

// Each column a group box spans has to hold only its share of the width.
void ShareGroupBoxWidths(const TextList& GroupBoxSpanList, CellTable& table) {
  for (const std::string& span : GroupBoxSpanList) {
    double width = NumericValue(KeyValue(kGroupBoxWidth, span));
    double straddle = NumericValue(KeyValue(kGroupBoxStraddleCnt, span));
    Coord share = RoundTo16(std::floor(width / straddle), "group box share");
    const std::string mark = GroupBoxMark(KeyValue(kGroupBoxDDID, span));
    for (CellTableEntry& entry : table.entries) {
      if (entry.cell_text == mark) entry.width = share;
    }
  }
}

GridMeasures MeasureGrid(const LayoutGrid& grid, const CellTable& table) {
  GridMeasures measures{
      std::vector<Coord>(static_cast<size_t>(grid.LastColumn()) + 1,
                           kCellPitch),
      std::vector<Coord>(static_cast<size_t>(grid.LastRow()) + 1,
                           kCellPitch)};
  // The table holds every non-empty cell of the grid as it stands, in scan
  // order; empty cells widen nothing, so its entries are the cells to look
  // at.
  for (const CellTableEntry& cell : table.entries) {
    const Coord r = cell.row;
    const Coord c = cell.column;
    Coord excess = 0;
    if (GetCellExcessWidth(grid, r, c, table, excess)) {
      Coord width = Add16(excess, kCellPitch, "column width");
      measures.column_widths[c] = std::max(measures.column_widths[c], width);
    }
    if (GetCellExcessHeight(grid, r, c, table, excess)) {
      Coord height = Add16(excess, kCellPitch, "row height");
      measures.row_heights[r] = std::max(measures.row_heights[r], height);
    }
  }
  return measures;
}

Coord LaneOfRow(const LayoutGrid& grid, Coord row, size_t lane_slots) {
  const std::string& label = grid.Cell(row, 0);
  Coord lane = TextTo16(label, "lane label");
  if (lane < 1 || static_cast<size_t>(lane) >= lane_slots) {
    ThrowIndexOutOfRange("lane label \"" + label + "\" in row " +
                         std::to_string(row) + " names no lane from 1 to " +
                         std::to_string(static_cast<int64_t>(lane_slots) - 1));
  }
  return lane;
}

void MeasureLanes(const LayoutGrid& grid, const GridMeasures& measures,
                  Coord& total_width, std::vector<Coord>& lane_heights) {
  Coord sum = 0;
  for (Coord c = 1; c <= grid.LastColumn(); ++c) {
    sum = Add16(sum, measures.column_widths[c], "total column width");
  }
  total_width = sum;
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    Coord& lane = lane_heights[LaneOfRow(grid, r, lane_heights.size())];
    lane = Add16(lane, measures.row_heights[r], "lane height");
  }
  // A lane with no row in the grid still gets room.
  for (size_t lane = 1; lane < lane_heights.size(); ++lane) {
    if (lane_heights[lane] == 0) lane_heights[lane] = kCellPitch / 2;
  }
}

// Centre of each column (row) from the left edge of the first: half its own
// size plus the sizes before it, rounded half to even.
std::vector<Coord> Centers(const std::vector<Coord>& sizes) {
  std::vector<Coord> centers(sizes.size(), 0);
  Coord before = 0;
  for (size_t i = 1; i < sizes.size(); ++i) {
    centers[i] = RoundTo16(sizes[i] / 2.0 + before, "cell centre");
    if (i + 1 < sizes.size()) {
      before = Add16(before, sizes[i], "sum of cell sizes");
    }
  }
  return centers;
}

// The first entry for a cell after the collapse: the symbol itself, or the
// marks of the group box whose anchor it is, whichever comes first in the
// table.
const CellTableEntry* FindWrittenEntry(const CellTable& table,
                                       const std::string& text,
                                       bool& is_anchor) {
  const CellTableEntry* symbol = table.FindFirst(text);
  const CellTableEntry* marks = table.FindFirst(GroupBoxMark(text));
  // Entries of one table: the earlier lies at the lower address.
  const CellTableEntry* first =
      symbol == nullptr ? marks
      : marks == nullptr ? symbol
                         : std::min(symbol, marks);
  if (first == nullptr) return nullptr;
  is_anchor = first == marks;
  return first;
}

void WriteSymbol(HostModel& model, int32_t diagram_id, const std::string& text,
                 const std::string& name, Coord x, Coord y) {
  int32_t reference = 0;
  if (!OpenSymbolWithId(model, diagram_id, TextTo32(text, "symbol id"),
                        reference)) {
    return;
  }
  WritePositionAndNameLabel(model, diagram_id, reference, name, x, y);
  CloseQuietly(model, diagram_id, reference);
}

void WriteCell(HostModel& model, int32_t diagram_id, const std::string& text,
               Coord row, Coord column, const Plan& plan) {
  bool is_anchor = false;
  const CellTableEntry* entry = FindWrittenEntry(plan.table, text, is_anchor);
  if (entry == nullptr) return;  // every written cell was collected
  Coord width = entry->width;
  Coord x = plan.column_centers[column];
  Coord y = plan.row_centers[row];
  if (is_anchor) {
    x = GetGroupBoxCenterX(plan.GroupBoxSpanList, text, plan.table,
                           plan.column_centers, width);
    y = GetGroupBoxCenterY(text, plan.table, plan.row_centers, row);
  }
  // A position names the right and the bottom edge; columns start at 100.
  Coord right = RoundTo16(width / 2.0 + x + 100, "symbol x");
  Coord bottom = RoundTo16(entry->height / 2.0 + y, "symbol y");
  WriteSymbol(model, diagram_id, text, entry->name, right, bottom);
}

void WritePositions(HostModel& model, int32_t diagram_id, LayoutGrid& grid,
                    const TextList& GroupBoxList, const Plan& plan) {
  for (const std::string& group_box : GroupBoxList) {
    CollapseGroupBoxCells(KeyValue(kGroupBoxDDID, group_box), grid,
                          grid.LastRow(), grid.LastColumn());
  }
  for (Coord r = 1; r <= grid.LastRow(); ++r) {
    for (Coord c = 1; c <= grid.LastColumn(); ++c) {
      const std::string& text = grid.Cell(r, c);
      if (text.empty() || IsFiller(text)) continue;
      WriteCell(model, diagram_id, text, r, c, plan);
    }
  }
  RefreshDiagramQuietly(model, diagram_id);
  SaveDiagramQuietly(model, diagram_id);
}

}  // namespace

void ArrangeSymbolsInTheDiagram(HostModel& model, int32_t diagram_id,
                                LayoutGrid& grid, Coord mode, bool has_lanes,
                                const TextList& GroupBoxList,
                                Coord& total_width,
                                std::vector<Coord>& lane_heights) {
  TextList GroupBoxSpanList;
  CollectGroupBoxSpans(GroupBoxList, GroupBoxSpanList, grid, grid.LastRow(),
                       grid.LastColumn());
  CellTable table = CollectCells(model, diagram_id, grid, GroupBoxList);
  ShareGroupBoxWidths(GroupBoxSpanList, table);
  GridMeasures measures = MeasureGrid(grid, table);

  if (mode == kMeasuringMode && has_lanes) {
    MeasureLanes(grid, measures, total_width, lane_heights);
    return;
  }
  Plan plan{GroupBoxSpanList, table, Centers(measures.column_widths),
            Centers(measures.row_heights)};
  WritePositions(model, diagram_id, grid, GroupBoxList, plan);
}

}  // namespace kovdgm
