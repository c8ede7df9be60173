// Default sizes and initial positions for elements a BPMN file leaves
// undrawn, and the framing of symbols by groups.
#include "bpmn/bpmn_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "routes/label_text.h"
#include "routes/text_width.h"
#include "routes/viewer_line_breaks.h"
#include "store/document_error.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

constexpr double kLeft = 160;
constexpr double kTop = 80;
constexpr double kBlockGap = 60;       // between pools, and below a drawing
constexpr double kPoolHeader = 30;     // the pool's name band on its left
constexpr double kBandPadding = 50;    // left of the first symbol in a band
constexpr double kBandPaddingY = 40;   // above and below a generated band's rows
constexpr double kMinBandHeight = 150;
constexpr double kMinBandWidth = 600;
constexpr double kItemGapX = 50;
constexpr double kItemGapY = 60;
constexpr double kWrapWidth = 1200;    // a row of new symbols wraps past this
constexpr double kSubProcessMargin = 30;
constexpr double kSubProcessTop = 40;
constexpr double kMinSubProcessWidth = 350;
constexpr double kMinSubProcessHeight = 200;
// The host's coordinate range: the store's 32-bit values.
constexpr double kLeast = std::numeric_limits<int32_t>::min();
constexpr double kGreatest = std::numeric_limits<int32_t>::max();

// The match is case-sensitive: "startEvent" passes, while "eventBasedGateway" does not.
bool IsEventTag(std::string_view tag) {
  return tag.find("Event") != std::string::npos;
}

// Top-left offsets of items laid in rows that wrap at kWrapWidth.
struct Flow {
  std::vector<std::pair<double, double>> offsets;
  double width = 0;
  double height = 0;
};

// Places items left to right, in one endless row unless `wrap` is set. With tasks of 100x80, eight
// fit at x 0 to 1050; the ninth would end at 1300, so it starts a row at y 140, and the flow
// measures 1150 by 220. No items give a size of 0 by 0.
Flow FlowItems(const std::vector<Box>& sizes, bool wrap) {
  Flow flow;
  double x = 0, y = 0, row_height = 0;
  for (const Box& size : sizes) {
    // The test for x > 0 lets an item wider than the limit stay in the row it starts, instead of
    // leaving an empty row above it.
    if (wrap && x > 0 && x + size.width > kWrapWidth) {
      y += row_height + kItemGapY;
      x = 0;
      row_height = 0;
    }
    flow.offsets.emplace_back(x, y);
    x += size.width + kItemGapX;
    row_height = std::max(row_height, size.height);
    // x already includes the gap after this item, which is not part of the width.
    flow.width = std::max(flow.width, x - kItemGapX);
  }
  flow.height = y + row_height;
  return flow;
}

class Placer {
 public:
  explicit Placer(BpmnModel& model) : m_(model) {}

