// What the refined layout holds on generated diagrams and on the corpus:
// every sequence flow runs left to right unless it closes a loop, every
// symbol stays in its lane, nothing overlaps, and the drawn zeros hold.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "diagram_generator.h"
#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/drawing_compaction.h"
#include "document/lay_out_document.h"
#include "kovdgm/application.h"
#include "process_generator.h"
#include "quality/quality_measure.h"
#include "refine/flow_refinement.h"
#include "scripted_services.h"
#include "store/memory_host.h"

namespace kovdgm {
namespace {

using host::Diagram;
using host::Symbol;

bool IsFlowSymbol(const Symbol& symbol) {
  return symbol.type != kTypePool && symbol.type != kTypeSwimlane &&
         symbol.type != kTypeGroupBox && !host::IsConnectionType(symbol.type);
}

double CentreX(const Symbol& symbol) { return symbol.position[0] - symbol.size[0] / 2.0; }

bool Reaches(const std::multimap<int32_t, int32_t>& flows, int32_t from, int32_t to) {
  std::set<int32_t> seen = {from};
  std::vector<int32_t> stack = {from};
  while (!stack.empty()) {
    const int32_t at = stack.back();
    stack.pop_back();
    if (at == to) return true;
    auto [first, last] = flows.equal_range(at);
    for (auto next = first; next != last; ++next) {
      if (seen.insert(next->second).second) stack.push_back(next->second);
    }
  }
  return false;
}

// Sequence flows drawn right to left that close no loop.
std::vector<std::string> BackwardFlowsOutsideLoops(const Diagram& diagram) {
  std::multimap<int32_t, int32_t> flows;
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.type == kTypeSequenceConnection) flows.emplace(symbol.origin, symbol.destination);
  }
  std::vector<std::string> backward;
  for (const Symbol& flow : diagram.symbols) {
    if (flow.type != kTypeSequenceConnection) continue;
    const Symbol* origin = diagram.FindSymbol(flow.origin);
    const Symbol* destination = diagram.FindSymbol(flow.destination);
    if (origin == nullptr || destination == nullptr || origin == destination) continue;
    if (CentreX(*destination) > CentreX(*origin)) continue;
    if (!Reaches(flows, flow.destination, flow.origin)) {
      backward.push_back(std::to_string(flow.origin) + " -> " + std::to_string(flow.destination));
    }
  }
  return backward;
}

// The lane (else the pool) whose band holds a symbol's bottom edge.
int32_t BandOf(const Diagram& diagram, const Symbol& symbol) {
  for (int32_t type : {kTypeSwimlane, kTypePool}) {
    for (const Symbol& frame : diagram.symbols) {
      if (frame.type == type && symbol.position[1] > frame.position[1] - frame.size[1] &&
          symbol.position[1] <= frame.position[1]) {
        return frame.id;
      }
    }
  }
  return 0;
}

bool Overlap(const Symbol& a, const Symbol& b) {
  return a.position[0] - a.size[0] < b.position[0] && b.position[0] - b.size[0] < a.position[0] &&
         a.position[1] - a.size[1] < b.position[1] && b.position[1] - b.size[1] < a.position[1];
}

// Diagram 1 of `store` laid out by one run, refined or not (with its
// message starts after their senders or not).
Diagram RunOnce(const host::DiagramStore& store, uint64_t seed, bool refined,
                bool after_senders = false) {
  host::MemoryHost memory(store, 1);
  host::MemoryLauncher launcher(memory);
  host::MemoryStringTable strings;
  testing::ScriptedMessageBox box;
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  Application application(launcher, strings, box, *random);
  FlowRefinement refinement(after_senders);
  if (refined) application.SetPlanRefinement(&refinement);
  const RunResult result = application.Run("1");
  EXPECT_TRUE(result.laid_out_as_reported()) << result.message;
  return *memory.saved().FindDiagram(1);
}

