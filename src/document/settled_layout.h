// A document laid out until laying it out again changes nothing. The
// layout starts from the geometry it is given (lane heights, the order of
// symbols in their lanes), so a laid-out document laid out once more may
// come out otherwise; laid out again from what it would write, it settles
// within a few rounds. The command saves the settled text, so that laying
// out its own output leaves it byte for byte as it is.
#pragma once

#include <string>

#include "document/document_file.h"
#include "document/lay_out_document.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {

// At most this many rounds, the last of them the one that finds nothing
// changed.
inline constexpr int kMostSettlingRounds = 8;

struct SettledLayout {
  // The first round: its runs, messages and seeds, as LayOutDocument tells
  // them; `laid_out` is the store of the last round.
  DocumentLayout layout;
  // The document as it is to be saved: the settled text.
  std::string text;
  int rounds = 1;
  // False when the rounds ran out before laying out changed nothing.
  bool settled = true;
};

// Lays out `document` as LayOutDocument does with `settings` and `box`; when
// the seeds come from the model (no seed given), every run did its work and
// something was saved, lays out what that would write again (no questions
// asked) until the text no longer changes. A layout with a given seed is
// that seed's one layout, as the C and C++ interfaces give it. `path` names
// the output in errors of writing (TextToSave).
SettledLayout LayOutUntilSettled(const DocumentFile& document, const LayoutSettings& settings,
                                 MessageBox& box, const std::string& path);

}  // namespace kovdgm::host
