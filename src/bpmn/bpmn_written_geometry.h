// What the BPMN writer puts into the DI of each element, indexed like the
// model's elements: filled by the shape, label and edge steps in turn, then
// written into the text.
#pragma once

#include <optional>
#include <vector>

#include "bpmn/bpmn_model.h"
#include "routes/connection_routes.h"

namespace kovdgm::host {

struct WrittenGeometry {
  explicit WrittenGeometry(size_t count)
      : final_box(count), whole(count), moved(count, false), label(count), placed_label(count),
        route(count), rerouted(count, false) {}

  std::vector<std::optional<Box>> final_box;  // shape bounds to write; none when not drawn
  std::vector<std::optional<Box>> whole;      // the laid-out box in whole units
  std::vector<bool> moved;                    // final_box differs from the file's bounds
  std::vector<std::optional<Box>> label;      // label bounds to write, when they change
  std::vector<std::optional<Box>> placed_label;  // shapes: where the router put the name
  std::vector<std::vector<RoutePoint>> route;      // edges: the route as written
  std::vector<bool> rerouted;                 // route is new and must be written
};

}  // namespace kovdgm::host
