// Property reads into fresh buffers of blanks, and closes whose status is
// not examined.
#include "core/host_calls.h"

namespace kovdgm {

int32_t ReadProperty(HostModel& model, int32_t diagram_id, int32_t reference,
                     int32_t property_code, int32_t length,
                     std::string& value) {
  value.assign(static_cast<size_t>(length), ' ');
  int32_t status = 0;
  model.GetSymbolProperty(diagram_id, reference, property_code, value, length,
                          status);
  return status;
}

void CloseQuietly(HostModel& model, int32_t diagram_id, int32_t reference) {
  int32_t status = 0;
  model.CloseSymbol(diagram_id, reference, status);
}

}  // namespace kovdgm
