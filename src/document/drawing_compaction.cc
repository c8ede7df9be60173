// The drawing closed up after the layout: gaps between shapes narrowed, each
// pool across on its own and each lane down on its own, by one monotone map
// per axis, so that nothing changes its order.
#include "document/drawing_compaction.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "kovdgm/host_model.h"
#include "routes/label_text.h"
#include "routes/router.h"

namespace kovdgm::host {
namespace {

constexpr double kNameGap = 4;
constexpr double kNameClear = 10;  // between a name and the pool's right border  // between a symbol and the name drawn below it
constexpr double kGroupMargin = 20;  // around what a group box frames
constexpr double kGroupNameHeight = 2 * kLabelLineHeight;
// Along a flow, before and after its name as the router sets it.
constexpr double kFlowNameRoom = 10;

struct Span {
  double lo, hi;
};

struct Rect {
  double x0, y0, x1, y1;
};

Rect RectOf(const Symbol& symbol) {
  return {static_cast<double>(symbol.position[0] - symbol.size[0]),
          static_cast<double>(symbol.position[1] - symbol.size[1]),
          static_cast<double>(symbol.position[0]), static_cast<double>(symbol.position[1])};
}

Rect Union(const Rect& a, const Rect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
          std::max(a.y1, b.y1)};
}

bool IsAnnotation(const Symbol& symbol) { return symbol.kind.element == "textAnnotation"; }

bool HasNameBelow(int32_t type) {
  return type == kTypeStartSymbol || type == kTypeEvent || type == kTypeGateway ||
         type == kTypeArtifact;
}

// The box of `box`'s name drawn below it, as the router first places it.
std::optional<Rect> NameBelow(const std::string& name, const Rect& box) {
  if (name.empty()) return std::nullopt;
  const std::vector<std::string> lines =
      WrapLabel(name, std::max(box.x1 - box.x0, kOutsideLabelWidth));
  if (lines.empty()) return std::nullopt;
  const double width = LabelWidth(lines);
  const double height = static_cast<double>(lines.size()) * kLabelLineHeight;
  const double middle = (box.x0 + box.x1) / 2;
  return Rect{middle - width / 2, box.y1 + kNameGap, middle + width / 2,
              box.y1 + kNameGap + height};
}

// The room a name below `box` takes: its height below the box, and across
// only what reaches farther out than `reach` beside the box. A name wider
// than its symbol reaches into the gaps beside it, under the flows that run
// level with the symbol's middle, as drawings by hand have it; the gap left
// keeps it clear of the next symbol.
Rect DownOnly(Rect name, const Rect& box, double reach) {
  name.x0 = std::min(box.x0, name.x0 + reach);
  name.x1 = std::max(box.x1, name.x1 - reach);
  return name;
}

// What a symbol takes up: its box, the events on its border and the names
// drawn below it and them, across only where a name reaches farther than
// `reach` beside its symbol.
Rect Footprint(const Symbol& symbol, double reach = 0) {
  const Rect box = RectOf(symbol);
  Rect room = box;
  if (HasNameBelow(symbol.type) && !IsAnnotation(symbol)) {
    if (std::optional<Rect> name = NameBelow(symbol.name, box)) {
      room = Union(room, DownOnly(*name, box, reach));
    }
  }
  for (const AttachedEvent& event : symbol.attached) {
    const Rect on{box.x0 + event.offset[0], box.y0 + event.offset[1],
                  box.x0 + event.offset[0] + event.size[0],
                  box.y0 + event.offset[1] + event.size[1]};
    room = Union(room, on);
    if (std::optional<Rect> name = NameBelow(event.name, on)) {
      room = Union(room, DownOnly(*name, on, reach));
    }
  }
  return room;
}

// The right edge of the names drawn below a symbol and the events on its
// border, at their full width; the symbol's left edge when it has none.
double NamesRight(const Symbol& symbol) {
  const Rect box = RectOf(symbol);
  double right = box.x0;
  if (HasNameBelow(symbol.type) && !IsAnnotation(symbol)) {
    if (std::optional<Rect> name = NameBelow(symbol.name, box)) right = std::max(right, name->x1);
  }
  for (const AttachedEvent& event : symbol.attached) {
    const Rect on{box.x0 + event.offset[0], box.y0 + event.offset[1],
                  box.x0 + event.offset[0] + event.size[0],
                  box.y0 + event.offset[1] + event.size[1]};
    if (std::optional<Rect> name = NameBelow(event.name, on)) right = std::max(right, name->x1);
  }
  return right;
}

bool TakesRoom(const Symbol& symbol) {
  return symbol.type != kTypePool && symbol.type != kTypeSwimlane &&
         symbol.type != kTypeGroupBox && !IsConnectionType(symbol.type);
}

// Spans sorted and joined where they meet.
std::vector<Span> Joined(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.lo < b.lo; });
  std::vector<Span> joined;
  for (const Span& span : spans) {
    if (!joined.empty() && span.lo <= joined.back().hi) {
      joined.back().hi = std::max(joined.back().hi, span.hi);
    } else {
      joined.push_back(span);
    }
  }
  return joined;
}

