// The per-document layout loop: a memory host over the document for each
// diagram, Application::Run on it, and the saved state carried forward.
#include "document/lay_out_document.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>

#include "bpmn/bpmn_artifact_places.h"
#include "bpmn/bpmn_document.h"
#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/drawing_compaction.h"
#include "document/frame_fitting.h"
#include "document/implicit_starts.h"
#include "document/model_seed.h"
#include "document/try_answers.h"
#include "core/numbers.h"
#include "refine/flow_refinement.h"
#include "store/memory_host.h"

namespace kovdgm::host {
namespace {

// Counts the numbers a run draws from its source.
class CountingRandomSource : public RandomSource {
 public:
  explicit CountingRandomSource(RandomSource& inner) : inner_(inner) {}
  double Next() override {
    ++draws_;
    return inner_.Next();
  }
  void Reseed() override { inner_.Reseed(); }
  uint64_t draws() const { return draws_; }

 private:
  RandomSource& inner_;
  uint64_t draws_ = 0;
};

struct Try {
  DiagramLayout outcome;
  DiagramStore saved;
  std::exception_ptr error;  // what the run or its scoring threw
};

// Where the document's symbols are, indexed once for all of its runs.
using SharedIndex = std::shared_ptr<const MemoryHost::SymbolIndex>;

// One run of the component on diagram `number` of `store`, its plan refined
// or not (its message starts after their senders or not), and unless
// `literal` with the symbols that begin a flow taken as
// start symbols where the diagram has none (implicit_starts.h). When the
// run saves nothing, `unsaved` receives its store as it came.
Try RunApplication(DiagramStore store, int32_t number, std::optional<uint64_t> seed,
                   bool refined, bool literal, bool after_senders, MessageBox& box,
                   const SharedIndex& index, DiagramStore& unsaved) {
  Try one;
  one.outcome.diagram = number;
  std::vector<ImplicitStart> starts;
  if (!literal) {
    if (Diagram* diagram = store.FindDiagram(number)) starts = MarkImplicitStarts(*diagram);
  }
  const auto own_types = [&](DiagramStore& of) {
    if (starts.empty()) return;
    if (Diagram* diagram = of.FindDiagram(number)) UnmarkImplicitStarts(starts, *diagram);
  };
  MemoryHost model(std::move(store), number, index);
  MemoryLauncher launcher(model);
  MemoryStringTable strings;
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  CountingRandomSource counted(*random);
  Application application(launcher, strings, box, counted);
  FlowRefinement refinement(after_senders);
  if (refined) application.SetPlanRefinement(&refinement);
  one.outcome.result = application.Run(DecimalText(number));
  one.outcome.random_draws = counted.draws();
  one.outcome.saved = model.has_saved();
  if (one.outcome.saved) {
    one.saved = std::move(model).TakeSaved();
    own_types(one.saved);
  } else {
    unsaved = std::move(model).TakeSaved();
    own_types(unsaved);
  }
  return one;
}

// For a second run of a diagram: the questions the first run asked get the
// same answers, new ones go to the caller's box; other messages were shown
// already and are only recorded.
class ReplayMessageBox : public MessageBox {
 public:
  ReplayMessageBox(MessageBox& inner, const std::vector<ShownMessage>& earlier)
      : inner_(inner), earlier_(earlier) {}

  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    if (style != kStyleYesNoCancelQuestion) return kAnswerOk;
    for (const ShownMessage& message : earlier_) {
      if (message.text == text && message.title == title && message.style == style) {
        return message.answer;
      }
    }
    return inner_.Show(text, title, style);
  }

