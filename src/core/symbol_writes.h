// Host calls of the write-back whose statuses are examined only where the
// step says: opening a symbol by id, writes, refreshes and saves whose
// statuses are not examined at all, and a symbol's position written with
// its name label. The steps that write symbols back (the group boxes and the
// arrangement) share them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/canvas.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

// The size buffer of the arrangement's reads.
inline constexpr int32_t kSizeBufferLength = 16;

// Opens the symbol with `id`; true and `reference` set when the status is 0.
bool OpenSymbolWithId(HostModel& model, int32_t diagram_id, int32_t id,
                      int32_t& reference);

// Sets a property of an open symbol; the status is not examined.
void SetPropertyQuietly(HostModel& model, int32_t diagram_id, int32_t reference,
                        int32_t property_code, const std::string& text);

// Refreshes, then saves with a flag variable holding 0; statuses not
// examined.
void RefreshDiagramQuietly(HostModel& model, int32_t diagram_id);
void SaveDiagramQuietly(HostModel& model, int32_t diagram_id);

// Label offset of a symbol of type `type_code` from its own position: type
// 12 gives (5n - 25, 60), type 6 gives (6n - 75, 100) for a name of n
// characters (UTF-8 sequences count as one). Other types: false, offsets
// untouched. The label goes to (X + x_offset, Y - y_offset). Overflow error
// beyond the canvas.
bool NameLabelOffset(int32_t type_code, std::string_view name, Coord& x_offset,
                     Coord& y_offset);

// The same for an open symbol, by its type code (property 0, read into 10
// blanks, status not examined).
bool GetNameLabelOffset(HostModel& model, int32_t diagram_id, int32_t reference,
                        std::string_view name, Coord& x_offset,
                        Coord& y_offset);

// Writes an open symbol's position (property 2) as "x y" and, for the kinds
// with a name label, the label's position (property 20) at its offset from
// (x, y). Statuses of the writes are not examined.
void WritePositionAndNameLabel(HostModel& model, int32_t diagram_id,
                               int32_t reference, std::string_view name,
                               Coord x, Coord y);

}  // namespace kovdgm
