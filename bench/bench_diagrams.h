// The generated diagrams that the benchmarks share: sizes from 50 to 800
// symbols, without lanes, with lanes, and with lanes and group boxes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "diagram_generator.h"

namespace kovdgm::bench {

enum class DiagramShape : int64_t {
  kWithoutLanes = 0,
  kWithLanes = 1,
  kWithLanesAndGroupBoxes = 2,
};

// Options for `symbols` symbols of `shape`, always with the same seed so
// that every run measures the same diagrams.
inline testing::GeneratorOptions BenchOptions(int symbols, DiagramShape shape) {
  testing::GeneratorOptions options;
  options.seed = 20240601;
  options.symbols = symbols;
  options.pools = shape == DiagramShape::kWithoutLanes ? 0 : 2;
  options.lanes_per_pool = shape == DiagramShape::kWithoutLanes ? 0 : 3;
  options.group_boxes =
      shape == DiagramShape::kWithLanesAndGroupBoxes ? symbols / 50 : 0;
  return options;
}

inline const char* ShapeName(DiagramShape shape) {
  switch (shape) {
    case DiagramShape::kWithoutLanes:
      return "without lanes";
    case DiagramShape::kWithLanes:
      return "with lanes";
    default:
      return "with lanes and group boxes";
  }
}

// Arguments {symbols, shape} for every size and shape.
inline void AllSizesAndShapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"symbols", "shape"});
  for (int64_t shape : {0, 1, 2}) {
    for (int64_t symbols : {50, 100, 200, 400, 800}) {
      benchmark->Args({symbols, shape});
    }
  }
}

// The options of the benchmark's current arguments; labels the benchmark.
inline testing::GeneratorOptions OptionsOf(benchmark::State& state) {
  const auto shape = static_cast<DiagramShape>(state.range(1));
  state.SetLabel(ShapeName(shape));
  return BenchOptions(static_cast<int>(state.range(0)), shape);
}

}  // namespace kovdgm::bench
