// The per-document layout loop: a memory host over the document for each
// diagram, Application::Run on it, and the saved state carried forward.
#include "api/lay_out_document.h"

#include <memory>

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
  DocumentLayout layout{store, {}};
  for (int32_t number : DiagramsToRun(store, settings)) {
    DiagramLayout outcome;
    outcome.diagram = number;
    MemoryHost model(layout.laid_out, number);
    MemoryLauncher launcher(model);
    MemoryStringTable strings;
    RecordingMessageBox box(message_box, outcome.messages);
    std::unique_ptr<RandomSource> random = MakeRandomSource(settings.seed);
    Application application(launcher, strings, box, *random);
    outcome.result = application.Run(DecimalText(number));
    // The saved state starts as a copy of what the run was given, so it is
    // the whole document with this run's saves in it.
    outcome.saved = model.has_saved();
    if (outcome.saved) layout.laid_out = model.saved();
    layout.diagrams.push_back(std::move(outcome));
  }
  return layout;
}

}  // namespace kovdgm::host