 private:
  MessageBox& inner_;
  const std::vector<ShownMessage>& earlier_;
};

// One layout of diagram `number` of `store`: unless `literal`, with its plan
// refined. A refined plan can need more columns than the steps' own (a
// long chain laid out in one row); when such a run overflows the canvas
// before it saved anything, the steps' plan is laid out instead, its
// questions answered as the first run's were. When
// the layout saves nothing, its store goes back to `unsaved` if given (it
// is `store` as it came), so that a caller who hands over its store needs
// no copy of it.
Try RunOnce(DiagramStore store, int32_t number, std::optional<uint64_t> seed,
            const LayoutSettings& settings, MessageBox& box, const SharedIndex& index,
            DiagramStore* unsaved = nullptr) {
  const bool literal = settings.literal;
  const bool after = settings.message_starts_after_senders;
  std::vector<ShownMessage> shown;
  RecordingMessageBox recording(box, shown);
  DiagramStore given;
  Try one =
      RunApplication(std::move(store), number, seed, !literal, literal, after, recording, index,
                     given);
  if (!literal && !one.outcome.saved && one.outcome.result.code == ErrorCode::kOverflow) {
    ReplayMessageBox replay(box, shown);
    one = RunApplication(std::move(given), number, seed, false, false, after, replay, index, given);
  }
  if (!one.outcome.saved && unsaved != nullptr) *unsaved = std::move(given);
  return one;
}

// What the document layout does to a run's saved store after the run
// (frames fitted, content moved into them), so that a try is scored as it
// will be written.
using FinishRun = std::function<DiagramStore(const DiagramStore& saved)>;

// A try's figures: none for a run that failed or saved nothing.
std::optional<quality::QualityReport> Score(const DiagramStore& store, int32_t number,
                                            const Try& run, const LayoutSettings& settings,
                                            const FinishRun& finish) {
  const Diagram* before = store.FindDiagram(number);
  if (!run.outcome.result.ok || before == nullptr || run.saved.FindDiagram(number) == nullptr) {
    return std::nullopt;
  }
  const DiagramStore finished = finish(run.saved);
  if (settings.scored_as_written_by != nullptr) {
    return quality::MeasureQuality(
        DrawingOfWrittenLayout(*settings.scored_as_written_by, finished, number));
  }
  return quality::MeasureQuality(DrawingOfLayout(*finished.FindDiagram(number), *before));
}

// `tries` runs with the seeds first, first + 1, ..., on as many threads as
// the machine has (at most one a try); the best saved try, else the first.
Try BestOfTries(const DiagramStore& store, int32_t number, uint64_t first,
                const LayoutSettings& settings, const FinishRun& finish,
                MessageBox& message_box, const SharedIndex& index) {
  SharedAnswers answers(message_box);
  std::vector<Try> runs(static_cast<size_t>(settings.tries));
  std::atomic<size_t> next{0};
  const Canvas canvas = CanvasInForce();
  auto work = [&] {
    const CanvasScope on_canvas(canvas);
    for (size_t k = next++; k < runs.size(); k = next++) {
      try {
        std::vector<ShownMessage> shown;
        TryMessageBox box(answers, shown);
        runs[k] = RunOnce(store, number, first + k, settings, box, index);
        runs[k].outcome.messages = std::move(shown);
        runs[k].outcome.seed = first + k;
        runs[k].outcome.quality = Score(store, number, runs[k], settings, finish);
      } catch (...) {
        runs[k].error = std::current_exception();
      }
    }
  };
  // The tries run on threads of their own while this thread asks their
  // questions; without any such thread, here.
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1,
                                            runs.size());
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) {
    answers.Begin();
    try {
      pool.emplace_back([&] {
        work();
        answers.End();
      });
    } catch (const std::system_error&) {
      answers.End();
      break;
    }
  }
  answers.Serve();
  for (std::thread& thread : pool) thread.join();
  if (pool.empty()) work();

  // The best scored try; without one, the first that did not throw; when
  // every try threw, the first try's error.
  size_t best = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    if (runs[k].error) continue;
    if (runs[best].error || (runs[k].outcome.quality &&
                             (!runs[best].outcome.quality ||
                              quality::IsBetter(*runs[k].outcome.quality,
                                                *runs[best].outcome.quality)))) {
      best = k;
    }
  }
  if (runs[best].error) std::rethrow_exception(runs[best].error);
  answers.ShowWarnings(runs[best].outcome.messages);
  return std::move(runs[best]);
}

