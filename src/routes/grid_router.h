// The router's work: the gutters between the layout's rows and columns,
// the side and port of each end, a route shape per edge, one track per
// gutter segment, and the places of names.
#pragma once

#include <memory>

#include "routes/router.h"

namespace kovdgm::host {

namespace routing {
struct RouterState;
}

class GridRouter {
 public:
  explicit GridRouter(const RouteInput& input);
  ~GridRouter();
  GridRouter(const GridRouter&) = delete;
  GridRouter& operator=(const GridRouter&) = delete;

  // Edges and labels, in input order; the caller fills the id orders.
  RoutedDiagram Run();

 private:
  std::unique_ptr<routing::RouterState> state_;
};

}  // namespace kovdgm::host
