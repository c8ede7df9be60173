// Presenting a BPMN file's geometry to the layout so that the layout, which
// files symbols by their y alone, puts every node in the lane and pool the
// file assigns it to; and separating the groups that span lanes or pools.
#include "bpmn/bpmn_presentation.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/document_error.h"

namespace kovdgm::host {
namespace {

constexpr double kFreeGap = 60;  // between the lowest pool and nodes of no pool

// The layout files a symbol by its bottom edge, and bands that touch share
// their edge, so a node lies in its band only when its bottom is above the
// band's bottom edge.
bool InBand(const Box& node, const Box& band) {
  return node.y >= band.y && node.bottom() < band.bottom();
}

class Presenter {
 public:
  explicit Presenter(BpmnModel& model) : m_(model) {}

  void Run() {
    for (const DiagramSource& diagram : m_.diagrams) PresentDiagram(diagram.number);
  }

 private:
  // A pool of the diagram: a drawn participant (element index) or one of
  // the host's own pools (index into own_pools).
  struct Block {
    int participant = -1;
    int own = -1;
    Box box;         // as drawn
    double dy = 0;   // how far it is moved down
  };

  BpmnElement& At(int index) { return m_.elements[static_cast<size_t>(index)]; }

  bool IsMember(const BpmnElement& element, int32_t diagram) const {
    return element.diagram == diagram && element.store_id != 0 &&
           element.kind != BpmnKind::kConnection && element.read_box.has_value();
  }

  std::string Label(const BpmnElement& element) const {
    return "\"" + (element.name.empty() ? element.id : element.name) + "\"";
  }

  // The block of `index` in the model: its own, its process's participant,
  // or the own pool of the lanes holding it; -1 for none. The levels
  // holding `index` are tried innermost first, up to and including the
  // process.
  int ModelBlock(int index, bool* has_process) {
    *has_process = false;
    const BpmnElement& element = At(index);
    if (element.kind == BpmnKind::kParticipant) {
      auto found = block_of_participant_.find(index);
      return found == block_of_participant_.end() ? -1 : found->second;
    }
    for (int holder = element.container; holder >= 0; holder = At(holder).container) {
      BpmnKind kind = At(holder).kind;
      if (kind != BpmnKind::kProcess && kind != BpmnKind::kFlowNode) break;
      *has_process = true;
      auto own = block_of_own_container_.find(holder);
      if (own != block_of_own_container_.end()) return own->second;
      if (kind == BpmnKind::kProcess) {
        if (At(holder).participant >= 0) {
          auto found = block_of_participant_.find(At(holder).participant);
          if (found != block_of_participant_.end()) return found->second;
        }
        break;
      }
    }
    return -1;
  }

  // For what no process holds (annotations and groups of a collaboration):
  // the first block whose drawn box holds the centre of `box`.
  int GeometricBlock(const Box& box) const {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const Box& pool = blocks_[b].box;
      if (box.center_x() >= pool.x && box.center_x() <= pool.right() &&
          box.center_y() >= pool.y && box.center_y() <= pool.bottom()) {
        return static_cast<int>(b);
      }
    }
    return -1;
  }

  // The leaf lane whose band a node assigned to `lane` goes into.
  int LeafLane(int lane, int32_t diagram) {
    if (lane < 0) return -1;
    if (At(lane).child_lanes.empty()) return IsMember(At(lane), diagram) ? lane : -1;
    for (int child : At(lane).child_lanes) {
      int leaf = LeafLane(child, diagram);
      if (leaf >= 0) return leaf;
    }
    return -1;
  }

