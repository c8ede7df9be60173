// Final bounds of the drawn elements of a laid-out BPMN file: symbols,
// sub-process content, parent lanes and boundary events.
#include "bpmn/bpmn_shape_boxes.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "bpmn/bpmn_boundary_events.h"
#include "bpmn/bpmn_symbols.h"
#include "kovdgm/host_model.h"
#include "store/document_error.h"

namespace kovdgm::host {
namespace {

constexpr double kNewLaneHeader = 30;
constexpr double kGroupMargin = 20;  // around the nodes a fitted group frames
constexpr double kBlackBoxMargin = 50;  // beside the ends of a black-box pool's message flows
constexpr double kBlackBoxWidth = 300;  // the narrowest black-box pool

bool Contains(const Box& outer, const Box& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

// Where a boundary event goes when its activity's box changes: on each axis
// it keeps its distance from the edge it is nearer to, so one on the bottom
// or right border stays there when the activity grows, and its centre stays
// within the activity's extent when it shrinks.
double FollowEdge(double position, double size, double before_low, double before_high,
                  double after_low, double after_high) {
  double centre = position + size / 2;
  double moved = before_high - centre < centre - before_low
                     ? after_high - (before_high - position)
                     : after_low + (position - before_low);
  // An activity that shrank still has the event's centre on its side.
  return std::clamp(moved, after_low - size / 2, after_high - size / 2);
}

Box BoxOf(const Symbol& symbol) {
  return Box{static_cast<double>(symbol.position[0] - symbol.size[0]),
             static_cast<double>(symbol.position[1] - symbol.size[1]),
             static_cast<double>(symbol.size[0]), static_cast<double>(symbol.size[1])};
}

class ShapePlacer {
 public:
  ShapePlacer(const BpmnModel& model, const LaidOutSymbols& laid_out)
      : m_(model), laid_out_(laid_out), g_(model.elements.size()) {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = El(i);
      if (element.diagram != 0 && element.store_id != 0 &&
          element.kind != BpmnKind::kConnection) {
        members_[element.diagram].push_back(i);
      }
    }
  }

  WrittenGeometry Run() {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      for (int child : El(i).child_lanes) parent_lane_[static_cast<size_t>(child)] = i;
    }
    for (const DiagramSource& diagram : m_.diagrams) PlaceDiagram(diagram);
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (Is(i, BpmnKind::kLane) && El(i).child_lanes.empty()) LaneFromNameBand(i);
    }
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (Is(i, BpmnKind::kLane) && !El(i).child_lanes.empty()) ParentLane(i);
    }
    for (const DiagramSource& diagram : m_.diagrams) SpanBlackBoxPools(diagram.number);
    // Boundary events first: an activity may widen to hold them.
    SpreadBoundaryEvents(m_, g_);
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (Is(i, BpmnKind::kBoundaryEvent)) DrawnBoundaryEvent(i);
    }
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (Is(i, BpmnKind::kGroup) && El(i).fitted_group) FitGroup(i);
    }
    return std::move(g_);
  }

 private:
  const BpmnElement& El(size_t i) const { return m_.elements[i]; }
  bool Is(size_t i, BpmnKind kind) const { return El(i).kind == kind && El(i).diagram != 0; }

  std::optional<Box> OriginalBox(size_t i) const {
    if (El(i).shape < 0) return std::nullopt;
    return m_.di[static_cast<size_t>(El(i).shape)].bounds;
  }

  // In a diagram the layout left as the store was given it, every shape is
  // written as the file draws it, and one the file does not draw where the
  // reader placed it (in a laid-out diagram too, if the layout left it
  // there): the box given may be the presented one, in other coordinates
  // than the file's. In a laid-out diagram, a drawn shape is kept only where
  // the layout left it at the very box the file draws.
  void SetFinal(size_t i, const Box& whole, bool laid_out) {
    const BpmnElement& element = El(i);
    bool untouched = element.read_box && whole == *element.GivenBox();
    if ((!laid_out || !OriginalBox(i)) && untouched) {
      g_.whole[i] = *element.read_box;
      g_.final_box[i] = OriginalBox(i).value_or(*element.read_box);
      g_.moved[i] = !OriginalBox(i);
      return;
    }
    bool unchanged = untouched && !element.given_box && OriginalBox(i);
    g_.whole[i] = whole;
    g_.final_box[i] = unchanged ? *OriginalBox(i) : whole;
    g_.moved[i] = !unchanged;
  }

  // The laid-out elements of `diagram`, in document order.
  const std::vector<size_t>& Members(int32_t diagram) const {
    static const std::vector<size_t> kNone;
    auto found = members_.find(diagram);
    return found == members_.end() ? kNone : found->second;
  }

  // Content of an expanded sub-process that the laid-out store already
  // places inside it (the document layout fits sub-processes to their
  // content) stays where it is. Other content keeps its offset from the
  // sub-process's corner; when the layout made it larger, the sub-process
  // grows by as much.
  std::pair<double, double> ContentShift(const DiagramSource& diagram,
                                         const std::vector<size_t>& members) {
    size_t sub = static_cast<size_t>(diagram.subprocess);
    if (!g_.whole[sub] || !El(sub).read_box || members.empty()) return {0, 0};
    std::optional<Box> before, after;
    for (size_t i : members) {
      Box now = BoxOf(LaidOutSymbol(m_, laid_out_, El(i)));
      before = before ? Union(*before, *El(i).read_box) : *El(i).read_box;
      after = after ? Union(*after, now) : now;
    }
    const Box& sub_before = *El(sub).read_box;
    Box sub_after = *g_.whole[sub];
    if (Contains(sub_after, *after)) return {0, 0};
    double dx = sub_after.x + (before->x - sub_before.x) - after->x;
    double dy = sub_after.y + (before->y - sub_before.y) - after->y;
    double grow_x = std::max(0.0, after->width - before->width);
    double grow_y = std::max(0.0, after->height - before->height);
    if (grow_x > 0 || grow_y > 0) {
      sub_after.width += grow_x;
      sub_after.height += grow_y;
      g_.whole[sub] = g_.final_box[sub] = sub_after;
      g_.moved[sub] = true;
    }
    return {dx, dy};
  }

  // Diagrams come in number order, so a sub-process has its box before
  // its own diagram's content is placed.
  void PlaceDiagram(const DiagramSource& diagram) {
    const std::vector<size_t>& members = Members(diagram.number);
    auto [dx, dy] = diagram.subprocess >= 0 ? ContentShift(diagram, members)
                                            : std::pair<double, double>{0, 0};
    // Whether the layout moved anything the file draws.
    bool laid_out = false;
    for (size_t i : members) {
      if (!OriginalBox(i) || !El(i).read_box) continue;
      laid_out = laid_out || BoxOf(LaidOutSymbol(m_, laid_out_, El(i))) != *El(i).GivenBox();
    }
    for (size_t i : members) {
      SetFinal(i, Shifted(BoxOf(LaidOutSymbol(m_, laid_out_, El(i))), dx, dy), laid_out);
    }
  }

  // How many lanes hold lane `i`.
  int LaneDepth(size_t i) const {
    int depth = 0;
    for (auto found = parent_lane_.find(i); found != parent_lane_.end();
         found = parent_lane_.find(found->second)) {
      ++depth;
    }
    return depth;
  }

  // The layout places lanes 100 units right of their pool's left edge; a
  // pool draws its name in a band 30 units wide, so a laid-out lane is
  // written from that band on (and from the band of each lane holding it),
  // that much wider. A lane of the host's own pool, which is not written,
  // starts at the pool's edge.
  void LaneFromNameBand(size_t i) {
    if (!g_.whole[i] || !g_.moved[i]) return;
    std::optional<Box> pool;
    int32_t drawn_pool = DrawnPoolOfLane(m_, El(i));
    double band = 0;
    if (drawn_pool != 0) {
      // DrawnPoolOfLane found the participant of the lane's process.
      size_t index = static_cast<size_t>(El(static_cast<size_t>(El(i).container)).participant);
      if (g_.whole[index]) pool = g_.whole[index];
      band = kNewLaneHeader;
    } else if (const OwnPool* own = m_.FindOwnPool(El(i).diagram, El(i).container)) {
      const Symbol* symbol = laid_out_.Find(own->diagram, own->store_id);
      if (symbol != nullptr) pool = BoxOf(*symbol);
    }
    if (!pool) return;
    Box lane = *g_.whole[i];
    double left = pool->x + band + kNewLaneHeader * LaneDepth(i);
    if (left >= lane.x || left >= lane.right()) return;
    lane.width = lane.right() - left;
    lane.x = left;
    g_.whole[i] = g_.final_box[i] = lane;
  }

  // A lane holding lanes encloses them, with its own name band at their
  // left; as drawn while none of them moved.
  void ParentLane(size_t i) {
    if (g_.whole[i]) return;
    std::optional<Box> children;
    bool moved = false;
    for (int child : El(i).child_lanes) {
      size_t c = static_cast<size_t>(child);
      if (!El(c).child_lanes.empty()) ParentLane(c);
      if (!g_.whole[c]) continue;
      children = children ? Union(*children, *g_.whole[c]) : *g_.whole[c];
      moved = moved || g_.moved[c];
    }
    if (!children) return;
    std::optional<Box> original = OriginalBox(i);
    if (original && !moved) {
      g_.whole[i] = g_.final_box[i] = *original;
      return;
    }
    g_.whole[i] = g_.final_box[i] =
        Box{children->x - kNewLaneHeader, children->y, children->width + kNewLaneHeader,
            children->height};
    g_.moved[i] = true;
  }

  bool IsBlackBox(size_t i) const {
    return El(i).kind == BpmnKind::kParticipant &&
           m_.FindElement(El(i).node.attribute("processRef").value()) < 0;
  }

  // The span of the other ends of the message flows of black-box pool `i`;
  // none when it has none drawn.
  std::optional<std::pair<double, double>> MessageSpan(size_t i) const {
    std::optional<std::pair<double, double>> span;
    for (const BpmnElement& flow : m_.elements) {
      if (flow.type != kTypeMessageConnection) continue;
      const int pool = static_cast<int>(i);
      if (flow.source != pool && flow.target != pool) continue;
      const int other = flow.source == pool ? flow.target : flow.source;
      if (other < 0 || other == pool || !g_.whole[static_cast<size_t>(other)]) continue;
      const Box& end = *g_.whole[static_cast<size_t>(other)];
      span = span ? std::pair{std::min(span->first, end.x), std::max(span->second, end.right())}
                  : std::pair{end.x, end.right()};
    }
    return span;
  }

  // A pool of no process at the top or bottom spans the other ends of its
  // message flows, with its name band and a margin, within the diagram's
  // widest pool; any other spans the widest pool.
  void SpanBlackBoxPools(int32_t diagram) {
    std::optional<double> left, right;
    bool laid_out = false;
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (!Is(i, BpmnKind::kParticipant) || El(i).diagram != diagram || !g_.whole[i]) continue;
      if (IsBlackBox(i)) continue;
      left = left ? std::min(*left, g_.whole[i]->x) : g_.whole[i]->x;
      right = right ? std::max(*right, g_.whole[i]->right()) : g_.whole[i]->right();
      laid_out = laid_out || g_.moved[i];
    }
    if (!laid_out) return;
    std::optional<size_t> top_pool, bottom_pool;
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (!Is(i, BpmnKind::kParticipant) || El(i).diagram != diagram || !g_.whole[i]) continue;
      if (!top_pool || g_.whole[i]->y < g_.whole[*top_pool]->y) top_pool = i;
      if (!bottom_pool || g_.whole[i]->y > g_.whole[*bottom_pool]->y) bottom_pool = i;
    }
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (!Is(i, BpmnKind::kParticipant) || El(i).diagram != diagram || !g_.whole[i] ||
          !IsBlackBox(i)) {
        continue;
      }
      Box pool = *g_.whole[i];
      double from = *left, to = *right;
      // Only the top or bottom pool narrows: message flows between pools
      // on either side of one in the middle run through it.
      std::optional<std::pair<double, double>> span;
      if (top_pool == i || bottom_pool == i) span = MessageSpan(i);
      if (span) {
        from = std::max(*left, span->first - kNewLaneHeader - kBlackBoxMargin);
        to = std::min(*right, std::max(span->second + kBlackBoxMargin, from + kBlackBoxWidth));
      }
      if (pool.x == from && pool.right() == to) continue;
      pool.x = from;
      pool.width = to - from;
      g_.whole[i] = g_.final_box[i] = pool;
      g_.moved[i] = true;
    }
  }

  // A group spanning lanes or pools is fitted around the nodes it frames.
  void FitGroup(size_t i) {
    if (El(i).framed.empty()) {
      KeepEmptyGroupEmpty(i);
      return;
    }
    std::optional<Box> around;
    bool moved = false;
    for (int framed : El(i).framed) {
      size_t f = static_cast<size_t>(framed);
      if (!g_.whole[f]) continue;
      around = around ? Union(*around, *g_.whole[f]) : *g_.whole[f];
      moved = moved || g_.moved[f];
    }
    if (!around || !moved) return;
    Box box{around->x - kGroupMargin, around->y - kGroupMargin,
            around->width + 2 * kGroupMargin, around->height + 2 * kGroupMargin};
    g_.whole[i] = g_.final_box[i] = box;
    g_.moved[i] = true;
  }

  // A drawn group that frames nothing keeps its bounds while what lies
  // under it moves, unless it would then enclose a node or artifact, which
  // a group read back from its bounds frames: then it moves right of
  // everything its plane draws, at the same height.
  void KeepEmptyGroupEmpty(size_t i) {
    const std::optional<Box> drawn = OriginalBox(i);
    if (!drawn) return;
    bool encloses = false;
    double right = drawn->right();
    for (size_t k = 0; k < m_.elements.size(); ++k) {
      const BpmnElement& other = El(k);
      if (k == i || other.diagram == 0 || !g_.whole[k] ||
          m_.PlaneOfDiagram(other.diagram) != m_.PlaneOfDiagram(El(i).diagram)) {
        continue;
      }
      const Box& box = *g_.whole[k];
      right = std::max(right, box.right());
      const bool frameable = other.kind == BpmnKind::kFlowNode || other.kind == BpmnKind::kArtifact;
      encloses = encloses || (frameable && Contains(*drawn, box));
    }
    if (!encloses) return;
    const Box moved = Shifted(*drawn, right + kGroupMargin - drawn->x, 0);
    g_.whole[i] = g_.final_box[i] = moved;
    g_.moved[i] = true;
  }

  // A boundary event the file draws keeps its place on its activity's
  // border (undrawn ones are SpreadBoundaryEvents').
  void DrawnBoundaryEvent(size_t i) {
    int host = El(i).attached_to;
    std::optional<Box> original = OriginalBox(i);
    if (host < 0 || !original) return;
    size_t activity = static_cast<size_t>(host);
    if (!g_.whole[activity] || !El(activity).read_box) return;
    const Box& host_after = *g_.whole[activity];
    const Box& host_before = *El(activity).read_box;
    // An activity written as drawn keeps its events where they are.
    if (!g_.moved[activity]) {
      g_.whole[i] = g_.final_box[i] = *original;
      return;
    }
    Box box = *original;
    box.x = FollowEdge(original->x, original->width, host_before.x, host_before.right(),
                       host_after.x, host_after.right());
    box.y = FollowEdge(original->y, original->height, host_before.y, host_before.bottom(),
                       host_after.y, host_after.bottom());
    g_.whole[i] = g_.final_box[i] = box;
    g_.moved[i] = box != *original;
  }

  const BpmnModel& m_;
  const LaidOutSymbols& laid_out_;
  WrittenGeometry g_;
  std::unordered_map<int32_t, std::vector<size_t>> members_;  // by diagram number
  std::map<size_t, size_t> parent_lane_;  // lane -> the lane holding it
};

}  // namespace

