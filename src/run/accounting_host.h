// The host model as one run sees it: every call forwarded unchanged, with
// an account of the writes the host refused and of the references the run
// opened and has not closed, so that Run can report the one and close the
// other, whatever ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kovdgm/application.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

class AccountingHost : public HostModel {
 public:
  explicit AccountingHost(HostModel& inner) : inner_(inner) {}

  // SetSymbolProperty and SaveDiagram calls answered with a non-zero
  // status, in order.
  const std::vector<RefusedWrite>& refused_writes() const {
    return refused_writes_;
  }
  size_t open_reference_count() const { return open_.size(); }
  // Closes every reference still open, newest first. Never throws: a close
  // that fails is given up, as there is nothing more a run could do.
  void CloseOpenReferences() noexcept;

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
  // What an open reference stands for: its diagram, and the symbol id when
  // it was opened by id (0 when opened by handle).
  struct OpenReference {
    int32_t reference;
    int32_t diagram_id;
    int32_t symbol_id;
  };
  // The entry of `reference`, or where it would go in the ascending order.
  std::vector<OpenReference>::iterator PlaceOf(int32_t reference);
  void Remember(int32_t reference, int32_t diagram_id, int32_t symbol_id);

  HostModel& inner_;
  // Ascending by reference; only a few are open at a time.
  std::vector<OpenReference> open_;
  std::vector<RefusedWrite> refused_writes_;
};

}  // namespace kovdgm