  void CollectBlocks(int32_t diagram) {
    blocks_.clear();
    block_of_participant_.clear();
    block_of_own_container_.clear();
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      const BpmnElement& element = m_.elements[i];
      if (element.kind == BpmnKind::kParticipant && IsMember(element, diagram)) {
        blocks_.push_back(Block{static_cast<int>(i), -1, *element.read_box, 0});
      }
    }
    for (size_t p = 0; p < m_.own_pools.size(); ++p) {
      if (m_.own_pools[p].diagram == diagram) {
        blocks_.push_back(Block{-1, static_cast<int>(p), m_.own_pools[p].box, 0});
      }
    }
    std::stable_sort(blocks_.begin(), blocks_.end(), [](const Block& a, const Block& b) {
      return a.box.y != b.box.y ? a.box.y < b.box.y : a.box.x < b.box.x;
    });
    double cursor = 0;
    for (size_t b = 0; b < blocks_.size(); ++b) {
      Block& block = blocks_[b];
      if (b > 0 && block.box.y < cursor) block.dy = cursor - block.box.y;
      cursor = std::max(cursor, block.box.bottom() + block.dy);
      if (b == 0) cursor = block.box.bottom();
      if (block.participant >= 0) {
        block_of_participant_[block.participant] = static_cast<int>(b);
        if (block.dy != 0) {
          m_.Warn(At(block.participant).node,
                  "is drawn beside or across another pool: laid out below it, in drawn order");
        }
      } else {
        block_of_own_container_[m_.own_pools[static_cast<size_t>(block.own)].container] =
            static_cast<int>(b);
      }
    }
  }

  void Give(int index, const Box& box) {
    BpmnElement& element = At(index);
    if (box == *element.read_box) {
      element.given_box.reset();
      return;
    }
    bool in_range = box.y >= std::numeric_limits<int32_t>::min() &&
                    box.bottom() <= std::numeric_limits<int32_t>::max();
    if (!in_range) {
      throw DocumentError(m_.source_name, "line " + std::to_string(m_.LineOf(element.node)),
                          "no room to lay out \"" + element.id +
                              "\" in its pool within the host's coordinate range");
    }
    element.given_box = box;
  }

  Box GivenBand(int index) { return *At(index).GivenBox(); }

  // Moves `box` (height permitting) into `band`; the new top.
  static double IntoBand(const Box& box, const Box& band) {
    double top = std::max(box.y, band.y);
    top = std::min(top, band.bottom() - 1 - box.height);
    return std::max(top, std::min(band.y, band.bottom() - 1 - box.height));
  }

  void PresentDiagram(int32_t diagram) {
    CollectBlocks(diagram);
    std::vector<int> members;
    for (size_t i = 0; i < m_.elements.size(); ++i) {
      if (IsMember(m_.elements[i], diagram)) members.push_back(static_cast<int>(i));
    }
    // Every member moves with its pool; block_of[k] is the block of members[k].
    std::vector<int> block_of;
    block_of.reserve(members.size());
    for (int i : members) {
      bool has_process = false;
      int block = ModelBlock(i, &has_process);
      if (block < 0 && !has_process) block = GeometricBlock(*At(i).read_box);
      block_of.push_back(block);
      double dy = block >= 0 ? blocks_[static_cast<size_t>(block)].dy : 0;
      Give(i, Shifted(*At(i).read_box, 0, dy));
    }
    for (Block& block : blocks_) {
      if (block.own >= 0) m_.own_pools[static_cast<size_t>(block.own)].box.y += block.dy;
    }
    // Nodes outside their band move into it.
    double lowest = 0;
    bool any_block = !blocks_.empty();
    for (const Block& block : blocks_) lowest = std::max(lowest, block.box.bottom() + block.dy);
    // Artifacts only move with their pool: an annotation is often drawn
    // beside a pool on purpose.
    for (size_t k = 0; k < members.size(); ++k) {
      const int i = members[k];
      if (At(i).kind != BpmnKind::kFlowNode) continue;
      Box box = *At(i).GivenBox();
      int lane = LeafLane(At(i).lane, diagram);
      int block = block_of[k];
      if (lane >= 0 || block >= 0) {
        Box band = lane >= 0 ? GivenBand(lane) : BlockBox(block);
        if (InBand(box, band)) continue;
        box.y = IntoBand(box, band);
        Give(i, box);
        const BpmnElement& holder = lane >= 0 ? At(lane) : BlockElement(block);
        m_.Warn(At(i).node, std::string("is drawn outside its ") +
                                (lane >= 0 ? "lane " : "pool ") + Label(holder) +
                                ": laid out inside it");
      } else if (any_block && InAnyBlock(box)) {
        box.y = lowest + kFreeGap;
        Give(i, box);
        m_.Warn(At(i).node, "lies in no pool but is drawn across one: laid out below the pools");
      }
    }
    // A group box frames nodes of one lane; it moves with them.
    for (int i : members) {
      BpmnElement& group = At(i);
      if (group.kind != BpmnKind::kGroup || group.framed.empty()) continue;
      const BpmnElement& first = At(group.framed.front());
      Box box = Shifted(*group.read_box, 0, first.GivenBox()->y - first.read_box->y);
      for (int framed : group.framed) box = Union(box, *At(framed).GivenBox());
      Give(i, box);
    }
  }

