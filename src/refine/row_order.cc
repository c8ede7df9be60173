// Barycentre sweeps and neighbour exchange over the layers of a plan.
#include "refine/row_order.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

namespace kovdgm {
namespace {

// Sweeps down and up the layers at most this often; the best order met
// is kept.
constexpr int kSweeps = 16;
// Rounds of neighbour exchange at most; each removes crossings, so the
// rounds end once none does.
constexpr int kExchangeRounds = 24;

struct Neighbours {
  std::vector<std::vector<int32_t>> left;   // in the layer before
  std::vector<std::vector<int32_t>> right;  // in the layer after
};

// Files each segment under both its ends, so that a sweep in either direction finds the neighbours
// it sorts by.
Neighbours NeighboursOf(const PlanGraph& graph, const std::vector<PlanEdge>& segments) {
  Neighbours neighbours{std::vector<std::vector<int32_t>>(graph.nodes.size()),
                        std::vector<std::vector<int32_t>>(graph.nodes.size())};
  for (const PlanEdge& segment : segments) {
    neighbours.right[segment.from].push_back(segment.to);
    neighbours.left[segment.to].push_back(segment.from);
  }
  return neighbours;
}

// Per node: whether it is the node of the lowest path rank of its layer and
// band, the one that stands first in its band. None without ranks.
std::vector<bool> PinnedFirst(const PlanGraph& graph, const std::vector<int32_t>& path_rank) {
  std::vector<bool> pinned(graph.nodes.size(), false);
  // Ranks must cover the slot nodes too, so they have to be worked out after SplitLongFlows. An
  // empty or shorter list pins nothing.
  if (path_rank.size() != graph.nodes.size()) return pinned;
  std::map<std::pair<int32_t, Coord>, int32_t> first;  // (layer, band) -> node
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    const auto key = std::pair(graph.nodes[v].layer, graph.nodes[v].band);
    auto [at, added] = first.emplace(key, static_cast<int32_t>(v));
    // On equal ranks the node with the lower index stays, so each layer and band has exactly one
    // pinned node.
    if (!added && path_rank[v] < path_rank[at->second]) at->second = static_cast<int32_t>(v);
  }
  for (const auto& [key, v] : first) pinned[v] = true;
  return pinned;
}

// Layers index the result directly, so every node's layer must lie between 0 and `layer_count`.
LayerOrder StartingOrder(const PlanGraph& graph, const std::vector<bool>& pinned,
                         int32_t layer_count) {
  LayerOrder order(static_cast<size_t>(layer_count) + 1);
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    order[graph.nodes[v].layer].push_back(static_cast<int32_t>(v));
  }
  for (auto& layer : order) {
    std::stable_sort(layer.begin(), layer.end(), [&](int32_t a, int32_t b) {
      const PlanNode& x = graph.nodes[a];
      const PlanNode& y = graph.nodes[b];
      // False sorts before true, so the pinned node comes ahead of its band whatever its row.
      const bool later_a = !pinned[a], later_b = !pinned[b];
      return std::tie(x.band, later_a, x.row, x.column) <
             std::tie(y.band, later_b, y.row, y.column);
    });
  }
  return order;
}

// The place of each node within its layer, counted through all bands from 0. It is a copy: after a
// layer is reordered, Take must run again before its positions are read.
class Positions {
 public:
  explicit Positions(size_t nodes) : position_(nodes, 0) {}
  void Take(const std::vector<int32_t>& layer) {
    for (size_t i = 0; i < layer.size(); ++i) position_[layer[i]] = static_cast<int32_t>(i);
  }
  void TakeAll(const LayerOrder& order) {
    for (const auto& layer : order) Take(layer);
  }
  int32_t operator[](int32_t node) const { return position_[node]; }

 private:
  std::vector<int32_t> position_;
};

