// A forwarding host model for tests: records every call by operation name
// and, on request, makes the nth call of an operation fail as a call or
// hand back a chosen status instead of forwarding, or makes one call of the
// whole run fail in one of three ways (for fault sweeps).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kovdgm/host_model.h"

namespace kovdgm::testing {

// How FailAt makes a call fail.
enum class Fault {
  kHostError,     // throws HostCallError
  kOutOfMemory,   // throws std::bad_alloc
  kFailureAnswer  // answers status 1, or nothing found for a search; a
                  // call without either (IsDiagramModified) is forwarded
};

class FaultyHost : public HostModel {
 public:
  explicit FaultyHost(HostModel& inner) : inner_(inner) {}

  // The call at `position` (from 1, counting the calls of every operation)
  // fails as `fault` says, instead of being forwarded.
  void FailAt(int position, Fault fault) {
    fail_position_ = position;
    fault_ = fault;
  }
  // Every call past `limit` throws HostCallError, so that a run that would
  // never end fails instead.
  void LimitCalls(int limit) { call_limit_ = limit; }

  // The nth call (from 1) of operation `op` ("OpenSymbol", ...) throws.
  void FailCall(const std::string& op, int nth) { failures_[{op, nth}] = true; }
  // The nth call of `op` is not forwarded and hands back `status`
  // (operations with a status only; others forward as usual).
  void ReturnStatus(const std::string& op, int nth, int32_t status) {
    statuses_[{op, nth}] = status;
  }
  // Every call in order, by operation name.
  const std::vector<std::string>& log() const { return log_; }
  int CallCount(const std::string& op) const;

  void FindNextSymbol(int32_t diagram_id, int32_t previous,
                      const std::string& name_filter, int32_t type_code,
                      int32_t& found, int32_t& end) override;
  void OpenSymbol(int32_t diagram_id, int32_t handle, int32_t& reference,
                  int32_t& status) override;
  void OpenSymbolById(int32_t diagram_id, int32_t id, int32_t& reference,
                      int32_t& status) override;
  void GetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, std::string& buffer,
                         int32_t length, int32_t& status) override;
  void SetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, const std::string& text,
                         int32_t& status) override;
  void CloseSymbol(int32_t diagram_id, int32_t reference,
                   int32_t& status) override;
  void RefreshDiagram(int32_t diagram_id, int32_t& status) override;
  void SaveDiagram(int32_t diagram_id, int32_t& flag,
                   int32_t& status) override;
  void FindNextRelated(int32_t previous, int32_t relation_code,
                       int32_t item_id, int32_t& found,
                       int32_t& end) override;
  void IsDiagramModified(int32_t& flag) override;

 private:
  // Logs the call; throws when it is to fail; true when a status is to be
  // handed back instead of forwarding (for searches: nothing found).
  bool Intercept(const std::string& op, int32_t& status);

  HostModel& inner_;
  std::vector<std::string> log_;
  std::map<std::string, int> counts_;
  std::map<std::pair<std::string, int>, bool> failures_;
  std::map<std::pair<std::string, int>, int32_t> statuses_;
  int fail_position_ = 0;
  Fault fault_ = Fault::kHostError;
  int call_limit_ = 0;
};

}  // namespace kovdgm::testing
