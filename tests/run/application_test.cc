#include "kovdgm/application.h"

#include <gtest/gtest.h>

#include <string>

#include "faulty_host.h"
#include "store/memory_host.h"
#include "scripted_services.h"
#include "test_host.h"

namespace kovdgm {
namespace {

using testing::FaultyHost;
using testing::ScriptedMessageBox;
using testing::SequenceRandomSource;

// One start symbol and no connection: the run ends at the inventory with a
// warning, which keeps these tests about what happens before it.
const char* kNothingToLayOut = R"({"kovdgm": 1, "diagrams": [
  {"number": 12, "name": "D", "modified": %s, "symbols": [
    {"id": 1, "type": 12, "name": "S", "position": [100, 60], "size": [36, 36]}]}]})";

std::string Document(bool modified) {
  std::string text = kNothingToLayOut;
  text.replace(text.find("%s"), 2, modified ? "true" : "false");
  return text;
}

class NullLauncher : public HostLauncher {
 public:
  HostModel* RequestModel(std::string_view) override { return nullptr; }
};

struct Harness {
  explicit Harness(bool modified, std::vector<int32_t> answers = {})
      : memory(testing::HostFromJson(Document(modified), 12)),
        host(*memory),
        launcher(host),
        box(std::move(answers)),
        random({0.5}),
        application(launcher, strings, box, random) {}

  std::unique_ptr<host::MemoryHost> memory;
  FaultyHost host;
  host::MemoryLauncher launcher;
  host::MemoryStringTable strings;
  ScriptedMessageBox box;
  SequenceRandomSource random;
  Application application;
};

TEST(Run, UnmodifiedDiagramIsNotQuestionedNorSavedFirst) {
  Harness harness(false);
  RunResult result = harness.application.Run("12");
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(harness.host.CallCount("SaveDiagram"), 0);
  ASSERT_EQ(harness.box.shown().size(), 1u);  // the inventory's warning only
  EXPECT_EQ(harness.box.shown()[0].style, kStyleOkExclamation);
}

TEST(Run, SaveQuestionYesSavesThenGoesOn) {
  Harness harness(true, {kAnswerYes});
  RunResult result = harness.application.Run("12");
  EXPECT_TRUE(result.ok) << result.message;
  ASSERT_EQ(harness.box.shown().size(), 2u);
  const testing::ShownBox& question = harness.box.shown()[0];
  EXPECT_EQ(question.text, harness.strings.GetMessageText(kMessageSaveQuestion));
  EXPECT_EQ(question.title, harness.strings.GetMessageText(kMessageBoxTitle));
  EXPECT_EQ(question.style, kStyleYesNoCancelQuestion);
  EXPECT_EQ(harness.memory->save_count(), 1);
  EXPECT_FALSE(harness.memory->saved().FindDiagram(12)->modified);
}

TEST(Run, SaveQuestionNoOrCancelEndsWithSuccessAndTouchesNothing) {
  for (int32_t answer : {kAnswerNo, kAnswerCancel}) {
    Harness harness(true, {answer});
    RunResult result = harness.application.Run("12");
    EXPECT_TRUE(result.ok) << answer;
    EXPECT_EQ(harness.box.shown().size(), 1u) << answer;
    EXPECT_EQ(harness.host.log(), std::vector<std::string>{"IsDiagramModified"})
        << answer;
    EXPECT_FALSE(harness.memory->has_saved()) << answer;
  }
}

struct CommandLineCase {
  const char* command_line;
  bool ok;
  ErrorCode code;
};

TEST(Run, CommandLineIsReadAsANumber) {
  // Diagram 12 exists; 0 does not, so the host call for it fails.
  const CommandLineCase cases[] = {
      {"12", true, ErrorCode::kNone},
      {"  12  ", true, ErrorCode::kNone},
      {"12abc", true, ErrorCode::kNone},
      {"12.5", true, ErrorCode::kNone},
      {"abc", false, ErrorCode::kHostCallFailed},
      {"", false, ErrorCode::kHostCallFailed},
      {"4294967296", false, ErrorCode::kOverflow},
  };
  for (const CommandLineCase& c : cases) {
    Harness harness(true, {kAnswerYes});
    RunResult result = harness.application.Run(c.command_line);
    EXPECT_EQ(result.ok, c.ok) << '"' << c.command_line << '"';
    EXPECT_EQ(result.code, c.code) << '"' << c.command_line << '"';
  }
}

TEST(Run, LauncherWithoutModelIsTypeMismatch) {
  NullLauncher launcher;
  host::MemoryStringTable strings;
  ScriptedMessageBox box;
  SequenceRandomSource random({0.5});
  Application application(launcher, strings, box, random);
  RunResult result = application.Run("1");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, ErrorCode::kTypeMismatch);
  EXPECT_NE(result.message.find("IKovImf"), std::string::npos);
}

