// Tests of the generated test diagrams: valid documents, symbols inside
// their lane bands, the thread shapes asked for, and errors for bad options.
#include "diagram_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "kovdgm/host_model.h"

namespace kovdgm::testing {
namespace {

using host::Diagram;
using host::Symbol;

// Generates diagrams from sets of options and inspects the symbols that come out, without looking
// into the generator. Small helpers pick symbols by type and compare their rectangles, where
// position is the corner with the largest coordinates and position minus size the opposite one.
// ExpectSound applies the general rules to a range of shapes; the later tests look at
// repeatability, the connection graph, lane changes, group boxes and refused options. The helpers
// hand out pointers into the diagram, so the store that owns it has to stay alive while they are
// used.
bool IsFlowType(int32_t type) {
  return type == kTypeStartSymbol || type == kTypeActivity ||
         type == kTypeEvent || type == kTypeGateway;
}

// Keeps the order of the diagram and answers an empty list when the type does not occur. The
// pointers are valid as long as the diagram's symbol list is neither changed nor destroyed.
std::vector<const Symbol*> OfType(const Diagram& diagram, int32_t type) {
  std::vector<const Symbol*> found;
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.type == type) found.push_back(&symbol);
  }
  return found;
}

// Whether the symbol's whole height lies in the band of `frame`.
bool InBand(const Symbol& symbol, const Symbol& frame) {
  // Compares the second coordinate alone, with touching edges allowed. A frame at 200 with size
  // 100 spans 100 to 200, so a symbol at 160 with size 40, spanning 120 to 160, lies in it.
  return symbol.position[1] - symbol.size[1] >=
             frame.position[1] - frame.size[1] &&
         symbol.position[1] <= frame.position[1];
}

// Unlike InBand this checks both axes: all four edges of the symbol must lie within the box or on
// its border.
bool Covers(const Symbol& box, const Symbol& symbol) {
  return box.position[0] - box.size[0] <= symbol.position[0] - symbol.size[0] &&
         box.position[1] - box.size[1] <= symbol.position[1] - symbol.size[1] &&
         symbol.position[0] <= box.position[0] &&
         symbol.position[1] <= box.position[1];
}

// Sets the four counts and leaves the seed, the chances and the thread lengths at their defaults.
GeneratorOptions Options(int symbols, int pools, int lanes_per_pool,
                         int group_boxes = 0) {
  GeneratorOptions options;
  options.symbols = symbols;
  options.pools = pools;
  options.lanes_per_pool = lanes_per_pool;
  options.group_boxes = group_boxes;
  return options;
}

struct Shape {
  const char* name;
  GeneratorOptions options;
};

// Gives 5 sizes times 3 layouts, 15 shapes in all. The sizes 0 and 1 also ask for group boxes;
// ExpectSound checks the boxes it finds but does not compare their number with the request.
std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  for (int symbols : {0, 1, 7, 60, 400}) {
    shapes.push_back({"no pools", Options(symbols, 0, 0, 2)});
    shapes.push_back({"pools without lanes", Options(symbols, 2, 0)});
    shapes.push_back({"pools with lanes", Options(symbols, 3, 3, 4)});
  }
  return shapes;
}

// A failed ASSERT returns from this function alone, so the calling loop still goes on to the next
// shape.
void ExpectSound(const Shape& shape) {
  SCOPED_TRACE(std::string(shape.name) + ", " +
               std::to_string(shape.options.symbols) + " symbols");
  const host::DiagramStore store = GenerateDiagram(shape.options);
  // Must stop on failure, since the next statement takes the first diagram.
  ASSERT_EQ(store.diagrams().size(), 1u);
  const Diagram& diagram = store.diagrams()[0];
  EXPECT_EQ(diagram.number, 1);
  // The strict loader rejects duplicate ids, missing relations and more.
  EXPECT_EQ(
      host::ParseJsonDocument(host::WriteJsonDocument(store), "generated"),
      store);

  const auto pools = OfType(diagram, kTypePool);
  const auto lanes = OfType(diagram, kTypeSwimlane);
  EXPECT_EQ(pools.size(), static_cast<size_t>(shape.options.pools));
  EXPECT_EQ(lanes.size(), static_cast<size_t>(shape.options.pools *
                                              shape.options.lanes_per_pool));
  int flow = 0;
  for (const Symbol& symbol : diagram.symbols) {
    if (!IsFlowType(symbol.type)) continue;
    ++flow;
    // Lanes are the narrower bands, so they decide when there are any; pools without lanes are
    // bands themselves. Without either there is nothing to lie in and each symbol passes.
    const auto& bands = lanes.empty() ? pools : lanes;
    const bool filed =
        bands.empty() ||
        std::any_of(bands.begin(), bands.end(),
                    [&](const Symbol* band) { return InBand(symbol, *band); });
    EXPECT_TRUE(filed) << "symbol " << symbol.id << " lies in no band";
  }
  // The symbols option counts flow symbols alone; pools, lanes, connections and boxes come on top
  // of it.
  EXPECT_EQ(flow, shape.options.symbols);
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.type == kTypeSequenceConnection) {
      // Both ends must be flow symbols, so a connection that led to a pool, a lane or a box would
      // fail here.
      EXPECT_TRUE(IsFlowType(diagram.FindSymbol(symbol.origin)->type));
      EXPECT_TRUE(IsFlowType(diagram.FindSymbol(symbol.destination)->type));
    }
  }
  for (const Symbol* box : OfType(diagram, kTypeGroupBox)) {
    EXPECT_GE(box->frames.size(), 2u);
    for (int32_t id : box->frames) {
      EXPECT_TRUE(Covers(*box, *diagram.FindSymbol(id))) << "box " << box->id;
    }
  }
}

