// Step 3: the next thread to lay out, the longest of 100 random walks from
// the start symbols, tagged with lane numbers where the diagram has lanes.
#include "threads/step3_find_longest_process_thread.h"

#include <cmath>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/first_text_index.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "core/text_hash.h"
#include "threads/thread_text.h"

namespace kovdgm {
namespace {

constexpr int kWalksPerSearch = 100;

// Int(count × r) for a fresh r: a 0-based choice among `count`. The error
// names what was chosen: `what` followed by `of`.
Coord Pick(RandomSource& random, Coord count, std::string_view what,
             std::string_view of = {}) {
  double r = random.Next();
  if (!(r >= 0.0 && r < 1.0)) {
    ThrowIndexOutOfRange("random number " + std::to_string(r) +
                         " lies outside [0, 1) when choosing " +
                         std::string(what) + std::string(of));
  }
  double index = std::floor(count * r);
  // count × r can round up to count itself when r is just below 1.
  return static_cast<Coord>(index < count ? index : count - 1);
}

template <typename Table>
void RequireTableSize(const Table& table, Coord size,
                      std::string_view name) {
  if (size < 0 || table.size() < static_cast<size_t>(size)) {
    ThrowInvalidArgument(std::string(name) + " table holds " +
                         std::to_string(table.size()) +
                         " entries, fewer than " + std::to_string(size));
  }
}

// The connections seen from their origins: the out-degree of each distinct
// origin and its destinations in ConnectionList order. Every id of the
// tables and of the start symbols is numbered once (equal texts, equal
// numbers), so that the walks compare and look up numbers, not texts.
class WalkGraph {
 public:
  WalkGraph(const TextList& StartSymbolList, Coord n,
            const TextViews& origins, const TextViews& destinations,
            Coord d, const TextViews& distinct_origins,
            const std::vector<Coord>& out_degrees) {
    node_of_.reserve(2 * static_cast<size_t>(n) + StartSymbolList.size());
    std::vector<int32_t> origin_nodes(n), destination_nodes(n);
    for (Coord i = 0; i < n; ++i) {
      origin_nodes[i] = Number(origins[i]);
      destination_nodes[i] = Number(destinations[i]);
    }
    std::vector<int32_t> distinct_nodes(d);
    for (Coord j = 0; j < d; ++j) distinct_nodes[j] = Number(distinct_origins[j]);
    for (const std::string& start : StartSymbolList) {
      start_nodes_.push_back(Number(start));
    }
    // Destinations of all nodes in one table, each node's in ConnectionList
    // order from first_[node] on.
    first_.assign(texts_.size() + 1, 0);
    for (int32_t origin : origin_nodes) ++first_[origin + 1];
    for (size_t node = 0; node < texts_.size(); ++node) {
      first_[node + 1] += first_[node];
    }
    targets_.resize(n);
    std::vector<int32_t> filled(first_.begin(), first_.end() - 1);
    for (Coord i = 0; i < n; ++i) {
      targets_[filled[origin_nodes[i]]++] = destination_nodes[i];
    }
    out_degree_.assign(texts_.size(), 0);
    for (Coord j = 0; j < d; ++j) {
      const int32_t node = distinct_nodes[j];
      size_t available = first_[node + 1] - first_[node];
      if (out_degrees[j] < 1 || static_cast<size_t>(out_degrees[j]) > available) {
        ThrowInvalidArgument("out-degree " + std::to_string(out_degrees[j]) +
                             " of origin \"" + std::string(distinct_origins[j]) +
                             "\" does not match its " +
                             std::to_string(available) + " connections");
      }
      // The first entry of an origin decides (valid degrees are never 0).
      if (out_degree_[node] == 0) out_degree_[node] = out_degrees[j];
    }
  }

  size_t NodeCount() const { return texts_.size(); }
  std::string_view Text(int32_t node) const { return texts_[node]; }
  // The node of entry `i` of StartSymbolList.
  int32_t StartNode(Coord i) const { return start_nodes_[i]; }

  // 0 when the node is no distinct origin: the walk ends there.
  Coord OutDegree(int32_t node) const { return out_degree_[node]; }

  // The destination of the b-th connection (from 1) whose origin is `node`.
  int32_t Destination(int32_t node, Coord b) const {
    return targets_[first_[node] + b - 1];
  }

 private:
  int32_t Number(std::string_view id) {
    auto [found, added] =
        node_of_.try_emplace(id, static_cast<int32_t>(texts_.size()));
    if (added) texts_.push_back(id);
    return found->second;
  }

