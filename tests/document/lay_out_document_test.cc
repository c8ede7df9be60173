#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "corpus_files.h"
#include "diagram_generator.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

// The fixture's diagram twice: as number 1 and, with its ids moved by 100 so
// that they stay unique in the document, as number 2, marked modified.
DiagramStore TwoDiagrams() {
  DiagramStore store =
      DocumentFile::Load((std::filesystem::path(KOVDGM_FIXTURES_DIR) /
                          "no_lanes.json")
                             .string(),
                         DocumentFormat::kJson)
          .store();
  Diagram second = store.diagrams().front();
  second.number = 2;
  second.modified = true;
  for (Symbol& symbol : second.symbols) {
    symbol.id += 100;
    if (symbol.origin != 0) symbol.origin += 100;
    if (symbol.destination != 0) symbol.destination += 100;
  }
  store.diagrams().push_back(second);
  return store;
}

TEST(LayOutDocument, EveryDiagramInDocumentOrderEachAsIfAlone) {
  DiagramStore store = TwoDiagrams();
  testing::ScriptedMessageBox box({kAnswerYes});
  DocumentLayout all = LayOutDocument(store, {{}, 7}, box);
  ASSERT_EQ(all.diagrams.size(), 2u);
  EXPECT_EQ(all.diagrams[0].diagram, 1);
  EXPECT_EQ(all.diagrams[1].diagram, 2);
  EXPECT_TRUE(all.all_ok());
  EXPECT_TRUE(all.diagrams[0].saved && all.diagrams[1].saved);
  // Only the modified diagram asks; its answer is recorded with it.
  EXPECT_EQ(all.diagrams[0].question(), nullptr);
  ASSERT_NE(all.diagrams[1].question(), nullptr);
  EXPECT_EQ(all.diagrams[1].question()->answer, kAnswerYes);
  EXPECT_NE(*all.laid_out.FindDiagram(1), *store.FindDiagram(1));

  testing::ScriptedMessageBox alone_box({kAnswerYes});
  DocumentLayout alone = LayOutDocument(store, {{2}, 7}, alone_box);
  ASSERT_EQ(alone.diagrams.size(), 1u);
  EXPECT_EQ(alone.laid_out.FindDiagram(2)->symbols,
            all.laid_out.FindDiagram(2)->symbols);
  EXPECT_EQ(*alone.laid_out.FindDiagram(1), *store.FindDiagram(1));
}

// A run that fails in the group fitting, after it saved the arrangement:
// no group box is left framing symbols that are not in it. The box whose
// framed symbol cannot follow (x past the 16-bit canvas of the literal
// layout) goes back over its symbols; the other box's symbol follows.
TEST(LayOutDocument, RunFailingInTheGroupFittingLeavesNoBoxOverOtherSymbols) {
  DiagramStore store = DocumentFile::Load((std::filesystem::path(KOVDGM_FIXTURES_DIR) /
                                           "pools_lanes_group_box.json")
                                              .string(),
                                          DocumentFormat::kJson)
                           .store();
  Diagram& diagram = store.diagrams().front();
  diagram.FindSymbol(10)->position = {32500, 800};
  Symbol start_box = *diagram.FindSymbol(500);
  start_box.id = 501;
  start_box.name = "Start";
  start_box.position = {230, 200};
  start_box.size = {100, 100};
  start_box.frames = {1};
  diagram.symbols.push_back(start_box);
  testing::ScriptedMessageBox box({kAnswerYes});
  LayoutSettings settings;
  settings.seed = 1;
  settings.literal = true;  // on 16 bits
  DocumentLayout layout = LayOutDocument(store, settings, box);
  ASSERT_EQ(layout.diagrams.size(), 1u);
  ASSERT_FALSE(layout.diagrams[0].result.ok);
  EXPECT_EQ(layout.diagrams[0].result.code, ErrorCode::kOverflow);
  ASSERT_TRUE(layout.diagrams[0].saved);
  const Diagram& saved = *layout.laid_out.FindDiagram(1);
  for (int32_t id : {500, 8, 9, 10}) {
    EXPECT_EQ(saved.FindSymbol(id)->position, diagram.FindSymbol(id)->position) << id;
  }
  const Symbol& moved_box = *saved.FindSymbol(501);
  const Symbol& follower = *saved.FindSymbol(1);
  ASSERT_NE(moved_box.position, start_box.position);
  EXPECT_EQ(follower.position[0] - moved_box.position[0],
            diagram.FindSymbol(1)->position[0] - start_box.position[0]);
  EXPECT_EQ(follower.position[1] - moved_box.position[1],
            diagram.FindSymbol(1)->position[1] - start_box.position[1]);
}

