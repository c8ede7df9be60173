// The per-document layout loop: a memory host over the document for each
// diagram, Application::Run on it, and the saved state carried forward.
#include "api/lay_out_document.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/numbers.h"
#include "store/memory_host.h"

namespace kovdgm::host {
namespace {

// Passes every message on to the caller's box and keeps what was shown.
class RecordingMessageBox : public MessageBox {
 public:
  RecordingMessageBox(MessageBox& inner, std::vector<ShownMessage>& shown)
      : inner_(inner), shown_(shown) {}

  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override {
    int32_t answer = inner_.Show(text, title, style);
    shown_.push_back(ShownMessage{text, title, style, answer});
    return answer;
  }

 private:
  MessageBox& inner_;
  std::vector<ShownMessage>& shown_;
};

// Room around the content of a symbol that draws a diagram inside it: the
// sides and the bottom, and the top, which leaves room for its name.
constexpr int32_t kContentMargin = 30;
constexpr int32_t kContentTop = 40;

// A rectangle in whole units: left, top, right, bottom.
struct Extent {
  int32_t left, top, right, bottom;
};

Extent ExtentOf(const Symbol& symbol) {
  return {symbol.position[0] - symbol.size[0], symbol.position[1] - symbol.size[1],
          symbol.position[0], symbol.position[1]};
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

int16_t Clamped16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767));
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

// How many frames hold a diagram: 0 for one drawn inside no symbol. A
// chain that comes back to where it started counts no further.
int Depth(const DiagramStore& store, const Diagram& diagram) {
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

std::vector<int32_t> DiagramsToRun(const DiagramStore& store,
                                   const LayoutSettings& settings) {
  if (!settings.diagrams.empty()) return settings.diagrams;
  std::vector<std::pair<int, int32_t>> order;  // (depth, number)
  for (const Diagram& diagram : store.diagrams()) {
    order.emplace_back(Depth(store, diagram), diagram.number);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int32_t> numbers;
  for (const auto& entry : order) numbers.push_back(entry.second);
  return numbers;
}

// Sizes the frame of a just laid-out diagram to its content plus the
// margin, keeping the frame's top-left corner.
void FitFrame(DiagramStore& store, int32_t number) {
  const Diagram* diagram = store.FindDiagram(number);
  if (diagram == nullptr) return;
  std::optional<Extent> content = ContentExtent(*diagram);
  Symbol* frame = FindFrame(store, diagram->inside, number);
  if (!content || frame == nullptr) return;
  Extent old = ExtentOf(*frame);
  int16_t width = Clamped16(content->right - content->left + 2 * kContentMargin);
  int16_t height = Clamped16(content->bottom - content->top + kContentTop + kContentMargin);
  frame->size = {width, height};
  frame->position = {Clamped16(old.left + width), Clamped16(old.top + height)};
}

void ShiftDiagram(Diagram& diagram, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  for (Symbol& symbol : diagram.symbols) {
    if (IsConnectionType(symbol.type)) continue;
    symbol.position = {Clamped16(symbol.position[0] + dx), Clamped16(symbol.position[1] + dy)};
    if (symbol.label) {
      *symbol.label = {Clamped16((*symbol.label)[0] + dx), Clamped16((*symbol.label)[1] + dy)};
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

}  // namespace

const ShownMessage* DiagramLayout::question() const {
  for (const ShownMessage& message : messages) {
    if (message.is_question()) return &message;
  }
  return nullptr;
}

bool DiagramLayout::warned() const {
  for (const ShownMessage& message : messages) {
    if (!message.is_question()) return true;
  }
  return false;
}

bool DocumentLayout::any_saved() const {
  for (const DiagramLayout& diagram : diagrams) {
    if (diagram.saved) return true;
  }
  return false;
}

bool DocumentLayout::all_ok() const {
  for (const DiagramLayout& diagram : diagrams) {
    if (!diagram.result.ok) return false;
  }
  return true;
}

DocumentLayout LayOutDocument(const DiagramStore& store,
                              const LayoutSettings& settings,
                              MessageBox& message_box) {
  DocumentLayout layout{store, {}};
  std::set<int32_t> laid_out;
  for (int32_t number : DiagramsToRun(store, settings)) {
    DiagramLayout outcome;
    outcome.diagram = number;
    MemoryHost model(layout.laid_out, number);
    MemoryLauncher launcher(model);
    MemoryStringTable strings;
    RecordingMessageBox box(message_box, outcome.messages);
    std::unique_ptr<RandomSource> random = MakeRandomSource(settings.seed);
    Application application(launcher, strings, box, *random);
    outcome.result = application.Run(DecimalText(number));
    // The saved state starts as a copy of what the run was given, so it is
    // the whole document with this run's saves in it.
    outcome.saved = model.has_saved();
    if (outcome.saved) {
      layout.laid_out = model.saved();
      laid_out.insert(number);
      FitFrame(layout.laid_out, number);
    }
    layout.diagrams.push_back(std::move(outcome));
  }
  PlaceContentInFrames(store, layout.laid_out, laid_out);
  return layout;
}

}  // namespace kovdgm::host