uint64_t ClockSeed() {
  return static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

std::vector<int32_t> DiagramsToRun(const DiagramStore& store,
                                   const LayoutSettings& settings) {
  if (!settings.diagrams.empty()) return settings.diagrams;
  std::vector<std::pair<int, int32_t>> order;  // (depth, number)
  for (const Diagram& diagram : store.diagrams()) {
    order.emplace_back(Depth(store, diagram), diagram.number);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int32_t> numbers;
  for (const auto& entry : order) numbers.push_back(entry.second);
  return numbers;
}

// The lane (else the pool) whose band holds the bottom edge of `symbol`,
// as the layout files symbols; 0 for none.
int32_t BandOf(const Diagram& diagram, const Symbol& symbol) {
  for (int32_t frame_type : {kTypeSwimlane, kTypePool}) {
    for (const Symbol& frame : diagram.symbols) {
      if (frame.type != frame_type) continue;
      if (symbol.position[1] >= frame.position[1] - frame.size[1] &&
          symbol.position[1] <= frame.position[1]) {
        return frame.id;
      }
    }
  }
  return 0;
}

// True when the run carried a symbol that lay in a lane or pool into
// another band.
bool LeftTheirBands(const Diagram& before, const Diagram& after) {
  for (const Symbol& symbol : before.symbols) {
    if (IsConnectionType(symbol.type) || symbol.type == kTypePool ||
        symbol.type == kTypeSwimlane || symbol.type == kTypeGroupBox) {
      continue;
    }
    const int32_t band = BandOf(before, symbol);
    const Symbol* moved = after.FindSymbol(symbol.id);
    if (band != 0 && moved != nullptr && BandOf(after, *moved) != band) return true;
  }
  return false;
}

bool HasPoolCrossings(const Diagram& diagram) {
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.crosses_pools && !symbol.hidden_from_layout) return true;
  }
  return false;
}

// `store` with the connections between pools of diagram `number` hidden
// from the layout.
DiagramStore WithoutPoolCrossings(const DiagramStore& store, int32_t number) {
  DiagramStore copy = store;
  for (Symbol& symbol : copy.FindDiagram(number)->symbols) {
    if (symbol.crosses_pools) symbol.hidden_from_layout = true;
  }
  return copy;
}

// A run that failed after it had saved the arrangement of a diagram with
// group boxes, but before its symbols framed by them had followed their
// boxes, would leave boxes framing other symbols. The fitting is finished
// here, as the run would have done it: each framed symbol the run did not
// move keeps its offset from its box. A box whose symbols cannot all follow
// (a position past the canvas) goes back where it was, over the symbols
// it framed there.
void FinishGroupFitting(const Diagram& before, Diagram& saved) {
  for (const Symbol& box_before : before.symbols) {
    if (box_before.type != kTypeGroupBox) continue;
    Symbol* box = saved.FindSymbol(box_before.id);
    if (box == nullptr || box->position == box_before.position) continue;
    const int64_t dx = int64_t{box->position[0]} - box_before.position[0];
    const int64_t dy = int64_t{box->position[1]} - box_before.position[1];
    auto fits = [](int64_t value) { return FitsCanvas(value); };
    std::vector<Symbol*> followers;
    bool all_fit = true;
    for (int32_t id : box_before.frames) {
      const Symbol* was = before.FindSymbol(id);
      Symbol* now = saved.FindSymbol(id);
      if (was == nullptr || now == nullptr || now->position != was->position) continue;
      all_fit = all_fit && fits(now->position[0] + dx) && fits(now->position[1] + dy) &&
                (!now->label || (fits((*now->label)[0] + dx) && fits((*now->label)[1] + dy)));
      followers.push_back(now);
    }
    if (!all_fit) {
      box->position = box_before.position;
      box->size = box_before.size;
      continue;
    }
    for (Symbol* symbol : followers) {
      symbol->position = {OnCanvas(symbol->position[0] + dx), OnCanvas(symbol->position[1] + dy)};
      if (symbol->label) {
        *symbol->label = {OnCanvas((*symbol->label)[0] + dx), OnCanvas((*symbol->label)[1] + dy)};
      }
    }
  }
}