TEST(GenerateDiagram, MakesSoundDocumentsOfEveryShape) {
  for (const Shape& shape : Shapes()) ExpectSound(shape);
}

TEST(GenerateDiagram, SameSeedGivesSameDiagram) {
  GeneratorOptions options = Options(200, 2, 2, 3);
  options.seed = 7;
  EXPECT_EQ(GenerateDiagram(options), GenerateDiagram(options));
  GeneratorOptions other = options;
  other.seed = 8;
  // Guards against a generator that ignores the seed, which would pass the equality check above.
  EXPECT_NE(GenerateDiagram(options), GenerateDiagram(other));
}

// Counts of the thread shapes in one diagram's sequence connections.
struct ThreadShapes {
  int branches = 0;     // symbols with two or more outgoing connections
  int joins = 0;        // symbols with two or more incoming connections
  int back_loops = 0;   // connections that close a cycle
  int unconnected = 0;  // symbols without any connection
};

// Reads the sequence connections into a map of successors and a map of incoming counts, then
// derives the four numbers from these. Two connections between the same pair of symbols count as
// two, for branches as well as for joins.
ThreadShapes CountShapes(const Diagram& diagram) {
  std::map<int32_t, std::vector<int32_t>> out;
  std::map<int32_t, int> in;
  for (const Symbol& s : diagram.symbols) {
    if (s.type != kTypeSequenceConnection) continue;
    out[s.origin].push_back(s.destination);
    ++in[s.destination];
  }
  ThreadShapes shapes;
  // The comparison adds 1 or 0, so a symbol counts once however many branches it has.
  for (const auto& [id, targets] : out) shapes.branches += targets.size() >= 2;
  for (const auto& [id, count] : in) shapes.joins += count >= 2;
  // A connection a -> b closes a cycle when b reaches a.
  const auto reaches = [&](int32_t from, int32_t to) {
    std::set<int32_t> seen;
    std::vector<int32_t> open = {from};
    while (!open.empty()) {
      const int32_t id = open.back();
      open.pop_back();
      // Tested before the visited set, so a connection from a symbol to itself counts as a cycle
      // at once.
      if (id == to) return true;
      // A symbol already expanded is skipped; without this the search would run forever on a cycle
      // that does not contain the target.
      if (!seen.insert(id).second) continue;
      // A lookup with find leaves the map as it is, while indexing would add empty entries to it
      // during the loop below that walks it.
      const auto next = out.find(id);
      if (next != out.end())
        open.insert(open.end(), next->second.begin(), next->second.end());
    }
    return false;
  };
  // Each connection that lies on a cycle is counted, not just the one leading back: 1 -> 2 -> 3 ->
  // 1 adds three, because every target in it reaches its origin again.
  for (const auto& [id, targets] : out) {
    for (int32_t target : targets) shapes.back_loops += reaches(target, id);
  }
  for (const Symbol& s : diagram.symbols) {
    // A symbol must be missing from both maps to count; connections, pools and other types are
    // left out by the type test.
    shapes.unconnected +=
        IsFlowType(s.type) && !out.count(s.id) && !in.count(s.id);
  }
  return shapes;
}

TEST(GenerateDiagram, ThreadsHaveBranchesJoinsBackLoopsAndLoneSymbols) {
  GeneratorOptions options = Options(400, 2, 2);
  options.seed = 3;
  const host::DiagramStore store = GenerateDiagram(options);
  const Diagram& diagram = store.diagrams()[0];
  const ThreadShapes shapes = CountShapes(diagram);
  // The limits are lower bounds for one fixed seed, meant to show that each shape occurs, not to
  // pin exact numbers.
  EXPECT_GT(shapes.branches, 5);
  EXPECT_GT(shapes.joins, 5);
  EXPECT_GT(shapes.back_loops, 2);
  EXPECT_GE(shapes.unconnected, 20);  // 5 % of 400
  // Every start symbol begins a thread: it has a successor and no predecessor.
  for (const Symbol* start : OfType(diagram, kTypeStartSymbol)) {
    bool leaves = false;
    for (const Symbol& s : diagram.symbols) {
      if (s.type != kTypeSequenceConnection) continue;
      // Checked for every connection, so one that led back to a start symbol would be reported
      // too.
      EXPECT_NE(s.destination, start->id);
      leaves |= s.origin == start->id;
    }
    EXPECT_TRUE(leaves) << "start symbol " << start->id;
  }
}

