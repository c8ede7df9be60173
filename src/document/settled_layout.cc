// Rounds of layout from the document's own written text until it settles.
#include "document/settled_layout.h"

#include <optional>
#include <utility>


namespace kovdgm::host {
namespace {

// The later rounds ask nothing: their diagrams were saved by the first.
class SilentBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t style) override {
    return style == kStyleYesNoCancelQuestion ? kAnswerCancel : kAnswerOk;
  }
};

bool DidItsWork(const DocumentLayout& layout) { return layout.all_ok() && layout.any_saved(); }

}  // namespace

SettledLayout LayOutUntilSettled(const DocumentFile& document, const LayoutSettings& settings,
                                 MessageBox& box, const std::string& path) {
  SettledLayout settled;
  settled.layout = LayOutDocument(document.store(), settings, box);
  settled.text = document.TextToSave(settled.layout.laid_out, path);
  // A given seed asks for that seed's layout, as the C and C++ interfaces
  // give it: laid out once.
  if (settings.seed || !settings.seed_from_model || !DidItsWork(settled.layout)) {
    return settled;
  }
  SilentBox silent;
  // The later rounds lay each diagram out once, with the seed of the try the
  // first round kept: the document then comes out as --seed with that seed
  // gives it.
  LayoutSettings again = settings;
  again.scored_as_written_by = nullptr;  // one run each: nothing to score
  if (settings.tries > 1) {
    again.tries = 1;
    for (const DiagramLayout& run : settled.layout.diagrams) {
      if (run.seed) again.diagram_seeds[run.diagram] = *run.seed;
    }
  }
  std::optional<DocumentFile> round;
  for (int k = 2; k <= kMostSettlingRounds; ++k) {
    round.emplace(DocumentFile::Parse(settled.text, path, document.format()));
    const DocumentFile& current = *round;
    DocumentLayout next = LayOutDocument(current.store(), again, silent);
    settled.rounds = k;
    if (!DidItsWork(next)) return settled;  // the text laid out is as it was
    std::string text = current.TextToSave(next.laid_out, path);
    if (text == settled.text) return settled;
    settled.text = std::move(text);
    settled.layout.laid_out = std::move(next.laid_out);
  }
  settled.settled = false;
  return settled;
}

}  // namespace kovdgm::host
