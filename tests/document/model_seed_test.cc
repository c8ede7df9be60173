/*
 * Parses one small diagram, takes its seed and compares it with the seeds of copies that each
 * differ by one change. A table states for every change whether the seed must move, so the same
 * comparison catches both a seed that reacts to the drawing and one that misses a change of the
 * model.
 */
#include "document/model_seed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/json_document.h"

namespace kovdgm::host {
namespace {

// The cases below address these symbols by their index in the array, so the order matters: 0 is
// the pool, 1 the lane, 3 the task and 4 the flow. Symbol 2 carries a label so that there is one
// to remove, and the flow has two different ends so that swapping them changes something.
constexpr const char* kDiagram = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Order", "symbols": [
    {"id": 100, "type": 779, "name": "Sales", "position": [900, 700], "size": [900, 700]},
    {"id": 110, "type": 780, "name": "Clerk", "position": [900, 400], "size": [800, 400], "pool": 100},
    {"id": 1, "type": 12, "name": "Received", "position": [250, 130], "size": [36, 36], "label": [265, 70]},
    {"id": 2, "type": 6, "name": "Check", "position": [580, 140], "size": [100, 80]},
    {"id": 900, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

// The seed follows what the diagram is, never where it is drawn: moving,
// resizing or labelling leaves it, any change of the model moves it.
TEST(ModelSeed, FollowsTheModelNotTheDrawing) {
  const DiagramStore store = ParseJsonDocument(kDiagram, "order");
  const Diagram& original = store.diagrams()[0];
  const uint64_t seed = ModelSeed(original);
  EXPECT_LE(seed, kLargestModelSeed);
  struct Case {
    const char* change;
    std::function<void(Diagram&)> apply;
    bool moves_the_seed;
  };
  // "Names run together" keeps the joined text the same: "Sales" followed by "Clerk" and
  // "SalesClerk" followed by "" both read "SalesClerk". A seed computed from names without a
  // boundary between them would miss that change.
  const std::vector<Case> cases = {
      {"symbol moved", [](Diagram& d) { d.symbols[3].position = {900, 300}; }, false},
      {"symbol resized", [](Diagram& d) { d.symbols[3].size = {120, 60}; }, false},
      {"label placed", [](Diagram& d) { d.symbols[2].label.reset(); }, false},
      {"pool drawn taller", [](Diagram& d) { d.symbols[0].size = {900, 1400}; }, false},
      {"modified flag", [](Diagram& d) { d.modified = true; }, false},
      {"task renamed", [](Diagram& d) { d.symbols[3].name = "Verify"; }, true},
      {"type changed", [](Diagram& d) { d.symbols[3].type = 777; }, true},
      {"flow turned", [](Diagram& d) { std::swap(d.symbols[4].origin, d.symbols[4].destination); }, true},
      {"lane in another pool", [](Diagram& d) { d.symbols[1].pool = 0; }, true},
      {"symbol added", [](Diagram& d) { d.symbols.push_back({.id = 3, .type = 777, .name = "Done"}); }, true},
      {"names run together", [](Diagram& d) { d.symbols[0].name = "SalesClerk"; d.symbols[1].name = ""; }, true},
      {"diagram renamed", [](Diagram& d) { d.name = "Orders"; }, true},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the changes from adding up, so a moved seed can be put down
    // to the one change named in the message.
    Diagram changed = original;
    c.apply(changed);
    EXPECT_EQ(ModelSeed(changed) != seed, c.moves_the_seed) << c.change;
  }
}

}  // namespace
}  // namespace kovdgm::host
