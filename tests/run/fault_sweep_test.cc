// Every host call of whole runs failed in turn, in three ways: the host's
// error, running out of memory, and a failure answer. Whatever fails, the
// run ends with a clear result, closes every reference it opened, never
// loops for ever, and what it saved is a complete document that reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "faulty_host.h"
#include "kovdgm/application.h"
#include "scripted_services.h"
#include "store/memory_host.h"

namespace kovdgm {
namespace {

namespace fs = std::filesystem;
using testing::Fault;
using testing::FaultyHost;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The symbols of every diagram by id, with their types: what a complete
// document keeps, however its geometry changed.
std::map<std::pair<int32_t, int32_t>, int32_t> Inventory(
    const host::DiagramStore& store) {
  std::map<std::pair<int32_t, int32_t>, int32_t> types;
  for (const host::Diagram& diagram : store.diagrams()) {
    for (const host::Symbol& symbol : diagram.symbols) {
      types[{diagram.number, symbol.id}] = symbol.type;
    }
  }
  return types;
}

struct Sweep {
  explicit Sweep(const std::string& name)
      : path(fs::path(KOVDGM_FIXTURES_DIR) / name),
        document(host::DocumentFile::Parse(
            ReadFile(path), name, host::ChooseFormat(path.string(), {}))),
        diagram(document.store().diagrams().front().number) {}

  struct Outcome {
    RunResult result;
    int open_references = 0;
    int calls = 0;
    bool saved = false;
    host::DiagramStore saved_store;
  };

  // One run; `position` 0 fails nothing. The diagram is marked modified, so
  // the save question and the save before the layout are swept too.
  Outcome Run(int position, Fault fault, int call_limit) const {
    host::DiagramStore store = document.store();
    store.FindDiagram(diagram)->modified = true;
    host::MemoryHost memory(store, diagram);
    FaultyHost host(memory);
    if (position > 0) host.FailAt(position, fault);
    host.LimitCalls(call_limit);
    host::MemoryLauncher launcher(host);
    host::MemoryStringTable strings;
    testing::ScriptedMessageBox box({kAnswerYes});
    std::unique_ptr<RandomSource> random = MakeRandomSource(1);
    Application application(launcher, strings, box, *random);
    Outcome outcome;
    outcome.result = application.Run(std::to_string(diagram));
    outcome.open_references = memory.open_reference_count();
    outcome.calls = static_cast<int>(host.log().size());
    outcome.saved = memory.has_saved();
    if (outcome.saved) outcome.saved_store = memory.saved();
    return outcome;
  }

  fs::path path;
  host::DocumentFile document;
  int32_t diagram;
};

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kHostError: return "host error";
    case Fault::kOutOfMemory: return "out of memory";
    case Fault::kFailureAnswer: return "failure answer";
  }
  return "";
}

class FaultSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(FaultSweep, EveryCallFailedInTurnEndsCleanly) {
  Sweep sweep(GetParam());
  Sweep::Outcome clean = sweep.Run(0, Fault::kHostError, 0);
  ASSERT_TRUE(clean.result.laid_out_as_reported()) << clean.result.message;
  ASSERT_GT(clean.calls, 10);
  std::cout << GetParam() << ": " << clean.calls << " calls\n";
  // A failure answer may send a run another way, but never into a loop:
  // ten times the calls of the whole clean run is far beyond any.
  int call_limit = 10 * clean.calls;
  auto before = Inventory(sweep.document.store());
  for (Fault fault :
       {Fault::kHostError, Fault::kOutOfMemory, Fault::kFailureAnswer}) {
    for (int position = 1; position <= clean.calls; ++position) {
      Sweep::Outcome outcome = sweep.Run(position, fault, call_limit);
      std::string shown = std::string(FaultName(fault)) + " at call " +
                          std::to_string(position) + " of " +
                          std::to_string(clean.calls);
      const RunResult& result = outcome.result;
      EXPECT_EQ(outcome.open_references, 0) << shown;
      EXPECT_LE(outcome.calls, call_limit) << shown;
      EXPECT_EQ(result.message.find("more than"), std::string::npos)
          << shown << ": " << result.message;
      if (fault == Fault::kHostError) {
        EXPECT_FALSE(result.ok) << shown;
        EXPECT_EQ(result.code, ErrorCode::kHostCallFailed) << shown;
        EXPECT_NE(result.message.find("failed at call " +
                                      std::to_string(position)),
                  std::string::npos)
            << shown << ": " << result.message;
      } else if (fault == Fault::kOutOfMemory) {
        EXPECT_FALSE(result.ok) << shown;
        EXPECT_EQ(result.code, ErrorCode::kOverflow) << shown;
        EXPECT_EQ(result.message, "out of memory") << shown;
      } else if (!result.ok) {
        EXPECT_NE(result.code, ErrorCode::kNone) << shown;
        EXPECT_FALSE(result.message.empty()) << shown;
      }
      if (!outcome.saved) continue;
      // What was saved is written as the command would write it, and must
      // read back whole.
      std::string text = sweep.document.Serialize(outcome.saved_store);
      try {
        host::DocumentFile again = host::DocumentFile::Parse(
            text, "saved", sweep.document.format());
        EXPECT_EQ(Inventory(again.store()), before) << shown;
      } catch (const std::exception& error) {
        ADD_FAILURE() << shown << ": the saved document does not read back: "
                      << error.what();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, FaultSweep,
                         ::testing::Values("no_lanes.json",
                                           "pools_lanes_group_box.json",
                                           "pool_with_lanes.bpmn"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kovdgm