// The faults a reader sees first, and the crossings of sequence flows.
bool HasMoreFaults(const quality::QualityReport& a, const quality::QualityReport& b) {
  return a.overlapping_symbols > b.overlapping_symbols ||
         a.flows_through_symbols > b.flows_through_symbols ||
         a.collinear_overlaps > b.collinear_overlaps || a.doubled_lines > b.doubled_lines ||
         a.overlapped_labels > b.overlapped_labels ||
         a.symbols_outside_lane > b.symbols_outside_lane ||
         a.sequence_crossings > b.sequence_crossings;
}

// Diagram `number` of `store` closed up (CompactDrawing) as far as the
// drawing, routed anew once its frame is fitted (`finish`), shows no fault and no crossing of sequence flows that it did not
// show as the grid spaced it: the router can need room that the narrowest
// gaps take away, so wider gaps are tried next, and the grid's spacing
// last. `before` is the diagram as the layout was given it. False when the
// grid's spacing was kept because every closed-up drawing was worse.
bool CloseUpUnlessWorse(DiagramStore& store, int32_t number, const Diagram& before,
                        const LayoutSettings& settings, const FinishRun& finish) {
  if (store.FindDiagram(number) == nullptr) return true;
  const Diagram spaced = *store.FindDiagram(number);
  auto measure = [&]() -> std::optional<quality::QualityReport> {
    try {
      const DiagramStore finished = finish(store);
      // A diagram drawn inside a frame (an expanded sub-process's content)
      // is laid out before the diagram holding it: written now, it would
      // be routed among that diagram's symbols as they were given, not as
      // they will be laid out, and judged by crossings that no written
      // file will have. Its own drawing judges it.
      if (settings.scored_as_written_by != nullptr && before.inside == 0) {
        return quality::MeasureQuality(
            DrawingOfWrittenLayout(*settings.scored_as_written_by, finished, number));
      }
      return quality::MeasureQuality(DrawingOfLayout(*finished.FindDiagram(number), before));
    } catch (const DocumentError&) {
      return std::nullopt;
    }
  };
  std::optional<quality::QualityReport> open;
  bool measured = false;
  for (double scale : {1.0, 1.5, 2.0}) {
    Diagram& diagram = *store.FindDiagram(number);
    diagram = spaced;
    CompactDrawing(diagram, {kShapeGapX * scale, kShapeGapY * scale});
    if (diagram == spaced) return true;
    const std::optional<quality::QualityReport> closed = measure();
    if (!measured) {
      Diagram compacted = std::move(*store.FindDiagram(number));
      *store.FindDiagram(number) = spaced;
      open = measure();
      measured = true;
      *store.FindDiagram(number) = std::move(compacted);
    }
    if (closed && (!open || !HasMoreFaults(*closed, *open))) return true;
  }
  *store.FindDiagram(number) = spaced;
  return false;
}

// Artifacts beside their elements, and diagram `number` closed up
// (CloseUpUnlessWorse) without the annotations tied to nothing (those
// `associated` names are tied), which then go where it has room. Where the
// drawing keeps the grid's spacing that way, it is closed up with them
// instead, and only those outside every pool move. False when even that
// keeps the grid's spacing.
bool PlaceArtifactsAndCloseUp(DiagramStore& store, int32_t number, const Diagram& before,
                              const LayoutSettings& settings, const FinishRun& finish,
                              const std::set<int32_t>& associated) {
  Diagram* diagram = store.FindDiagram(number);
  if (diagram == nullptr) return true;
  PlaceArtifactsBesideTheirElements(*diagram);
  const Diagram placed = *diagram;
  LooseAnnotations loose = LooseAnnotations::TakeOut(*diagram, associated, true);
  const FinishRun with_loose = [&](const DiagramStore& saved) {
    DiagramStore whole = saved;
    loose.PutBack(*whole.FindDiagram(number));
    return finish(whole);
  };
  bool closed = CloseUpUnlessWorse(store, number, before, settings, with_loose);
  if (!closed) {
    *store.FindDiagram(number) = placed;
    closed = CloseUpUnlessWorse(store, number, before, settings, finish);
    loose = LooseAnnotations::TakeOut(*store.FindDiagram(number), associated, false);
  }
  loose.PutBack(*store.FindDiagram(number));
  return closed;
}

