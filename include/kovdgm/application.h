// The layout component's entry point: one Run lays out one diagram.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kovdgm/errors.h"
#include "kovdgm/export.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

class LayoutGrid;
struct RunState;

// What a run hands back. ok is true when the run completed, and also when
// the user declined the save question or there was nothing to lay out.
struct RunResult {
  bool ok = true;
  ErrorCode code = ErrorCode::kNone;
  std::string message;
};

class KOVDGM_API Application {
 public:
  // The four services must outlive the object; Run asks the launcher for
  // the model afresh on every call.
  Application(HostLauncher& launcher, HostStringTable& strings,
              MessageBox& message_box, RandomSource& random);

  // Lays out the diagram whose number `CommandLine` holds. Errors end the
  // run at once; what was written and saved before stays.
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
  void RunSteps(const std::string& CommandLine);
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