// A monotone map of one axis, linear between its points and of slope 1
// beyond them.
class AxisMap {
 public:
  void Add(double from, double to) {
    if (!points_.empty() && from < points_.back().first) return;
    to = points_.empty() ? to : std::max(to, points_.back().second);
    points_.emplace_back(from, to);
  }
  bool empty() const { return points_.empty(); }
  double Last() const { return points_.back().second; }

  double operator()(double x) const {
    if (points_.empty()) return x;
    if (x <= points_.front().first) return x - points_.front().first + points_.front().second;
    if (x >= points_.back().first) return x - points_.back().first + points_.back().second;
    auto after = std::upper_bound(points_.begin(), points_.end(), x,
                                  [](double v, const auto& p) { return v < p.first; });
    auto before = std::prev(after);
    const double run = after->first - before->first;
    if (run <= 0) return after->second;
    return before->second + (x - before->first) * (after->second - before->second) / run;
  }

 private:
  std::vector<std::pair<double, double>> points_;
};

// Adds to `map` the joined spans from `start` on: the first at `start` less
// what is missing of `margin` before it, each next no farther than `gap`
// from the one before (nor nearer than `least[k]` before span k, where
// given). Returns where the last ends (`start` for none).
double AddSpans(AxisMap& map, const std::vector<Span>& spans, double start, double margin,
                double first_room, double gap, const std::vector<double>& least = {}) {
  double at = start;
  for (size_t k = 0; k < spans.size(); ++k) {
    const Span& span = spans[k];
    if (k == 0) {
      at += std::min(margin, std::max(0.0, first_room));
    } else {
      const double wanted = k < least.size() ? least[k] : 0.0;
      at += std::max(wanted, std::min(gap, span.lo - spans[k - 1].hi));
    }
    map.Add(span.lo, at);
    at += span.hi - span.lo;
    map.Add(span.hi, at);
  }
  return at;
}

// A lane, or a pool without lanes: a horizontal band symbols are filed
// under by the bottom edge of their box, as the layout files them.
struct Band {
  size_t frame = 0;  // index of the lane or pool in the diagram's symbols
  double top = 0, bottom = 0;
  int32_t pool = 0;  // the pool's id
  std::vector<Span> spans;  // the content's extent down the band
  AxisMap down;             // where the content goes down the diagram
  double new_top = 0, new_bottom = 0;
};

class Compaction {
 public:
  Compaction(Diagram& diagram, const CompactionGaps& gaps)
      : diagram_(diagram), s_(diagram.symbols), gaps_(gaps) {}