  // The numbering's entries come from one arena that goes with the graph:
  // a walk search numbers every id anew, and a thousand small allocations
  // and frees per search would cost more than the lookups.
  std::pmr::monotonic_buffer_resource arena_;
  std::pmr::unordered_map<std::string_view, int32_t, TextHash> node_of_{
      &arena_};
  std::vector<std::string_view> texts_;
  std::vector<Coord> out_degree_;
  std::vector<int32_t> first_;
  std::vector<int32_t> targets_;
  std::vector<int32_t> start_nodes_;
};

// One walk as it goes: its nodes and the length of its thread text
// ("|a|b|"). Whether the path already holds "|next|": while no id holds a
// bar, that is exactly whether next is one of its nodes, which a mark per
// node answers; otherwise the text itself is searched.
class WalkPath {
 public:
  WalkPath(const WalkGraph& graph, bool plain_ids)
      : graph_(graph), plain_ids_(plain_ids), mark_(graph.NodeCount(), 0) {}

  void Start(int32_t node) {
    ++walk_;
    nodes_.clear();
    text_.assign(1, '|');
    length_ = 1;
    Append(node);
  }
  bool Holds(int32_t node) const {
    if (plain_ids_) return mark_[node] == walk_;
    std::string entry = "|";
    entry.append(graph_.Text(node)).push_back('|');
    return text_.find(entry) != std::string::npos;
  }
  void Append(int32_t node) {
    std::string_view id = graph_.Text(node);
    RequireThreadRoom(length_, id);
    length_ += id.size() + 1;
    nodes_.push_back(node);
    if (plain_ids_) {
      mark_[node] = walk_;
    } else {
      AppendThreadEntry(text_, id);
    }
  }
  size_t TextLength() const { return length_; }
  const std::vector<int32_t>& Nodes() const { return nodes_; }

 private:
  const WalkGraph& graph_;
  bool plain_ids_;
  std::vector<uint32_t> mark_;
  uint32_t walk_ = 0;
  std::vector<int32_t> nodes_;
  std::string text_;
  size_t length_ = 0;
};

template <typename Table>
bool HoldsNoBar(const Table& list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (list[i].find('|') != std::string::npos) return false;
  }
  return true;
}

void Walk(const TextList& StartSymbolList, const WalkGraph& graph,
          RandomSource& random, WalkPath& path) {
  Coord starts = EntryCount(StartSymbolList);
  Coord start = starts == 1 ? 0 : Pick(random, starts, "a start symbol");
  int32_t current = graph.StartNode(start);
  path.Start(current);
  for (Coord g = graph.OutDegree(current); g > 0;
       g = graph.OutDegree(current)) {
    Coord b = g == 1 ? 1
                       : Pick(random, g, "a connection of ",
                              graph.Text(current)) +
                             1;
    int32_t next = graph.Destination(current, b);
    // A thread never visits a symbol twice.
    if (path.Holds(next)) break;
    path.Append(next);
    current = next;
  }
}

// The thread's last symbol: the text between the last two bars.
std::string LastSymbol(const std::string& threadText) {
  size_t end = threadText.size() - 1;
  size_t bar = end == 0 ? std::string::npos : threadText.rfind('|', end - 1);
  if (bar == std::string::npos) return std::string();
  return threadText.substr(bar + 1, end - bar - 1);
}

Coord BarsAfterFirstCharacter(const std::string& text) {
  int32_t bars = 0;
  for (size_t i = 1; i < text.size(); ++i) bars += text[i] == '|';
  return Checked16(bars, "thread entry count");
}

}  // namespace

Coord FindLongestProcessThread(const TextList& ConnectionList,
                                 const TextList& StartSymbolList,
                                 bool hasLanes, const TextList& SwimlaneList,
                                 const AffiliatedSymbolLists& affiliated,
                                 RandomSource& random,
                                 std::string& threadText) {
  if (ConnectionList.empty()) {
    ThrowInvalidArgument("no connection left to trace a thread along");
  }
  Coord n = Checked16(static_cast<int64_t>(ConnectionList.size()),
                        "ConnectionList entry count");
  // 1. Origins and destinations, one per connection record.
  TextViews origins(n), destinations(n);
  std::string_view connection_id;
  for (Coord i = 0; i < n; ++i) {
    SplitThreeFields(ConnectionList[i], connection_id, origins[i],
                     destinations[i]);
  }
  // 2, 3. Distinct origins in the order of first appearance, out-degrees.
  TextViews ids;
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::unordered_map<std::string_view, size_t, TextHash> position(&arena);
  position.reserve(n);
  std::vector<Coord> out_degrees;
  for (std::string_view origin : origins) {
    auto [found, added] = position.try_emplace(origin, ids.size());
    if (added) {
      ids.push_back(origin);
      out_degrees.push_back(0);
    }
    ++out_degrees[found->second];
  }
  Coord d = static_cast<Coord>(ids.size());  // as EntryCount counts
  threadText = TraceRandomThreads(StartSymbolList, n, origins, destinations, d,
                                  ids, out_degrees, random);
  if (hasLanes) {
    // Every thread symbol but the last is an origin; the last gets entry d+1.
    const std::string last = LastSymbol(threadText);
    ids.push_back(last);
    Add16(d, 1, "thread symbol count");
    // Only the table's ids that the thread holds can tag an entry; the rest
    // are left out, in table order, before their lanes are looked up.
    std::unordered_set<std::string_view, TextHash> in_thread;
    for (std::string_view entry : ThreadEntries(threadText)) {
      in_thread.insert(entry);
    }
    TextList thread_ids;
    for (std::string_view id : ids) {
      if (in_thread.count(id) != 0) thread_ids.emplace_back(id);
    }
    Coord count = EntryCount(thread_ids);
    TextList lanes;
    LookUpSymbolLanes(affiliated, count, thread_ids, lanes);
    threadText = TagThreadWithLaneNumbers(SwimlaneList, threadText, count,
                                          thread_ids, lanes);
  }
  return BarsAfterFirstCharacter(threadText);
}

