// Builds generated diagrams in two passes: first the flow graph (threads,
// branches, joins, back loops, group boxes), then geometry in lane bands.
#include "diagram_generator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "kovdgm/host_model.h"

namespace kovdgm::testing {
namespace {

// Geometry: symbols sit in slots of a band, kSlotsPerRow to a row.
constexpr int kSlotsPerRow = 30;
// The largest symbol is 100 by 80, so these pitches leave at least 50 units free between
// neighbours in both directions. Larger sizes in SizeOf need larger pitches here.
constexpr int kSlotPitchX = 150;
constexpr int kSlotPitchY = 130;
constexpr int kBandPadding = 30;  // above the first and below the last row
constexpr int kPoolGap = 40;
constexpr int kFrameBand = 30;  // name band of pools and lanes
constexpr int kLeft = 20;
constexpr int kTop = 40;
// Must stay below half the free space between symbols, 25, so that the edge of a box does not
// touch the symbol in the next slot.
constexpr int kGroupBoxMargin = 15;
// The largest signed 16-bit value. It also serves as the start value when a minimum is searched.
constexpr int kMaxCoordinate = 32767;

// A symbol before it is written out. The slot is its running number within the band, and the id
// stays 0 until Emit assigns one; until then nodes are referred to by their index in nodes_.
struct Node {
  int32_t type;
  int band;
  int slot;
  int32_t id = 0;
};

// Both ends are indexes into nodes_, not ids. Only the pending joins of a thread differ: there
// `to` is an index into the main chain.
struct Edge {
  int from;
  int to;
};

// A lane, or a pool without lanes, or the whole diagram without pools.
struct Band {
  int pool;  // -1 without pools
  int slots = 0;
  int top = 0;
  int height = 0;
};

// Reports a bad option as std::invalid_argument, with the option's name in the message.
void Require(bool holds, const std::string& option, const std::string& what) {
  if (!holds) {
    throw std::invalid_argument("GeneratorOptions." + option + " " + what);
  }
}

void CheckOptions(const GeneratorOptions& options) {
  Require(options.symbols >= 0, "symbols", "must be 0 or more");
  Require(options.pools >= 0, "pools", "must be 0 or more");
  Require(options.lanes_per_pool >= 0, "lanes_per_pool", "must be 0 or more");
  Require(options.group_boxes >= 0, "group_boxes", "must be 0 or more");
  Require(options.min_thread_length >= 1, "min_thread_length",
          "must be 1 or more");
  // Together with the check above, this makes each drawn thread length 1 or more, so every round
  // of MakeThreads uses up some budget.
  Require(options.max_thread_length >= options.min_thread_length,
          "max_thread_length", "must not be below min_thread_length");
  const std::pair<const char*, double> chances[] = {
      {"branch_chance", options.branch_chance},
      {"join_chance", options.join_chance},
      {"back_loop_chance", options.back_loop_chance},
      {"lane_change_chance", options.lane_change_chance},
      {"unconnected_share", options.unconnected_share}};
  for (const auto& [name, value] : chances) {
    // Written as a condition that must hold, so NaN is refused too: it fails both comparisons.
    Require(value >= 0 && value <= 1, name, "must lie in [0, 1]");
  }
}

host::Pair32 SizeOf(int32_t type) {
  switch (type) {
    case kTypeActivity:
      return {100, 80};
    case kTypeGateway:
      return {50, 50};
    // Start symbols and events share this size.
    default:
      return {36, 36};
  }
}

std::string NameOf(int32_t type, int32_t id) {
  switch (type) {
    case kTypeStartSymbol:
      return "Start " + std::to_string(id);
    case kTypeActivity:
      return "Task " + std::to_string(id);
    case kTypeGateway:
      return "Gateway " + std::to_string(id);
    default:
      return "Event " + std::to_string(id);
  }
}

// The returned reference is meant for filling in the symbol at once. Callers finish with it before
// they append again, as growth of the list may move its elements.
host::Symbol& Append(host::Diagram& diagram, int32_t id, int32_t type,
                     std::string name) {
  host::Symbol& symbol = diagram.symbols.emplace_back();
  symbol.id = id;
  symbol.type = type;
  symbol.name = std::move(name);
  return symbol;
}

// Does one run of the two passes; Build must be called once per object, since the steps add to the
// members without clearing them. All draws come from one engine, so adding, removing or reordering
// a draw changes everything after it for the same seed.
class Generator {
 public:
  explicit Generator(const GeneratorOptions& options)
      : options_(options), random_(options.seed) {}