  void Run() {
    // A group box that frames nothing has no place but the one the layout
    // gave it, which a closed-up drawing leaves among other symbols: read
    // back from what its drawn bounds enclose, it would frame them when the
    // file is laid out again. Such a diagram keeps the grid's spacing.
    for (const Symbol& symbol : s_) {
      if (symbol.type == kTypeGroupBox && symbol.frames.empty()) return;
    }
    if (!FindBands()) return;
    FileContent();
    if (!MapDown()) return;
    MapAcross();
    MoveContent();
    ShrinkFrames();
  }

 private:
  bool FindBands() {
    std::map<int32_t, bool> has_lanes;
    for (const Symbol& symbol : s_) {
      if (symbol.type == kTypeSwimlane && symbol.pool != 0) has_lanes[symbol.pool] = true;
    }
    for (size_t i = 0; i < s_.size(); ++i) {
      const Symbol& symbol = s_[i];
      const bool lane = symbol.type == kTypeSwimlane;
      if (!lane && !(symbol.type == kTypePool && !has_lanes[symbol.id])) continue;
      const Rect box = RectOf(symbol);
      bands_.push_back({i, box.y0, box.y1, lane ? symbol.pool : symbol.id, {}, {}, 0, 0});
    }
    std::stable_sort(bands_.begin(), bands_.end(),
                     [](const Band& a, const Band& b) { return a.top < b.top; });
    for (size_t k = 1; k < bands_.size(); ++k) {
      if (bands_[k].top < bands_[k - 1].bottom) return false;
    }
    return true;
  }

  bool IsLoose(const Band& band) const { return band.frame == s_.size(); }

  // The band of a point's y, as the layout finds it: the first lane in
  // document order whose band holds it, else the first pool; else a band
  // of what lies under no lane or pool; -1 for none.
  long BandAt(double y) const {
    for (int32_t type : {kTypeSwimlane, kTypePool}) {
      long found = -1;
      for (size_t k = 0; k < bands_.size(); ++k) {
        const Band& band = bands_[k];
        if (IsLoose(band) || s_[band.frame].type != type || y < band.top || y > band.bottom) {
          continue;
        }
        if (found < 0 || band.frame < bands_[static_cast<size_t>(found)].frame) {
          found = static_cast<long>(k);
        }
      }
      if (found >= 0) return found;
    }
    for (size_t k = 0; k < bands_.size(); ++k) {
      if (IsLoose(bands_[k]) && y >= bands_[k].top && y <= bands_[k].bottom) {
        return static_cast<long>(k);
      }
    }
    return -1;
  }

  bool IsContent(const Symbol& symbol) const { return TakesRoom(symbol); }

  Rect RoomOf(const Symbol& symbol) const { return Footprint(symbol); }

  // Every symbol that takes room filed under its band; what lies under no lane or pool gets bands of its
  // own, one for each stretch of it down the diagram.
  void FileContent() {
    std::vector<Span> loose;
    for (const Symbol& symbol : s_) {
      if (!IsContent(symbol) || BandAt(symbol.position[1]) >= 0) continue;
      const Rect room = RoomOf(symbol);
      loose.push_back({std::min(room.y0, static_cast<double>(symbol.position[1])),
                       std::max(room.y1, static_cast<double>(symbol.position[1]))});
    }
    for (const Span& span : Joined(loose)) bands_.push_back({s_.size(), span.lo, span.hi, 0, {}, {}, 0, 0});
    std::stable_sort(bands_.begin(), bands_.end(),
                     [](const Band& a, const Band& b) { return a.top < b.top; });
    band_of_.assign(s_.size(), -1);
    for (size_t i = 0; i < s_.size(); ++i) {
      const Symbol& symbol = s_[i];
      if (!IsContent(symbol)) continue;
      band_of_[i] = BandAt(symbol.position[1]);
      if (band_of_[i] < 0) continue;
      Band& band = bands_[static_cast<size_t>(band_of_[i])];
      const Rect room = RoomOf(symbol);
      band.spans.push_back({room.y0, room.y1});
    }
  }