// The seed of diagram `number`'s run: the one given, else (when asked) the
// one its model gives, unless the diagram has a seed of its own.
std::optional<uint64_t> DiagramSeed(const LayoutSettings& settings, const Diagram* given,
                                    int32_t number) {
  std::optional<uint64_t> seed = settings.seed;
  if (!seed && settings.seed_from_model && given != nullptr) seed = ModelSeed(*given);
  if (auto own = settings.diagram_seeds.find(number); own != settings.diagram_seeds.end()) {
    seed = own->second;
  }
  return seed;
}

// One layout of a diagram of the store it is given, its questions answered
// by the box it is given.
using RunOn = std::function<Try(const DiagramStore& given, MessageBox& answers)>;

// Following connections between pools, the run carried a symbol out of its
// lane: run it again without them (they are routed all the same), with the
// answers of the first run, and keep that run where it succeeds.
void RunAgainIfItLeftTheBands(const DiagramStore& store, int32_t number, const Diagram& given,
                              MessageBox& message_box, const RunOn& run_on, Try& run) {
  if (!run.outcome.saved || !LeftTheirBands(given, *run.saved.FindDiagram(number))) return;
  DiagramStore hidden = WithoutPoolCrossings(store, number);
  ReplayMessageBox replay(message_box, run.outcome.messages);
  Try again = run_on(hidden, replay);
  if (again.outcome.result.ok && again.outcome.saved) {
    for (Symbol& symbol : again.saved.FindDiagram(number)->symbols) {
      symbol.hidden_from_layout = false;
    }
    run = std::move(again);
  }
}

// Takes what a run saved into the document: a failed run's group fitting
// finished, and unless literal the artifacts placed and the drawing closed
// up; then the diagram's frame fitted.
void KeepRun(const DiagramStore& store, int32_t number, const LayoutSettings& settings,
             const FinishRun& framed, const std::optional<Diagram>& before,
             const std::set<int32_t>& associated, Try& run, DocumentLayout& layout,
             std::set<int32_t>& laid_out) {
  if (!run.outcome.result.ok && run.outcome.saved && before) {
    FinishGroupFitting(*before, *run.saved.FindDiagram(number));
  }
  // The saved state starts as a copy of what the run was given, so it is
  // the whole document with this run's saves in it.
  if (run.outcome.saved) {
    layout.laid_out = std::move(run.saved);
    laid_out.insert(number);
    // The literal layout leaves artifacts where the steps put them, and
    // its drawing as the grid spaced it. A run that failed leaves
    // exactly what it saved.
    if (!settings.literal && run.outcome.result.ok) {
      PlaceArtifactsAndCloseUp(layout.laid_out, number, *store.FindDiagram(number), settings,
                               framed, associated);
    }
    FitFrame(layout.laid_out, number);
  }
}

// The symbols that the document's associations name, those the layout was
// not given too.
std::set<int32_t> AssociatedSymbols(const LayoutSettings& settings) {
  const DocumentFile* file = settings.scored_as_written_by;
  if (file == nullptr || file->bpmn() == nullptr) return {};
  return file->bpmn()->AssociatedSymbols();
}

}  // namespace

const ShownMessage* DiagramLayout::question() const {
  for (const ShownMessage& message : messages) {
    if (message.is_question()) return &message;
  }
  return nullptr;
}

bool DiagramLayout::warned() const {
  for (const ShownMessage& message : messages) {
    if (!message.is_question()) return true;
  }
  return false;
}

