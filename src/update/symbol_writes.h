// Host calls of the write-back whose statuses are examined only where the
// step says: opening a symbol by id, and writes, refreshes and saves whose
// statuses are not examined at all.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace kovdgm
