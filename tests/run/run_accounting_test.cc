// What a run reports besides its error: the writes the host refused, and
// that no symbol reference stays open, whatever ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "diagram_generator.h"
#include "faulty_host.h"
#include "kovdgm/application.h"
#include "scripted_services.h"
#include "corpus_files.h"
#include "store/memory_host.h"

namespace kovdgm {
namespace {

namespace fs = std::filesystem;
using testing::FaultyHost;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

host::DiagramStore LoadStore(const fs::path& path) {
  host::DocumentFormat format = host::ChooseFormat(path.string(), {});
  return host::DocumentFile::Parse(ReadFile(path), path.string(), format)
      .store();
}

fs::path Fixture(const std::string& name) {
  return fs::path(KOVDGM_FIXTURES_DIR) / name;
}

// Every document of the repository, and the shared BPMN corpus when present.
std::vector<fs::path> SampleDocuments() {
  std::vector<fs::path> documents = {
      Fixture("no_lanes.json"), Fixture("pools_lanes_group_box.json"),
      Fixture("pool_with_lanes.bpmn"),
      Fixture("../../examples/order-handling.json")};
  for (const fs::path& path : testing::CorpusFiles()) documents.push_back(path);
  return documents;
}

struct Outcome {
  RunResult result;
  int open_references = 0;
};

// One run of diagram `diagram` on `host` (a FaultyHost over `memory`).
Outcome RunOn(host::MemoryHost& memory, HostModel& host, int32_t diagram,
              uint64_t seed = 1) {
  host::MemoryLauncher launcher(host);
  host::MemoryStringTable strings;
  testing::ScriptedMessageBox box({kAnswerYes});
  std::unique_ptr<RandomSource> random = MakeRandomSource(seed);
  Application application(launcher, strings, box, *random);
  RunResult result = application.Run(std::to_string(diagram));
  return Outcome{result, memory.open_reference_count()};
}

// No write of an ordinary run is refused by the host, and every reference
// is closed: the documents of both formats and generated diagrams.
TEST(RunAccounting, OrdinaryRunsHaveNoRefusedWriteAndCloseEveryReference) {
  std::vector<std::pair<std::string, host::DiagramStore>> stores;
  for (const fs::path& path : SampleDocuments()) {
    stores.emplace_back(path.filename().string(), LoadStore(path));
  }
  for (int pools : {0, 2}) {
    testing::GeneratorOptions options;
    options.seed = 7 + pools;
    options.symbols = 60;
    options.pools = pools;
    options.lanes_per_pool = pools == 0 ? 0 : 2;
    options.group_boxes = 3;
    stores.emplace_back("generated " + std::to_string(pools),
                        testing::GenerateDiagram(options));
  }
  for (const auto& [name, store] : stores) {
    for (const host::Diagram& diagram : store.diagrams()) {
      host::MemoryHost memory(store, diagram.number);
      Outcome outcome = RunOn(memory, memory, diagram.number);
      std::string shown = name + " diagram " + std::to_string(diagram.number);
      EXPECT_TRUE(outcome.result.refused_writes.empty())
          << shown << ": symbol " << outcome.result.refused_writes[0].symbol_id
          << " property " << outcome.result.refused_writes[0].property_code
          << " \"" << outcome.result.refused_writes[0].value << "\"";
      EXPECT_EQ(outcome.open_references, 0) << shown;
    }
  }
}

TEST(RunAccounting, RefusedWritesAreReportedWithTheirSymbols) {
  host::DiagramStore store = LoadStore(Fixture("no_lanes.json"));
  host::MemoryHost memory(store, 1);
  FaultyHost host(memory);
  host.ReturnStatus("SetSymbolProperty", 1, 1);
  host.ReturnStatus("SetSymbolProperty", 3, 5);
  Outcome outcome = RunOn(memory, host, 1);
  // The steps go on as they always have; the result says what was refused.
  EXPECT_TRUE(outcome.result.ok) << outcome.result.message;
  EXPECT_FALSE(outcome.result.laid_out_as_reported());
  ASSERT_EQ(outcome.result.refused_writes.size(), 2u);
  const RefusedWrite& first = outcome.result.refused_writes[0];
  const RefusedWrite& second = outcome.result.refused_writes[1];
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(second.status, 5);
  EXPECT_EQ(first.property_code, kPropertyPosition);
  EXPECT_NE(first.symbol_id, 0);
  EXPECT_NE(store.diagrams()[0].FindSymbol(first.symbol_id), nullptr);
  EXPECT_NE(second.symbol_id, 0);
  EXPECT_FALSE(first.value.empty());
  // The refused position was not taken; the symbol stands where it stood.
  EXPECT_EQ(memory.working().diagrams()[0].FindSymbol(first.symbol_id)->position,
            store.diagrams()[0].FindSymbol(first.symbol_id)->position);

  host::MemoryHost clean(store, 1);
  EXPECT_TRUE(RunOn(clean, clean, 1).result.laid_out_as_reported());
}

// A host whose every close throws: the run's own error is what it reports,
// and nothing escapes Run.
TEST(RunAccounting, ClosingAfterAnErrorNeverThrowsOutOfRun) {
  host::DiagramStore store = LoadStore(Fixture("pools_lanes_group_box.json"));
  host::MemoryHost memory(store, 1);
  FaultyHost host(memory);
  for (int nth = 1; nth < 500; ++nth) host.FailCall("CloseSymbol", nth);
  Outcome outcome;
  EXPECT_NO_THROW(outcome = RunOn(memory, host, 1));
  EXPECT_FALSE(outcome.result.ok);
  EXPECT_NE(outcome.result.message.find("CloseSymbol call 1 failed"),
            std::string::npos)
      << outcome.result.message;
}

// A read fails while its symbol is open: the first, one midway, the last.
TEST(RunAccounting, ReferencesOpenWhenTheRunFailsAreClosed) {
  host::DiagramStore store = LoadStore(Fixture("pools_lanes_group_box.json"));
  host::MemoryHost probe(store, 1);
  FaultyHost counted(probe);
  ASSERT_TRUE(RunOn(probe, counted, 1).result.ok);
  int reads = counted.CallCount("GetSymbolProperty");
  ASSERT_GT(reads, 2);
  for (int nth : {1, reads / 2, reads}) {
    host::MemoryHost memory(store, 1);
    FaultyHost host(memory);
    host.FailCall("GetSymbolProperty", nth);
    Outcome outcome = RunOn(memory, host, 1);
    EXPECT_FALSE(outcome.result.ok) << "read " << nth;
    EXPECT_EQ(outcome.open_references, 0) << "read " << nth;
  }
}

// A refused save is a refused write: the run completes, and its result
// says the diagram is not saved as reported.
TEST(RunAccounting, RefusedSaveIsReportedLikeARefusedWrite) {
  host::DiagramStore store = LoadStore(Fixture("pools_lanes_group_box.json"));
  host::MemoryHost probe(store, 1);
  FaultyHost counted(probe);
  ASSERT_TRUE(RunOn(probe, counted, 1).result.laid_out_as_reported());
  const int saves = counted.CallCount("SaveDiagram");
  ASSERT_GT(saves, 0);
  for (int nth : {1, saves}) {
    host::MemoryHost memory(store, 1);
    FaultyHost host(memory);
    host.ReturnStatus("SaveDiagram", nth, 7);
    Outcome outcome = RunOn(memory, host, 1);
    EXPECT_TRUE(outcome.result.ok) << outcome.result.message;
    EXPECT_FALSE(outcome.result.laid_out_as_reported()) << "save " << nth;
    ASSERT_EQ(outcome.result.refused_writes.size(), 1u) << "save " << nth;
    EXPECT_EQ(outcome.result.refused_writes[0].property_code, kRefusedSave);
    EXPECT_EQ(outcome.result.refused_writes[0].status, 7);
  }
}

// A host whose enumeration never ends: the same handle again, or a cycle
// of handles. The run ends with a host-call error instead of looping.
class CyclingHost : public FaultyHost {
 public:
  CyclingHost(HostModel& inner, bool same) : FaultyHost(inner), same_(same) {}
  void FindNextSymbol(int32_t diagram_id, int32_t previous, const std::string& filter,
                      int32_t type_code, int32_t& found, int32_t& end) override {
    FaultyHost::FindNextSymbol(diagram_id, previous, filter, type_code, found, end);
    if (end == 0 || previous == 0) return;
    // At the end of the list, start over from the first (or stay).
    end = 0;
    found = previous;
    if (same_) return;
    FaultyHost::FindNextSymbol(diagram_id, 0, filter, type_code, found, end);
  }

 private:
  bool same_;
};

TEST(RunAccounting, EnumerationThatNeverEndsFailsTheRun) {
  host::DiagramStore store = LoadStore(Fixture("pools_lanes_group_box.json"));
  for (bool same : {true, false}) {
    host::MemoryHost memory(store, 1);
    CyclingHost host(memory, same);
    host.LimitCalls(5'000'000);
    Outcome outcome = RunOn(memory, host, 1);
    EXPECT_FALSE(outcome.result.ok) << (same ? "same" : "cycle");
    EXPECT_EQ(outcome.result.code, ErrorCode::kHostCallFailed);
    EXPECT_NE(outcome.result.message.find("again"), std::string::npos)
        << outcome.result.message;
    EXPECT_EQ(outcome.open_references, 0);
  }
}

}  // namespace
}  // namespace kovdgm
