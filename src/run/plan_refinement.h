// The run's hook between placing and drawing: a refinement reworks the plan
// once every thread and orphan stands in a cell, before group boxes are
// fitted around their symbols and the plan is measured and written back.
// The run calls one only when given one.
#pragma once

#include <cstdint>

#include "grid/layout_grid.h"
#include "kovdgm/host_model.h"

namespace kovdgm {

// The run's plan as a refinement sees it: cells hold symbol ids only. The
// grid and its two bounds are the run's own: what the refinement leaves
// there is what the group boxes are fitted in and what gets written. With
// lanes, row r belongs to the lane its column-0 label names and only rows 1
// to GridRowBound, columns 1 to GridColumnBound are kept; without lanes the
// whole grid is.
struct PlacedPlan {
  HostModel& model;
  int32_t diagramId;
  bool hasLanes;
  LayoutGrid& grid;
  Coord& GridRowBound;
  Coord& GridColumnBound;
};

class PlanRefinement {
 public:
  PlanRefinement() = default;
  PlanRefinement(const PlanRefinement&) = delete;
  PlanRefinement& operator=(const PlanRefinement&) = delete;
  virtual ~PlanRefinement() = default;

  // Reworks the plan in place. Every symbol that stood in a written cell
  // must stand in one afterwards, in a row of the same lane. Errors are
  // LayoutErrors, which end the run as the steps' own do.
  virtual void Refine(PlacedPlan& plan) = 0;
};

}  // namespace kovdgm