std::string TraceRandomThreads(const TextList& StartSymbolList, Coord n,
                               const TextViews& origins,
                               const TextViews& destinations, Coord d,
                               const TextViews& distinct_origins,
                               const std::vector<Coord>& out_degrees,
                               RandomSource& random) {
  if (StartSymbolList.empty()) {
    ThrowInvalidArgument("no start symbol left to trace a thread from");
  }
  RequireTableSize(origins, n, "origins");
  RequireTableSize(destinations, n, "destinations");
  RequireTableSize(distinct_origins, d, "distinct origins");
  if (out_degrees.size() < static_cast<size_t>(d)) {
    ThrowInvalidArgument("out-degree table holds fewer than " +
                         std::to_string(d) + " entries");
  }
  WalkGraph graph(StartSymbolList, n, origins, destinations, d,
                  distinct_origins, out_degrees);
  bool plain_ids = HoldsNoBar(StartSymbolList, StartSymbolList.size()) &&
                   HoldsNoBar(destinations, n);
  random.Reseed();
  WalkPath path(graph, plain_ids);
  std::vector<int32_t> best;
  size_t best_length = 0;
  for (int walk = 0; walk < kWalksPerSearch; ++walk) {
    Walk(StartSymbolList, graph, random, path);
    // Only a strictly longer text replaces the best: the first found stays.
    if (path.TextLength() > best_length) {
      best = path.Nodes();
      best_length = path.TextLength();
    }
  }
  std::string text = "|";
  for (int32_t node : best) AppendThreadEntry(text, graph.Text(node));
  return text;
}

void LookUpSymbolLanes(const AffiliatedSymbolLists& affiliated, Coord count,
                       const TextList& ids, TextList& lanes) {
  RequireTableSize(ids, count, "ids");
  lanes.assign(count, std::string());
  for (Coord i = 0; i < count; ++i) {
    const std::string* record = affiliated.FindFirstRecord(ids[i]);
    if (record != nullptr) lanes[i] = LaneIdentity(*record);
  }
}

std::string TagThreadWithLaneNumbers(const TextList& SwimlaneList,
                                     const std::string& threadText,
                                     Coord count, const TextList& ids,
                                     const TextList& lanes) {
  RequireTableSize(ids, count, "ids");
  RequireTableSize(lanes, count, "lanes");
  // First SwimlaneList position (from 1) of each lane.
  const Coord lane_count = EntryCount(SwimlaneList);
  std::vector<std::string> identities(static_cast<size_t>(lane_count));
  auto identity_of = [&identities](uint32_t p) {
    return std::string_view(identities[p - 1]);
  };
  FirstTextIndex lane_position(identities.size());
  for (Coord p = 1; p <= lane_count; ++p) {
    AssignLaneIdentity(SwimlaneList[p - 1], identities[p - 1]);
    lane_position.Insert(identities[p - 1], static_cast<uint32_t>(p),
                         identity_of);
  }
  // Each id's lane number from the first table position whose lane is in
  // SwimlaneList; ids whose lanes are all unknown get none. The index holds
  // table positions (from 1), only those whose lane is listed.
  std::vector<Coord> lane_number(static_cast<size_t>(count), 0);
  auto id_of = [&ids](uint32_t j) { return std::string_view(ids[j - 1]); };
  FirstTextIndex number_of(static_cast<size_t>(count));
  for (Coord j = 0; j < count; ++j) {
    const uint32_t p = lane_position.Find(lanes[j], identity_of);
    if (p == 0) continue;
    lane_number[j] = static_cast<Coord>(p);
    number_of.Insert(ids[j], static_cast<uint32_t>(j + 1), id_of);
  }

  std::string out = "|";
  std::string tagged;
  for (std::string_view entry : ThreadEntries(threadText)) {
    const uint32_t j = number_of.Find(entry, id_of);
    if (j == 0) continue;
    tagged.assign(entry).push_back(kLaneSeparator);
    tagged.append(DecimalText(lane_number[j - 1]));
    AppendThreadEntry(out, tagged);
  }
  return out;
}

}  // namespace kovdgm