  // One map down the whole diagram: band after band, each band's content
  // closed up within it, the band shrunk to its content and margins.
  bool MapDown() {
    for (size_t k = 1; k < bands_.size(); ++k) {
      if (bands_[k].top < bands_[k - 1].bottom) return false;
    }
    double cursor = bands_.empty() ? 0 : bands_.front().top;
    for (size_t k = 0; k < bands_.size(); ++k) {
      Band& band = bands_[k];
      const bool loose = IsLoose(band);
      if (k > 0) cursor += std::clamp(band.top - bands_[k - 1].bottom, 0.0, 30.0);
      band.new_top = cursor;
      const std::vector<Span> spans = Joined(band.spans);
      const double margin = loose ? 0.0 : kBandMarginY;
      if (spans.empty()) {
        cursor += std::min<double>(kEmptyBandHeight, band.bottom - band.top);
      } else {
        // What reaches above the band's top (an artifact taller than the
        // room above its symbol) starts at the band's new top.
        cursor =
            AddSpans(band.down, spans, cursor, margin, spans.front().lo - band.top, gaps_.down);
        cursor += std::min(margin, std::max(0.0, band.bottom - spans.back().hi));
      }
      band.new_bottom = cursor;
    }
    return true;
  }

  // Where `y` of a symbol of band `k` goes: beyond the band's content its
  // map runs on with slope 1, held within the band's new top and bottom.
  double Down(long k, double y) const {
    if (k < 0) return y;
    const Band& band = bands_[static_cast<size_t>(k)];
    return std::clamp(band.down(y), band.new_top, std::max(band.new_top, band.new_bottom));
  }

  // The pool whose map `pool` shares.
  int32_t Group(int32_t pool) const {
    auto found = group_.find(pool);
    return found == group_.end() || found->second == pool ? pool : Group(found->second);
  }

  // Pools whose symbols a message flow joins share one map across, so that
  // the flow keeps the straight line the layout gave it.
  void JoinPoolsByMessages() {
    std::map<int32_t, size_t> index;
    for (size_t i = 0; i < s_.size(); ++i) index.emplace(s_[i].id, i);
    for (const Symbol& flow : s_) {
      if (flow.type != kTypeMessageConnection) continue;
      auto from = index.find(flow.origin), to = index.find(flow.destination);
      if (from == index.end() || to == index.end()) continue;
      const long a = band_of_[from->second], b = band_of_[to->second];
      if (a < 0 || b < 0) continue;
      const int32_t pa = Group(bands_[static_cast<size_t>(a)].pool);
      const int32_t pb = Group(bands_[static_cast<size_t>(b)].pool);
      if (pa != pb) group_[std::max(pa, pb)] = std::min(pa, pb);
    }
  }

  // One map across each pool, or group of pools joined by message flows
  // (and one for what lies in no pool).
  void MapAcross() {
    JoinPoolsByMessages();
    std::map<int32_t, std::vector<Span>> spans;
    for (size_t i = 0; i < s_.size(); ++i) {
      if (band_of_[i] < 0) continue;
      const int32_t pool = Group(bands_[static_cast<size_t>(band_of_[i])].pool);
      // A name may reach into the gap beside its symbol up to 5 units short
      // of the next symbol.
      const Rect room = Footprint(s_[i], std::max(0.0, gaps_.across - 5));
      spans[pool].push_back({room.x0, room.x1});
    }
    for (auto& [pool, pool_spans] : spans) {
      const std::vector<Span> joined = Joined(pool_spans);
      if (joined.empty()) continue;
      double start = joined.front().lo;
      double margin = 0;
      if (std::optional<double> left = ContentLeft(pool)) {
        start = *left;
        margin = diagram_.lanes_from_pool_band ? 0.0 : static_cast<double>(kShapeGapX);
      }
      AxisMap& map = across_[pool];
      const double end = AddSpans(map, joined, start, margin, joined.front().lo - start,
                                  gaps_.across, RoomForFlowNames(pool, joined));
      // A name wider than its symbol stays inside the pool, 10 units clear
      // of its border, even where it reaches past the last symbol.
      double names_right = end;
      for (size_t i = 0; i < s_.size(); ++i) {
        if (band_of_[i] < 0 || Group(bands_[static_cast<size_t>(band_of_[i])].pool) != pool) {
          continue;
        }
        const Rect box = RectOf(s_[i]);
        const double dx = map(box.x0) - box.x0;
        names_right = std::max(names_right, NamesRight(s_[i]) + dx + kNameClear - kBandMarginX);
      }
      content_right_[pool] = std::max(end, names_right);
    }
  }

