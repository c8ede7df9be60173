// Whole layout passes over generated diagrams: Application::Run on a memory
// host with a seeded random source and a message box that answers Yes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_diagrams.h"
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

}  // namespace
}  // namespace kovdgm::bench
