// Loop returns by a depth-first walk, then longest-path layers over the rest.
#include "refine/flow_columns.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace kovdgm {
namespace {

// Flows are held as indices into the flows of the graph this was built from, so an Adjacency must
// not be used with another graph: KeptFlows numbers its flows afresh.
struct Adjacency {
  std::vector<std::vector<int32_t>> out;  // flow indices leaving each node
  std::vector<std::vector<int32_t>> in;   // flow indices entering each node
};

// With `skip` null every flow is taken; otherwise it needs one entry per flow. Parallel flows are
// listed once each, and a flow from a node to itself stands in both of that node's lists.
Adjacency AdjacencyOf(const PlanGraph& graph, const std::vector<bool>* skip) {
  Adjacency adjacency{std::vector<std::vector<int32_t>>(graph.nodes.size()),
                      std::vector<std::vector<int32_t>>(graph.nodes.size())};
  for (size_t f = 0; f < graph.flows.size(); ++f) {
    if (skip != nullptr && (*skip)[f]) continue;
    adjacency.out[graph.flows[f].from].push_back(static_cast<int32_t>(f));
    adjacency.in[graph.flows[f].to].push_back(static_cast<int32_t>(f));
  }
  return adjacency;
}

// Node indices by the cell the steps gave them: column, then row.
std::vector<int32_t> PlacementOrder(const PlanGraph& graph) {
  std::vector<int32_t> order(graph.nodes.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps nodes that share a cell in index order, so the result is the same on every
  // run.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const PlanNode& x = graph.nodes[a];
    const PlanNode& y = graph.nodes[b];
    return std::pair(x.column, x.row) < std::pair(y.column, y.row);
  });
  return order;
}

// Nodes in an order where every kept flow runs forward; ties go by the
// placement order.
std::vector<int32_t> TopologicalOrder(const PlanGraph& graph,
                                      const Adjacency& adjacency) {
  std::vector<int32_t> rank(graph.nodes.size());
  const std::vector<int32_t> placement = PlacementOrder(graph);
  for (size_t i = 0; i < placement.size(); ++i) rank[placement[i]] = static_cast<int32_t>(i);
  // Counts entering flows, not distinct predecessors; two parallel flows add two and are taken off
  // one by one below.
  std::vector<size_t> waiting(graph.nodes.size());
  std::map<int32_t, int32_t> ready;  // rank -> node
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    waiting[v] = adjacency.in[v].size();
    if (waiting[v] == 0) ready.emplace(rank[v], static_cast<int32_t>(v));
  }
  std::vector<int32_t> order;
  while (!ready.empty()) {
    const int32_t v = ready.begin()->second;
    ready.erase(ready.begin());
    order.push_back(v);
    for (int32_t f : adjacency.out[v]) {
      const int32_t w = graph.flows[f].to;
      if (--waiting[w] == 0) ready.emplace(rank[w], w);
    }
  }
  // Nodes on a cycle never get down to zero and would be missing here, so the flows must already
  // be free of loops.
  return order;
}

// Nodes that only a chain from a node no flow enters leads to: they can
// move right along with their successor without stretching another flow.
std::vector<bool> FreeHeads(const PlanGraph& graph, const Adjacency& adjacency,
                            const std::vector<int32_t>& order) {
  std::vector<bool> free(graph.nodes.size(), false);
  for (int32_t v : order) {
    bool all = true;
    // The topological order has settled free[u] before v is looked at. A node without entering
    // flows skips this loop and starts a chain.
    for (int32_t f : adjacency.in[v]) {
      const int32_t u = graph.flows[f].from;
      all = all && free[u] && adjacency.out[u].size() == 1;
    }
    // A node with no leaving flow has no successor to move towards, so it is not free.
    free[v] = all && !adjacency.out[v].empty();
  }
  return free;
}

// Layer 0 means not yet placed. The associations are gone through once, in their order, so a
// partner placed by an earlier association can pass its layer on to a later one.
void PlaceUnconnected(PlanGraph& graph) {
  for (const PlanEdge& association : graph.associations) {
    for (auto [node, partner] : {std::pair(association.from, association.to),
                                 std::pair(association.to, association.from)}) {
      if (graph.nodes[node].layer == 0 && graph.nodes[partner].layer != 0) {
        graph.nodes[node].layer = graph.nodes[partner].layer;
      }
    }
  }
  for (size_t v = 0; v < graph.nodes.size(); ++v) {
    if (graph.nodes[v].layer == 0) graph.nodes[v].layer = graph.nodes[v].column;
  }
}

// Also true when `from` equals `to`, which keeps a message from a node to itself out of the
// layers.
bool Reaches(const std::vector<std::vector<int32_t>>& out, int32_t from, int32_t to) {
  std::vector<bool> seen(out.size(), false);
  std::vector<int32_t> stack = {from};
  seen[from] = true;
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    if (v == to) return true;
    for (int32_t w : out[v]) {
      if (!seen[w]) {
        seen[w] = true;
        stack.push_back(w);
      }
    }
  }
  return false;
}

