// Loading generated diagrams from native JSON documents and drawing them
// as SVG pictures.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_diagrams.h"
#include "json/json_document.h"
#include "picture/svg_renderer.h"

namespace kovdgm::bench {
namespace {

// Times parsing alone: the diagram is generated and serialized to text once, before the loop
// starts the clock.
void BM_LoadJson(benchmark::State& state) {
  const std::string text =
      host::WriteJsonDocument(testing::GenerateDiagram(OptionsOf(state)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::ParseJsonDocument(text, "generated"));
  }
  // Items are the symbols asked for, so 1000 iterations at 50 symbols count as 50,000.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadJson)->Apply(AllSizesAndShapes)->Unit(benchmark::kMicrosecond);

void BM_RenderSvg(benchmark::State& state) {
  const host::DiagramStore store = testing::GenerateDiagram(OptionsOf(state));
  // Refers into `store`, which must therefore outlive the loop.
  const host::Diagram& diagram = store.diagrams()[0];
  // Declared outside the loop because the size is known only after rendering; the last picture's
  // size then stands for every iteration, since the diagram doesn't change.
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = host::RenderSvg(diagram);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RenderSvg)
    ->Apply(AllSizesAndShapes)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kovdgm::bench
