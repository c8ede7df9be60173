// The layout component's entry point: one Run lays out one diagram.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kovdgm/errors.h"
#include "kovdgm/export.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

class AccountingHost;
class LayoutGrid;
struct RunState;

// A write of the run that the host refused: SetSymbolProperty answered a
// non-zero status, so the symbol does not stand where the layout put it.
struct RefusedWrite {
  int32_t symbol_id = 0;  // 0 when the symbol was opened by handle
  int32_t property_code = 0;
  std::string value;
  int32_t status = 0;
};

// What a run hands back. ok is true when the run completed, and also when
// the user declined the save question or there was nothing to lay out.
// refused_writes lists, also on errors, the writes the host refused: when
// it is not empty the diagram is not laid out as the run reports.
struct RunResult {
  bool ok = true;
  ErrorCode code = ErrorCode::kNone;
  std::string message;
  std::vector<RefusedWrite> refused_writes;

  // Completed, with every write taken.
  bool laid_out_as_reported() const { return ok && refused_writes.empty(); }
};

class KOVDGM_API Application {
 public:
  // The four services must outlive the object; Run asks the launcher for
  // the model afresh on every call.
  Application(HostLauncher& launcher, HostStringTable& strings,
              MessageBox& message_box, RandomSource& random);

  // Lays out the diagram whose number `CommandLine` holds. Errors end the
  // run at once; what was written and saved before stays. Every symbol
  // reference the run opened is closed before Run returns, also on errors.
  RunResult Run(const std::string& CommandLine);

 private:
  using TextList = std::vector<std::string>;

  void PruneStartSymbols(const TextList& ConnectionList,
                         TextList& StartSymbolList, const LayoutGrid& grid,
                         bool& again);
  void DropGroupBoxIds(TextList& SymbolIdList, const TextList& GroupBoxList);
  void DropPlacedSymbolIds(TextList& SymbolIdList, const LayoutGrid& grid,
                           int16_t GridRowBound, int16_t GridColumnBound);
  void DropPoolAndSwimlaneConnections(TextList& ConnectionList,
                                      const TextList& PoolList,
                                      const TextList& SwimlaneList);
  void IsPoolOrSwimlaneId(const std::string& id, const TextList& PoolList,
                          const TextList& SwimlaneList, bool& result);

  // The run's phases, in the order Run calls them.
  void RunSteps(const std::string& CommandLine,
                std::unique_ptr<AccountingHost>& accounting);
  bool ConfirmSaved(HostModel& model, int32_t diagramId);
  bool TakeInventories(RunState& state);
  void PlaceThreads(RunState& state);
  void PlaceOrphans(RunState& state);
  void FitGroupBoxes(RunState& state);
  void WriteBack(RunState& state);

  HostLauncher& launcher_;
  HostStringTable& strings_;
  MessageBox& message_box_;
  RandomSource& random_;
};

}  // namespace kovdgm
