// Symbols that begin a flow without being start events, shown to the run as
// start symbols.
#include "document/implicit_starts.h"

#include <set>

#include "core/numbers.h"
#include "core/symbol_writes.h"

namespace kovdgm::host {
namespace {

bool IsPlaced(const Symbol& symbol) {
  return symbol.type != kTypePool && symbol.type != kTypeSwimlane &&
         symbol.type != kTypeGroupBox && !IsConnectionType(symbol.type);
}

}  // namespace

std::vector<ImplicitStart> MarkImplicitStarts(Diagram& diagram) {
  std::set<int32_t> starts, entered, left;
  int32_t first_origin = 0;
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.type == kTypeStartSymbol) starts.insert(symbol.id);
    // The steps move what a group box frames as one block, which in a
    // diagram they would not lay out otherwise can put framed symbols over
    // others: such a diagram is left as it is drawn.
    if (symbol.type == kTypeGroupBox && !symbol.frames.empty()) return {};
  }
  for (const Symbol& flow : diagram.symbols) {
    if (!IsConnectionType(flow.type) || flow.hidden_from_layout) continue;
    if (starts.count(flow.origin) != 0) return {};
    if (flow.type != kTypeSequenceConnection || flow.origin == flow.destination) continue;
    left.insert(flow.origin);
    entered.insert(flow.destination);
    if (first_origin == 0) first_origin = flow.origin;
  }
  std::vector<ImplicitStart> marked;
  for (size_t i = 0; i < diagram.symbols.size(); ++i) {
    Symbol& symbol = diagram.symbols[i];
    if (!IsPlaced(symbol) || left.count(symbol.id) == 0 || entered.count(symbol.id) != 0) {
      continue;
    }
    marked.push_back({i, symbol.id, symbol.type, symbol.label});
    symbol.type = kTypeStartSymbol;
  }
  if (!marked.empty() || first_origin == 0) return marked;
  for (size_t i = 0; i < diagram.symbols.size(); ++i) {
    Symbol& symbol = diagram.symbols[i];
    if (symbol.id != first_origin || !IsPlaced(symbol)) continue;
    marked.push_back({i, symbol.id, symbol.type, symbol.label});
    symbol.type = kTypeStartSymbol;
    break;
  }
  return marked;
}

void UnmarkImplicitStarts(const std::vector<ImplicitStart>& marked, Diagram& diagram) {
  for (const ImplicitStart& start : marked) {
    Symbol* found = start.index < diagram.symbols.size() &&
                            diagram.symbols[start.index].id == start.id
                        ? &diagram.symbols[start.index]
                        : diagram.FindSymbol(start.id);
    if (found == nullptr) continue;
    Symbol& symbol = *found;
    symbol.type = start.type;
    Coord dx = 0, dy = 0;
    if (symbol.label && NameLabelOffset(start.type, symbol.name, dx, dy)) {
      symbol.label = Pair32{Add16(symbol.position[0], dx, "name label x"),
                            Sub16(symbol.position[1], dy, "name label y")};
    } else {
      symbol.label = start.label;
    }
  }
}

}  // namespace kovdgm::host
