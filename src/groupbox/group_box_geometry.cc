// Group box geometry: look-up, collapse of marks, and the framed symbols
// that keep their offset from their box.
#include "groupbox/group_box_geometry.h"

#include <algorithm>

#include "groupbox/group_box_grid.h"
#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "core/symbol_writes.h"

namespace kovdgm {
namespace {

// Two numbers of a position text; 0 0 for a text without a blank.
void SplitPosition(std::string_view text, Coord& x, Coord& y) {
  x = 0;
  y = 0;
  SplitNumberPair(text, x, y);
}

// The box's position after the arrangement; false when the box cannot be
// opened or its position cannot be read. A failed read would leave blanks,
// which read as 0 0 and would throw the framed symbol far off its box.
bool ReadNewGroupBoxPosition(HostModel& model, int32_t diagram_id,
                             int32_t group_box_id, std::string& position) {
  int32_t reference = 0;
  if (!OpenSymbolWithId(model, diagram_id, group_box_id, reference)) {
    return false;
  }
  int32_t status = ReadProperty(model, diagram_id, reference, kPropertyPosition,
                                kValueBufferLength, position);
  // Closed before the status is looked at, so a failed read releases the symbol too.
  CloseQuietly(model, diagram_id, reference);
  return status == 0;
}

}  // namespace

void LookUpGroupBox(const TextList& GroupBoxList, std::string_view mark,
                    std::string& name, Coord& width, Coord& height) {
  std::string_view id =
      mark.substr(std::min(mark.size(), kGroupBoxMarkPrefix.size()));
  for (const std::string& record : GroupBoxList) {
    if (KeyValue(kGroupBoxDDID, record) != id) continue;
    name = KeyValue(kGroupBoxName, record);
    SplitPosition(KeyValue(kGroupBoxSizeXY, record), width, height);
    return;
  }
}

void CollapseGroupBoxCells(std::string_view group_box_id, LayoutGrid& grid,
                           Coord row_bound, Coord column_bound) {
  const std::string mark = GroupBoxMark(group_box_id);
  bool anchored = false;
  for (Coord r = 1; r <= row_bound; ++r) {
    for (Coord c = 1; c <= column_bound; ++c) {
      std::string& cell = grid.Cell(r, c);
      if (cell != mark) continue;
      cell = anchored ? std::string(kFillerCell) : std::string(group_box_id);
      anchored = true;
    }
  }
}

void ComputeEmbeddedSymbolPosition(std::string_view embedded_position,
                                   std::string_view old_group_box_position,
                                   std::string_view new_group_box_position,
                                   Coord& x, Coord& y) {
  Coord ex = 0, ey = 0, ox = 0, oy = 0, nx = 0, ny = 0;
  SplitPosition(embedded_position, ex, ey);
  SplitPosition(old_group_box_position, ox, oy);
  SplitPosition(new_group_box_position, nx, ny);
  x = Add16(ex, Sub16(nx, ox, "group box shift x"), "embedded symbol x");
  y = Add16(ey, Sub16(ny, oy, "group box shift y"), "embedded symbol y");
}

void ArrangeEmbeddedSymbols(HostModel& model, int32_t diagram_id,
                            const TextList& EmbeddedSymbolList) {
  for (const std::string& record : EmbeddedSymbolList) {
    int32_t symbol_id =
        TextTo32(KeyValue(kEmbeddedSymbolDDID, record), "EmbeddedSymbolDDID");
    int32_t group_box_id =
        TextTo32(KeyValue(kParentSymbolDDID, record), "ParentSymbolDDID");
    std::string new_position;
    if (!ReadNewGroupBoxPosition(model, diagram_id, group_box_id,
                                 new_position)) {
      continue;
    }
    Coord x = 0;
    Coord y = 0;
    ComputeEmbeddedSymbolPosition(KeyValue(kEmbeddedSymbolPosXY, record),
                                  KeyValue(kParentSymbolPosXY, record),
                                  new_position, x, y);
    int32_t reference = 0;
    if (!OpenSymbolWithId(model, diagram_id, symbol_id, reference)) continue;
    WritePositionAndNameLabel(model, diagram_id, reference,
                              KeyValue(kEmbeddedSymbolName, record), x, y);
    CloseQuietly(model, diagram_id, reference);
  }
}

}  // namespace kovdgm