  Box BlockBox(int block) const {
    const Block& b = blocks_[static_cast<size_t>(block)];
    return Shifted(b.box, 0, b.dy);
  }

  const BpmnElement& BlockElement(int block) {
    const Block& b = blocks_[static_cast<size_t>(block)];
    if (b.participant >= 0) return At(b.participant);
    return At(m_.own_pools[static_cast<size_t>(b.own)].container);
  }

  bool InAnyBlock(const Box& box) const {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      Box band = BlockBox(static_cast<int>(b));
      if (box.bottom() >= band.y && box.bottom() <= band.bottom()) return true;
    }
    return false;
  }

  BpmnModel& m_;
  std::vector<Block> blocks_;
  std::map<int, int> block_of_participant_;
  std::map<int, int> block_of_own_container_;
};

// Where a framed node belongs: its lane, else its process.
std::pair<int, int> PlaceOf(const BpmnModel& model, int index) {
  int process = index;
  while (process >= 0 && model.elements[static_cast<size_t>(process)].kind != BpmnKind::kProcess) {
    process = model.elements[static_cast<size_t>(process)].container;
  }
  return {model.elements[static_cast<size_t>(index)].lane, process};
}

}  // namespace

void SeparateFittedGroups(BpmnModel& model) {
  std::set<int32_t> fitted_ids;
  for (BpmnElement& group : model.elements) {
    if (group.kind != BpmnKind::kGroup || group.store_id == 0) continue;
    if (group.framed.empty()) {
      // A drawn group that frames nothing has nothing to keep it anywhere
      // in the layout; the writer keeps it where it is drawn, clear of what
      // comes to lie under it.
      group.fitted_group = true;
      fitted_ids.insert(group.store_id);
      group.store_id = 0;
      continue;
    }
    // Artifacts are placed beside their elements after the layout, so a
    // group holding one is fitted after it too.
    std::set<std::pair<int, int>> places;
    bool artifacts = false;
    for (int framed : group.framed) {
      places.insert(PlaceOf(model, framed));
      artifacts = artifacts || model.elements[static_cast<size_t>(framed)].kind == BpmnKind::kArtifact;
    }
    if (places.size() <= 1 && !artifacts) continue;
    group.fitted_group = true;
    fitted_ids.insert(group.store_id);
    group.store_id = 0;
  }
  if (fitted_ids.empty()) return;
  // A connection to a fitted group has no end in the store either.
  for (BpmnElement& element : model.elements) {
    if (element.kind != BpmnKind::kConnection || element.store_id == 0) continue;
    for (int end : {element.source, element.target}) {
      if (end >= 0 && model.elements[static_cast<size_t>(end)].fitted_group) element.store_id = 0;
    }
  }
}

void PresentModelGeometry(BpmnModel& model) { Presenter(model).Run(); }

}  // namespace kovdgm::host