// Sorts one layer's nodes within their bands by the mean position of their
// neighbours on one side; a node with none keeps its own position as key.
// A pinned node stays first in its band.
void SortLayer(const PlanGraph& graph, const std::vector<bool>& pinned,
               const std::vector<std::vector<int32_t>>& side, const Positions& positions,
               std::vector<int32_t>& layer) {
  std::vector<std::pair<double, int32_t>> keyed;
  for (int32_t v : layer) {
    double key = positions[v];
    if (!side[v].empty()) {
      double sum = 0;
      for (int32_t n : side[v]) sum += positions[n];
      // Neighbours at positions 1 and 4 give the key 2.5, which puts the node below one whose only
      // neighbour is at 2.
      key = sum / static_cast<double>(side[v].size());
    }
    keyed.emplace_back(key, v);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) -> bool {
    const Coord band_a = graph.nodes[a.second].band;
    const Coord band_b = graph.nodes[b.second].band;
    if (band_a != band_b) return band_a < band_b;
    // A band has one pinned node per layer, so this never has to order two of them.
    if (pinned[a.second] != pinned[b.second]) return pinned[a.second];
    return a.first < b.first;
  });
  for (size_t i = 0; i < layer.size(); ++i) layer[i] = keyed[i].second;
}

// Down visits layers 2 to the last and sorts by left neighbours; up visits the last but one to 1
// and sorts by right neighbours. With four layers that is 2, 3, 4 and then 3, 2, 1. The layer a
// sweep starts from stays as it is.
void Sweep(const PlanGraph& graph, const std::vector<bool>& pinned, const Neighbours& neighbours,
           bool down, LayerOrder& order, Positions& positions) {
  const int32_t count = static_cast<int32_t>(order.size()) - 1;
  for (int32_t step = 2; step <= count; ++step) {
    const int32_t layer = down ? step : count + 1 - step;
    SortLayer(graph, pinned, down ? neighbours.left : neighbours.right, positions,
              order[layer]);
    // The next layer is sorted by the order just made here, so the positions must be renewed
    // before moving on.
    positions.Take(order[layer]);
  }
}

// Crossings among the segments of two nodes of one layer when `upper`
// stands above `lower`.
int32_t PairCrossings(const Neighbours& neighbours, const Positions& positions,
                      int32_t upper, int32_t lower) {
  int32_t crossings = 0;
  for (const auto* side : {&neighbours.left, &neighbours.right}) {
    for (int32_t x : (*side)[upper]) {
      // A neighbour shared by both nodes has equal positions and counts as no crossing. With the
      // upper node's neighbour at 3 and the lower node's at 1 and 3, there is one crossing.
      for (int32_t y : (*side)[lower]) crossings += positions[x] > positions[y];
    }
  }
  return crossings;
}

// Swapping two adjacent nodes changes only the crossings between their own segments, so comparing
// the pair both ways is enough to know that the total falls.
void ExchangeNeighbours(const PlanGraph& graph, const std::vector<bool>& pinned,
                        const Neighbours& neighbours, LayerOrder& order, Positions& positions) {
  for (int round = 0; round < kExchangeRounds; ++round) {
    bool changed = false;
    for (auto& layer : order) {
      for (size_t i = 0; i + 1 < layer.size(); ++i) {
        const int32_t a = layer[i];
        const int32_t b = layer[i + 1];
        if (graph.nodes[a].band != graph.nodes[b].band || pinned[a] || pinned[b]) continue;
        // Strictly fewer: a swap on equal counts could be undone in the next round and keep the
        // rounds going for nothing.
        if (PairCrossings(neighbours, positions, b, a) <
            PairCrossings(neighbours, positions, a, b)) {
          std::swap(layer[i], layer[i + 1]);
          // The pairs still to come, here and in the layers beside, are counted from these
          // positions.
          positions.Take(layer);
          changed = true;
        }
      }
    }
    if (!changed) return;
  }
}

