// Host enumeration and read patterns shared by the inventories.
#include "inventory/symbol_enumeration.h"

#include "core/host_calls.h"
#include "core/layout_error.h"
#include "core/numbers.h"

namespace kovdgm {

// Wraps the host's relation, open and read calls, so that callers see a bool in place of status
// codes. A caller opens a symbol, reads its texts here and then closes it itself, after a failed
// read too. A failed open or read comes back as false, whereas a repeated enumeration value
// throws.
void ThrowEndlessEnumeration(const char* call, int32_t found) {
  ThrowHostCallFailed(std::string(call) + " answered " + DecimalText(found) +
                      " again, a value it had given before; the enumeration would not end");
}

int32_t FirstRelated(HostModel& model, int32_t relation_code, int32_t item_id,
                     int32_t& end) {
  int32_t found = 0;
  // Clears a flag left from an earlier call, in case the host does not write it.
  end = 0;
  model.FindNextRelated(0, relation_code, item_id, found, end);
  return found;
}

bool OpenSymbolByHandle(HostModel& model, int32_t diagram_id, int32_t handle,
                        int32_t& reference) {
  int32_t status = 0;
  model.OpenSymbol(diagram_id, handle, reference, status);
  return status == 0;
}

bool ReadPropertiesInOrder(HostModel& model, int32_t diagram_id,
                           int32_t reference,
                           std::initializer_list<PropertyRead> reads,
                           AfterFailedRead after_failure) {
  bool all_read = true;
  for (const PropertyRead& read : reads) {
    if (ReadProperty(model, diagram_id, reference, read.property_code,
                     read.length, *read.value) == 0) {
      continue;
    }
    // Never set back: under kReadOn, statuses 0, 5, 0 still give false.
    all_read = false;
    if (after_failure == AfterFailedRead::kStop) break;
  }
  return all_read;
}

bool ReadSymbolTexts(HostModel& model, int32_t diagram_id, int32_t reference,
                     SymbolTexts& texts) {
  // If the id read fails, position and size keep what they held before, so use `texts` only on
  // true.
  return ReadPropertiesInOrder(
      model, diagram_id, reference,
      {{kPropertyName, kNameBufferLength, &texts.name},
       {kPropertyId, kValueBufferLength, &texts.id},
       {kPropertyPosition, kValueBufferLength, &texts.position},
       {kPropertySize, kValueBufferLength, &texts.size}},
      AfterFailedRead::kStop);
}

}  // namespace kovdgm