TEST(RefinedLayout, GeneratedDiagramsRunLeftToRightInTheirLanesWithoutOverlaps) {
  struct Shape {
    int symbols, pools, lanes, group_boxes;
  };
  const Shape shapes[] = {{12, 0, 0, 0}, {60, 0, 0, 0}, {40, 1, 0, 0},  {60, 1, 3, 0},
                          {80, 2, 2, 0}, {200, 3, 4, 0}, {300, 1, 5, 0}, {60, 2, 2, 2}};
  for (const Shape& shape : shapes) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      testing::GeneratorOptions options;
      options.seed = seed;
      options.symbols = shape.symbols;
      options.pools = shape.pools;
      options.lanes_per_pool = shape.lanes;
      options.group_boxes = shape.group_boxes;
      options.back_loop_chance = 0.1;
      const std::string name = std::to_string(shape.symbols) + " symbols, " +
                               std::to_string(shape.pools) + " pools, " +
                               std::to_string(shape.lanes) + " lanes, " +
                               std::to_string(shape.group_boxes) + " boxes, seed " +
                               std::to_string(seed);
      const host::DiagramStore store = testing::GenerateDiagram(options);
      const Diagram& given = store.diagrams()[0];
      const Diagram literal = RunOnce(store, seed, false);
      const Diagram refined = RunOnce(store, seed, true);
      if (shape.group_boxes == 0) {
        EXPECT_EQ(BackwardFlowsOutsideLoops(refined), std::vector<std::string>()) << name;
      }
      std::vector<const Symbol*> placed;
      for (const Symbol& symbol : refined.symbols) {
        if (!IsFlowSymbol(symbol)) continue;
        const Symbol& before = *given.FindSymbol(symbol.id);
        const Symbol& steps = *literal.FindSymbol(symbol.id);
        EXPECT_EQ(BandOf(refined, symbol), BandOf(given, before))
            << name << ": symbol " << symbol.id << " left its lane";
        if (steps.position != before.position) {
          EXPECT_NE(symbol.position, before.position) << name << ": " << symbol.id << " not placed";
        }
        placed.push_back(&symbol);
      }
      std::set<int32_t> framed;
      for (const Symbol& symbol : refined.symbols) framed.insert(symbol.frames.begin(), symbol.frames.end());
      for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j) {
          if (framed.count(placed[i]->id) || framed.count(placed[j]->id)) continue;
          EXPECT_FALSE(Overlap(*placed[i], *placed[j]))
              << name << ": " << placed[i]->id << " and " << placed[j]->id << " overlap";
        }
      }
    }
  }
}

TEST(RefinedLayout, LiteralSettingLaysOutAsTheStepsAlone) {
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    testing::GeneratorOptions options;
    options.seed = seed;
    options.symbols = 60;
    options.lanes_per_pool = 3;
    const host::DiagramStore store = testing::GenerateDiagram(options);
    testing::ScriptedMessageBox box;
    host::LayoutSettings settings{{}, seed};
    settings.literal = true;
    const host::DocumentLayout layout = host::LayOutDocument(store, settings, box);
    EXPECT_EQ(*layout.laid_out.FindDiagram(1), RunOnce(store, seed, false)) << "seed " << seed;
    settings.literal = false;
    const host::DocumentLayout refined = host::LayOutDocument(store, settings, box);
    // The refined layout is the run with its plan refined (its message
    // flows bent, or its message starts after their senders), its drawing
    // then closed up as far as that shows no more faults: with the
    // narrowest gaps, wider ones, or not at all.
    const Diagram& laid_out = *refined.laid_out.FindDiagram(1);
    bool found = false;
    for (bool after_senders : {false, true}) {
      const Diagram run = RunOnce(store, seed, true, after_senders);
      found = found || laid_out == run;
      for (double scale : {1.0, 1.5, 2.0}) {
        Diagram compacted = run;
        host::CompactDrawing(compacted, {host::kShapeGapX * scale, host::kShapeGapY * scale});
        found = found || laid_out == compacted;
      }
    }
    EXPECT_TRUE(found) << "seed " << seed;
  }
}

// An annotation tied to a task: the literal layout leaves it where the
// steps put it, the refined one brings it beside its task.
TEST(RefinedLayout, LiteralSettingLeavesArtifactsWhereTheStepsPutThem) {
  const std::string text = R"({"kovdgm": 1, "diagrams": [{"number": 1, "name": "n", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [136, 118], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Check", "position": [400, 140], "size": [100, 80]},
    {"id": 3, "type": 777, "name": "End", "position": [600, 118], "size": [36, 36]},
    {"id": 4, "type": 900, "name": "Note", "position": [900, 900], "size": [100, 30]},
    {"id": 10, "type": 781, "name": "", "origin": 1, "destination": 2},
    {"id": 11, "type": 781, "name": "", "origin": 2, "destination": 3},
    {"id": 12, "type": 783, "name": "", "origin": 4, "destination": 2}]}]})";
  const host::DocumentFile document =
      host::DocumentFile::Parse(text, "note.json", host::DocumentFormat::kJson);
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    testing::ScriptedMessageBox box;
    host::LayoutSettings settings{{}, seed};
    settings.literal = true;
    const host::DocumentLayout literal = host::LayOutDocument(document.store(), settings, box);
    EXPECT_EQ(*literal.laid_out.FindDiagram(1), RunOnce(document.store(), seed, false))
        << "seed " << seed;
  }
}

class YesBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override { return kAnswerYes; }
};

// The flow nodes (artifacts and groups aside, which are placed after the
// layout) whose box is not inside the lane, else the pool, they belong to.
std::vector<int32_t> FlowNodesOutsideTheirLane(const quality::DrawnDiagram& drawn) {
  std::vector<int32_t> outside;
  for (const quality::DrawnShape& shape : drawn.shapes) {
    if (shape.kind == quality::ShapeKind::kArtifact || shape.kind == quality::ShapeKind::kGroup) {
      continue;
    }
    const int32_t frame_id = shape.lane != 0 ? shape.lane : shape.pool;
    for (const quality::DrawnFrame& frame : drawn.frames) {
      if (frame.id != frame_id) continue;
      const double t = quality::kTolerance;
      if (shape.box.x0 < frame.box.x0 - t || shape.box.x1 > frame.box.x1 + t ||
          shape.box.y0 < frame.box.y0 - t || shape.box.y1 > frame.box.y1 + t) {
        outside.push_back(shape.id);
      }
    }
  }
  return outside;
}

