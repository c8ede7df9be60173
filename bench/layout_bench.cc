// Whole layout passes over generated diagrams: Application::Run on a memory
// host with a seeded random source and a message box that answers Yes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_diagrams.h"
#include "document/lay_out_document.h"
#include "store/memory_host.h"
#include "kovdgm/application.h"

namespace kovdgm::bench {
namespace {

class YesMessageBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override {
    return kAnswerYes;
  }
};

// Each iteration lays out a fresh copy of the same diagram; making and
// dropping the host is not timed.
void BM_Layout(benchmark::State& state) {
  const host::DiagramStore store = testing::GenerateDiagram(OptionsOf(state));
  host::MemoryStringTable strings;
  YesMessageBox message_box;
  std::unique_ptr<host::MemoryHost> model;
  int saves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model = std::make_unique<host::MemoryHost>(store, 1);
    host::MemoryLauncher launcher(*model);
    const std::unique_ptr<RandomSource> random = MakeRandomSource(1);
    Application application(launcher, strings, message_box, *random);
    state.ResumeTiming();
    const RunResult result = application.Run("1");
    if (!result.ok) {
      state.SkipWithError(("layout failed: " + result.message).c_str());
      break;
    }
    saves = model->save_count();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["saves"] = saves;
}
BENCHMARK(BM_Layout)->Apply(AllSizesAndShapes)->Unit(benchmark::kMillisecond);

// One document of many small diagrams (a start, a task, an end each) laid
// out whole: the time per diagram must not grow with the document.
void BM_LayOutManyDiagrams(benchmark::State& state) {
  host::DiagramStore store;
  int32_t id = 1;
  for (int32_t number = 1; number <= state.range(0); ++number) {
    host::Diagram diagram;
    diagram.number = number;
    diagram.name = "D" + std::to_string(number);
    const int32_t first = id;
    for (int32_t type : {kTypeStartSymbol, kTypeActivity, kTypeEvent}) {
      host::Symbol symbol;
      symbol.id = id++;
      symbol.type = type;
      symbol.position = {static_cast<int16_t>(100 + 200 * (id - first)), 100};
      symbol.size = {36, 36};
      diagram.symbols.push_back(symbol);
    }
    for (int32_t k = 0; k < 2; ++k) {
      host::Symbol flow;
      flow.id = id++;
      flow.type = kTypeSequenceConnection;
      flow.origin = first + k;
      flow.destination = first + k + 1;
      diagram.symbols.push_back(flow);
    }
    store.diagrams().push_back(std::move(diagram));
  }
  YesMessageBox message_box;
  for (auto _ : state) {
    host::DocumentLayout layout = host::LayOutDocument(store, {{}, 1}, message_box);
    if (!layout.all_ok()) {
      state.SkipWithError("a diagram failed");
      break;
    }
    benchmark::DoNotOptimize(layout.laid_out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutManyDiagrams)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(25000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kovdgm::bench