  // Per gap between two of `joined` (before span k), the room that the
  // names of the sequence flows crossing it need: a flow from a symbol to
  // the next one level with it runs on one short line, and its name, set
  // beside that line a little after its start, must fit before the
  // destination.
  std::vector<double> RoomForFlowNames(int32_t group, const std::vector<Span>& joined) const {
    std::vector<double> least(joined.size(), 0.0);
    const auto span_of = [&](double x) {
      for (size_t k = 0; k < joined.size(); ++k) {
        if (x >= joined[k].lo && x <= joined[k].hi) return static_cast<long>(k);
      }
      return -1L;
    };
    for (const Symbol& flow : s_) {
      if (flow.type != kTypeSequenceConnection || flow.name.empty() || flow.origin_event != 0) {
        continue;
      }
      const Symbol* from = diagram_.FindSymbol(flow.origin);
      const Symbol* to = diagram_.FindSymbol(flow.destination);
      if (from == nullptr || to == nullptr || !InGroup(*from, group)) continue;
      const Rect a = RectOf(*from), b = RectOf(*to);
      if (std::abs((a.y0 + a.y1) - (b.y0 + b.y1)) > 1 || b.x0 <= a.x1) continue;
      const long k = span_of(a.x1);
      if (k < 0 || span_of(b.x0) != k + 1) continue;
      const double name = LabelWidth(WrapLabel(flow.name, kOutsideLabelWidth)) + kFlowNameRoom;
      // What the symbols' own columns leave beside them counts too.
      const double beside = (joined[k].hi - a.x1) + (b.x0 - joined[k + 1].lo);
      least[k + 1] = std::max(least[k + 1], name - beside);
    }
    return least;
  }

  bool InGroup(const Symbol& symbol, int32_t group) const {
    const auto at = std::find_if(s_.begin(), s_.end(),
                                 [&](const Symbol& other) { return &other == &symbol; });
    const long band = band_of_[static_cast<size_t>(at - s_.begin())];
    return band >= 0 && Group(bands_[static_cast<size_t>(band)].pool) == group;
  }

  // Where the content of the pools of group `group` may start: the left
  // edge of their lanes (the layout's, right of the pool's name band); none
  // for no pool.
  std::optional<double> ContentLeft(int32_t group) const {
    std::optional<double> left;
    for (const Band& band : bands_) {
      if (IsLoose(band) || Group(band.pool) != group) continue;
      const Symbol& frame = s_[band.frame];
      const double x = RectOf(frame).x0 + (frame.type == kTypePool ? 100.0 : 0.0);
      left = left ? std::min(*left, x) : x;
    }
    return left;
  }

  double Across(int32_t pool, double x) const {
    auto found = across_.find(Group(pool));
    return found == across_.end() ? x : found->second(x);
  }

  void MoveContent() {
    for (size_t i = 0; i < s_.size(); ++i) {
      if (band_of_[i] < 0) continue;
      Symbol& symbol = s_[i];
      const int32_t pool = bands_[static_cast<size_t>(band_of_[i])].pool;
      const Rect box = RectOf(symbol);
      const double dx = std::round(Across(pool, box.x0)) - box.x0;
      const double dy = std::round(Down(band_of_[i], box.y0)) - box.y0;
      symbol.position = {Clamp(box.x1 + dx), Clamp(box.y1 + dy)};
      if (symbol.label) {
        *symbol.label = {Clamp((*symbol.label)[0] + dx), Clamp((*symbol.label)[1] + dy)};
      }
    }
    for (Symbol& group : s_) {
      if (group.type == kTypeGroupBox) FitGroupBox(group);
    }
  }

