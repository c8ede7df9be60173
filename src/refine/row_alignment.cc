// Aligned rows and bands turned for the loop returns below their rows.
#include "refine/row_alignment.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kovdgm {
namespace {

// Where a node stands from top to bottom: its band, then its row in it.
using Height = std::pair<int32_t, double>;

Height HeightOf(const PlanGraph& graph, const std::vector<size_t>& slot, int32_t v) {
  return {graph.nodes[v].band, static_cast<double>(slot[v])};
}

// Crossings of the lines under the loop returns whose two ends share a row.
int64_t LoopLineCrossings(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                          const std::vector<bool>& loop_returns,
                          const std::vector<size_t>& slot) {
  int64_t crossings = 0;
  for (size_t f = 0; f < graph.flows.size(); ++f) {
    if (!loop_returns[f]) continue;
    const int32_t u = graph.flows[f].from;
    const int32_t v = graph.flows[f].to;
    if (graph.nodes[u].band != graph.nodes[v].band || slot[u] != slot[v]) continue;
    const Height line{graph.nodes[u].band, slot[u] + 0.5};
    const int32_t first = std::min(graph.nodes[u].layer, graph.nodes[v].layer);
    const int32_t last = std::max(graph.nodes[u].layer, graph.nodes[v].layer);
    for (const PlanEdge& segment : segments) {
      const int32_t layer = graph.nodes[segment.from].layer;
      if (layer < first || layer >= last) continue;
      const bool above_from = HeightOf(graph, slot, segment.from) < line;
      const bool above_to = HeightOf(graph, slot, segment.to) < line;
      crossings += above_from != above_to;
    }
  }
  return crossings;
}

void TurnBand(const PlanGraph& graph, int16_t band, LayerOrder& order) {
  for (auto& layer : order) {
    auto first = std::find_if(layer.begin(), layer.end(),
                              [&](int32_t v) { return graph.nodes[v].band == band; });
    auto last = std::find_if(first, layer.end(),
                             [&](int32_t v) { return graph.nodes[v].band != band; });
    std::reverse(first, last);
  }
}

}  // namespace

std::vector<size_t> AlignRows(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                              const LayerOrder& order, const BandRows& rows) {
  std::vector<std::vector<int32_t>> left(graph.nodes.size());
  for (const PlanEdge& segment : segments) {
    if (graph.nodes[segment.from].band == graph.nodes[segment.to].band) {
      left[segment.to].push_back(segment.from);
    }
  }
  std::vector<size_t> slot(graph.nodes.size(), 0);
  for (const auto& layer : order) {
    for (size_t first = 0; first < layer.size();) {
      const int16_t band = graph.nodes[layer[first]].band;
      size_t last = first;
      while (last < layer.size() && graph.nodes[layer[last]].band == band) ++last;
      const size_t capacity = rows.at(band).size();
      size_t next = 0;
      for (size_t i = first; i < last; ++i) {
        const std::vector<int32_t>& from = left[layer[i]];
        size_t want = next;
        if (!from.empty()) {
          std::vector<size_t> at;
          for (int32_t u : from) at.push_back(slot[u]);
          std::sort(at.begin(), at.end());
          want = std::max(next, at[(at.size() - 1) / 2]);
        }
        slot[layer[i]] = std::min(want, capacity - (last - i));
        next = slot[layer[i]] + 1;
      }
      first = last;
    }
  }
  return slot;
}


std::vector<size_t> TurnBandsForLoops(const PlanGraph& graph,
                                      const std::vector<PlanEdge>& segments,
                                      const std::vector<bool>& loop_returns,
                                      const BandRows& rows, LayerOrder& order) {
  std::vector<size_t> slot = AlignRows(graph, segments, order, rows);
  if (std::find(loop_returns.begin(), loop_returns.end(), true) == loop_returns.end()) {
    return slot;
  }
  auto cost = [&](const LayerOrder& o, const std::vector<size_t>& s) {
    return CountCrossings(graph, segments, o) + LoopLineCrossings(graph, segments, loop_returns, s);
  };
  int64_t fewest = cost(order, slot);
  for (const auto& [band, band_rows] : rows) {
    if (fewest == 0) break;
    LayerOrder turned = order;
    TurnBand(graph, band, turned);
    std::vector<size_t> turned_slot = AlignRows(graph, segments, turned, rows);
    const int64_t crossings = cost(turned, turned_slot);
    if (crossings < fewest) {
      fewest = crossings;
      order = std::move(turned);
      slot = std::move(turned_slot);
    }
  }
  return slot;
}

}  // namespace kovdgm
