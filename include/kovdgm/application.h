// The layout component's entry point: one Run lays out one diagram.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kovdgm/errors.h"
#include "kovdgm/export.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

class PlanRefinement;

// A write of the run that the host refused: SetSymbolProperty answered a
// non-zero status, so the symbol does not stand where the layout put it;
// or SaveDiagram did (symbol_id 0, property_code kRefusedSave, no value),
// so what the run wrote is not saved.
inline constexpr int32_t kRefusedSave = -1;
struct RefusedWrite {
  int32_t symbol_id = 0;  // 0 when the symbol was opened by handle
  int32_t property_code = 0;
  std::string value;
  int32_t status = 0;
};

// What a run hands back. ok is true when the run completed, and also when
// the user declined the save question or there was nothing to lay out;
// false when an error ended the run, with its code and a message that names
// what went wrong and where. refused_writes lists, also on errors, the
// writes the host refused: when it is not empty the diagram is not laid out
// as the run reports.
struct RunResult {
  bool ok = true;
  ErrorCode code = ErrorCode::kNone;
  std::string message;
  std::vector<RefusedWrite> refused_writes;

  // Completed, with every write taken.
  bool laid_out_as_reported() const { return ok && refused_writes.empty(); }
};

// The layout component: one Run lays out one diagram of the model that the
// launcher hands out, through the host interfaces alone.
//
// Threads: an Application and the services it was given are used by one
// thread at a time, the one that calls Run; every call of the services
// (the model, the string table, the message box, the random source) is made
// from that thread, before Run returns. Applications with services of their
// own may run on several threads at once: the component keeps no state
// between runs or between objects.
class KOVDGM_API Application {
 public:
  // The four services must outlive the object; Run asks the launcher for
  // the model afresh on every call. Constructing never fails.
  Application(HostLauncher& launcher, HostStringTable& strings,
              MessageBox& message_box, RandomSource& random);

  // Lays out the diagram whose number `CommandLine` holds (a decimal
  // number). A modified diagram is first offered for saving through the
  // message box (Yes saves and lays out; No and Cancel end the run with ok);
  // warnings are shown there too. Errors end the run at once and come back
  // in the result, never as an exception: a CommandLine that is no number or
  // a value out of range, a launcher without the model (kTypeMismatch), a
  // host call that throws a std::exception (kHostCallFailed; a LayoutError
  // keeps its code), memory running out (kOverflow). What was written and saved
  // before an error stays. Every symbol reference the run opened is closed
  // before Run returns, also on errors.
  RunResult Run(const std::string& CommandLine);

  // Hands every later run's plan, once all symbols are placed, to
  // `refinement` before it is drawn. Without one (the default, or nullptr)
  // a run lays out exactly as its steps define. It must outlive the runs.
  void SetPlanRefinement(PlanRefinement* refinement) {
    refinement_ = refinement;
  }

 private:
  HostLauncher& launcher_;
  HostStringTable& strings_;
  MessageBox& message_box_;
  RandomSource& random_;
  PlanRefinement* refinement_ = nullptr;
};

}  // namespace kovdgm