  // A group box around what it frames, kGroupMargin clear of it, as the
  // BPMN writer fits groups, so that it comes out the same however the
  // layout spaced it.
  void FitGroupBox(Symbol& group) const {
    std::optional<Rect> around;
    for (int32_t framed : group.frames) {
      const Symbol* symbol = diagram_.FindSymbol(framed);
      if (symbol == nullptr || !TakesRoom(*symbol)) continue;
      around = around ? Union(*around, RectOf(*symbol)) : RectOf(*symbol);
    }
    if (!around) return;
    // A group's name (its category's, which the layout does not see) is
    // drawn inside the box's top: room for two lines of it.
    const double top = kGroupMargin + kGroupNameHeight;
    group.position = {Clamp(around->x1 + kGroupMargin), Clamp(around->y1 + kGroupMargin)};
    group.size = {Clamp(around->x1 - around->x0 + 2 * kGroupMargin),
                  Clamp(around->y1 - around->y0 + kGroupMargin + top)};
  }

  // The new top and bottom of a lane, or of a pool from its first band to
  // its last.
  std::optional<Span> NewBand(const Symbol& frame) const {
    std::optional<Span> span;
    for (const Band& band : bands_) {
      if (IsLoose(band)) continue;
      const Symbol& of = s_[band.frame];
      if (of.id != frame.id && !(frame.type == kTypePool && band.pool == frame.id)) continue;
      span = span ? Span{std::min(span->lo, band.new_top), std::max(span->hi, band.new_bottom)}
                  : Span{band.new_top, band.new_bottom};
    }
    return span;
  }

  // Lanes and pools to their new bands; each pool as wide as its content
  // needs, a pool with no content as wide as the widest.
  void ShrinkFrames() {
    std::map<int32_t, double> right;
    for (const Band& band : bands_) {
      auto found = content_right_.find(Group(band.pool));
      if (band.pool != 0 && found != content_right_.end()) {
        right[band.pool] = found->second + kBandMarginX;
      }
    }
    double widest = 0;
    for (const Symbol& symbol : s_) {
      if (symbol.type == kTypePool && right.count(symbol.id)) {
        widest = std::max(widest, right[symbol.id] - RectOf(symbol).x0);
      }
    }
    for (Symbol& symbol : s_) {
      if (symbol.type != kTypePool && symbol.type != kTypeSwimlane) continue;
      const int32_t pool = symbol.type == kTypePool ? symbol.id : symbol.pool;
      const Symbol* frame = diagram_.FindSymbol(pool);
      if (frame == nullptr) continue;
      const Rect box = RectOf(symbol);
      double x1 = box.x1;
      if (right.count(pool)) {
        x1 = right[pool];
      } else if (widest > 0) {
        x1 = RectOf(*frame).x0 + widest;
      }
      x1 = std::max(x1, box.x0 + 1);
      std::optional<Span> band = NewBand(symbol);
      if (!band) continue;
      const double y0 = std::round(band->lo), y1 = std::round(band->hi);
      symbol.position = {Clamp(x1), Clamp(y1)};
      symbol.size = {Clamp(x1 - box.x0), Clamp(y1 - y0)};
    }
  }

  // Positions are 32-bit.
  static int32_t Clamp(double value) {
    return static_cast<int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
  }

  Diagram& diagram_;
  std::vector<Symbol>& s_;
  const CompactionGaps gaps_;
  std::vector<Band> bands_;
  std::vector<long> band_of_;  // per symbol: its band, -1 for none
  std::map<int32_t, AxisMap> across_;
  std::map<int32_t, double> content_right_;  // by group
  std::map<int32_t, int32_t> group_;  // pool -> a pool of the same group
};

}  // namespace

void CompactDrawing(Diagram& diagram, const CompactionGaps& gaps) {
  Compaction(diagram, gaps).Run();
}

}  // namespace kovdgm::host
