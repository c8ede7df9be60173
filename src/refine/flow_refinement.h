// The refinement the document engine applies after the steps' grid: columns
// from the flow, then rows ordered within their lanes to cross little.
#pragma once

#include "run/plan_refinement.h"

namespace kovdgm {

class FlowRefinement : public PlanRefinement {
 public:
  // `message_starts_after_senders`: a pool's message start takes the column
  // after the message's sender (AssignFlowLayers).
  explicit FlowRefinement(bool message_starts_after_senders = true)
      : message_starts_after_senders_(message_starts_after_senders) {}

  // Every sequence flow then runs from a column to a later one, except the
  // flows that close a loop; no column is left empty; each symbol stays in
  // its lane's rows, and the rows of a column are ordered to cross little.
  // A plan whose lanes cannot hold a column's symbols is left as the steps
  // made it. Group boxes are fitted afterwards, as the steps fit them: the
  // symbols a box pushes aside may then stand left of what feeds them.
  void Refine(PlacedPlan& plan) override;

 private:
  bool message_starts_after_senders_;
};

}  // namespace kovdgm