// The order of fewest crossings met over the sweeps, then neighbours
// exchanged; pinned nodes keep the top of their bands.
LayerOrder OrderWith(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                     const Neighbours& neighbours, const std::vector<bool>& pinned,
                     int32_t layer_count) {
  LayerOrder order = StartingOrder(graph, pinned, layer_count);
  Positions positions(graph.nodes.size());
  positions.TakeAll(order);
  LayerOrder best = order;
  int64_t fewest = CountCrossings(graph, segments, order);
  for (int sweep = 0; sweep < kSweeps && fewest > 0; ++sweep) {
    // Each sweep goes on from the last order even when that was worse than the best, so the search
    // can pass through a worse order to a better one.
    Sweep(graph, pinned, neighbours, sweep % 2 == 0, order, positions);
    const int64_t crossings = CountCrossings(graph, segments, order);
    if (crossings < fewest) {
      fewest = crossings;
      best = order;
    }
  }
  // The positions still describe the last sweep's order, which need not be the best one; without
  // this the exchange would count crossings of the wrong order.
  positions.TakeAll(best);
  ExchangeNeighbours(graph, pinned, neighbours, best, positions);
  return best;
}

}  // namespace

// Needs final layers, with every kept flow leading to a later one, and one entry of `loop_returns`
// per flow. A flow from layer 2 to layer 5 gets slots in layers 3 and 4 and becomes three
// segments. The flows themselves are left unchanged.
std::vector<PlanEdge> SplitLongFlows(PlanGraph& graph,
                                     const std::vector<bool>& loop_returns) {
  std::vector<PlanEdge> segments;
  for (size_t f = 0; f < graph.flows.size(); ++f) {
    if (loop_returns[f]) continue;
    const PlanEdge flow = graph.flows[f];
    // A copy, because adding slots below can move the node storage and would leave a reference
    // dangling.
    const PlanNode origin = graph.nodes[flow.from];
    int32_t previous = flow.from;
    for (int32_t layer = origin.layer + 1; layer < graph.nodes[flow.to].layer; ++layer) {
      // The empty id marks a slot. The origin's row and column let it start out beside the
      // origin's row in the first order.
      graph.nodes.push_back(PlanNode{"", origin.band, origin.row, origin.column, layer});
      const int32_t slot = static_cast<int32_t>(graph.nodes.size()) - 1;
      segments.push_back(PlanEdge{previous, slot});
      previous = slot;
    }
    segments.push_back(PlanEdge{previous, flow.to});
  }
  return segments;
}

// Works from the given order alone, so it can judge any order whatever positions a caller holds.
// It compares every two segments of a gap between layers, so the cost grows with the square of
// their number.
int64_t CountCrossings(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                       const LayerOrder& order) {
  Positions positions(graph.nodes.size());
  positions.TakeAll(order);
  std::vector<std::vector<std::pair<int32_t, int32_t>>> between(order.size());
  for (const PlanEdge& segment : segments) {
    // Filed under the left end's layer, which names the gap only because segments join adjacent
    // layers.
    between[graph.nodes[segment.from].layer].emplace_back(positions[segment.from],
                                                          positions[segment.to]);
  }
  int64_t crossings = 0;
  for (const auto& pairs : between) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      for (size_t j = i + 1; j < pairs.size(); ++j) {
        const auto [a1, b1] = pairs[i];
        const auto [a2, b2] = pairs[j];
        // Both comparisons are strict, so segments that share an end do not cross: (1, 3) and (2,
        // 1) count as one, (1, 3) and (1, 1) as none.
        crossings += (a1 < a2 && b1 > b2) || (a1 > a2 && b1 < b2);
      }
    }
  }
  return crossings;
}

// Call it after SplitLongFlows on the same graph: the slots must already be nodes, so that long
// flows take part in the order and the segments' indices are valid.
LayerOrder OrderRows(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                     int32_t layer_count, const std::vector<int32_t>& path_rank) {
  return OrderWith(graph, segments, NeighboursOf(graph, segments), PinnedFirst(graph, path_rank),
                   layer_count);
}

}  // namespace kovdgm
