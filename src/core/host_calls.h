// Small wrappers over the host model for the read pattern every step uses:
// a fresh buffer of blanks, the property read, the status handed back.
#pragma once

#include <cstdint>
#include <string>

#include "kovdgm/host_model.h"

namespace kovdgm {

inline constexpr int32_t kNameBufferLength = 81;
inline constexpr int32_t kValueBufferLength = 10;

// Reads `property_code` into `value`, which starts as `length` blanks.
// Returns the host's status; on a non-zero status `value` holds the blanks.
int32_t ReadProperty(HostModel& model, int32_t diagram_id, int32_t reference,
                     int32_t property_code, int32_t length, std::string& value);

// Closes `reference`; the status is not examined.
void CloseQuietly(HostModel& model, int32_t diagram_id, int32_t reference);

}  // namespace kovdgm