TEST(Run, FailingHostCallEndsTheRunWithItsError) {
  Harness harness(true, {kAnswerYes});
  harness.host.FailCall("FindNextSymbol", 1);
  RunResult result = harness.application.Run("12");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, ErrorCode::kHostCallFailed);
  EXPECT_NE(result.message.find("FindNextSymbol"), std::string::npos);
  EXPECT_EQ(harness.memory->save_count(), 1);  // the save before stays
}

// Runs a layout of diagram 1 on `host` with services that need no answers.
RunResult RunOn(HostModel& host, RandomSource& random) {
  host::MemoryLauncher launcher(host);
  host::MemoryStringTable strings;
  ScriptedMessageBox box;
  Application application(launcher, strings, box, random);
  return application.Run("1");
}

// A pool with one lane, a start symbol S (id 1) and its successor A (id 2).
constexpr const char* kOneLane = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "D", "symbols": [
    {"id": 100, "type": 779, "name": "P", "position": [900, 400], "size": [900, 400]},
    {"id": 110, "type": 780, "name": "L", "pool": 100, "position": [900, 400], "size": [800, 400]},
    {"id": 1, "type": 12, "name": "S", "position": [200, 200], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "A", "position": [400, 200], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

TEST(Run, ThreadLoopEndsWhenATurnPlacesNothingAndOrphansTakeTheRest) {
  // S cannot be read when symbols are filed under lanes, so it has no lane:
  // every thread traced from it leaves S out and S never reaches the grid,
  // while its connection keeps the thread loop asking for more.
  auto memory = testing::HostFromJson(kOneLane, 1);
  FaultyHost host(*memory);
  host.ReturnStatus("OpenSymbolById", 2, 1);  // 1: the start check; 2: S filed
  std::unique_ptr<RandomSource> random = MakeRandomSource(1);
  RunResult result = RunOn(host, *random);
  ASSERT_TRUE(result.ok) << result.message;
  const host::Diagram& laid_out = *memory->saved().FindDiagram(1);
  const host::Symbol* start = laid_out.FindSymbol(1);
  const host::Symbol* next = laid_out.FindSymbol(2);
  EXPECT_NE(start->position, (host::Pair32{200, 200}));  // placed as an orphan
  EXPECT_LT(start->position[0], next->position[0]);
}

TEST(Run, FirstThreadOfNoEntriesStillEndsWithEverySymbolPlaced) {
  // Neither symbol can be filed under a lane, so the first thread has no
  // entry at all and the grid starts without a layout column.
  auto memory = testing::HostFromJson(kOneLane, 1);
  FaultyHost host(*memory);
  host.ReturnStatus("OpenSymbolById", 2, 1);
  host.ReturnStatus("OpenSymbolById", 3, 1);
  std::unique_ptr<RandomSource> random = MakeRandomSource(1);
  RunResult result = RunOn(host, *random);
  ASSERT_TRUE(result.ok) << result.message;
  const host::Diagram& laid_out = *memory->saved().FindDiagram(1);
  EXPECT_NE(laid_out.FindSymbol(1)->position, (host::Pair32{200, 200}));
  EXPECT_NE(laid_out.FindSymbol(2)->position, (host::Pair32{400, 200}));
  EXPECT_LT(laid_out.FindSymbol(1)->position[0],
            laid_out.FindSymbol(2)->position[0]);
}

TEST(Run, GridOfMoreThan1638LanesIsOverflow) {
  std::string symbols =
      R"({"id": 1, "type": 779, "name": "P", "position": [900, 16400], "size": [900, 16400]},
         {"id": 2, "type": 12, "name": "S", "position": [100, 5], "size": [10, 10]},
         {"id": 3, "type": 6, "name": "A", "position": [300, 5], "size": [10, 10]},
         {"id": 4, "type": 781, "name": "", "origin": 2, "destination": 3})";
  for (int lane = 0; lane < 1639; ++lane) {
    symbols += R"(, {"id": )" + std::to_string(1000 + lane) +
               R"(, "type": 780, "name": "L", "pool": 1, "position": [900, )" +
               std::to_string(10 * (lane + 1)) + R"(], "size": [800, 10]})";
  }
  auto memory = testing::HostFromJson(testing::DiagramJson(symbols), 1);
  SequenceRandomSource random({0.5});
  RunResult result = RunOn(*memory, random);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, ErrorCode::kOverflow);
  EXPECT_FALSE(memory->has_saved());
}

}  // namespace
}  // namespace kovdgm