  // Both maps must be complete before the first diagram is placed, because sizing an undrawn
  // sub-process looks up a diagram that comes later.
  void Run() {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      for (int child : m_.elements[i].child_lanes) parent_lane_[child] = static_cast<int>(i);
    }
    for (const DiagramSource& diagram : m_.diagrams) {
      if (diagram.subprocess >= 0) subprocess_diagram_[diagram.subprocess] = diagram.number;
    }
    for (const DiagramSource& diagram : m_.diagrams) PlaceDiagram(diagram);
  }

 private:
  BpmnElement& At(int index) { return m_.elements[static_cast<size_t>(index)]; }

  bool IsMember(const BpmnElement& element, int32_t diagram) const {
    return element.diagram == diagram && element.store_id != 0 &&
           element.kind != BpmnKind::kConnection;
  }

  void SetBox(int index, const Box& box) {
    BpmnElement& element = At(index);
    bool in_range = box.x >= kLeast && box.y >= kLeast && box.right() <= kGreatest &&
                    box.bottom() <= kGreatest && box.width <= kGreatest &&
                    box.height <= kGreatest;
    if (!in_range) {
      throw DocumentError(m_.source_name, "line " + std::to_string(m_.LineOf(element.node)),
                          "no room to place \"" + element.id +
                              "\" within the host's coordinate range");
    }
    element.read_box = box;
  }

  // Callers use only the width and height; a drawn element returns its real position as well.
  Box SizeOf(int index) {
    BpmnElement& element = At(index);
    if (element.read_box) return *element.read_box;
    auto sub = subprocess_diagram_.find(index);
    if (sub == subprocess_diagram_.end()) return DefaultSize(element);
    Flow flow = FlowItems(Sizes(Unplaced(sub->second, -1)), true);
    // A flow of 500 by 80 gives 560 by 200: the width gains two margins, while 80 + 40 + 30 = 150
    // stays under the minimum height.
    return Box{0, 0, std::max(kMinSubProcessWidth, flow.width + 2 * kSubProcessMargin),
               std::max(kMinSubProcessHeight, flow.height + kSubProcessTop + kSubProcessMargin)};
  }

  std::vector<Box> Sizes(const std::vector<int>& items) {
    std::vector<Box> sizes;
    for (int item : items) sizes.push_back(SizeOf(item));
    return sizes;
  }

  // The lane or pool whose band an undrawn node of `diagram` goes into, or
  // -1 for none.
  int BandOf(const BpmnElement& node, int32_t diagram) {
    // A lane named by the file wins, but only if it is a symbol of this same diagram.
    if (node.lane >= 0 && IsMember(At(node.lane), diagram)) return node.lane;
    // Climbing the containers lets a node nested in sub-processes reach the process that owns the
    // lanes.
    int process = node.container;
    while (process >= 0 && At(process).kind != BpmnKind::kProcess) process = At(process).container;
    if (process < 0) return -1;
    auto lanes = leaf_lanes_.find(process);
    // CollectLanes adds lanes by rising index, so the front one is the first in the document.
    if (lanes != leaf_lanes_.end() && !lanes->second.empty()) return lanes->second.front();
    int pool = At(process).participant;
    return pool >= 0 && IsMember(At(pool), diagram) ? pool : -1;
  }

  // The undrawn flow nodes and artifacts of the diagram being placed by
  // the band they go into, in document order: made once its lanes are
  // known, so that each band does not look through every element again.
  // Placing only ever gives boxes, so what has one now never comes back.
  void IndexBands(int32_t diagram) {
    members_by_band_.clear();
    indexed_diagram_ = diagram;
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      bool node = element.kind == BpmnKind::kFlowNode || element.kind == BpmnKind::kArtifact;
      if (node && IsMember(element, diagram) && !element.read_box) {
        // Key -1 gathers the nodes that belong to no band; PlaceFree picks them up.
        members_by_band_[BandOf(element, diagram)].push_back(static_cast<int>(i));
      }
    }
  }

  // Undrawn flow nodes and artifacts of `diagram` whose band is `band`.
  std::vector<int> Unplaced(int32_t diagram, int band) {
    std::vector<int> items;
    if (diagram == indexed_diagram_) {
      auto members = members_by_band_.find(band);
      if (members == members_by_band_.end()) return items;
      for (int i : members->second) {
        // The index is not updated as boxes are given, so items placed since it was built are
        // dropped here.
        if (!At(i).read_box) items.push_back(i);
      }
      return items;
    }
    // The index covers one diagram only. SizeOf asks about another one when it measures a
    // sub-process, and that takes a full scan.
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      BpmnElement& element = m_.elements[i];
      bool node = element.kind == BpmnKind::kFlowNode || element.kind == BpmnKind::kArtifact;
      if (node && IsMember(element, diagram) && !element.read_box &&
          BandOf(element, diagram) == band) {
        items.push_back(static_cast<int>(i));
      }
    }
    return items;
  }

  // Must run before IndexBands, since BandOf reads `leaf_lanes_` to choose a band.
  void CollectLanes(int32_t diagram) {
    leaf_lanes_.clear();
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      if (element.kind == BpmnKind::kLane && IsMember(element, diagram)) {
        leaf_lanes_[element.container].push_back(static_cast<int>(i));
      }
    }
  }

  // Uses the same wrapped flow as PlaceBand does for a generated band, so the rows fit. One task
  // needs 80 + 2 * 40 = 160; an empty band falls back to 150.
  double BandHeight(int band, int32_t diagram) {
    Flow flow = FlowItems(Sizes(Unplaced(diagram, band)), true);
    return std::max(kMinBandHeight, flow.height + 2 * kBandPaddingY);
  }

  double BandWidth(int band, int32_t diagram) {
    Flow flow = FlowItems(Sizes(Unplaced(diagram, band)), true);
    return std::max(kMinBandWidth, flow.width + 2 * kBandPadding);
  }

  // How many lanes hold `lane`: each leaves room for its name band.
  int LaneDepth(int lane) const {
    int depth = 0;
    // Follows the map filled in Run from child to parent. An outermost lane has no entry and so
    // has depth 0.
    for (auto found = parent_lane_.find(lane); found != parent_lane_.end();
         found = parent_lane_.find(found->second)) {
      ++depth;
    }
    return depth;
  }

  // Lanes without a box, stacked from `top` at `x` with `width`; the bottom.
  double StackLanes(const std::vector<int>& lanes, double x, double top, double width,
                    int32_t diagram) {
    double y = top;
    for (int lane : lanes) {
      // A drawn lane keeps its box and takes no room in the stack.
      if (At(lane).read_box) continue;
      double height = BandHeight(lane, diagram);
      double indent = kPoolHeader * LaneDepth(lane);
      // The indent is added to x and taken from the width, so lanes of different depth share one
      // right edge. A lane held by two others starts 60 further right.
      SetBox(lane, Box{x + indent, y, std::max(0.0, width - indent), height});
      y += height;
    }
    return y;
  }

  // New lanes go below the lowest drawn lane, and the pool only ever grows downward. A pool from y
  // 100 to 300 that is filled by one drawn lane and gains an empty lane of 150 ends at 450, with
  // height 350.
  void PlaceDrawnPool(int pool, const std::vector<int>& lanes, int32_t diagram) {
    Box box = *At(pool).read_box;
    double top = box.y;
    for (int lane : lanes) {
      if (At(lane).read_box) top = std::max(top, At(lane).read_box->bottom());
    }
    double bottom = StackLanes(lanes, box.x + kPoolHeader, top,
                               std::max(0.0, box.width - kPoolHeader), diagram);
    if (bottom > box.bottom()) {
      box.height = bottom - box.y;
      SetBox(pool, box);
    }
  }

  // A pool (or, for `pool` -1, a set of lanes outside any pool) that is not
  // drawn: its lanes stacked at the cursor, its box around them.
  void PlaceNewBlock(int pool, const std::vector<int>& lanes, int32_t diagram) {
    double header = pool >= 0 ? kPoolHeader : 0;
    // A pool without lanes is itself the band, so its own nodes set the width; otherwise the
    // widest lane decides for the whole stack.
    double width = pool >= 0 && lanes.empty() ? BandWidth(pool, diagram) : kMinBandWidth;
    for (int lane : lanes) width = std::max(width, BandWidth(lane, diagram));
    double bottom = cursor_y_;
    if (lanes.empty()) {
      bottom += BandHeight(pool, diagram);
    } else {
      bottom = StackLanes(lanes, left_ + header, cursor_y_, width, diagram);
    }
    // The pool is wider than its lanes by the name band: lanes of 600 make a pool of 630.
    if (pool >= 0) SetBox(pool, Box{left_, cursor_y_, width + header, bottom - cursor_y_});
    // The next new block, or the free nodes, start below this one.
    cursor_y_ = bottom + kBlockGap;
  }

  void PlaceBlocks(int32_t diagram) {
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      BpmnElement& pool = m_.elements[i];
      if (pool.kind != BpmnKind::kParticipant || !IsMember(pool, diagram)) continue;
      int process = m_.FindElement(pool.node.attribute("processRef").value());
      std::vector<int> lanes;
      // Checking with count first keeps operator[] from adding an empty entry, which the loop over
      // `leaf_lanes_` below would then visit.
      if (process >= 0 && leaf_lanes_.count(process)) lanes = leaf_lanes_[process];
      if (pool.read_box) {
        PlaceDrawnPool(static_cast<int>(i), lanes, diagram);
      } else {
        PlaceNewBlock(static_cast<int>(i), lanes, diagram);
      }
    }
    // What remains are lanes whose process has no participant in this diagram. They are stacked
    // without a pool box, and a set that is fully drawn is skipped so that it does not move the
    // cursor.
    for (auto& [process, lanes] : leaf_lanes_) {
      if (process >= 0 && At(process).participant >= 0 &&
          IsMember(At(At(process).participant), diagram)) {
        continue;
      }
      bool any_new = std::any_of(lanes.begin(), lanes.end(),
                                 [&](int lane) { return !At(lane).read_box; });
      if (any_new) PlaceNewBlock(-1, lanes, diagram);
    }
  }

  // Symbols of a drawn band go in one row across its middle, right of what
  // is drawn there; a generated band was made tall enough for wrapped rows.
  void PlaceBand(int band, int32_t diagram, bool generated) {
    std::vector<int> items = Unplaced(diagram, band);
    if (items.empty()) return;
    // PlaceBlocks must have run, because an undrawn band has no box to dereference before it.
    Box box = *At(band).read_box;
    // Only a pool needs the name band added; a lane generated by StackLanes already starts to the
    // right of it.
    double header = At(band).kind == BpmnKind::kParticipant ? kPoolHeader : 0;
    double x = box.x + header + kBandPadding;
    if (!generated) x = std::max(x, RightmostIn(box, diagram) + kItemGapX);
    std::vector<Box> sizes = Sizes(items);
    Flow flow = FlowItems(sizes, generated);
    for (size_t i = 0; i < items.size(); ++i) {
      double y = box.y + kBandPaddingY + flow.offsets[i].second;
      // Centres the item in the drawn band without letting its top rise above the band: in a band
      // from 100 to 300, a task of height 80 gets y 160.
      if (!generated) y = std::max(box.y, std::min(box.center_y(), box.bottom()) - sizes[i].height / 2);
      // The bottom edge takes priority when an item is taller than its band, since symbols are
      // filed by that edge. In a band from 100 to 150, a task of height 80 ends up at y 70.
      if (y + sizes[i].height > box.bottom()) y = box.bottom() - sizes[i].height;
      SetBox(items[i], Box{x + flow.offsets[i].first, y, sizes[i].width, sizes[i].height});
    }
  }

  // Looks at bottom edges, as the layout does, and ignores x, so a symbol drawn beside the band
  // counts too. Pools and lanes are left out because their own right edge would push new symbols
  // out of the band. With nothing found the band's left edge is returned, and the padding in
  // PlaceBand decides.
  double RightmostIn(const Box& band, int32_t diagram) {
    double right = band.x;
    for (const BpmnElement& element : m_.elements) {
      if (!IsMember(element, diagram) || !element.read_box) continue;
      if (element.kind == BpmnKind::kParticipant || element.kind == BpmnKind::kLane) continue;
      double bottom = element.read_box->bottom();
      if (bottom >= band.y && bottom <= band.bottom()) right = std::max(right, element.read_box->right());
    }
    return right;
  }

  // Runs last, when the cursor has passed every new block. In a sub-process diagram the cursor
  // starts inside the sub-process box.
  void PlaceFree(int32_t diagram) {
    std::vector<int> items = Unplaced(diagram, -1);
    std::vector<Box> sizes = Sizes(items);
    Flow flow = FlowItems(sizes, true);
    for (size_t i = 0; i < items.size(); ++i) {
      SetBox(items[i], Box{left_ + flow.offsets[i].first, cursor_y_ + flow.offsets[i].second,
                           sizes[i].width, sizes[i].height});
    }
  }

  void StartCursor(const DiagramSource& diagram) {
    if (diagram.subprocess >= 0) {
      // The sub-process needs its box by now, so the diagram that shows it has to come earlier in
      // `diagrams`.
      const Box& sub = *At(diagram.subprocess).read_box;
      left_ = sub.x + kSubProcessMargin;
      cursor_y_ = sub.y + kSubProcessTop;
      return;
    }
    left_ = kLeft;
    cursor_y_ = kTop;
    bool any = false;
    for (const BpmnElement& element : m_.elements) {
      if (!IsMember(element, diagram.number) || !element.read_box) continue;
      // The first drawn element replaces the defaults instead of being compared with them: a
      // drawing that starts at x 500 puts new blocks at 500, not 160. With bottoms at 300 and 420
      // the cursor starts at 480.
      left_ = any ? std::min(left_, element.read_box->x) : element.read_box->x;
      double below = element.read_box->bottom() + kBlockGap;
      cursor_y_ = any ? std::max(cursor_y_, below) : below;
      any = true;
    }
  }

  void PlaceDiagram(const DiagramSource& diagram) {
    StartCursor(diagram);
    CollectLanes(diagram.number);
    IndexBands(diagram.number);
    // Must be noted before PlaceBlocks, which gives the undrawn bands boxes and so hides which
    // ones were generated.
    std::map<int, bool> generated;
    for (const BpmnElement& element : m_.elements) {
      bool band = element.kind == BpmnKind::kParticipant || element.kind == BpmnKind::kLane;
      if (band && IsMember(element, diagram.number)) {
        generated[m_.FindElement(element.id)] = !element.read_box.has_value();
      }
    }
    PlaceBlocks(diagram.number);
    for (auto [band, is_new] : generated) PlaceBand(band, diagram.number, is_new);
    PlaceFree(diagram.number);
  }

  BpmnModel& m_;
  // Maps the element index of a sub-process to the number of the diagram that shows its content.
  std::map<int, int32_t> subprocess_diagram_;
  std::map<int, std::vector<int>> leaf_lanes_;  // container -> leaf lanes
  std::map<int, int> parent_lane_;              // lane -> the lane holding it
  std::map<int, std::vector<int>> members_by_band_;  // see IndexBands
  int32_t indexed_diagram_ = 0;                      // the diagram they are of
  // StartCursor resets both for each diagram; after that only PlaceNewBlock moves the cursor,
  // always downward.
  double left_ = kLeft;
  double cursor_y_ = kTop;
};

