// Drawn diagrams made from the host's store: symbols, frames and lane
// membership from a diagram, routes and label places either fresh from the
// connection router or as a document stores them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "quality/drawn_diagram.h"
#include "routes/connection_routes.h"
#include "store/diagram_store.h"

namespace kovdgm::quality {

// The lane of every flow symbol as the layout files it: the first lane
// (in document order) whose vertical band holds the symbol's bottom edge,
// else the first pool whose band does; symbols in neither are left out.
// Taken from a diagram before its layout, this says where each symbol
// belongs afterwards, as lanes keep their ids.
std::map<int32_t, int32_t> FiledLanes(const host::Diagram& diagram);

// `diagram` with the routes and label places of the router, which the
// pictures and the BPMN writer draw.
DrawnDiagram DrawFromStore(const host::Diagram& diagram,
                           const std::map<int32_t, int32_t>& lanes);

// `diagram` with the given routes (by connection id; a connection without
// one is not drawn) and label boxes (by owner id).
DrawnDiagram DrawWithRoutes(
    const host::Diagram& diagram, const std::map<int32_t, int32_t>& lanes,
    const std::map<int32_t, std::vector<host::RoutePoint>>& routes,
    const std::map<int32_t, host::SymbolBox>& labels);

}  // namespace kovdgm::quality
