// A process need not begin with a start event: a flow can begin at a task
// that no flow enters. The layout traces its rows from start symbols only
// and lays out nothing without one, so the document layout (unless asked for
// the literal layout) shows it such symbols as start symbols for the run and
// gives them their own type back afterwards.
#ifndef KOVDGM_DOCUMENT_IMPLICIT_STARTS_H_
#define KOVDGM_DOCUMENT_IMPLICIT_STARTS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "store/diagram_store.h"

namespace kovdgm::host {

// A symbol shown to the run as a start symbol: its place in the diagram's
// symbols, and its own type and name label.
struct ImplicitStart {
  size_t index = 0;
  int32_t id = 0;
  int32_t type = 0;
  std::optional<Pair32> label;
};

// When no connection of `diagram` leaves a start symbol and no group box of
// it frames a symbol, marks as start symbols the symbols that sequence flows
// leave and none enters (or, where every such symbol lies on a loop, the
// origin of the first sequence flow), and returns them; else changes
// nothing and returns none.
std::vector<ImplicitStart> MarkImplicitStarts(Diagram& diagram);

// Gives the symbols marked in a diagram their own types back, in `diagram`
// as the run left it, and the name label
// the run would have written for their own type: at the offset from the new
// position that type has, or, for a type whose label the run does not write,
// where it was.
void UnmarkImplicitStarts(const std::vector<ImplicitStart>& marked, Diagram& diagram);

}  // namespace kovdgm::host

#endif  // KOVDGM_DOCUMENT_IMPLICIT_STARTS_H_