// Shared edges count as inside, and there is no tolerance: a symbol that sticks out by a fraction
// is not framed.
bool Inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

bool IsFrameable(int32_t type) {
  return type == kTypeActivity || type == kTypeStartSymbol || type == kTypeEvent ||
         type == kTypeGateway || type == kTypeArtifact;
}

// A text annotation as large as its text, which the viewers draw from its
// top-left corner in lines of its width and let run out of a box too
// small: wider for a longer text, tall enough for its lines.
Box AnnotationSize(const std::string& text) {
  constexpr double kFontSize = 12;     // of an annotation's text
  constexpr double kLineHeight = 14.4;
  constexpr double kPadding = 5;       // inside its box, on each side
  const std::string clean = CleanText(text);
  const double one_line = TextWidth(clean, kFontSize) + 2 * kPadding;
  // The lines at 12 units are those at the label font in a width smaller
  // by as much.
  const auto height_at = [&](double width) {
    const double room = (width - 2 * kPadding) * kLabelFontSize / kFontSize;
    const size_t lines = std::max<size_t>(ViewerLines(clean, room).size(), 1);
    return std::ceil(static_cast<double>(lines) * kLineHeight + 2 * kPadding);
  };
  // A long text widens its box, up to 350 units, until the box is no
  // taller than wide: a narrow column of many lines takes more room down
  // the drawing than a wider box takes across.
  double width = std::clamp(std::ceil(one_line / 10) * 10, 100.0, 200.0);
  while (width < 350 && height_at(width) > width) width += 50;
  return Box{0, 0, width, std::clamp(height_at(width), 30.0, 600.0)};
}

}  // namespace

Box DefaultSize(const BpmnElement& element) {
  std::string_view tag = element.tag;
  if (element.type == kTypeGateway) return Box{0, 0, 50, 50};
  if (IsEventTag(tag)) return Box{0, 0, 36, 36};
  if (tag == "textAnnotation") return AnnotationSize(element.name);
  if (element.type == kTypeArtifact) return Box{0, 0, 36, 50};
  return Box{0, 0, 100, 80};
}

void PlaceMissingShapes(BpmnModel& model) { Placer(model).Run(); }

// Appends element indices to `framed` without clearing it, so a second run would list each symbol
// twice, and `elements` must keep its order afterwards.
void FindFramedSymbols(BpmnModel& model) {
  for (BpmnElement& group : model.elements) {
    if (group.kind != BpmnKind::kGroup || group.store_id == 0 || !group.read_box) continue;
    for (size_t i = 0; i < model.elements.size(); ++i) {
      const BpmnElement& element = model.elements[i];
      if (element.diagram == group.diagram && element.store_id != 0 &&
          IsFrameable(element.type) && element.read_box &&
          Inside(*element.read_box, *group.read_box)) {
        group.framed.push_back(static_cast<int>(i));
      }
    }
  }
}

}  // namespace kovdgm::host
