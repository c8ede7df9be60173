// Loose symbols dealt out over the columns.
#include "refine/loose_nodes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "refine/flow_columns.h"

namespace kovdgm {

int32_t SpreadLooseNodes(PlanGraph& graph, int32_t layer_count) {
  std::vector<bool> touched(graph.nodes.size(), false);
  for (const auto* edges : {&graph.flows, &graph.associations, &graph.messages}) {
    for (const PlanEdge& edge : *edges) touched[edge.from] = touched[edge.to] = true;
  }
  int32_t flow_layers = 0;
  std::map<Coord, std::vector<int32_t>> loose;  // by band, in the steps' order
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    const PlanNode& node = graph.nodes[v];
    if (node.id.empty() || touched[v]) {
      flow_layers = std::max(flow_layers, node.layer);
    } else {
      loose[node.band].push_back(static_cast<int32_t>(v));
    }
  }
  // The rows each band's flow takes: loose nodes no more than these stand
  // beside the flow as the steps placed them, and the band is no taller.
  std::map<Coord, std::set<Coord>> flow_rows;
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    if (touched[v]) flow_rows[graph.nodes[v].band].insert(graph.nodes[v].row);
  }
  bool dealt = false;
  for (auto& [band, nodes] : loose) {
    if (nodes.size() < 2 || nodes.size() <= flow_rows[band].size()) continue;
    dealt = true;
    std::stable_sort(nodes.begin(), nodes.end(), [&](int32_t a, int32_t b) {
      const PlanNode& x = graph.nodes[a];
      const PlanNode& y = graph.nodes[b];
      return std::pair(x.row, x.column) < std::pair(y.row, y.column);
    });
    const auto width = std::max<int32_t>(
        {1, flow_layers, static_cast<int32_t>(std::ceil(std::sqrt(double(nodes.size()))))});
    std::vector<size_t> taken(static_cast<size_t>(width) + 1, 0);
    for (size_t v = 0; v < graph.nodes.size(); ++v) {
      const PlanNode& node = graph.nodes[v];
      if ((node.id.empty() || touched[v]) && node.band == band && node.layer >= 1 &&
          node.layer <= width) {
        ++taken[static_cast<size_t>(node.layer)];
      }
    }
    for (int32_t v : nodes) {
      const auto fewest = std::min_element(taken.begin() + 1, taken.end());
      ++*fewest;
      graph.nodes[v].layer = static_cast<int32_t>(fewest - taken.begin());
    }
  }
  // Columns the loose nodes left are closed up.
  return dealt ? CloseUpLayers(graph) : layer_count;
}

}  // namespace kovdgm
