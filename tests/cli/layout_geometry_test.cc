/*
 * Runs the layout command on fixture diagrams and checks the resulting coordinates, rather than
 * comparing with stored output. LayOut takes a fixture through the command and back into a
 * Diagram, whose symbols RectOf turns into edges for Inside and Overlap. Each test repeats its
 * checks for several seeds, so what it asserts has to hold whatever the seed. The pool test also
 * loads the untouched fixture, because lane membership has to be known before the layout moves
 * anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/kovdgm_command.h"
#include "json/json_document.h"
#include "kovdgm/host_model.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;
using host::Diagram;
using host::Symbol;

struct Rect {
  int left, top, right, bottom;
};

// The position is the bottom right corner and the size extends left and up from it: position (270,
// 140) with size (140, 80) gives left 130, top 60, right 270, bottom 140.
Rect RectOf(const Symbol& symbol) {
  return {symbol.position[0] - symbol.size[0], symbol.position[1] - symbol.size[1],
          symbol.position[0], symbol.position[1]};
}

// Shared edges count as inside, which lanes need because they end exactly at their pool's right
// edge.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right &&
         inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// The comparisons are strict, so rectangles that merely touch, such as 0 to 100 beside 100 to 200,
// do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

// Pools, lanes and group boxes are left out because they enclose other symbols and would fail
// every overlap check.
bool IsFlowSymbol(const Symbol& symbol) {
  return symbol.type == kTypeActivity || symbol.type == kTypeStartSymbol ||
         symbol.type == kTypeEvent || symbol.type == kTypeGateway ||
         symbol.type == kTypeArtifact;
}

// Lays out a fixture through the command into a temporary file.
Diagram LayOut(const std::string& fixture, uint64_t seed, bool literal = false) {
  fs::path input = fs::path(KOVDGM_FIXTURES_DIR) / fixture;
  // Process id, seed and fixture name together keep test processes running side by side from
  // overwriting each other's output.
  fs::path output = fs::temp_directory_path() /
                    ("kovdgm_geometry_" + std::to_string(::getpid()) + "_" +
                     std::to_string(seed) + "_" + fixture);
  std::istringstream in;
  std::ostringstream out, err;
  Console console{in, out, err, false};
  std::vector<std::string> arguments = {"layout", input.string(), "-o", output.string(),
                                       "--seed", std::to_string(seed)};
  if (literal) arguments.push_back("--literal");
  int status = RunKovdgm(arguments, console);
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
  // after a failure the load below is still attempted.
  EXPECT_EQ(status, kExitDone) << err.str();
  host::DiagramStore store = host::LoadJsonDocument(output.string());
  fs::remove(output);
  return store.diagrams().at(0);
}

// Flow symbols of the original diagram by the lane their y lies in.
std::map<int32_t, int32_t> LaneOfEachSymbol(const Diagram& before) {
  std::map<int32_t, int32_t> lanes;
  for (const Symbol& symbol : before.symbols) {
    if (!IsFlowSymbol(symbol)) continue;
    for (const Symbol& lane : before.symbols) {
      if (lane.type != kTypeSwimlane) continue;
      Rect band = RectOf(lane);
      // Only the symbol's bottom edge is compared, not its whole height. Both band ends are
      // inclusive, so on a border shared by two lanes the one listed first wins. A symbol in no
      // band gets no entry and is not checked for a lane later.
      if (symbol.position[1] >= band.top && symbol.position[1] <= band.bottom) {
        lanes[symbol.id] = lane.id;
        break;
      }
    }
  }
  return lanes;
}

void ExpectNoOverlaps(const Diagram& diagram, const std::string& name) {
  std::vector<const Symbol*> symbols;
  for (const Symbol& symbol : diagram.symbols) {
    if (IsFlowSymbol(symbol)) symbols.push_back(&symbol);
  }
  for (size_t i = 0; i < symbols.size(); ++i) {
    // Starting at i + 1 visits each pair once and never compares a symbol with itself.
    for (size_t j = i + 1; j < symbols.size(); ++j) {
      EXPECT_FALSE(Overlap(RectOf(*symbols[i]), RectOf(*symbols[j])))
          << name << ": " << symbols[i]->id << " and " << symbols[j]->id;
    }
  }
}

TEST(LayoutGeometry, WithoutLanesSymbolsAreCentredInTheirCells) {
  for (uint64_t seed : {1, 2, 3}) {
    Diagram laid_out = LayOut("no_lanes.json", seed, true);
    std::string name = "seed " + std::to_string(seed);
    for (const Symbol& symbol : laid_out.symbols) {
      if (!IsFlowSymbol(symbol)) continue;
      // No symbol exceeds 140, so every cell keeps the 200 pitch; columns
      // start at x = 100 and rows at y = 0.
      int centre_x = symbol.position[0] - symbol.size[0] / 2;
      // A symbol 80 high with its bottom at 340 has its centre at 300, and 300 % 200 is 100. A
      // centre above y = 0 fails too, as the remainder is then zero or negative.
      int centre_y = symbol.position[1] - symbol.size[1] / 2;
      EXPECT_EQ((centre_x - 100) % 200, 100) << name << ": symbol " << symbol.id;
      EXPECT_EQ(centre_y % 200, 100) << name << ": symbol " << symbol.id;
    }
    ExpectNoOverlaps(laid_out, name);
    const Symbol* start = laid_out.FindSymbol(1);
    const Symbol* next = laid_out.FindSymbol(2);
    EXPECT_LT(start->position[0], next->position[0]) << name;
  }
}

TEST(LayoutGeometry, PoolsStackFromTheTopWithTheirLanesAndSymbolsInside) {
  Diagram before = host::LoadJsonDocument(
                       (fs::path(KOVDGM_FIXTURES_DIR) / "pools_lanes_group_box.json")
                           .string())
                       .diagrams()
                       .at(0);
  std::map<int32_t, int32_t> lane_of = LaneOfEachSymbol(before);
  for (uint64_t seed : {1, 2, 3, 4}) {
    Diagram laid_out = LayOut("pools_lanes_group_box.json", seed);
    std::string name = "seed " + std::to_string(seed);

    std::vector<const Symbol*> pools;
    for (const Symbol& symbol : laid_out.symbols) {
      if (symbol.type == kTypePool) pools.push_back(&symbol);
    }
    std::sort(pools.begin(), pools.end(), [](const Symbol* a, const Symbol* b) {
      return RectOf(*a).top < RectOf(*b).top;
    });
    // Stops the test here on a wrong count, because the lines below index both pools.
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_EQ(RectOf(*pools[0]).top, 0) << name;
    EXPECT_EQ(RectOf(*pools[1]).top, RectOf(*pools[0]).bottom) << name;
    int frame_width = pools[0]->size[0];
    for (const Symbol* pool : pools) {
      EXPECT_EQ(RectOf(*pool).left, 0) << name;
      EXPECT_EQ(pool->size[0], frame_width) << name;
    }

    for (const Symbol& lane : laid_out.symbols) {
      if (lane.type != kTypeSwimlane) continue;
      const Symbol* pool = laid_out.FindSymbol(lane.pool);
      EXPECT_TRUE(Inside(RectOf(lane), RectOf(*pool))) << name << ": lane " << lane.id;
      EXPECT_EQ(RectOf(lane).left, 100) << name << ": lane " << lane.id;
      // Pools start at x = 0, so their common width is also the x of their right edge.
      EXPECT_EQ(RectOf(lane).right, frame_width) << name << ": lane " << lane.id;
    }
    for (const auto& [symbol_id, lane_id] : lane_of) {
      const Symbol* symbol = laid_out.FindSymbol(symbol_id);
      EXPECT_TRUE(Inside(RectOf(*symbol), RectOf(*laid_out.FindSymbol(lane_id))))
          << name << ": symbol " << symbol_id << " left lane " << lane_id;
    }
    ExpectNoOverlaps(laid_out, name);

    const Symbol* box = laid_out.FindSymbol(500);
    for (int32_t framed : box->frames) {
      EXPECT_TRUE(Inside(RectOf(*laid_out.FindSymbol(framed)), RectOf(*box)))
          << name << ": symbol " << framed << " outside its group box";
    }
  }
}

}  // namespace
}  // namespace kovdgm::cli
