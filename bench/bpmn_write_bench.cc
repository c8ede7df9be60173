// Writing laid-out BPMN documents of many symbols, and reading them, so
// that the cost of both stays visible as documents grow.
#include <benchmark/benchmark.h>

#include <string>

#include "document/document_file.h"
#include "bpmn/bpmn_document.h"
#include "picture/svg_renderer.h"
#include "store/diagram_store.h"

namespace kovdgm::bench {
namespace {

constexpr int kColumns = 400;
constexpr int kSpacing = 80;

// One drawn process of tasks in rows of 400, each row a chain of sequence
// flows from left to right, every shape and edge drawn: about `symbols`
// symbols for the layout, half of them tasks and half flows.
std::string ManyTasks(int symbols) {
  const int tasks = (symbols + symbols / (2 * kColumns)) / 2;
  std::string model, di;
  model.reserve(static_cast<size_t>(tasks) * 120);
  di.reserve(static_cast<size_t>(tasks) * 300);
  for (int i = 0; i < tasks; ++i) {
    const std::string id = "T" + std::to_string(i);
    const int x = (i % kColumns) * kSpacing, y = (i / kColumns) * kSpacing;
    model += "    <bpmn:task id=\"" + id + "\" name=\"Task " + std::to_string(i) + "\" />\n";
    di += "      <bpmndi:BPMNShape id=\"" + id + "_di\" bpmnElement=\"" + id +
          "\"><dc:Bounds x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
          "\" width=\"40\" height=\"30\" /></bpmndi:BPMNShape>\n";
    if (i % kColumns == 0) continue;
    const std::string flow = "F" + std::to_string(i);
    model += "    <bpmn:sequenceFlow id=\"" + flow + "\" sourceRef=\"T" + std::to_string(i - 1) +
             "\" targetRef=\"" + id + "\" />\n";
    di += "      <bpmndi:BPMNEdge id=\"" + flow + "_di\" bpmnElement=\"" + flow +
          "\"><di:waypoint x=\"" + std::to_string(x - kSpacing + 40) + "\" y=\"" +
          std::to_string(y + 15) + "\" /><di:waypoint x=\"" + std::to_string(x) + "\" y=\"" +
          std::to_string(y + 15) + "\" /></bpmndi:BPMNEdge>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<bpmn:definitions xmlns:bpmn=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" "
         "xmlns:bpmndi=\"http://www.omg.org/spec/BPMN/20100524/DI\" "
         "xmlns:dc=\"http://www.omg.org/spec/DD/20100524/DC\" "
         "xmlns:di=\"http://www.omg.org/spec/DD/20100524/DI\" id=\"D\">\n"
         "  <bpmn:process id=\"P\">\n" +
         model +
         "  </bpmn:process>\n"
         "  <bpmndi:BPMNDiagram id=\"BD\">\n    <bpmndi:BPMNPlane id=\"BP\" bpmnElement=\"P\">\n" +
         di + "    </bpmndi:BPMNPlane>\n  </bpmndi:BPMNDiagram>\n</bpmn:definitions>\n";
}

// The store as read with every symbol moved right, so that every shape's
// bounds and every edge's waypoints are written anew.
host::DiagramStore MovedRight(const host::DiagramStore& store) {
  host::DiagramStore moved = store;
  for (host::Diagram& diagram : moved.diagrams()) {
    for (host::Symbol& symbol : diagram.symbols) {
      if (!host::IsConnectionType(symbol.type)) symbol.position[0] += 10;
    }
  }
  return moved;
}

// Drawn processes of 10,000, 40,000 and 160,000 symbols, one run each.
void DrawnProcessSizes(benchmark::internal::Benchmark* family) {
  family->ArgName("symbols")
      ->Arg(10000)
      ->Arg(40000)
      ->Arg(160000)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

void BM_WriteBpmn(benchmark::State& state) {
  const host::BpmnDocument document =
      host::BpmnDocument::Parse(ManyTasks(static_cast<int>(state.range(0))), "generated");
  const host::DiagramStore laid_out = MovedRight(document.store());
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = document.Write(laid_out);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  const int64_t symbols = static_cast<int64_t>(laid_out.diagrams()[0].symbols.size());
  state.SetItemsProcessed(state.iterations() * symbols);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_WriteBpmn)->Apply(DrawnProcessSizes);

// Drawing the laid-out document as a picture: every connection routed
// and every name placed by the router.
void BM_DrawBpmn(benchmark::State& state) {
  const host::BpmnDocument document =
      host::BpmnDocument::Parse(ManyTasks(static_cast<int>(state.range(0))), "generated");
  const host::DiagramStore laid_out = MovedRight(document.store());
  const host::Diagram& diagram = laid_out.diagrams()[0];
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = host::RenderSvg(diagram);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  const int64_t symbols = static_cast<int64_t>(diagram.symbols.size());
  state.SetItemsProcessed(state.iterations() * symbols);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_DrawBpmn)->Apply(DrawnProcessSizes);

// Reading the drawn process's text with `read`, per symbol and byte.
template <typename Read>
void ReadDrawnProcess(benchmark::State& state, Read read) {
  const std::string text = ManyTasks(static_cast<int>(state.range(0)));
  for (auto _ : state) read(text);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ReadBpmn(benchmark::State& state) {
  ReadDrawnProcess(state, [](const std::string& text) {
    benchmark::DoNotOptimize(host::BpmnDocument::Parse(text, "generated"));
  });
}
BENCHMARK(BM_ReadBpmn)->Apply(DrawnProcessSizes);

// What a save spends making sure its text reads back: every check of
// reading, without building the store.
void BM_CheckBpmn(benchmark::State& state) {
  ReadDrawnProcess(state, [](const std::string& text) {
    host::BpmnDocument::Check(text, "generated");
  });
}
BENCHMARK(BM_CheckBpmn)->Apply(DrawnProcessSizes);

}  // namespace
}  // namespace kovdgm::bench
