// Frames sized to the diagrams drawn inside them, and content moved in.
#include "document/frame_fitting.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/numbers.h"

namespace kovdgm::host {
namespace {

// Room around the content of a symbol that draws a diagram inside it: the
// sides and the bottom, and the top, which leaves room for its name.
constexpr int32_t kContentMargin = 30;
constexpr int32_t kContentTop = 40;

// A rectangle in whole units: left, top, right, bottom.
struct Extent {
  int64_t left, top, right, bottom;
};

Extent ExtentOf(const Symbol& symbol) {
  return {int64_t{symbol.position[0]} - symbol.size[0],
          int64_t{symbol.position[1]} - symbol.size[1], symbol.position[0],
          symbol.position[1]};
}

// What a diagram's symbols cover, connections aside; none when it has none.
std::optional<Extent> ContentExtent(const Diagram& diagram) {
  std::optional<Extent> extent;
  for (const Symbol& symbol : diagram.symbols) {
    if (IsConnectionType(symbol.type)) continue;
    Extent e = ExtentOf(symbol);
    if (!extent) {
      extent = e;
      continue;
    }
    extent->left = std::min(extent->left, e.left);
    extent->top = std::min(extent->top, e.top);
    extent->right = std::max(extent->right, e.right);
    extent->bottom = std::max(extent->bottom, e.bottom);
  }
  return extent;
}

}  // namespace

int32_t OnCanvas(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, CanvasMin(), CanvasMax()));
}

// The symbol with `id` in any diagram but `except`, or nullptr.
const Symbol* FindFrame(const DiagramStore& store, int32_t id, int32_t except) {
  if (id == 0) return nullptr;
  for (const Diagram& diagram : store.diagrams()) {
    if (diagram.number == except) continue;
    if (const Symbol* symbol = diagram.FindSymbol(id)) return symbol;
  }
  return nullptr;
}

Symbol* FindFrame(DiagramStore& store, int32_t id, int32_t except) {
  return const_cast<Symbol*>(
      FindFrame(static_cast<const DiagramStore&>(store), id, except));
}

int Depth(const DiagramStore& store, const Diagram& diagram) {
  // Most diagrams are drawn inside nothing: no need to file every symbol.
  if (diagram.inside == 0) return 0;
  std::map<int32_t, int32_t> diagram_of_symbol;
  for (const Diagram& d : store.diagrams()) {
    for (const Symbol& symbol : d.symbols) diagram_of_symbol.emplace(symbol.id, d.number);
  }
  int depth = 0;
  std::set<int32_t> seen = {diagram.number};
  for (const Diagram* current = &diagram; current->inside != 0;) {
    auto holder = diagram_of_symbol.find(current->inside);
    if (holder == diagram_of_symbol.end() || !seen.insert(holder->second).second) break;
    ++depth;
    current = store.FindDiagram(holder->second);
  }
  return depth;
}

// Sizes the frame of a just laid-out diagram to its content plus the
// margin. Its position (right and bottom edge) stays: the layout files a
// symbol under a lane by the y of its position, so a frame growing down
// would leave its lane.
void FitFrame(DiagramStore& store, int32_t number) {
  const Diagram* diagram = store.FindDiagram(number);
  if (diagram == nullptr) return;
  std::optional<Extent> content = ContentExtent(*diagram);
  Symbol* frame = FindFrame(store, diagram->inside, number);
  if (!content || frame == nullptr) return;
  int32_t width = OnCanvas(content->right - content->left + 2 * kContentMargin);
  int32_t height = OnCanvas(content->bottom - content->top + kContentTop + kContentMargin);
  frame->size = {width, height};
}

void ShiftDiagram(Diagram& diagram, int64_t dx, int64_t dy) {
  if (dx == 0 && dy == 0) return;
  for (Symbol& symbol : diagram.symbols) {
    if (IsConnectionType(symbol.type)) continue;
    symbol.position = {OnCanvas(symbol.position[0] + dx), OnCanvas(symbol.position[1] + dy)};
    if (symbol.label) {
      *symbol.label = {OnCanvas((*symbol.label)[0] + dx), OnCanvas((*symbol.label)[1] + dy)};
    }
  }
}

// Moves the content of every diagram drawn inside a symbol into it,
// outermost first, so that a frame is in its final place before its
// content follows it.
void PlaceContentInFrames(const DiagramStore& before, DiagramStore& after,
                          const std::set<int32_t>& laid_out) {
  std::vector<std::pair<int, int32_t>> order;
  for (const Diagram& diagram : after.diagrams()) {
    if (diagram.inside != 0) order.emplace_back(Depth(after, diagram), diagram.number);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [depth, number] : order) {
    Diagram& diagram = *after.FindDiagram(number);
    const Symbol* frame = FindFrame(after, diagram.inside, number);
    std::optional<Extent> content = ContentExtent(diagram);
    if (frame == nullptr || !content) continue;
    Extent now = ExtentOf(*frame);
    if (laid_out.count(number)) {
      ShiftDiagram(diagram, now.left + kContentMargin - content->left,
                   now.top + kContentTop - content->top);
      continue;
    }
    const Symbol* was = FindFrame(before, diagram.inside, number);
    if (was == nullptr) continue;
    Extent then = ExtentOf(*was);
    ShiftDiagram(diagram, now.left - then.left, now.top - then.top);
  }
}

}  // namespace kovdgm::host