  host::DiagramStore Build();

 private:
  // Uniform draws from the engine's raw output, so that a seed gives the
  // same diagram with every standard library.
  double Uniform() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }
  // Both ends are included. For 2 to 3 the draw is doubled: 0.49 gives 2 and 0.5 gives 3. Uniform
  // stays below 1, so `high` is not exceeded.
  int UniformInt(int low, int high) {
    return low + static_cast<int>(Uniform() * (high - low + 1));
  }
  // 0 never succeeds and 1 always does, as Uniform lies in [0, 1). A number is drawn in either
  // case.
  bool Chance(double p) { return Uniform() < p; }

  void MakeBands();
  int AddNode(int32_t type, int band);
  void Connect(int from, int to) { edges_.push_back({from, to}); }
  int NextBand(int band);
  void MakeThreads(int budget);
  void MakeThread(int length);
  int MakeBranch(std::vector<int>& main, int budget, std::vector<Edge>& joins);
  void MakeGroupBoxes();
  bool TryGroupBox();
  void PlaceBands();
  host::Pair32 Position(const Node& node) const;
  void Emit(host::Diagram& diagram);
  void EmitFrames(host::Diagram& diagram, int32_t& next_id);
  void EmitGroupBoxes(host::Diagram& diagram, int32_t& next_id) const;

