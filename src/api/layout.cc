// LayOut: the per-document layout loop behind the public API, with the
// save question answered in advance unless the caller brings a box.
#include "kovdgm/layout.h"

#include <stdexcept>

#include "api/document_access.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"

namespace kovdgm {
namespace {

// Answers the save question as `save_first` says, every other box OK.
class AnsweringMessageBox : public MessageBox {
 public:
  explicit AnsweringMessageBox(SaveFirst save_first)
      : save_first_(save_first) {}

  int32_t Show(const std::string& /*text*/, const std::string& /*title*/,
               int32_t style) override {
    if (style != kStyleYesNoCancelQuestion) return kAnswerOk;
    switch (save_first_) {
      case SaveFirst::kYes: return kAnswerYes;
      case SaveFirst::kNo: return kAnswerNo;
      case SaveFirst::kCancel: return kAnswerCancel;
    }
    return kAnswerCancel;
  }

 private:
  SaveFirst save_first_;
};

DiagramResult PublicResult(const host::DiagramLayout& run) {
  DiagramResult result;
  result.diagram = run.diagram;
  result.run = run.result;
  result.saved = run.saved;
  result.seed = run.seed;
  for (const host::ShownMessage& shown : run.messages) {
    result.messages.push_back(
        ShownMessage{shown.text, shown.title, shown.style, shown.answer});
  }
  return result;
}

}  // namespace

bool DiagramResult::declined() const {
  for (const ShownMessage& message : messages) {
    if (message.style == kStyleYesNoCancelQuestion) {
      return message.answer != kAnswerYes;
    }
  }
  return false;
}

bool DiagramResult::nothing_to_lay_out() const {
  for (const ShownMessage& message : messages) {
    if (message.style != kStyleYesNoCancelQuestion) return true;
  }
  return false;
}

bool LayoutReport::ok() const {
  for (const DiagramResult& result : diagrams) {
    if (!result.run.ok) return false;
  }
  return true;
}

LayoutReport LayOut(Document& document, const LayoutOptions& options) {
  if (options.tries < 1 || options.tries > kMostTries) {
    throw std::invalid_argument("tries is " + std::to_string(options.tries) +
                                "; give 1 to " + std::to_string(kMostTries));
  }
  // A number the document lacks is the caller's mistake, told before any
  // run starts.
  for (int32_t number : options.diagrams) DiagramOf(document, number);

  host::LayoutSettings settings;
  settings.diagrams = options.diagrams;
  settings.seed = options.seed;
  settings.tries = options.tries;
  settings.literal = options.literal;
  // Tries are scored on the drawing the document's format writes, as the
  // command scores them, so that both keep the same try for a seed.
  settings.scored_as_written_by = &DocumentAccess::File(document);
  AnsweringMessageBox answering(options.save_first);
  MessageBox& box =
      options.message_box != nullptr ? *options.message_box : answering;
  host::DocumentLayout layout =
      host::LayOutDocument(DocumentAccess::Current(document), settings, box);
  DocumentAccess::Current(document) = std::move(layout.laid_out);

  LayoutReport report;
  for (const host::DiagramLayout& run : layout.diagrams) {
    report.diagrams.push_back(PublicResult(run));
  }
  return report;
}

}  // namespace kovdgm
