// Host calls of the write-back: open by id, and quiet writes and saves.
#include "update/symbol_writes.h"

namespace kovdgm {

bool OpenSymbolWithId(HostModel& model, int32_t diagram_id, int32_t id,
                      int32_t& reference) {
  // The host reports into locals, so `reference` keeps the caller's earlier value when the status
  // is not 0.
  int32_t opened = 0;
  int32_t status = 0;
  model.OpenSymbolById(diagram_id, id, opened, status);
  if (status != 0) return false;
  reference = opened;
  return true;
}

void SetPropertyQuietly(HostModel& model, int32_t diagram_id, int32_t reference,
                        int32_t property_code, const std::string& text) {
  // The host call needs a place for its status, and it is dropped here: a refused write looks like
  // a done one to the caller. An exception from the call still passes through.
  int32_t status = 0;
  model.SetSymbolProperty(diagram_id, reference, property_code, text, status);
}

void RefreshDiagramQuietly(HostModel& model, int32_t diagram_id) {
  int32_t status = 0;
  model.RefreshDiagram(diagram_id, status);
}

void SaveDiagramQuietly(HostModel& model, int32_t diagram_id) {
  int32_t flag = 0;
  int32_t status = 0;
  model.SaveDiagram(diagram_id, flag, status);
}

}  // namespace kovdgm