  GeneratorOptions options_;
  std::mt19937_64 random_;
  std::vector<Band> bands_;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<std::vector<int>> threads_;      // main chain of each thread
  std::vector<std::vector<int>> group_boxes_;  // framed nodes of each box
  // One flag per node, by index.
  std::vector<bool> framed_;
  int width_ = 0;
};

void Generator::MakeBands() {
  if (options_.pools == 0) {
    bands_.push_back({-1});
    return;
  }
  // A pool without lanes still needs one band. The bands of a pool lie next to each other, which
  // NextBand, PlaceBands and EmitFrames rely on: 2 pools with 3 lanes give bands 0 to 2 and 3 to
  // 5.
  const int per_pool = std::max(1, options_.lanes_per_pool);
  for (int pool = 0; pool < options_.pools; ++pool) {
    for (int lane = 0; lane < per_pool; ++lane) bands_.push_back({pool});
  }
}

int Generator::AddNode(int32_t type, int band) {
  // Taking the next slot makes the order of creation the order from left to right in the band. The
  // index returned stays valid while nodes_ grows, which a reference would not.
  nodes_.push_back({type, band, bands_[band].slots++});
  return static_cast<int>(nodes_.size()) - 1;
}

// Threads stay in their pool and now and then move to another of its lanes.
int Generator::NextBand(int band) {
  const int lanes = options_.lanes_per_pool;
  if (lanes < 2 || !Chance(options_.lane_change_chance)) return band;
  // Draws among the other lanes only, skipping the present one. For 3 lanes and band 4, the pool's
  // first band is 3 and the present offset is 1; a draw of 0 gives band 3, and a draw of 1 is
  // moved up to 2 and gives band 5.
  const int first = band - band % lanes;
  const int other = UniformInt(0, lanes - 2);
  return first + (other >= band - first ? other + 1 : other);
}

void Generator::MakeThreads(int budget) {
  while (budget > 0) {
    int length =
        UniformInt(options_.min_thread_length, options_.max_thread_length);
    // No lone start symbol at the end when a longer thread can take it.
    if (budget - length < 2) length = budget;
    // The length counts all symbols of the thread, branches included. With a budget of 10, a draw
    // of 9 would leave 1 and is raised to 10, while a draw of 12 is cut to 10. The last thread may
    // thus fall outside the length limits.
    MakeThread(length);
    budget -= length;
  }
}

// A branch leaves the gateway at the end of `main` and either joins the
// thread two or three symbols further on, or ends in an event. Returns the
// symbols it used.
int Generator::MakeBranch(std::vector<int>& main, int budget,
                          std::vector<Edge>& joins) {
  const int gateway = main.back();
  // Replaces whatever type was drawn for this symbol, so that a branch always leaves a gateway.
  nodes_[gateway].type = kTypeGateway;
  // The caller guarantees a budget of at least 2. The branch therefore has at least one symbol and
  // leaves at least one for the main chain, so the gateway is never the end of its thread.
  const int length = std::min(UniformInt(1, 3), budget - 1);
  const int band = NextBand(nodes_[gateway].band);
  int previous = gateway;
  for (int k = 0; k < length; ++k) {
    const int node = AddNode(kTypeActivity, band);
    Connect(previous, node);
    previous = node;
  }
  if (Chance(options_.join_chance)) {
    // The target does not exist yet, so its future index in the main chain is noted. With the
    // gateway at index 4 that is 6 or 7, and MakeThread resolves it when the chain is complete.
    joins.push_back(
        {previous, static_cast<int>(main.size()) - 1 + UniformInt(2, 3)});
  } else {
    nodes_[previous].type = kTypeEvent;
  }
  return length;
}

void Generator::MakeThread(int length) {
  int band = UniformInt(0, static_cast<int>(bands_.size()) - 1);
  std::vector<int> main = {AddNode(kTypeStartSymbol, band)};
  std::vector<Edge> joins;  // branch end -> index in `main`
  int budget = length - 1;
  while (budget > 0) {
    band = NextBand(band);
    // Gives about 75 % activities, 15 % events and 10 % gateways, before branches and thread ends
    // change some of them.
    const double kind = Uniform();
    const int32_t type = kind < 0.75  ? kTypeActivity
                         : kind < 0.9 ? kTypeEvent
                                      : kTypeGateway;
    const int node = AddNode(type, band);
    Connect(main.back(), node);
    main.push_back(node);
    --budget;
    if (budget >= 2 && Chance(options_.branch_chance)) {
      budget -= MakeBranch(main, budget, joins);
    }
    // Back loops go two or three symbols back, never to the start symbol.
    const int last = static_cast<int>(main.size()) - 1;
    // With the last index at 3 the only step is 2 back, to index 1. From 4 on it is 2 or 3 back,
    // so the lowest target is still index 1 and the start symbol at 0 is left out.
    if (last >= 3 && Chance(options_.back_loop_chance)) {
      Connect(main.back(), main[last - UniformInt(2, std::min(3, last - 1))]);
    }
  }
  // A thread does not end in an activity. A thread of length 1 is just its start symbol and keeps
  // its type.
  if (main.size() > 1 && nodes_[main.back()].type == kTypeActivity) {
    nodes_[main.back()].type = kTypeEvent;
  }
  for (const Edge& join : joins) {
    // The chain may have ended before the noted index. Such a branch then ends in an event, just
    // like one that was never meant to join.
    if (join.to < static_cast<int>(main.size())) {
      Connect(join.from, main[join.to]);
    } else {
      nodes_[join.from].type = kTypeEvent;
    }
  }
  threads_.push_back(std::move(main));
}

// Two to four consecutive symbols of one thread, all in one band and framed
// by no other box.
bool Generator::TryGroupBox() {
  const auto& main =
      threads_[UniformInt(0, static_cast<int>(threads_.size()) - 1)];
  const int count = UniformInt(2, 4);
  if (static_cast<int>(main.size()) < count) return false;
  const int first = UniformInt(0, static_cast<int>(main.size()) - count);
  std::vector<int> run(main.begin() + first, main.begin() + first + count);
  // The whole run is checked before any node is marked, so a refused attempt leaves no trace in
  // framed_.
  for (int node : run) {
    if (framed_[node] || nodes_[node].band != nodes_[run[0]].band) return false;
  }
  for (int node : run) framed_[node] = true;
  group_boxes_.push_back(std::move(run));
  return true;
}

void Generator::MakeGroupBoxes() {
  framed_.assign(nodes_.size(), false);
  // Without threads, as with no symbols or only unconnected ones, TryGroupBox would have nothing
  // to pick from.
  if (threads_.empty()) return;
  for (int box = 0; box < options_.group_boxes; ++box) {
    // Each box gets 50 random attempts and is then given up, so a small or crowded diagram may end
    // up with fewer boxes than asked for.
    for (int attempt = 0; attempt < 50 && !TryGroupBox(); ++attempt) {
    }
  }
}

// Stacks the bands along y, the lanes of a pool touching, pools apart.
void Generator::PlaceBands() {
  long long top = kTop;
  int widest = 1;
  for (size_t b = 0; b < bands_.size(); ++b) {
    Band& band = bands_[b];
    if (b > 0 && band.pool != bands_[b - 1].pool) top += kPoolGap;
    // Rounds up: 30 slots take one row and 31 take two. An empty band still gets one row, so that
    // its lane has a height.
    const int rows =
        std::max(1, (band.slots + kSlotsPerRow - 1) / kSlotsPerRow);
    widest = std::max(widest, std::min(band.slots, kSlotsPerRow));
    band.height = rows * kSlotPitchY + 2 * kBandPadding;
    // Checked before the value is narrowed to int. Only y needs the check: a row holds at most 30
    // slots, so the width is at most 4620 and the right edge at most 4640.
    if (top + band.height > kMaxCoordinate) {
      throw std::invalid_argument(
          "GeneratorOptions.symbols " + std::to_string(options_.symbols) +
          " with these pools and lanes do not fit 16-bit coordinates");
    }
    band.top = static_cast<int>(top);
    top += band.height;
  }
  width_ = 2 * kFrameBand + widest * kSlotPitchX + 2 * kBandPadding;
}

host::Pair32 Generator::Position(const Node& node) const {
  const Band& band = bands_[node.band];
  const host::Pair32 size = SizeOf(node.type);
  const int center_x = kLeft + 2 * kFrameBand + kBandPadding +
                       (node.slot % kSlotsPerRow) * kSlotPitchX +
                       kSlotPitchX / 2;
  const int center_y = band.top + kBandPadding +
                       (node.slot / kSlotsPerRow) * kSlotPitchY +
                       kSlotPitchY / 2;
  // A position is the lower right corner: the centre of the slot plus half the size. For an
  // activity in slot 31 of a band with top 40, the centre is (335, 265) and the position (385,
  // 305).
  return {static_cast<int32_t>(center_x + size[0] / 2),
          static_cast<int32_t>(center_y + size[1] / 2)};
}

void Generator::EmitFrames(host::Diagram& diagram, int32_t& next_id) {
  if (options_.pools == 0) return;
  const auto right = static_cast<int32_t>(kLeft + width_);
  std::vector<int32_t> pool_ids;
  for (int pool = 0; pool < options_.pools; ++pool) {
    int top = kMaxCoordinate, bottom = 0;
    // A pool spans its bands from the highest top to the lowest bottom, so PlaceBands must have
    // run.
    for (const Band& band : bands_) {
      if (band.pool != pool) continue;
      top = std::min(top, band.top);
      bottom = std::max(bottom, band.top + band.height);
    }
    // Kept by pool number, because the lanes written below refer to their pool by id.
    pool_ids.push_back(next_id);
    host::Symbol& symbol = Append(diagram, next_id++, kTypePool,
                                  "Pool " + std::to_string(pool + 1));
    symbol.position = {right, static_cast<int32_t>(bottom)};
    symbol.size = {static_cast<int32_t>(width_),
                   static_cast<int32_t>(bottom - top)};
  }
  if (options_.lanes_per_pool == 0) return;
  for (size_t b = 0; b < bands_.size(); ++b) {
    const Band& band = bands_[b];
    const int lane = static_cast<int>(b) % options_.lanes_per_pool;
    host::Symbol& symbol = Append(diagram, next_id++, kTypeSwimlane,
                                  "Lane " + std::to_string(band.pool + 1) +
                                      "." + std::to_string(lane + 1));
    symbol.position = {right, static_cast<int32_t>(band.top + band.height)};
    // Lanes share the pool's right edge but are narrower by one name band, which leaves the pool's
    // own name band free on the left.
    symbol.size = {static_cast<int32_t>(width_ - kFrameBand),
                   static_cast<int32_t>(band.height)};
    symbol.pool = pool_ids[band.pool];
  }
}

// Each box covers its symbols with a margin.
void Generator::EmitGroupBoxes(host::Diagram& diagram, int32_t& next_id) const {
  for (size_t g = 0; g < group_boxes_.size(); ++g) {
    int x0 = kMaxCoordinate, y0 = kMaxCoordinate, x1 = 0, y1 = 0;
    host::Symbol& box = Append(diagram, next_id++, kTypeGroupBox,
                               "Group " + std::to_string(g + 1));
    for (int node : group_boxes_[g]) {
      const host::Pair32 position = Position(nodes_[node]);
      const host::Pair32 size = SizeOf(nodes_[node].type);
      // Position minus size gives the upper left corner.
      x0 = std::min(x0, position[0] - size[0]);
      y0 = std::min(y0, position[1] - size[1]);
      x1 = std::max(x1, static_cast<int>(position[0]));
      y1 = std::max(y1, static_cast<int>(position[1]));
      box.frames.push_back(nodes_[node].id);
    }
    x1 += kGroupBoxMargin;
    y1 += kGroupBoxMargin;
    box.position = {static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
    // x1 already contains the right margin, so one more covers the left. Activities in slots 0 and
    // 1 reach from 135 to 385: the right edge becomes 400 and the width 280, which is 250 plus two
    // margins.
    box.size = {static_cast<int32_t>(x1 - x0 + kGroupBoxMargin),
                static_cast<int32_t>(y1 - y0 + kGroupBoxMargin)};
  }
}

void Generator::Emit(host::Diagram& diagram) {
  int32_t next_id = 1;
  // Ids run on through frames, nodes, boxes and connections. Boxes and connections must come after
  // the nodes, whose ids they copy. Sizes and names depend on the type, so all type changes must
  // be done by now.
  EmitFrames(diagram, next_id);
  for (Node& node : nodes_) {
    node.id = next_id++;
    host::Symbol& symbol =
        Append(diagram, node.id, node.type, NameOf(node.type, node.id));
    symbol.position = Position(node);
    symbol.size = SizeOf(node.type);
  }
  EmitGroupBoxes(diagram, next_id);
  for (const Edge& edge : edges_) {
    host::Symbol& symbol =
        Append(diagram, next_id++, kTypeSequenceConnection, "");
    symbol.origin = nodes_[edge.from].id;
    symbol.destination = nodes_[edge.to].id;
  }
}

host::DiagramStore Generator::Build() {
  MakeBands();
  // Rounds to the nearest whole number: 10 symbols with a share of 0.25 give 3 unconnected ones
  // and leave 7 for threads.
  const int unconnected = static_cast<int>(
      std::lround(options_.symbols * options_.unconnected_share));
  MakeThreads(options_.symbols - unconnected);
  for (int k = 0; k < unconnected; ++k) {
    // Two draws, one after the other: as arguments of one call their order
    // would be the compiler's choice, and a seed would make another diagram.
    const int band = UniformInt(0, static_cast<int>(bands_.size()) - 1);
    const int32_t type = Chance(0.8) ? kTypeActivity : kTypeEvent;
    AddNode(type, band);
  }
  // Needs all nodes to exist, since it sets up one flag for each. Unconnected symbols belong to no
  // thread, so no box frames them.
  MakeGroupBoxes();
  PlaceBands();
  host::DiagramStore store;
  host::Diagram& diagram = store.diagrams().emplace_back();
  diagram.number = 1;
  diagram.name = "Generated";
  Emit(diagram);
  return store;
}

}  // namespace

host::DiagramStore GenerateDiagram(const GeneratorOptions& options) {
  // Comes first, because the steps of Build take the option ranges for granted.
  CheckOptions(options);
  return Generator(options).Build();
}

}  // namespace kovdgm::testing