// Every diagram of a BPMN text laid out with the defaults (seed 1), as the
// writer writes it and reads back.
void ExpectRefinedBpmnHolds(const std::string& bpmn, const std::string& name) {
  const auto format = host::DocumentFormat::kBpmn;
  const host::DocumentFile document = host::DocumentFile::Parse(bpmn, name, format);
  YesBox box;
  // Scored as the file will be written, as the command and the public
  // interface lay out a BPMN document.
  host::LayoutSettings settings{{}, 1};
  settings.scored_as_written_by = &document;
  const host::DocumentLayout layout = host::LayOutDocument(document.store(), settings, box);
  for (const host::DiagramLayout& run : layout.diagrams) {
    ASSERT_TRUE(run.result.ok) << name << " diagram " << run.diagram << ": " << run.result.message;
  }
  const host::DocumentFile written =
      host::DocumentFile::Parse(document.Serialize(layout.laid_out), name, format);
  std::set<int32_t> laid_out;
  for (const host::DiagramLayout& run : layout.diagrams) {
    if (run.saved) laid_out.insert(run.diagram);
  }
  for (const Diagram& diagram : layout.laid_out.diagrams()) {
    const std::string what = name + " diagram " + std::to_string(diagram.number);
    // A diagram the layout finds nothing to lay out in (no flow from a
    // start symbol) keeps the reader's first placement.
    if (laid_out.count(diagram.number)) {
      EXPECT_EQ(BackwardFlowsOutsideLoops(diagram), std::vector<std::string>()) << what;
    }
    const quality::DrawnDiagram drawn = host::DrawingAsItStands(written, diagram.number);
    const quality::QualityReport r = quality::MeasureQuality(drawn);
    EXPECT_EQ(r.flows_through_symbols, 0) << what << ": " << quality::Summary(r);
    EXPECT_EQ(r.collinear_overlaps, 0) << what << ": " << quality::Summary(r);
    EXPECT_EQ(r.overlapping_symbols, 0) << what << ": " << quality::Summary(r);
    EXPECT_EQ(FlowNodesOutsideTheirLane(drawn), std::vector<int32_t>()) << what;
  }
}

TEST(RefinedLayout, CorpusFilesStrippedOfTheirDrawingHoldTheZeros) {
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ExpectRefinedBpmnHolds(testing::WithoutDrawing(text.str()), path.filename().string());
  }
}

TEST(RefinedLayout, CorpusFilesAsDrawnHoldTheZeros) {
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ExpectRefinedBpmnHolds(text.str(), path.filename().string() + " as drawn");
  }
}

TEST(RefinedLayout, GeneratedProcessesHoldTheZeros) {
  for (auto [activities, lanes] : {std::pair{30, 0}, {60, 2}, {90, 4}, {120, 5}}) {
    for (uint64_t seed : {1, 2, 3}) {
      testing::ProcessOptions options;
      options.seed = seed;
      options.activities = activities;
      options.lanes = lanes;
      ExpectRefinedBpmnHolds(testing::GenerateProcess(options).bpmn,
                             std::to_string(activities) + " activities, " +
                                 std::to_string(lanes) + " lanes, seed " + std::to_string(seed));
    }
  }
}

TEST(RefinedLayout, APlanTooWideForSixteenBitsIsLaidOutRefinedOnTheWideCanvas) {
  // 230 tasks in 5 lanes: one row of the flow's columns is wider than
  // 32,767 units, even closed up around routes that cross less, while the
  // steps' plan of this seed fits (at 150 tasks the closed-up drawing fits).
  testing::ProcessOptions options;
  options.seed = 3;
  options.activities = 230;
  options.lanes = 5;
  const auto format = host::DocumentFormat::kBpmn;
  const host::DocumentFile document =
      host::DocumentFile::Parse(testing::GenerateProcess(options).bpmn, "wide", format);
  YesBox box;
  host::LayoutSettings settings{{}, 1};
  const host::DocumentLayout refined = host::LayOutDocument(document.store(), settings, box);
  settings.literal = true;
  const host::DocumentLayout literal = host::LayOutDocument(document.store(), settings, box);
  ASSERT_EQ(refined.diagrams.size(), 1u);
  ASSERT_TRUE(refined.diagrams[0].result.ok) << refined.diagrams[0].result.message;
  ASSERT_TRUE(literal.diagrams[0].result.ok) << literal.diagrams[0].result.message;
  EXPECT_TRUE(refined.diagrams[0].saved);
  auto rightmost = [](const host::DocumentLayout& layout) {
    int32_t right = 0;
    for (const host::Symbol& symbol : layout.laid_out.diagrams()[0].symbols) {
      right = std::max(right, symbol.position[0]);
    }
    return right;
  };
  EXPECT_GT(rightmost(refined), 32767);
  EXPECT_LE(rightmost(literal), 32767);
}

}  // namespace
}  // namespace kovdgm