TEST(GenerateDiagram, ThreadsChangeLanesWithinTheirPool) {
  GeneratorOptions options = Options(300, 2, 3);
  options.lane_change_chance = 0.5;
  const host::DiagramStore store = GenerateDiagram(options);
  const Diagram& diagram = store.diagrams()[0];
  const auto lanes = OfType(diagram, kTypeSwimlane);
  // Answers the first lane whose band holds the symbol, or null. The cast gives both return
  // statements the same type, which the deduced return type of a lambda requires.
  const auto lane_of = [&](const Symbol& symbol) {
    for (const Symbol* lane : lanes) {
      if (InBand(symbol, *lane)) return lane;
    }
    return static_cast<const Symbol*>(nullptr);
  };
  int crossings = 0;
  for (const Symbol& s : diagram.symbols) {
    if (s.type != kTypeSequenceConnection) continue;
    const Symbol* from = lane_of(*diagram.FindSymbol(s.origin));
    const Symbol* to = lane_of(*diagram.FindSymbol(s.destination));
    // The lanes are dereferenced below, so a symbol outside every lane has to end the test here.
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(from->pool, to->pool) << "connection " << s.id;
    // Comparing addresses is enough, since both pointers come from the same list of lanes.
    crossings += from != to;
  }
  EXPECT_GT(crossings, 10);
}

TEST(GenerateDiagram, MakesTheGroupBoxesAskedFor) {
  const host::DiagramStore store = GenerateDiagram(Options(200, 1, 2, 6));
  const auto boxes = OfType(store.diagrams()[0], kTypeGroupBox);
  EXPECT_EQ(boxes.size(), 6u);
  std::set<int32_t> framed;
  for (const Symbol* box : boxes) {
    for (int32_t id : box->frames) {
      // The insert fails for an id already seen, which catches a symbol framed by two boxes as
      // well as one listed twice in the same box.
      EXPECT_TRUE(framed.insert(id).second)
          << "symbol " << id << " framed twice";
    }
  }
}

TEST(GenerateDiagram, RejectsOptionsOutOfRange) {
  struct Case {
    const char* option;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*spoil)(GeneratorOptions&);
  };
  // Each entry spoils one rule, and the error must name the option. NaN is listed because it
  // answers false to both "less than 0" and "greater than 1", so a check written that way would
  // let it through. In the last entry 5 and 6 are both positive but contradict each other, and the
  // error is expected to name the maximum.
  const Case cases[] = {
      {"symbols", [](GeneratorOptions& o) { o.symbols = -1; }},
      {"pools", [](GeneratorOptions& o) { o.pools = -2; }},
      {"lanes_per_pool", [](GeneratorOptions& o) { o.lanes_per_pool = -1; }},
      {"group_boxes", [](GeneratorOptions& o) { o.group_boxes = -1; }},
      {"branch_chance", [](GeneratorOptions& o) { o.branch_chance = 1.5; }},
      {"join_chance",
       [](GeneratorOptions& o) { o.join_chance = std::nan(""); }},
      {"unconnected_share",
       [](GeneratorOptions& o) { o.unconnected_share = -0.1; }},
      {"min_thread_length",
       [](GeneratorOptions& o) { o.min_thread_length = 0; }},
      {"max_thread_length",
       [](GeneratorOptions& o) {
         o.max_thread_length = 5;
         o.min_thread_length = 6;
       }},
  };
  for (const Case& c : cases) {
    GeneratorOptions options;
    // Starts from the defaults in each round, so the spoiled value is the only thing to complain
    // about.
    c.spoil(options);
    try {
      GenerateDiagram(options);
      ADD_FAILURE() << c.option << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.option), std::string::npos)
          << error.what();
    }
  }
}

TEST(GenerateDiagram, DiagramBeyond16BitCoordinatesIsAnError) {
  try {
    // A negative or contradictory option is not the trouble here: the symbols are simply too many
    // for the coordinates, so the message must mention the 16-bit limit instead of an option.
    GenerateDiagram(Options(20000, 0, 0));
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("16-bit"), std::string::npos);
  }
}

}  // namespace
}  // namespace kovdgm::testing
