// Laying out the diagrams of a Document: one run of the component per
// diagram on the product's own host, with each run's result and messages.
//
// Threads: LayOut may be called from any thread, for a Document that no
// other thread uses meanwhile. With tries > 1 the tries run on threads of
// its own, each on its own copy of the diagram; the caller's message box is
// still shown every message from the thread that called LayOut, before
// LayOut returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kovdgm/application.h"
#include "kovdgm/document.h"
#include "kovdgm/export.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

// The answer given in advance to the question a run asks before it lays out
// a diagram with unsaved changes. Yes saves and lays out; No and Cancel
// leave the diagram as it is.
enum class SaveFirst { kYes, kNo, kCancel };

// The most tries a layout takes per diagram, as on the command line: each
// try holds a copy of the document while the tries run.
inline constexpr int32_t kMostTries = 1000;

struct LayoutOptions {
  // The diagrams to lay out, in this order; empty: all, in document order.
  std::vector<int32_t> diagrams;
  // A seed makes the random walks repeatable; without one they are seeded
  // from the clock. Each diagram's run starts its own stream of the seed.
  std::optional<uint64_t> seed;
  // How many layouts to try per diagram, with the seeds S, S+1, ... (S the
  // seed, else one from the clock), keeping the one that draws best: fewest
  // overlaps, flows through symbols, collinear overlaps, crossings of
  // sequence flows, backward sequence flows, other crossings, bends, then
  // the smallest area; on a tie the lower seed.
  // The tries run in parallel threads. 1 to kMostTries.
  int32_t tries = 1;
  // Lays out exactly as the component's steps do, grid and all, in their
  // 16-bit positions and sizes (a diagram that needs more fails with their
  // overflow error). Off (the default), positions, sizes and lists are
  // 32-bit, and the plan the steps make is refined before it is drawn:
  // every sequence flow runs left to right except those that close a loop,
  // and the rows of each lane are ordered so that few flows cross.
  bool literal = false;
  SaveFirst save_first = SaveFirst::kYes;
  // When set, it answers the save question (save_first is then not used)
  // and is shown the warnings; it must outlive the call. It is called only
  // from the thread that calls LayOut: with several tries the save question
  // is asked once for all of them, and only the kept try's warnings are
  // shown. What it throws fails the runs that asked (kHostCallFailed, or
  // the code of a LayoutError it throws).
  MessageBox* message_box = nullptr;
};

// One message box a run showed, and the button that answered it.
struct ShownMessage {
  std::string text;
  std::string title;
  int32_t style = 0;   // kStyleYesNoCancelQuestion or kStyleOkExclamation
  int32_t answer = 0;  // kAnswerYes ...
};

struct KOVDGM_API DiagramResult {
  int32_t diagram = 0;
  // ok also when the save question was declined or there was nothing to
  // lay out; otherwise the error code and message that ended the run.
  RunResult run;
  // True when the run saved the diagram: its new geometry is in the
  // document.
  bool saved = false;
  std::vector<ShownMessage> messages;
  // With more than one try: the seed of the try kept.
  std::optional<uint64_t> seed;

  // The save question was asked and answered other than Yes.
  bool declined() const;
  // The run warned that there is nothing to lay out.
  bool nothing_to_lay_out() const;
};

struct KOVDGM_API LayoutReport {
  // One entry per diagram laid out, in the order they ran.
  std::vector<DiagramResult> diagrams;

  // Every run completed (ok, also when declined or empty).
  bool ok() const;
};

// Lays out the diagrams `options` names and leaves in `document` what the
// runs saved; a failed run keeps what it had saved before it failed.
// Throws DocumentError for a diagram number the document does not hold (the
// message names the numbers it has), std::invalid_argument for tries
// outside 1 to kMostTries.
KOVDGM_API LayoutReport LayOut(Document& document,
                               const LayoutOptions& options = {});

}  // namespace kovdgm
