// Rows aligned with the flows that lead into them.
#include "refine/row_alignment.h"

#include <algorithm>

namespace kovdgm {
namespace {

// The rows of the nodes first to last of one layer, all of one band of
// `capacity` rows, from the rows of their left neighbours.
void AlignBand(const std::vector<std::vector<int32_t>>& left, const std::vector<int32_t>& leader,
               const std::vector<int32_t>& layer, size_t first, size_t last, size_t capacity,
               std::vector<size_t>& slot) {
  size_t next = 0;
  for (size_t i = first; i < last; ++i) {
    size_t want = next;
    const std::vector<int32_t>& from = left[layer[i]];
    const int32_t led_by = leader.empty() ? -1 : leader[layer[i]];
    if (led_by >= 0) {
      want = std::max(next, slot[led_by]);
    } else if (!from.empty()) {
      std::vector<size_t> at;
      for (int32_t u : from) at.push_back(slot[u]);
      std::sort(at.begin(), at.end());
      want = std::max(next, at[(at.size() - 1) / 2]);
    }
    // Leave a row for each node below this one.
    slot[layer[i]] = std::min(want, capacity - (last - i));
    next = slot[layer[i]] + 1;
  }
}

}  // namespace

std::vector<size_t> AlignRows(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                              const LayerOrder& order, const BandRows& rows,
                              const std::vector<int32_t>& leader) {
  std::vector<std::vector<int32_t>> left(graph.nodes.size());
  for (const PlanEdge& segment : segments) {
    if (graph.nodes[segment.from].band == graph.nodes[segment.to].band) {
      left[segment.to].push_back(segment.from);
    }
  }
  std::vector<size_t> slot(graph.nodes.size(), 0);
  for (const auto& layer : order) {
    for (size_t first = 0; first < layer.size();) {
      const Coord band = graph.nodes[layer[first]].band;
      size_t last = first;
      while (last < layer.size() && graph.nodes[layer[last]].band == band) ++last;
      AlignBand(left, leader, layer, first, last, rows.at(band).size(), slot);
      first = last;
    }
  }
  return slot;
}

}  // namespace kovdgm