// The flows the layers follow: the sequence flows that close no loop, and
// (with `messages`) the message flows into nodes that no such flow enters
// (a pool's message start), each in turn unless its destination already
// leads to its origin.
PlanGraph KeptFlows(const PlanGraph& graph, const std::vector<bool>& loop_returns,
                    bool messages) {
  // The nodes keep their indices, which lets AssignFlowLayers copy the layers back one to one;
  // only the flows are renumbered.
  PlanGraph kept{graph.nodes, {}, graph.associations, {}};
  std::vector<std::vector<int32_t>> out(graph.nodes.size());
  for (size_t f = 0; f < graph.flows.size(); ++f) {
    if (loop_returns[f]) continue;
    kept.flows.push_back(graph.flows[f]);
    out[graph.flows[f].from].push_back(graph.flows[f].to);
  }
  // Not updated as messages are added, so several messages may enter the same start node, which
  // then lies after the furthest sender.
  std::vector<bool> entered(graph.nodes.size(), false);
  for (const PlanEdge& flow : kept.flows) entered[flow.to] = true;
  for (const PlanEdge& message : graph.messages) {
    if (!messages) break;
    if (entered[message.to] || Reaches(out, message.to, message.from)) continue;
    kept.flows.push_back(message);
    // Later messages must see this one: after a to b is taken, b to a is refused because a now
    // reaches b.
    out[message.from].push_back(message.to);
  }
  return kept;
}

}  // namespace

int32_t CloseUpLayers(PlanGraph& graph) {
  std::map<int32_t, int32_t> used;
  for (const PlanNode& node : graph.nodes) used.emplace(node.layer, 0);
  int32_t next = 0;
  // The map runs in ascending layer order, so layers 1, 3 and 7 become 1, 2 and 3.
  for (auto& [layer, renumbered] : used) renumbered = ++next;
  for (PlanNode& node : graph.nodes) node.layer = used[node.layer];
  return next;
}

std::vector<bool> FindLoopReturns(const PlanGraph& graph) {
  const size_t n = graph.nodes.size();
  std::vector<int32_t> rank(n);
  const std::vector<int32_t> placement = PlacementOrder(graph);
  for (size_t i = 0; i < n; ++i) rank[placement[i]] = static_cast<int32_t>(i);
  Adjacency adjacency = AdjacencyOf(graph, nullptr);
  for (auto& flows : adjacency.out) {
    std::stable_sort(flows.begin(), flows.end(), [&](int32_t a, int32_t b) {
      return rank[graph.flows[a].to] < rank[graph.flows[b].to];
    });
  }
  std::vector<int32_t> roots;
  for (int32_t v : placement) {
    if (adjacency.in[v].empty()) roots.push_back(v);
  }
  // Repeats the roots harmlessly, since nodes already walked are passed over; it is needed for
  // cycles that no flow enters from outside.
  roots.insert(roots.end(), placement.begin(), placement.end());

  enum : uint8_t { kNew, kOnPath, kDone };
  std::vector<uint8_t> state(n, kNew);
  std::vector<bool> loop_returns(graph.flows.size(), false);
  // The walk's path: a node and how many of its flows it has followed.
  std::vector<std::pair<int32_t, size_t>> path;
  for (int32_t root : roots) {
    if (state[root] != kNew) continue;
    state[root] = kOnPath;
    path.emplace_back(root, 0);
    while (!path.empty()) {
      // These references point into `path`, so `next` is advanced before emplace_back, which may
      // move the elements, and neither is used after it.
      auto& [v, next] = path.back();
      if (next == adjacency.out[v].size()) {
        state[v] = kDone;
        path.pop_back();
        continue;
      }
      const int32_t f = adjacency.out[v][next++];
      const int32_t w = graph.flows[f].to;
      // This includes a flow from a node to itself. A flow to a finished node closes no loop, as
      // everything reachable from there was walked without meeting an open path back to v.
      if (state[w] == kOnPath) {
        loop_returns[f] = true;
      } else if (state[w] == kNew) {
        state[w] = kOnPath;
        path.emplace_back(w, 0);
      }
    }
  }
  return loop_returns;
}

int32_t AssignFlowLayers(PlanGraph& given, const std::vector<bool>& loop_returns,
                         bool message_starts_after_senders) {
  PlanGraph graph = KeptFlows(given, loop_returns, message_starts_after_senders);
  const Adjacency adjacency = AdjacencyOf(graph, nullptr);
  const std::vector<int32_t> order = TopologicalOrder(graph, adjacency);
  for (PlanNode& node : graph.nodes) node.layer = 0;
  // A node that no kept flow touches waits for PlaceUnconnected.
  for (int32_t v : order) {
    if (adjacency.in[v].empty() && adjacency.out[v].empty()) continue;
    int32_t layer = 1;
    for (int32_t f : adjacency.in[v]) {
      layer = std::max(layer, graph.nodes[graph.flows[f].from].layer + 1);
    }
    graph.nodes[v].layer = layer;
  }
  const std::vector<bool> free = FreeHeads(graph, adjacency, order);
  // Runs backwards so that successors have settled first: in a chain a, b, j with j on layer 5, b
  // moves from 2 to 4 and then a from 1 to 3.
  for (auto v = order.rbegin(); v != order.rend(); ++v) {
    if (!free[*v]) continue;
    int32_t nearest = INT32_MAX;
    for (int32_t f : adjacency.out[*v]) {
      nearest = std::min(nearest, graph.nodes[graph.flows[f].to].layer);
    }
    // Free nodes have a leaving flow, so `nearest` is a real layer here; the maximum keeps a node
    // from moving left.
    graph.nodes[*v].layer = std::max(graph.nodes[*v].layer, nearest - 1);
  }
  PlaceUnconnected(graph);
  // Must come last, as moved heads and nodes placed by their column can leave gaps.
  const int32_t layer_count = CloseUpLayers(graph);
  for (size_t v = 0; v < given.nodes.size(); ++v) given.nodes[v].layer = graph.nodes[v].layer;
  return layer_count;
}

}  // namespace kovdgm