bool DocumentLayout::any_saved() const {
  for (const DiagramLayout& diagram : diagrams) {
    if (diagram.saved) return true;
  }
  return false;
}

bool DocumentLayout::all_ok() const {
  for (const DiagramLayout& diagram : diagrams) {
    if (!diagram.result.ok) return false;
  }
  return true;
}

namespace {

// The layout of one document, diagram by diagram.
class DocumentRun {
 public:
  DocumentRun(const DiagramStore& store, const LayoutSettings& settings, MessageBox& box,
              DocumentLayout& layout)
      : store_(store), settings_(settings), box_(box), layout_(layout),
        index_(MemoryHost::IndexOf(store)), associated_(AssociatedSymbols(settings)),
        active_(settings) {}

  void LayOut(int32_t number);
  const std::set<int32_t>& laid_out() const { return laid_out_; }

 private:
  Try FirstRun(int32_t number, std::optional<uint64_t> seed, bool crossings,
               const RunOn& run_on);
  std::optional<quality::QualityReport> Judge(int32_t number, const FinishRun& framed) const;
  void TryAfterSenders(int32_t number, const RunOn& run_on, const FinishRun& framed,
                       const std::optional<Diagram>& before, DiagramStore given, Try& run);

  const DiagramStore& store_;
  const LayoutSettings& settings_;
  MessageBox& box_;
  DocumentLayout& layout_;
  const SharedIndex index_;
  const std::set<int32_t> associated_;
  LayoutSettings active_;  // with the message starts of the run at hand
  std::set<int32_t> laid_out_;
};

// The diagram's first run: where only one is wanted, the run's host works
// on the document itself and gives it back, saved or as it was.
Try DocumentRun::FirstRun(int32_t number, std::optional<uint64_t> seed, bool crossings,
                          const RunOn& run_on) {
  if (settings_.tries > 1 || crossings) return run_on(layout_.laid_out, box_);
  std::vector<ShownMessage> shown;
  RecordingMessageBox box(box_, shown);
  Try run = RunOnce(std::move(layout_.laid_out), number, seed, active_, box, index_,
                    &layout_.laid_out);
  run.outcome.messages = std::move(shown);
  run.outcome.seed = seed;
  return run;
}

// The laid-out diagram as it will be written, judged; none when it could
// not be drawn.
std::optional<quality::QualityReport> DocumentRun::Judge(int32_t number,
                                                         const FinishRun& framed) const {
  if (layout_.laid_out.FindDiagram(number) == nullptr) return std::nullopt;
  try {
    const DiagramStore finished = framed(layout_.laid_out);
    if (settings_.scored_as_written_by != nullptr) {
      return quality::MeasureQuality(
          DrawingOfWrittenLayout(*settings_.scored_as_written_by, finished, number));
    }
    return quality::MeasureQuality(
        DrawingOfLayout(*finished.FindDiagram(number), *store_.FindDiagram(number)));
  } catch (const DocumentError&) {
    return std::nullopt;
  }
}

// A diagram with message flows laid out (`run`, kept in the document) with
// its message starts at their pools' left, the flows bent, is laid out
// again from `given` with its message starts after their senders; the
// second is kept when it draws fewer faults, or as many in less room.
void DocumentRun::TryAfterSenders(int32_t number, const RunOn& run_on, const FinishRun& framed,
                                  const std::optional<Diagram>& before, DiagramStore given,
                                  Try& run) {
  const std::optional<quality::QualityReport> bent = Judge(number, framed);
  DiagramStore bent_store = std::move(layout_.laid_out);
  const std::set<int32_t> bent_laid_out = laid_out_;
  layout_.laid_out = std::move(given);
  laid_out_.erase(number);
  active_.message_starts_after_senders = true;
  ReplayMessageBox replay(box_, run.outcome.messages);
  Try again = run_on(layout_.laid_out, replay);
  RunAgainIfItLeftTheBands(layout_.laid_out, number, *before, replay, run_on, again);
  KeepRun(store_, number, settings_, framed, before, associated_, again, layout_, laid_out_);
  active_.message_starts_after_senders = settings_.message_starts_after_senders;
  const std::optional<quality::QualityReport> after = Judge(number, framed);
  const bool better = again.outcome.result.ok && after &&
                      (!bent || HasMoreFaults(*bent, *after) ||
                       (!HasMoreFaults(*after, *bent) && after->area() < bent->area()));
  if (better) {
    run = std::move(again);
  } else {
    layout_.laid_out = std::move(bent_store);
    laid_out_ = bent_laid_out;
  }
}

void DocumentRun::LayOut(int32_t number) {
  const auto start = std::chrono::steady_clock::now();
  const Diagram* given = layout_.laid_out.FindDiagram(number);
  const std::optional<uint64_t> seed = DiagramSeed(settings_, given, number);
  const uint64_t first = seed ? *seed : layout_.first_seed.value_or(0);
  // The document as it will be written once this diagram's frame is
  // fitted and its content moved into it.
  const FinishRun framed = [&](const DiagramStore& saved) {
    DiagramStore finished = saved;
    FitFrame(finished, number);
    std::set<int32_t> done = laid_out_;
    done.insert(number);
    PlaceContentInFrames(store_, finished, done);
    return finished;
  };
  const FinishRun finish = [&](const DiagramStore& saved) {
    DiagramStore finished = saved;
    for (Symbol& symbol : finished.FindDiagram(number)->symbols) {
      symbol.hidden_from_layout = false;
    }
    if (!settings_.literal) {
      PlaceArtifactsAndCloseUp(finished, number, *store_.FindDiagram(number), settings_, framed,
                               associated_);
    }
    return framed(finished);
  };
  const RunOn run_on = [&](const DiagramStore& given, MessageBox& answers) {
    if (settings_.tries > 1) {
      Try best = BestOfTries(given, number, first, active_, finish, answers, index_);
      best.outcome.first_seed = first;
      return best;
    }
    std::vector<ShownMessage> shown;
    RecordingMessageBox box(answers, shown);
    Try one = RunOnce(given, number, seed, active_, box, index_);
    one.outcome.messages = std::move(shown);
    one.outcome.seed = seed;
    return one;
  };
  const bool crossings = given != nullptr && HasPoolCrossings(*given);
  const std::optional<Diagram> before =
      given != nullptr ? std::optional<Diagram>(*given) : std::nullopt;
  // A diagram with message flows, kept as it came for a second layout.
  std::optional<DiagramStore> again;
  if (crossings && !settings_.literal && !settings_.message_starts_after_senders) {
    again = layout_.laid_out;
  }
  Try run = FirstRun(number, seed, crossings, run_on);
  if (crossings) RunAgainIfItLeftTheBands(layout_.laid_out, number, *before, box_, run_on, run);
  KeepRun(store_, number, settings_, framed, before, associated_, run, layout_, laid_out_);
  if (again) TryAfterSenders(number, run_on, framed, before, std::move(*again), run);
  run.outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  layout_.diagrams.push_back(std::move(run.outcome));
}

}  // namespace

DocumentLayout LayOutDocument(const DiagramStore& store,
                              const LayoutSettings& settings,
                              MessageBox& message_box) {
  // Unless literal, every run and the fitting of frames compute on the wide
  // canvas: 32-bit positions, sizes, counts and lists, where the component's
  // own 16 bits would overflow. A layout that fits 16 bits is the same on both.
  const CanvasScope canvas(settings.literal ? Canvas::k16Bit : Canvas::k32Bit);
  DocumentLayout layout{store, {}, std::nullopt};
  if (settings.tries > 1 && (settings.seed || !settings.seed_from_model)) {
    layout.first_seed = settings.seed.value_or(ClockSeed());
  }
  DocumentRun run(store, settings, message_box, layout);
  for (int32_t number : DiagramsToRun(store, settings)) run.LayOut(number);
  PlaceContentInFrames(store, layout.laid_out, run.laid_out());
  return layout;
}

}  // namespace kovdgm::host
