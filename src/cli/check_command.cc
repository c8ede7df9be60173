// The check command: load, draw each diagram as the document has it,
// measure, print; and the lines that report a layout's tries.
#include "cli/check_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "document/engine.h"
#include "cli/jobs.h"
#include "cli/kovdgm_command.h"
#include "cli/messages.h"

namespace kovdgm::cli {
namespace {

std::string ShownInput(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

int32_t DiagramNumber(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    throw UsageError{"--diagram " + text +
                     ": not a diagram number (a whole number from -2147483648 to "
                     "2147483647)"};
  }
  return value;
}

// The diagrams to check: the one --diagram names, else all of them.
std::vector<int32_t> DiagramsToCheck(const host::DiagramStore& store,
                                     const CheckOptions& options) {
  std::vector<int32_t> numbers;
  for (const host::Diagram& diagram : store.diagrams()) numbers.push_back(diagram.number);
  if (numbers.empty()) {
    throw host::DocumentError(ShownInput(options.input), "", "the document holds no diagram");
  }
  if (!options.diagram) return numbers;
  const int32_t wanted = DiagramNumber(*options.diagram);
  if (store.FindDiagram(wanted) == nullptr) {
    std::string list;
    for (int32_t number : numbers) list += (list.empty() ? "" : ", ") + std::to_string(number);
    throw UsageError{"--diagram " + *options.diagram + ": " + ShownInput(options.input) +
                     " has no such diagram (it has " + list + ")"};
  }
  return {wanted};
}

std::string Ratio(int crossings, int flows) {
  if (flows == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(crossings) / flows);
  return text;
}

}  // namespace

CLI::App* AddCheckCommand(CLI::App& app, CheckOptions& options) {
  CLI::App* check = app.add_subcommand(
      "check", "Report the drawing quality of a document as it stands");
  check->add_option("INPUT", options.input, "Document (.json, .bpmn; - for stdin)")
      ->required();
  check
      ->add_option("--diagram", options.diagram,
                   "Number of the diagram (default: every diagram)")
      ->type_name("N");
  check->add_flag("--json", options.json, "Write the figures as JSON");
  check->add_flag("--strict", options.strict,
                  "Exit 1 when a diagram has overlapping symbols, flows through "
                  "symbols, collinear overlaps or crossings");
  check
      ->add_option("--format", options.format,
                   "Document format for '-' or an unusual file name")
      ->check(CLI::IsMember({"json", "bpmn"}));
  return check;
}

int RunCheckJob(const CheckOptions& options, Console& console) {
  const host::DocumentFormat format = InputFormat(options.input, options.format);
  const host::DocumentFile document = host::DocumentFile::Load(options.input, format);
  for (const std::string& warning : document.warnings()) {
    PrintWarning(console.err, options.input + ": " + warning);
  }
  bool faults = false;
  nlohmann::ordered_json diagrams = nlohmann::ordered_json::array();
  for (int32_t number : DiagramsToCheck(document.store(), options)) {
    const host::Diagram& diagram = *document.store().FindDiagram(number);
    const quality::QualityReport report =
        quality::MeasureQuality(host::DrawingAsItStands(document, number));
    faults = faults || report.HasFaults();
    if (options.json) {
      diagrams.push_back(host::QualityJson(number, diagram.name, report));
      continue;
    }
    console.out << "diagram " << number << " \"" << diagram.name
                << "\": " << quality::Summary(report) << "; " << report.sequence_flows
                << " sequence flows, "
                << Ratio(report.sequence_crossings, report.sequence_flows)
                << " crossings per sequence flow\n";
  }
  if (options.json) {
    console.out << host::CheckReportJson(ShownInput(options.input), diagrams);
  }
  return options.strict && faults ? kExitFaults : kExitDone;
}

void ReportTries(const host::DocumentLayout& layout, int tries, std::ostream& status) {
  if (!layout.first_seed) return;
  status << tries << " tries from seed " << *layout.first_seed << "; --seed "
         << *layout.first_seed << " --tries " << tries << " repeats them\n";
  // A diagram that no try laid out (declined, empty or failed) has its own
  // report line already.
  for (const host::DiagramLayout& run : layout.diagrams) {
    if (!run.seed || !run.quality) continue;
    status << "diagram " << run.diagram << ": kept seed " << *run.seed << " (try "
           << (*run.seed - *layout.first_seed + 1) << " of " << tries
           << "): " << quality::Summary(*run.quality) << "\n";
  }
}

}  // namespace kovdgm::cli