TEST(LayOutDocument, DeclinedAndUnknownDiagramsLeaveTheDocumentAsItWas) {
  DiagramStore store = TwoDiagrams();
  testing::ScriptedMessageBox box({kAnswerCancel});
  DocumentLayout layout = LayOutDocument(store, {{2, 9}, 7}, box);
  ASSERT_EQ(layout.diagrams.size(), 2u);
  EXPECT_TRUE(layout.diagrams[0].result.ok);
  EXPECT_FALSE(layout.diagrams[0].saved);
  EXPECT_EQ(layout.diagrams[0].question()->answer, kAnswerCancel);
  EXPECT_FALSE(layout.diagrams[1].result.ok);
  EXPECT_FALSE(layout.any_saved());
  EXPECT_EQ(layout.laid_out, store);
}

// Tries keep the best of the seeds S .. S+N-1 by the quality measure, the
// lowest seed among equals; the kept seed alone gives the same document,
// and the save question is asked once for all tries.
TEST(LayOutDocument, TriesKeepTheBestSeedAndThatSeedRepeatsIt) {
  testing::GeneratorOptions options;
  options.seed = 5;
  options.symbols = 40;
  options.pools = 1;
  options.lanes_per_pool = 3;
  DiagramStore store = testing::GenerateDiagram(options);
  store.diagrams()[0].modified = true;
  constexpr uint64_t kFirst = 300;
  constexpr int kTries = 6;
  testing::ScriptedMessageBox box({kAnswerYes});
  // The steps' own layout differs from seed to seed on this diagram; the
  // refined one may not.
  LayoutSettings settings{{}, kFirst, kTries};
  settings.literal = true;
  const DocumentLayout best = LayOutDocument(store, settings, box);
  ASSERT_EQ(best.first_seed, kFirst);
  ASSERT_EQ(best.diagrams.size(), 1u);
  const DiagramLayout& kept = best.diagrams[0];
  ASSERT_TRUE(kept.saved);
  ASSERT_TRUE(kept.seed.has_value() && kept.quality.has_value());
  EXPECT_EQ(box.shown().size(), 1u);
  ASSERT_NE(kept.question(), nullptr);
  EXPECT_EQ(kept.question()->answer, kAnswerYes);

  bool differ = false;
  for (uint64_t seed = kFirst; seed < kFirst + kTries; ++seed) {
    testing::ScriptedMessageBox one_box({kAnswerYes});
    LayoutSettings single{{}, seed};
    single.literal = true;
    const DocumentLayout one = LayOutDocument(store, single, one_box);
    const quality::QualityReport report = quality::MeasureQuality(
        DrawingOfLayout(one.laid_out.diagrams()[0], store.diagrams()[0]));
    EXPECT_FALSE(quality::IsBetter(report, *kept.quality)) << "seed " << seed;
    if (seed < *kept.seed) {
      EXPECT_TRUE(quality::IsBetter(*kept.quality, report));
    }
    if (seed == *kept.seed) {
      EXPECT_EQ(one.laid_out, best.laid_out);
      EXPECT_EQ(report, *kept.quality);
    }
    differ = differ || !(report == *kept.quality);
  }
  EXPECT_TRUE(differ) << "the seeds should give different drawings";

  testing::ScriptedMessageBox again_box({kAnswerYes});
  EXPECT_EQ(LayOutDocument(store, settings, again_box).laid_out, best.laid_out);
}

// With several tries the caller's box is shown messages on the caller's
// thread only, the save question once for all tries; a box that throws
// fails the tries that asked, and the layout still ends.
class ThreadNotingMessageBox : public MessageBox {
 public:
  explicit ThreadNotingMessageBox(bool throws) : throws_(throws) {}
  int32_t Show(const std::string&, const std::string&, int32_t style) override {
    threads.push_back(std::this_thread::get_id());
    styles.push_back(style);
    if (throws_) throw std::runtime_error("the box is gone");
    return style == kStyleYesNoCancelQuestion ? kAnswerYes : kAnswerOk;
  }
  std::vector<std::thread::id> threads;
  std::vector<int32_t> styles;

 private:
  bool throws_;
};

