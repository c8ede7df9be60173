/*
 * Sends each operation through one gate, Intercept, which logs and counts the call and then either
 * throws, has the operation answer by itself, or lets it go on to the inner host. Faults are
 * chosen in two ways: by position in the whole run, taken from the length of the log, or by
 * operation name and its own call number. Both counts run on for the life of the object, so faults
 * must be set before the calls they are meant for.
 */
#include "faulty_host.h"

#include <new>

#include "kovdgm/errors.h"

namespace kovdgm::testing {

// Looks the name up without inserting it, so asking about an operation that was never called gives
// 0 and changes nothing.
int FaultyHost::CallCount(const std::string& op) const {
  auto it = counts_.find(op);
  return it == counts_.end() ? 0 : it->second;
}

bool FaultyHost::Intercept(const std::string& op, int32_t& status) {
  // The call is recorded before any fault is decided, so failed calls count as well and the first
  // call has position 1.
  log_.push_back(op);
  int nth = ++counts_[op];
  int position = static_cast<int>(log_.size());
  // Tested first, so past the limit no other fault applies. A limit of 0 means none.
  if (call_limit_ > 0 && position > call_limit_) {
    throw HostCallError(op + ": more than " + std::to_string(call_limit_) +
                        " calls");
  }
  // Positions start at 1, so the initial fail position of 0 matches no call.
  if (position == fail_position_) {
    switch (fault_) {
      case Fault::kHostError:
        throw HostCallError(op + " failed at call " + std::to_string(position));
      case Fault::kOutOfMemory:
        throw std::bad_alloc();
      case Fault::kFailureAnswer:
        status = 1;
        return true;
    }
  }
  // Comes before the statuses, so a call given both a failure and a status throws.
  if (failures_.count({op, nth}) != 0) {
    throw HostCallError(op + " call " + std::to_string(nth) + " failed");
  }
  auto it = statuses_.find({op, nth});
  if (it == statuses_.end()) return false;
  status = it->second;
  return true;
}

void FaultyHost::FindNextSymbol(int32_t diagram_id, int32_t previous,
                                const std::string& name_filter,
                                int32_t type_code, int32_t& found,
                                int32_t& end) {
  int32_t unused = 0;
  // A search has no status to hand back, so a true answer becomes an ended search with nothing
  // found.
  if (Intercept("FindNextSymbol", unused)) {
    found = 0;
    end = 1;
    return;
  }
  inner_.FindNextSymbol(diagram_id, previous, name_filter, type_code, found,
                        end);
}

void FaultyHost::OpenSymbol(int32_t diagram_id, int32_t handle,
                            int32_t& reference, int32_t& status) {
  // When the call is intercepted, `reference` keeps the value the caller passed in.
  if (Intercept("OpenSymbol", status)) return;
  inner_.OpenSymbol(diagram_id, handle, reference, status);
}

void FaultyHost::OpenSymbolById(int32_t diagram_id, int32_t id,
                                int32_t& reference, int32_t& status) {
  if (Intercept("OpenSymbolById", status)) return;
  inner_.OpenSymbolById(diagram_id, id, reference, status);
}

void FaultyHost::GetSymbolProperty(int32_t diagram_id, int32_t reference,
                                   int32_t property_code, std::string& buffer,
                                   int32_t length, int32_t& status) {
  if (Intercept("GetSymbolProperty", status)) return;
  inner_.GetSymbolProperty(diagram_id, reference, property_code, buffer,
                           length, status);
}

void FaultyHost::SetSymbolProperty(int32_t diagram_id, int32_t reference,
                                   int32_t property_code,
                                   const std::string& text, int32_t& status) {
  if (Intercept("SetSymbolProperty", status)) return;
  inner_.SetSymbolProperty(diagram_id, reference, property_code, text,
                           status);
}

void FaultyHost::CloseSymbol(int32_t diagram_id, int32_t reference,
                             int32_t& status) {
  if (Intercept("CloseSymbol", status)) {
    // The reference is still closed, so that leak checks stay meaningful.
    int32_t inner_status = 0;
    // The inner status is dropped, so the caller sees the injected one.
    inner_.CloseSymbol(diagram_id, reference, inner_status);
    return;
  }
  inner_.CloseSymbol(diagram_id, reference, status);
}

void FaultyHost::RefreshDiagram(int32_t diagram_id, int32_t& status) {
  if (Intercept("RefreshDiagram", status)) return;
  inner_.RefreshDiagram(diagram_id, status);
}

void FaultyHost::SaveDiagram(int32_t diagram_id, int32_t& flag,
                             int32_t& status) {
  if (Intercept("SaveDiagram", status)) return;
  inner_.SaveDiagram(diagram_id, flag, status);
}

void FaultyHost::FindNextRelated(int32_t previous, int32_t relation_code,
                                 int32_t item_id, int32_t& found,
                                 int32_t& end) {
  int32_t unused = 0;
  if (Intercept("FindNextRelated", unused)) {
    found = 0;
    end = 1;
    return;
  }
  inner_.FindNextRelated(previous, relation_code, item_id, found, end);
}

void FaultyHost::IsDiagramModified(int32_t& flag) {
  int32_t unused = 0;
  // The answer is ignored because there is no status to return, but a fault that throws still
  // leaves from here.
  Intercept("IsDiagramModified", unused);
  inner_.IsDiagramModified(flag);
}

}  // namespace kovdgm::testing
