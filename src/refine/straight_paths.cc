// Paths by repeated longest walks over the nodes not yet taken.
#include "refine/straight_paths.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

namespace kovdgm {
namespace {

// True when the steps put `a` higher than `b`, or as high and further left.
bool PlacedBefore(const PlanGraph& graph, int32_t a, int32_t b) {
  const PlanNode& x = graph.nodes[a];
  const PlanNode& y = graph.nodes[b];
  return std::tie(x.row, x.column, a) < std::tie(y.row, y.column, b);
}

// 1 for a node that makes a way longer after its layer, else 0.
int32_t Counted(const PlanGraph& graph, int32_t v, PathWays ways) {
  return ways == PathWays::kMostSymbols && !graph.nodes[v].id.empty() ? 1 : 0;
}

// How long the longest way on from a node is: the layers it passes, then
// the symbols on it (a long flow's slots are none).
using Length = std::pair<int32_t, int32_t>;

// The longest way on from each node over the nodes not taken ((0, 0) for a
// taken node), the nodes visited right to left.
void Heights(const PlanGraph& graph, PathWays ways, const std::vector<std::vector<int32_t>>& next,
             const std::vector<int32_t>& right_to_left, const std::vector<int32_t>& rank,
             std::vector<Length>& height) {
  for (int32_t v : right_to_left) {
    height[v] = {0, 0};
    if (rank[v] >= 0) continue;
    Length longest{0, 0};
    for (int32_t w : next[v]) longest = std::max(longest, height[w]);
    height[v] = {longest.first + 1, longest.second + Counted(graph, v, ways)};
  }
}

bool IsNext(const PlanGraph& graph, PathWays ways, const Length& from, const Length& to,
            int32_t v) {
  return to.first == from.first - 1 && to.second == from.second - Counted(graph, v, ways);
}

}  // namespace

StraightPaths FindStraightPaths(const PlanGraph& graph, const std::vector<PlanEdge>& segments,
                                PathWays ways) {
  const size_t n = graph.nodes.size();
  std::vector<std::vector<int32_t>> next(n);
  for (const PlanEdge& segment : segments) {
    if (graph.nodes[segment.from].band == graph.nodes[segment.to].band) {
      next[segment.from].push_back(segment.to);
    }
  }
  std::vector<int32_t> right_to_left(n);
  std::iota(right_to_left.begin(), right_to_left.end(), 0);
  std::stable_sort(right_to_left.begin(), right_to_left.end(), [&](int32_t a, int32_t b) {
    return graph.nodes[a].layer > graph.nodes[b].layer;
  });
  StraightPaths paths{std::vector<int32_t>(n, -1), std::vector<int32_t>(n, -1)};
  std::vector<Length> height(n);
  for (int32_t path = 0; static_cast<size_t>(path) < n; ++path) {
    Heights(graph, ways, next, right_to_left, paths.rank, height);
    int32_t first = -1;
    for (int32_t v = 0; static_cast<size_t>(v) < n; ++v) {
      if (height[v].first == 0) continue;
      if (first < 0 || height[v] > height[first] ||
          (height[v] == height[first] && PlacedBefore(graph, v, first))) {
        first = v;
      }
    }
    if (first < 0) break;
    for (int32_t v = first; v >= 0;) {
      paths.rank[v] = path;
      int32_t on = -1;
      for (int32_t w : next[v]) {
        if (paths.rank[w] >= 0 || !IsNext(graph, ways, height[v], height[w], v)) continue;
        if (on < 0 || PlacedBefore(graph, w, on)) on = w;
      }
      if (on >= 0) paths.leader[on] = v;
      v = on;
    }
  }
  return paths;
}

}  // namespace kovdgm