namespace {

int64_t SymbolKey(int32_t diagram, int32_t id) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(diagram)) << 32 |
                              static_cast<uint32_t>(id));
}

}  // namespace

LaidOutSymbols::LaidOutSymbols(const DiagramStore& laid_out) {
  // A diagram number given twice is found as its first diagram.
  std::unordered_map<int32_t, bool> seen;
  size_t count = 0;
  for (const Diagram& diagram : laid_out.diagrams()) count += diagram.symbols.size();
  by_key_.reserve(count);
  for (const Diagram& diagram : laid_out.diagrams()) {
    if (!seen.emplace(diagram.number, true).second) continue;
    for (const Symbol& symbol : diagram.symbols) {
      by_key_.push_back({SymbolKey(diagram.number, symbol.id), &symbol});
    }
  }
  auto by_key = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  if (!std::is_sorted(by_key_.begin(), by_key_.end(), by_key)) {
    std::stable_sort(by_key_.begin(), by_key_.end(), by_key);
  }
}

const Symbol* LaidOutSymbols::Find(int32_t diagram, int32_t id) const {
  const int64_t key = SymbolKey(diagram, id);
  auto found = std::lower_bound(by_key_.begin(), by_key_.end(), key,
                                [](const Entry& entry, int64_t k) { return entry.key < k; });
  return found == by_key_.end() || found->key != key ? nullptr : found->symbol;
}

const Symbol& LaidOutSymbol(const BpmnModel& model, const LaidOutSymbols& laid_out,
                            const BpmnElement& element) {
  const Symbol* symbol = laid_out.Find(element.diagram, element.store_id);
  if (symbol == nullptr) {
    throw DocumentError(model.source_name, "",
                        "the laid-out diagrams do not match the document: symbol " +
                            std::to_string(element.store_id) + " of diagram " +
                            std::to_string(element.diagram) + " is missing");
  }
  return *symbol;
}

WrittenGeometry PlaceShapes(const BpmnModel& model, const LaidOutSymbols& laid_out) {
  return ShapePlacer(model, laid_out).Run();
}

}  // namespace kovdgm::host
