// Reading the placed plan and the diagram's connections into a graph.
#include "refine/plan_graph.h"

#include <set>
#include <utility>

#include "core/host_calls.h"
#include "core/numbers.h"
#include "inventory/symbol_enumeration.h"

namespace kovdgm {
namespace {

// Takes one to ten digits and nothing else, so an empty text, a sign or a blank fails.
bool IsDecimalId(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Column 0 of the grid holds the lane labels, which is why the scan for symbols starts at column
// 1. Without lanes every row falls into band 1.
Coord BandOfRow(const PlacedPlan& plan, Coord row) {
  if (!plan.hasLanes) return 1;
  return TextTo16(plan.grid.Cell(row, 0), "lane label");
}

// The two ends of one connection, or (0, 0) when it cannot be read.
std::pair<int32_t, int32_t> ConnectionEnds(HostModel& model,
                                           int32_t diagram_id,
                                           int32_t handle) {
  int32_t reference = 0;
  int32_t status = 0;
  model.OpenSymbol(diagram_id, handle, reference, status);
  if (status != 0) return {0, 0};
  std::string id_text;
  status = ReadProperty(model, diagram_id, reference, kPropertyId,
                        kValueBufferLength, id_text);
  // Closed before the status is looked at, so that a failed property read does not leave the
  // symbol open.
  CloseQuietly(model, diagram_id, reference);
  if (status != 0 || !IsDecimalId(id_text)) return {0, 0};
  const int32_t id = TextTo32(id_text, "connection id");
  int32_t end = 0;
  const int32_t origin = FirstRelated(model, kRelationOrigin, id, end);
  if (end != 0) return {0, 0};
  const int32_t destination =
      FirstRelated(model, kRelationDestination, id, end);
  if (end != 0) return {0, 0};
  return {origin, destination};
}

std::vector<PlanEdge> ReadEdges(HostModel& model, int32_t diagram_id,
                                int32_t type_code,
                                const std::unordered_map<std::string, int32_t>& index) {
  std::vector<PlanEdge> edges;
  std::set<std::pair<int32_t, int32_t>> seen;
  ForEachSymbol(model, diagram_id, type_code, [&](int32_t handle) {
    auto [origin, destination] = ConnectionEnds(model, diagram_id, handle);
    auto from = index.find(DecimalText(origin));
    auto to = index.find(DecimalText(destination));
    // Skips a connection with an end outside the plan, and one that leads from a node back to
    // itself.
    if (from == index.end() || to == index.end() ||
        from->second == to->second) {
      return;
    }
    // The pair is directed: a second flow from A to B is dropped, while one from B to A is kept as
    // an edge of its own.
    if (seen.insert({from->second, to->second}).second) {
      edges.push_back(PlanEdge{from->second, to->second});
    }
  });
  return edges;
}

}  // namespace

// Nodes are appended as the scan goes, so after a false return the graph may hold part of the plan
// and must not be used.
bool CollectPlanNodes(const PlacedPlan& plan, PlanGraph& graph) {
  const LayoutGrid& grid = plan.grid;
  const Coord last_row = plan.hasLanes ? plan.GridRowBound : grid.LastRow();
  const Coord last_column =
      plan.hasLanes ? plan.GridColumnBound : grid.LastColumn();
  // The bounds come from the plan, not from the grid, so they are checked before any cell is read
  // by them.
  if (last_row > grid.LastRow() || last_column > grid.LastColumn()) {
    return false;
  }
  std::unordered_map<std::string, int32_t> index;
  for (Coord r = 1; r <= last_row; ++r) {
    for (Coord c = 1; c <= last_column; ++c) {
      const std::string& text = grid.Cell(r, c);
      if (text.empty()) continue;
      if (!IsDecimalId(text)) return false;
      // A repeated id keeps the node index of its first cell but takes the position of the later
      // one: an id in row 1, column 2 and again in row 3, column 1 is one node at row 3, column 1.
      auto [at, added] =
          index.emplace(text, static_cast<int32_t>(graph.nodes.size()));
      if (added) graph.nodes.emplace_back();
      PlanNode& node = graph.nodes[at->second];
      node = PlanNode{text, BandOfRow(plan, r), r, c, 0};
    }
  }
  return true;
}

// Needs the nodes from CollectPlanNodes, since edges are stored as indices into them. Nodes may be
// appended later, but not reordered or removed, or the edges point to the wrong symbols.
void ReadPlanConnections(HostModel& model, int32_t diagram_id,
                         PlanGraph& graph) {
  std::unordered_map<std::string, int32_t> index;
  for (size_t i = 0; i < graph.nodes.size(); ++i) {
    index.emplace(graph.nodes[i].id, static_cast<int32_t>(i));
  }
  graph.flows = ReadEdges(model, diagram_id, kTypeSequenceConnection, index);
  graph.associations = ReadEdges(model, diagram_id, kTypeAssociation, index);
  graph.messages = ReadEdges(model, diagram_id, kTypeMessageConnection, index);
}

}  // namespace kovdgm
