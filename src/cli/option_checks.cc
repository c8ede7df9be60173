// Option validators and the options more than one subcommand takes.
#include "cli/option_checks.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace kovdgm::cli {

template <typename Number>
CLI::Validator WholeNumber(const std::string& meaning, Number least, Number most) {
  const std::string range = std::to_string(least) + " to " + std::to_string(most);
  // CLI11 takes an empty answer as acceptance and any other as the error message. The bounds are
  // captured by value because the validator outlives this call.
  return CLI::Validator(
      [meaning, range, least, most](std::string& text) -> std::string {
        Number value{};
        const char* end = text.data() + text.size();
        // from_chars skips no spaces and takes no plus sign, and for an unsigned type no minus
        // either. It stops at the first character that does not belong, so "12x" leaves `stop`
        // short of `end`; a number too large for the type sets `error`.
        auto [stop, error] = std::from_chars(text.data(), end, value);
        if (!text.empty() && error == std::errc() && stop == end &&
            value >= least && value <= most) {
          return "";
        }
        return text + " is not " + meaning + " (a whole number from " + range +
               ")";
      },
      "", "whole number");
}

// The template's body is only in this file, so another number type needs its own line here to
// link.
template CLI::Validator WholeNumber<int32_t>(const std::string&, int32_t, int32_t);
template CLI::Validator WholeNumber<uint64_t>(const std::string&, uint64_t, uint64_t);

CLI::Validator SeedText() {
  const CLI::Validator number = WholeNumber<uint64_t>("a seed");
  return CLI::Validator(
      [number](std::string& text) -> std::string {
        if (text == "random") return "";
        // The validator takes its text by mutable reference, so it is given a copy.
        std::string checked = text;
        std::string error = number(checked);
        return error.empty() ? "" : error + " or 'random'";
      },
      "", "seed");
}

// Expects text that SeedText accepted. A number is used as it stands, with all 64 bits; only a
// drawn seed is cut to 53.
uint64_t SeedOf(const std::string& text) {
  if (text == "random") {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // Mixed, so that seeds drawn close together are far apart.
    uint64_t z = static_cast<uint64_t>(ticks) + 0x9E3779B97F4A7C15ULL;
    // Unsigned products wrap modulo 2^64, which the mixing relies on.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    // Dropping 11 of the 64 bits leaves at most 2^53 - 1.
    return (z ^ (z >> 31)) >> 11;
  }
  uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// CLI11 writes into `format` while parsing, so the variable must outlive the parse.
void AddFormatOption(CLI::App& command, std::optional<std::string>& format) {
  command
      .add_option("--format", format,
                  "Document format for '-' or an unusual file name")
      ->check(CLI::IsMember({"json", "bpmn"}));
}

void AddDiagramOption(CLI::App& command, std::optional<int32_t>& diagram,
                      const std::string& description) {
  // The default bounds are those of int32_t, so zero and negative numbers pass this check.
  command.add_option("--diagram", diagram, description)
      ->check(WholeNumber<int32_t>("a diagram number"));
}

void AddPngSizeOptions(CLI::App& command, PictureOptions& pictures) {
  CLI::Option* scale =
      command
          .add_option("--scale", pictures.scale,
                      "PNG pixels per diagram unit (default 1)")
          ->check(CLI::Range(0.01, 20.0));
  CLI::Option* width =
      command
          .add_option("--width", pictures.width,
                      "PNG width in pixels (the height follows)")
          ->check(CLI::Range(1, 32767));
  // The exclusion works both ways, whichever option comes first.
  scale->excludes(width);
}

}  // namespace kovdgm::cli