TEST(LayOutDocument, TriesShowTheCallersBoxOnTheCallersThreadOnly) {
  testing::GeneratorOptions options;
  options.seed = 2;
  options.symbols = 12;
  DiagramStore store = testing::GenerateDiagram(options);
  store.diagrams()[0].modified = true;
  for (bool throws : {false, true}) {
    ThreadNotingMessageBox box(throws);
    const DocumentLayout layout = LayOutDocument(store, {{}, 7, 8}, box);
    ASSERT_EQ(layout.diagrams.size(), 1u);
    ASSERT_EQ(box.styles.size(), 1u) << "throws " << throws;
    EXPECT_EQ(box.styles[0], kStyleYesNoCancelQuestion);
    EXPECT_EQ(box.threads[0], std::this_thread::get_id());
    EXPECT_EQ(layout.diagrams[0].result.ok, !throws);
    EXPECT_EQ(layout.diagrams[0].saved, !throws);
  }
}

// Threads of some 200 symbols and more: wider than 16-bit positions reach.
// Every run computes on the wide canvas unless literal, the tries' threads
// too; literal keeps the component's overflow.
TEST(LayOutDocument, LaysOutWideUnlessLiteralAlsoInTheThreadsOfTries) {
  testing::GeneratorOptions options;
  options.symbols = 400;
  options.lanes_per_pool = 3;
  // Long enough that the refined layout, closed up, is still wider than
  // 16 bits.
  options.min_thread_length = 300;
  options.max_thread_length = 420;
  options.branch_chance = 0.02;
  options.back_loop_chance = 0;
  const DiagramStore store = testing::GenerateDiagram(options);
  for (int tries : {1, 3}) {
    for (bool literal : {false, true}) {
      LayoutSettings settings{{}, 1, tries};
      settings.literal = literal;
      testing::ScriptedMessageBox box;
      const DocumentLayout layout = LayOutDocument(store, settings, box);
      ASSERT_EQ(layout.diagrams.size(), 1u);
      const RunResult& result = layout.diagrams[0].result;
      const std::string name = "tries " + std::to_string(tries) + (literal ? ", literal" : "");
      if (literal) {
        EXPECT_EQ(result.code, ErrorCode::kOverflow) << name;
        EXPECT_NE(result.message.find("is outside the 16-bit range"), std::string::npos)
            << name << ": " << result.message;
        continue;
      }
      ASSERT_TRUE(result.laid_out_as_reported()) << name << ": " << result.message;
      int right = 0;
      for (const Symbol& symbol : layout.laid_out.diagrams()[0].symbols) {
        right = std::max(right, symbol.position[0]);
      }
      EXPECT_GT(right, 32767) << name;
    }
  }
}

// A collaboration of 17 pools. An expanded sub-process's content is laid
// out before the collaboration holding it. Its closed-up drawing is judged
// by itself: written at that time, it would be routed among the other
// pools' nodes where they stood before their layout, and the crossings that
// made would keep the content at the grid's spacing (2,470 units wide).
// The collaboration itself, its message flows bent, cannot be closed up
// without more faults; with its message starts after their senders it can
// (over 4,000 units wide at the grid's spacing).
TEST(LayOutDocument, SubProcessContentAndCollaborationAreClosedUp) {
  const std::string name = "autolayout-process.application-processing.bpmn";
  std::filesystem::path path;
  for (const std::filesystem::path& file : testing::CorpusFiles()) {
    if (file.filename() == name) path = file;
  }
  if (path.empty()) GTEST_SKIP() << "the shared corpus has no " << name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const DocumentFile file = DocumentFile::Parse(testing::WithoutDrawing(text.str()), name,
                                                DocumentFormat::kBpmn);
  testing::ScriptedMessageBox box({kAnswerYes});
  LayoutSettings settings{{}, 1};
  settings.scored_as_written_by = &file;
  const DocumentLayout layout = LayOutDocument(file.store(), settings, box);
  ASSERT_TRUE(layout.all_ok());
  for (const Diagram& diagram : layout.laid_out.diagrams()) {
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (const Symbol& symbol : diagram.symbols) {
      if (IsConnectionType(symbol.type)) continue;
      left = std::min(left, symbol.position[0] - symbol.size[0]);
      right = std::max(right, symbol.position[0]);
    }
    EXPECT_LT(right - left, diagram.inside == 0 ? 4000 : 2000) << "diagram " << diagram.number;
  }
}

}  // namespace
}  // namespace kovdgm::host
