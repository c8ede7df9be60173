// Application::Run: one layout pass from the host model to the saved
// diagram, calling every step in its fixed order.
#include "kovdgm/application.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "grid/grid_compaction.h"
#include "grid/step4_populate_the_layout_grid.h"
#include "groupbox/group_box_geometry.h"
#include "groupbox/group_box_grid.h"
#include "groupbox/group_box_inventory.h"
#include "inventory/step1_inventory_existing_swimlanes.h"
#include "inventory/step2_inventory_existing_symbols.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "run/accounting_host.h"
#include "run/run_loop_helpers.h"
#include "run/plan_refinement.h"
#include "run/run_state.h"
#include "threads/orphan_functions.h"
#include "threads/step3_find_longest_process_thread.h"
#include "update/step5_reposition_pools_and_swimlanes.h"
#include "update/step6_arrange_symbols_in_the_diagram.h"

namespace kovdgm {
namespace {

constexpr Coord kMeasuringMode = 1;
constexpr Coord kWritingMode = 2;
// Without pools and lanes the grid still has five bands of 20 rows.
constexpr Coord kLaneCountWithoutLanes = 5;

// The end flag of one FindNextSymbol call from the start for `type_code`.
bool DiagramHasSymbolOfType(HostModel& model, int32_t diagramId,
                            int32_t type_code) {
  int32_t found = 0;
  int32_t end = 0;
  model.FindNextSymbol(diagramId, 0, "", type_code, found, end);
  return end == 0;
}

void RefreshAndSave(HostModel& model, int32_t diagramId) {
  int32_t status = 0;
  int32_t save_flag = 0;
  model.RefreshDiagram(diagramId, status);
  model.SaveDiagram(diagramId, save_flag, status);
}

// What the phases of a run use of the Application's services.
struct Services {
  HostLauncher& launcher;
  HostStringTable& strings;
  MessageBox& message_box;
  RandomSource& random;
  PlanRefinement* refinement;  // none: the steps' plan as it is
};

// Asks to save a modified diagram first. False ends the run (No, Cancel).
bool ConfirmSaved(const Services& services, HostModel& model,
                  int32_t diagramId) {
  int32_t modified = 0;
  model.IsDiagramModified(modified);
  if (modified == 0) return true;
  std::string question = services.strings.GetMessageText(kMessageSaveQuestion);
  std::string title = services.strings.GetMessageText(kMessageBoxTitle);
  if (services.message_box.Show(question, title, kStyleYesNoCancelQuestion) !=
      kAnswerYes) {
    return false;
  }
  int32_t save_flag = 0;
  int32_t status = 0;
  model.SaveDiagram(diagramId, save_flag, status);
  return true;
}

// Symbols and connections, group boxes, then pools and lanes. False when
// there is nothing to lay out (the inventory has warned the user).
bool TakeInventories(const Services& services, RunState& state) {
  HostModel& model = *state.model;
  if (!InventoryExistingSymbols(model, state.diagramId, services.strings,
                                services.message_box,
                                state.SymbolIdList, state.ConnectionList,
                                state.StartSymbolList)) {
    return false;
  }
  state.hasGroupBoxes = InventoryGroupBoxes(
      model, state.diagramId, state.GroupBoxList, state.EmbeddedSymbolList);
  state.hasLanes =
      DiagramHasSymbolOfType(model, state.diagramId, kTypeSwimlane) ||
      DiagramHasSymbolOfType(model, state.diagramId, kTypePool);
  state.laneCount =
      state.hasLanes
          ? InventoryExistingSwimlanes(model, state.diagramId,
                                       state.SymbolIdList, state.PoolList,
                                       state.SwimlaneList, state.affiliated)
          : kLaneCountWithoutLanes;
  return true;
}

// The thread loop. A turn that places nothing new (no connection used up
// and no start symbol newly in the grid) would repeat itself for ever; the
// loop then ends and the orphan loop takes up what is left.
void PlaceThreads(const Services& services, RunState& state) {
  while (true) {
    size_t connections_before = state.ConnectionList.size();
    size_t starts_before = state.StartSymbolList.size();
    state.GridRowBound = PopulateTheLayoutGrid(
        state.hasLanes, state.laneCount, state.grid, state.ConnectionList,
        state.affiliated, state.threadText);
    bool again = false;
    PruneStartSymbols(state.ConnectionList, state.StartSymbolList, state.grid,
                      again);
    if (!again) return;
    if (state.ConnectionList.size() == connections_before &&
        state.StartSymbolList.size() == starts_before) {
      return;
    }
    FindLongestProcessThread(state.ConnectionList, state.StartSymbolList,
                             state.hasLanes, state.SwimlaneList,
                             state.affiliated, services.random, state.threadText);
  }
}

// The orphan loop: chains of unplaced symbols, each placed like a thread.
// Widening keeps every row and never narrows the array, which the
// placement may already have widened past GridColumnBound; the bound then
// covers every orphan, which a crowded lane band may push to the right.
void PlaceOrphans(RunState& state) {
  std::string orphan_thread;
  while (true) {
    DropPlacedSymbolIds(state.SymbolIdList, state.grid, state.GridRowBound,
                        state.GridColumnBound);
    if (state.SymbolIdList.empty()) return;
    Coord entries =
        BuildOrphanThread(state.SymbolIdList, state.ConnectionList,
                          state.hasLanes, state.affiliated, orphan_thread);
    if (entries > state.GridColumnBound) {
      state.GridColumnBound = entries;
      ResizeGrid(state.grid, state.grid.LastRow(),
                 std::max(state.GridColumnBound, state.grid.LastColumn()));
    }
    state.GridRowBound = PopulateTheLayoutGrid(
        state.hasLanes, state.laneCount, state.grid, state.ConnectionList,
        state.affiliated, orphan_thread);
    state.GridColumnBound = ExtendColumnBoundToThread(
        state.grid, state.GridRowBound, state.GridColumnBound, orphan_thread);
  }
}

// Framed symbols become their box's marks; each box's block is made
// rectangular and free of other symbols.
void FitGroupBoxes(RunState& state) {
  for (const std::string& record : state.GroupBoxList) {
    MarkEmbeddedSymbolCells(state.EmbeddedSymbolList,
                            KeyValue(kGroupBoxDDID, record), state.grid,
                            state.GridRowBound, state.GridColumnBound);
  }
  CompactGridRows(state.grid, state.GridRowBound, state.GridColumnBound);
  state.GridColumnBound = FitGroupBoxesInGrid(
      state.GroupBoxList, state.grid, state.GridRowBound,
      state.GridColumnBound);
  ResizeGrid(state.grid, state.GridRowBound, state.GridColumnBound);
}

// From grid to coordinates: with lanes the plan is measured, pools and
// lanes are restacked, then symbols written; without, symbols only.
void WriteBack(RunState& state) {
  HostModel& model = *state.model;
  Coord total_column_width = 0;
  std::vector<Coord> lane_heights;
  if (state.hasLanes) {
    state.GridRowBound = CompactGridRows(state.grid, state.GridRowBound,
                                         state.GridColumnBound);
    ResizeGrid(state.grid, state.GridRowBound, state.GridColumnBound);
    lane_heights.assign(static_cast<size_t>(state.laneCount) + 1, 0);
    ArrangeSymbolsInTheDiagram(model, state.diagramId, state.grid,
                               kMeasuringMode, state.hasLanes,
                               state.GroupBoxList, total_column_width,
                               lane_heights);
    RepositionPoolsAndSwimlanes(model, state.diagramId, state.PoolList,
                                state.SwimlaneList, total_column_width,
                                lane_heights);
  }
  ArrangeSymbolsInTheDiagram(model, state.diagramId, state.grid, kWritingMode,
                             state.hasLanes, state.GroupBoxList,
                             total_column_width, lane_heights);
  if (!state.hasGroupBoxes) return;
  ArrangeEmbeddedSymbols(model, state.diagramId, state.EmbeddedSymbolList);
  RefreshAndSave(model, state.diagramId);
}

// The run from the launcher to the written diagram; returns early when the
// user declines or there is nothing to lay out.
void RunSteps(const Services& services, const std::string& CommandLine,
              std::unique_ptr<AccountingHost>& accounting) {
  RunState state;
  HostModel* model = services.launcher.RequestModel(kModelInterfaceName);
  if (model == nullptr) {
    ThrowTypeMismatch("the launcher has no object of interface " +
                      std::string(kModelInterfaceName));
  }
  accounting = std::make_unique<AccountingHost>(*model);
  state.model = accounting.get();
  state.diagramId = TextTo32(CommandLine, "diagram number");
  if (!ConfirmSaved(services, *state.model, state.diagramId)) return;
  if (!TakeInventories(services, state)) return;

  state.GridColumnBound = FindLongestProcessThread(
      state.ConnectionList, state.StartSymbolList, state.hasLanes,
      state.SwimlaneList, state.affiliated, services.random, state.threadText);
  state.grid = LayoutGrid(
      Mul16(state.laneCount, kRowsPerLane, "grid rows (lanes times 20)"),
      state.GridColumnBound);
  DropPoolAndSwimlaneConnections(state.ConnectionList, state.PoolList,
                                 state.SwimlaneList);
  PlaceThreads(services, state);
  DropGroupBoxIds(state.SymbolIdList, state.GroupBoxList);
  PlaceOrphans(state);
  if (services.refinement != nullptr) {
    PlacedPlan plan{*state.model, state.diagramId, state.hasLanes, state.grid,
                    state.GridRowBound, state.GridColumnBound};
    services.refinement->Refine(plan);
  }
  if (state.hasGroupBoxes) FitGroupBoxes(state);
  WriteBack(state);
}

}  // namespace

Application::Application(HostLauncher& launcher, HostStringTable& strings,
                         MessageBox& message_box, RandomSource& random)
    : launcher_(launcher),
      strings_(strings),
      message_box_(message_box),
      random_(random) {}

RunResult Application::Run(const std::string& CommandLine) {
  std::unique_ptr<AccountingHost> accounting;
  RunResult result;
  try {
    RunSteps(Services{launcher_, strings_, message_box_, random_, refinement_}, CommandLine,
             accounting);
  } catch (const LayoutError& error) {
    result = RunResult{false, error.code(), error.what(), {}};
  } catch (const std::bad_alloc&) {
    result = RunResult{false, ErrorCode::kOverflow, "out of memory", {}};
  } catch (const std::exception& error) {
    // Anything else a host throws is a failed host call.
    result = RunResult{false, ErrorCode::kHostCallFailed, error.what(), {}};
  }
  if (accounting != nullptr) {
    accounting->CloseOpenReferences();
    result.refused_writes = accounting->refused_writes();
  }
  return result;
}

}  // namespace kovdgm
