// Lays out the diagrams of a loaded document, one run each on a memory host,
// and hands back the store as the runs saved it, with each run's outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kovdgm/application.h"
#include "kovdgm/host_model.h"
#include "quality/drawn_diagram.h"
#include "quality/quality_measure.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

class DocumentFile;

// One message box a run showed, and the button that answered it.
struct ShownMessage {
  std::string text;
  std::string title;
  int32_t style = 0;
  int32_t answer = 0;

  bool is_question() const { return style == kStyleYesNoCancelQuestion; }
};

// How one diagram's run went.
struct DiagramLayout {
  int32_t diagram = 0;
  RunResult result;
  // True when the run saved the diagram (its layout is in the result store).
  bool saved = false;
  std::vector<ShownMessage> messages;
  // The seed of the run kept (with several tries, of the try kept); empty
  // for a single run seeded from the clock. With several tries, the first
  // seed S of the tries S, S+1, ..., and the kept try's figures.
  std::optional<uint64_t> seed;
  std::optional<uint64_t> first_seed;
  std::optional<quality::QualityReport> quality;
  // How long the diagram took, its tries and second run included.
  double seconds = 0;
  // How many random numbers the run drew: a run that failed before its
  // first would fail alike with any seed.
  uint64_t random_draws = 0;

  // The save question, if the run asked it.
  const ShownMessage* question() const;
  // True when the run showed anything but the save question.
  bool warned() const;
};

struct LayoutSettings {
  // The diagrams to lay out, in this order; empty lays out every diagram,
  // innermost first: a diagram drawn inside a symbol of another (an
  // expanded sub-process's content) before the diagram holding that symbol,
  // otherwise in document order.
  std::vector<int32_t> diagrams;
  // Each run draws from its own stream of this seed, so a diagram comes out
  // the same whether it is laid out alone or with the others.
  std::optional<uint64_t> seed;
  // How many times to lay out each diagram, with the seeds S, S+1, ... (S
  // the seed, else one drawn from the clock), keeping the try that draws
  // best (quality::IsBetter; on a tie the lower seed). The tries run in
  // parallel threads, each on its own copy of the store, and the choice
  // depends on the seeds alone. 1 is a single run as without tries.
  int tries = 1;
  // How a try is drawn for its score. Without a document, as the router
  // draws it and the pictures show it (DrawingOfLayout); with one, as that
  // document's writer would write the try (DrawingOfWrittenLayout), which is
  // what the file will hold. The document must outlive the layout; it is
  // read from the tries' threads at once.
  const DocumentFile* scored_as_written_by = nullptr;
  // True lays out exactly as Application::Run does, on the 16-bit canvas;
  // false (the default) lays out on the wide canvas and refines each run's
  // plan after its symbols are placed (refine/).
  bool literal = false;
  // Unless literal, true sets a pool's message start in the column after
  // its message's sender; false (the default) starts the pool at its left
  // and bends the message flow, and lays a diagram with message flows out
  // again as with true where its drawing cannot be closed up without more
  // faults that way.
  bool message_starts_after_senders = false;
  // Without a seed: true seeds each diagram's run from its model
  // (ModelSeed, of the diagram as the run is given it), so that the same
  // document always gets the same layout; false seeds from the clock.
  bool seed_from_model = false;
  // Seeds for single diagrams, before `seed` and the model's.
  std::map<int32_t, uint64_t> diagram_seeds;
};

struct DocumentLayout {
  // The document as the runs saved it; a diagram whose run saved nothing is
  // as it was loaded.
  DiagramStore laid_out;
  // One entry per diagram laid out, in the order they were run.
  std::vector<DiagramLayout> diagrams;
  // With several tries and a seed given or drawn from the clock: S, the
  // first seed of every diagram's tries (seeds from the model give each
  // diagram its own, in DiagramLayout::first_seed).
  std::optional<uint64_t> first_seed;

  bool any_saved() const;
  // True when every run completed (ok, also when declined or empty).
  bool all_ok() const;
};

// Runs the layout on each diagram of `settings.diagrams` in turn; each run
// sees what the earlier ones saved. `message_box` answers every run's
// messages. A diagram number the store does not hold ends that run with a
// host-call error, as the component reports it. With several tries, each
// distinct question is put to `message_box` once and its answer given to
// every try; the kept try's other messages are shown after it.
//
// Diagrams drawn inside a symbol (Diagram::inside) are fitted to it: once
// such a diagram is laid out, the symbol is sized to its content plus a
// margin (its position, the right and bottom edge, stays, so it is still
// filed under its lane), and the diagram holding the symbol is laid out
// with that size. When all runs are done, the content of each such diagram
// is moved inside its symbol, outermost first: content laid out now goes to
// the symbol's corner plus the margin, other content moves as far as its
// symbol moved.
DocumentLayout LayOutDocument(const DiagramStore& store,
                              const LayoutSettings& settings,
                              MessageBox& message_box);

}  // namespace kovdgm::host
