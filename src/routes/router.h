// The router: how the connections and names of one diagram are drawn once
// its symbols stand where the layout put them. It decides lines and labels
// only; symbol boxes are taken as they are. The BPMN writer and the SVG
// pictures both draw from its result, so a file and its picture agree.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "routes/connection_routes.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// What a node of the router's input is, as far as routes and labels care.
enum class RouteNodeKind {
  kActivity,    // named inside its box
  kEvent,       // start, intermediate and end events; named below
  kGateway,     // named below
  kArtifact,    // data objects and stores; named below
  kAnnotation,  // text annotations: named inside, wrapped to the box
  kPool,        // a frame; routes keep off its border
  kLane,        // a frame; routes keep off its border
  kGroup,       // a frame drawn around symbols; neither obstacle nor border
  kOther,       // any other symbol: an obstacle, named inside
  kContainer,   // an open sub-process drawn around its content: routes of
                // other symbols keep out, routes to its content may enter;
                // it takes no part in the grid's rows and columns
};

enum class RouteEdgeKind { kSequence, kMessage, kAssociation };

struct RouteNode {
  int32_t id = 0;  // unique among nodes and edges of one input
  RouteNodeKind kind = RouteNodeKind::kOther;
  SymbolBox box{0, 0, 0, 0};
  std::string name;
  // A boundary event: the id of the activity it sits on. Routes of either
  // are not kept clear of the other.
  int32_t attached_to = 0;
};

struct RouteEdge {
  int32_t id = 0;
  RouteEdgeKind kind = RouteEdgeKind::kSequence;
  int32_t from = 0;  // a node id, or the id of another edge (its midpoint)
  int32_t to = 0;
  std::string name;
  // A route the caller keeps (a file's own waypoints whose ends did not
  // move): returned as it is, and kept clear of like any other route.
  std::vector<RoutePoint> kept;
};

struct RouteInput {
  std::vector<RouteNode> nodes;
  std::vector<RouteEdge> edges;
};

// A placed name: its box in diagram coordinates and the lines it is
// wrapped into, drawn centred in the box from its top down.
struct PlacedLabel {
  SymbolBox box{0, 0, 0, 0};
  std::vector<std::string> lines;
};

struct RoutedEdge {
  int32_t id = 0;
  // Horizontal and vertical segments from the origin's border to the
  // destination's; empty when an end is unknown or itself unroutable.
  std::vector<RoutePoint> points;
  bool has_label = false;  // a named edge's name is placed in `label`
  PlacedLabel label;
};

struct LabelledNode {
  int32_t id = 0;
  PlacedLabel label;  // events, gateways and artifacts: the name below
};

struct RoutedDiagram {
  std::vector<RoutedEdge> edges;    // in input order, one per input edge
  std::vector<LabelledNode> labels;  // named nodes drawn with outside names

  // By id, in logarithmic time; nullptr when there is none.
  const RoutedEdge* FindEdge(int32_t id) const;
  const LabelledNode* FindLabel(int32_t id) const;

  // Filled by RouteDiagram: (id, index) pairs sorted by id.
  std::vector<std::pair<int32_t, size_t>> edge_order;
  std::vector<std::pair<int32_t, size_t>> label_order;
};

// Routes every edge of `input` and places the outside names of its nodes.
// The same input always gives the same result.
RoutedDiagram RouteDiagram(const RouteInput& input);

// The router's input for a diagram of the store: its symbols by type,
// their boxes, names and connections. A connection whose origin or
// destination is missing is left out.
RouteInput RouteInputOf(const Diagram& diagram);

// Text measures shared by the pictures and the BPMN label bounds (widths
// of text are TextWidth's, routes/text_width.h).
inline constexpr double kLabelLineHeight = 14;
inline constexpr double kOutsideLabelWidth = 90;  // wrap width of names below

}  // namespace kovdgm::host
