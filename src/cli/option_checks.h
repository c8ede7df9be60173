// Options shared by the subcommands, and the checks CLI11 does not make.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "cli/picture_output.h"

namespace kovdgm::cli {

// Accepts only a whole decimal number from `least` to `most`, and says that
// range when it refuses one.
// CLI11's own conversion would take "-1" as the largest unsigned value and
// saturate numbers past the range, so a mistyped seed gave another layout.
template <typename Number>
CLI::Validator WholeNumber(const std::string& meaning,
                           Number least = std::numeric_limits<Number>::min(),
                           Number most = std::numeric_limits<Number>::max());

// --seed: a whole number of 64 bits, or "random".
CLI::Validator SeedText();
// The seed --seed names; for "random", one drawn from the clock (in 53 bits,
// as the model's seeds, so that reports carry it exactly).
uint64_t SeedOf(const std::string& text);

void AddFormatOption(CLI::App& command, std::optional<std::string>& format);
void AddDiagramOption(CLI::App& command, std::optional<int32_t>& diagram,
                      const std::string& description);
// --scale and --width, one or the other.
void AddPngSizeOptions(CLI::App& command, PictureOptions& pictures);

}  // namespace kovdgm::cli
