// The per-document layout loop: a memory host over the document for each
// diagram, Application::Run on it, and the saved state carried forward.
#include "api/lay_out_document.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "api/document_quality.h"
#include "core/numbers.h"
#include "store/memory_host.h"

namespace kovdgm::host {
namespace {

// Passes every message on to the caller's box and keeps what was shown.
class RecordingMessageBox : public MessageBox {
 public:
  RecordingMessageBox(MessageBox& inner, std::vector<ShownMessage>& shown)
      : inner_(inner), shown_(shown) {}

  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    int32_t answer = inner_.Show(text, title, style);
    shown_.push_back(ShownMessage{text, title, style, answer});
    return answer;
  }

 private:
  MessageBox& inner_;
  std::vector<ShownMessage>& shown_;
};

// The answers of the tries of one diagram: each distinct question goes to
// the caller's box once, from whichever try asks first; other messages are
// answered OK here and shown later for the kept try only.
class SharedAnswers {
 public:
  explicit SharedAnswers(MessageBox& inner) : inner_(inner) {}

  int32_t Answer(const std::string& text, const std::string& title, int32_t style) {
    if (style != kStyleYesNoCancelQuestion) return kAnswerOk;
    std::lock_guard<std::mutex> lock(mutex_);
    auto key = std::make_tuple(text, title, style);
    auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
    const int32_t answer = inner_.Show(text, title, style);
    answers_.emplace(std::move(key), answer);
    return answer;
  }

  // Shows the kept try's messages that were not questions.
  void ShowWarnings(const std::vector<ShownMessage>& messages) {
    for (const ShownMessage& message : messages) {
      if (!message.is_question()) inner_.Show(message.text, message.title, message.style);
    }
  }

 private:
  MessageBox& inner_;
  std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int32_t>, int32_t> answers_;
};

class TryMessageBox : public MessageBox {
 public:
  TryMessageBox(SharedAnswers& answers, std::vector<ShownMessage>& shown)
      : answers_(answers), shown_(shown) {}

  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    const int32_t answer = answers_.Answer(text, title, style);
    shown_.push_back(ShownMessage{text, title, style, answer});
    return answer;
  }

 private:
  SharedAnswers& answers_;
  std::vector<ShownMessage>& shown_;
};

struct Try {
  DiagramLayout outcome;
  DiagramStore saved;
};

// One run of the layout on diagram `number` of `store`.
Try RunOnce(const DiagramStore& store, int32_t number, std::optional<uint64_t> seed,
            MessageBox& box) {
  Try one;
  one.outcome.diagram = number;
  MemoryHost model(store, number);
  MemoryLauncher launcher(model);
  MemoryStringTable strings;
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  Application application(launcher, strings, box, *random);
  one.outcome.result = application.Run(DecimalText(number));
  one.outcome.saved = model.has_saved();
  if (one.outcome.saved) one.saved = model.saved();
  return one;
}

// `tries` runs with the seeds first, first + 1, ..., on as many threads as
// the machine has (at most one a try); the best saved try, else the first.
Try BestOfTries(const DiagramStore& store, int32_t number, uint64_t first, int tries,
                MessageBox& message_box) {
  SharedAnswers answers(message_box);
  std::vector<Try> runs(static_cast<size_t>(tries));
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < runs.size(); k = next++) {
      std::vector<ShownMessage> shown;
      TryMessageBox box(answers, shown);
      runs[k] = RunOnce(store, number, first + k, box);
      runs[k].outcome.messages = std::move(shown);
      runs[k].outcome.seed = first + k;
      const Diagram* before = store.FindDiagram(number);
      const Diagram* after = runs[k].saved.FindDiagram(number);
      if (runs[k].outcome.result.ok && before != nullptr && after != nullptr) {
        runs[k].outcome.quality =
            quality::MeasureQuality(DrawingOfLayout(*after, *before));
      }
    }
  };
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1,
                                            runs.size());
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();

  size_t best = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    if (!runs[k].outcome.quality) continue;
    if (!runs[best].outcome.quality ||
        quality::IsBetter(*runs[k].outcome.quality, *runs[best].outcome.quality)) {
      best = k;
    }
  }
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
  std::vector<int32_t> numbers;
  for (const Diagram& diagram : store.diagrams()) {
    numbers.push_back(diagram.number);
  }
  return numbers;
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

DocumentLayout LayOutDocument(const DiagramStore& store,
                              const LayoutSettings& settings,
                              MessageBox& message_box) {
  DocumentLayout layout{store, {}, std::nullopt};
  if (settings.tries > 1) layout.first_seed = settings.seed.value_or(ClockSeed());
  for (int32_t number : DiagramsToRun(store, settings)) {
    Try run;
    if (settings.tries > 1) {
      run = BestOfTries(layout.laid_out, number, *layout.first_seed, settings.tries,
                        message_box);
    } else {
      std::vector<ShownMessage> shown;
      RecordingMessageBox box(message_box, shown);
      run = RunOnce(layout.laid_out, number, settings.seed, box);
      run.outcome.messages = std::move(shown);
    }
    // The saved state starts as a copy of what the run was given, so it is
    // the whole document with this run's saves in it.
    if (run.outcome.saved) layout.laid_out = std::move(run.saved);
    layout.diagrams.push_back(std::move(run.outcome));
  }
  return layout;
}

}  // namespace kovdgm::host
