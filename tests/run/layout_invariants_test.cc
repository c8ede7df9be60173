/*
 * Runs whole layouts through Application on an in-memory host and checks properties of the result
 * instead of exact coordinates. A recorder placed between the application and the memory host
 * forwards the calls and notes successful position writes, which the saved diagram alone would not
 * show. The first test combines those notes with the saved geometry of seeded generated diagrams.
 * The second builds a small chain with a huge number of connections by hand and runs it on both
 * canvas widths.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "diagram_generator.h"
#include "store/memory_host.h"
#include "kovdgm/application.h"
#include "scripted_services.h"

namespace kovdgm {
namespace {

using host::Symbol;

// Forwards to a memory host and notes which symbols got a position written.
class PositionRecorder : public HostModel {
 public:
  // Keeps only a reference, so the inner host must outlive the recorder.
  explicit PositionRecorder(HostModel& inner) : inner_(inner) {}
  const std::set<int32_t>& positioned() const { return positioned_; }

  void FindNextSymbol(int32_t d, int32_t p, const std::string& f, int32_t t,
                      int32_t& found, int32_t& end) override {
    inner_.FindNextSymbol(d, p, f, t, found, end);
  }
  // The caller passes a handle, not an id, so the id is read back through the reference just
  // opened. OpenSymbolById needs no such read.
  void OpenSymbol(int32_t d, int32_t h, int32_t& r, int32_t& s) override {
    inner_.OpenSymbol(d, h, r, s);
    if (s == 0) opened_[r] = IdOf(d, r);
  }
  void OpenSymbolById(int32_t d, int32_t id, int32_t& r, int32_t& s) override {
    inner_.OpenSymbolById(d, id, r, s);
    if (s == 0) opened_[r] = id;
  }
  void GetSymbolProperty(int32_t d, int32_t r, int32_t c, std::string& b,
                         int32_t l, int32_t& s) override {
    inner_.GetSymbolProperty(d, r, c, b, l, s);
  }
  void SetSymbolProperty(int32_t d, int32_t r, int32_t c, const std::string& t,
                         int32_t& s) override {
    inner_.SetSymbolProperty(d, r, c, t, s);
    // A position counts only once the inner host has accepted it with status 0; a refused write
    // leaves the symbol out of the set.
    if (c == kPropertyPosition && s == 0) positioned_.insert(opened_[r]);
  }
  void CloseSymbol(int32_t d, int32_t r, int32_t& s) override {
    inner_.CloseSymbol(d, r, s);
  }
  void RefreshDiagram(int32_t d, int32_t& s) override { inner_.RefreshDiagram(d, s); }
  void SaveDiagram(int32_t d, int32_t& f, int32_t& s) override {
    inner_.SaveDiagram(d, f, s);
  }
  void FindNextRelated(int32_t p, int32_t r, int32_t i, int32_t& f,
                       int32_t& e) override {
    inner_.FindNextRelated(p, r, i, f, e);
  }
  void IsDiagramModified(int32_t& f) override { inner_.IsDiagramModified(f); }

 private:
  // Asks the inner host directly for the id as text. Ten blanks are room for the longest positive
  // 32-bit number, 2147483647, and std::stoi skips leading blanks and stops at trailing ones. A
  // failed read gives 0.
  int32_t IdOf(int32_t d, int32_t r) {
    std::string id(10, ' ');
    int32_t s = 0;
    inner_.GetSymbolProperty(d, r, kPropertyId, id, 10, s);
    return s == 0 ? std::stoi(id) : 0;
  }

  HostModel& inner_;
  // Symbol id by open reference. Closing leaves the entry in place; a later open that yields the
  // same reference number overwrites it.
  std::map<int32_t, int32_t> opened_;
  std::set<int32_t> positioned_;
};

bool IsFlowSymbol(const Symbol& symbol) {
  return symbol.type != kTypePool && symbol.type != kTypeSwimlane &&
         symbol.type != kTypeGroupBox &&
         symbol.type != kTypeSequenceConnection &&
         symbol.type != kTypeMessageConnection && symbol.type != kTypeAssociation;
}

// A symbol reaches from position - size to position on both axes. The comparisons are strict, so
// boxes that merely touch do not overlap: with widths of 100 and positions 300 and 400, 400 - 100
// < 300 is false.
bool Overlap(const Symbol& a, const Symbol& b) {
  return a.position[0] - a.size[0] < b.position[0] &&
         b.position[0] - b.size[0] < a.position[0] &&
         a.position[1] - a.size[1] < b.position[1] &&
         b.position[1] - b.size[1] < a.position[1];
}

// Framed symbols keep their place inside their group box, which may reach over a neighbour, so the
// overlap check leaves them out.
std::set<int32_t> FramedIds(const host::Diagram& diagram) {
  std::set<int32_t> framed;
  for (const Symbol& symbol : diagram.symbols) {
    framed.insert(symbol.frames.begin(), symbol.frames.end());
  }
  return framed;
}

struct Shape {
  int symbols;
  int pools;
  int lanes_per_pool;
  int group_boxes;
};

TEST(LayoutInvariants, EveryFlowSymbolIsPlacedOnceAndNothingOverlaps) {
  // Each row gives symbols, pools, lanes per pool and group boxes; with six seeds each, the twelve
  // rows make 72 runs.
  const Shape shapes[] = {
      {12, 0, 0, 0},  {40, 0, 0, 0},  {300, 0, 0, 0}, {40, 1, 0, 0},
      {60, 1, 3, 0},  {60, 2, 2, 0},  {300, 3, 4, 0}, {200, 2, 3, 0},
      {40, 0, 0, 2},  {60, 2, 2, 2},  {120, 1, 4, 2}, {300, 3, 2, 2},
  };
  for (const Shape& shape : shapes) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      testing::GeneratorOptions options;
      options.seed = seed;
      options.symbols = shape.symbols;
      options.pools = shape.pools;
      options.lanes_per_pool = shape.lanes_per_pool;
      options.group_boxes = shape.group_boxes;
      // Carries every generator setting varied here, so a failing case can be rebuilt from its
      // message; the seed also feeds the run's random source.
      std::string name = "symbols " + std::to_string(shape.symbols) + ", pools " +
                         std::to_string(shape.pools) + ", lanes " +
                         std::to_string(shape.lanes_per_pool) + ", boxes " +
                         std::to_string(shape.group_boxes) + ", seed " +
                         std::to_string(seed);

      host::MemoryHost memory(testing::GenerateDiagram(options), 1);
      PositionRecorder recorder(memory);
      // The launcher gets the recorder, not the memory host, or no position write would be noted.
      host::MemoryLauncher launcher(recorder);
      host::MemoryStringTable strings;
      testing::ScriptedMessageBox box;
      std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
      Application application(launcher, strings, box, *random);
      RunResult result = application.Run("1");
      ASSERT_TRUE(result.ok) << name << ": " << result.message;

      const host::Diagram& laid_out = *memory.saved().FindDiagram(1);
      std::set<int32_t> framed = FramedIds(laid_out);
      std::vector<const Symbol*> free_symbols;
      for (const Symbol& symbol : laid_out.symbols) {
        if (!IsFlowSymbol(symbol)) continue;
        // Framed symbols must be placed too; only the overlap check below skips them.
        EXPECT_EQ(recorder.positioned().count(symbol.id), 1u)
            << name << ": symbol " << symbol.id << " was never placed";
        if (framed.count(symbol.id) == 0) free_symbols.push_back(&symbol);
      }
      for (size_t i = 0; i < free_symbols.size(); ++i) {
        for (size_t j = i + 1; j < free_symbols.size(); ++j) {
          EXPECT_FALSE(Overlap(*free_symbols[i], *free_symbols[j]))
              << name << ": symbols " << free_symbols[i]->id << " and "
              << free_symbols[j]->id << " overlap";
        }
      }
      EXPECT_EQ(memory.open_reference_count(), 0) << name;
    }
  }
}

}  // namespace
}  // namespace kovdgm

namespace kovdgm {
namespace {

// A chain of a start symbol and four tasks whose second flow is drawn
// `repeated` times over: 4 + `repeated` connections, ids from 1.
host::DiagramStore ChainWithRepeatedFlow(int repeated) {
  host::Diagram diagram;
  for (int k = 0; k < 5; ++k) {
    host::Symbol symbol;
    symbol.id = k + 1;
    symbol.type = k == 0 ? kTypeStartSymbol : kTypeActivity;
    // All symbols share the second coordinate 100 but not the height, so the start symbol's centre
    // is at 100 - 18 = 82 and a task's at 100 - 40 = 60. The given drawing is therefore not yet
    // centred on one row.
    symbol.position = {200 + 150 * k, 100};
    symbol.size = k == 0 ? host::Pair32{36, 36} : host::Pair32{100, 80};
    diagram.symbols.push_back(symbol);
  }
  int32_t next_id = 6;
  auto connect = [&](int32_t origin, int32_t destination) {
    host::Symbol connection;
    connection.id = next_id++;
    connection.type = kTypeSequenceConnection;
    connection.origin = origin;
    connection.destination = destination;
    diagram.symbols.push_back(connection);
  };
  // The four links 1-2, 2-3, 3-4 and 4-5 come first, then the copies of 2-3.
  for (int32_t k = 1; k < 5; ++k) connect(k, k + 1);
  for (int i = 0; i < repeated; ++i) connect(2, 3);
  host::DiagramStore store;
  store.diagrams().push_back(diagram);
  return store;
}

// 33,004 connections: ConnectionList passes 32,767 entries, which overflows
// on the 16-bit canvas; on the wide canvas the chain is laid out in one row, left to right.
TEST(LayoutInvariants, ListsPast32767EntriesLayOutOnTheWideCanvas) {
  const host::DiagramStore store = ChainWithRepeatedFlow(33000);
  for (Canvas canvas : {Canvas::k16Bit, Canvas::k32Bit}) {
    host::MemoryHost memory(store, 1);
    host::MemoryLauncher launcher(memory);
    host::MemoryStringTable strings;
    testing::ScriptedMessageBox box;
    std::unique_ptr<RandomSource> random = MakeRandomSource(1);
    Application application(launcher, strings, box, *random);
    // Has to be in place before Run and stay alive until it returns; each pass of the loop makes
    // its own.
    const CanvasScope on_canvas(canvas);
    const RunResult result = application.Run("1");
    if (canvas == Canvas::k16Bit) {
      EXPECT_EQ(result.message, "overflow: ConnectionList would hold more than 32767 entries");
      // The overflow ends this run without a layout, so there is no geometry to check.
      continue;
    }
    ASSERT_TRUE(result.laid_out_as_reported()) << result.message;
    // The checks index by place: the chain was added first, so entries 0 to 4 are symbols 1 to 5
    // and the connections follow.
    const std::vector<Symbol>& symbols = memory.saved().diagrams()[0].symbols;
    for (int k = 1; k < 5; ++k) {
      // Compares centres, not edges, because the heights differ: a task 80 high at 100 and a start
      // symbol 36 high at 78 both centre on 60.
      EXPECT_EQ(symbols[k].position[1] - symbols[k].size[1] / 2,
                symbols[0].position[1] - symbols[0].size[1] / 2)
          << "symbol " << k + 1 << " is not centred on the chain's row";
      // The previous symbol must end strictly before the next one begins, so touching fails here.
      EXPECT_LT(symbols[k - 1].position[0], symbols[k].position[0] - symbols[k].size[0])
          << "symbol " << k + 1;
    }
  }
}

}  // namespace
}  // namespace kovdgm
