// Option validators and the options more than one subcommand takes.
#include "cli/option_checks.h"

#include <charconv>
#include <limits>

namespace kovdgm::cli {

// The validator runs later, when the arguments are parsed, so the lambda holds its own copies of
// the meaning, range and least value.
template <typename Number>
CLI::Validator WholeNumber(const std::string& meaning, Number least) {
  const std::string range = std::to_string(least) + " to " +
                            std::to_string(std::numeric_limits<Number>::max());
  return CLI::Validator(
      [meaning, range, least](std::string& text) -> std::string {
        Number value{};
        const char* end = text.data() + text.size();
        // from_chars skips no blanks, takes no plus sign, takes a minus only for signed types and
        // reports overflow as an error. It stops at the first other character, so "12x" is caught
        // by `stop == end`.
        auto [stop, error] = std::from_chars(text.data(), end, value);
        if (!text.empty() && error == std::errc() && stop == end &&
            value >= least) {
          // To CLI11 an empty string means accepted; any other text is the error message.
          return "";
        }
        return text + " is not " + meaning + " (a whole number from " + range +
               ")";
      },
      "", "whole number");
}

// The template's body is in this file only, so a further number type needs its own line here or
// its users will not link.
template CLI::Validator WholeNumber<int32_t>(const std::string&, int32_t);
template CLI::Validator WholeNumber<uint64_t>(const std::string&, uint64_t);

void AddFormatOption(CLI::App& command, std::optional<std::string>& format) {
  command
      .add_option("--format", format,
                  "Document format for '-' or an unusual file name")
      ->check(CLI::IsMember({"json", "bpmn"}));
}

void AddDiagramOption(CLI::App& command, std::optional<int32_t>& diagram,
                      const std::string& description) {
  // With no least value given, the check covers form and int32_t range, not whether a diagram has
  // that number.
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
  // CLI11 records the exclusion on both options, so one call is enough.
  scale->excludes(width);
}

}  // namespace kovdgm::cli
