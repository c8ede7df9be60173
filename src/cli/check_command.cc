// The check command: load, draw each diagram as the document has it,
// measure, print; and the lines that report a layout's tries.
#include "cli/check_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "document/engine.h"
#include "cli/batch_report.h"
#include "cli/jobs.h"
#include "cli/kovdgm_command.h"
#include "cli/messages.h"
#include "cli/option_checks.h"

namespace kovdgm::cli {
namespace {

// The name for messages and the text report: "-" becomes words, any other path comes back
// unescaped, so a caller writing a warning to the terminal escapes the result itself.
std::string ShownInput(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

// Parses the whole text or throws UsageError. from_chars skips no spaces and takes no plus sign,
// so " 3" and "+3" are refused, while "-3" gives -3.
int32_t DiagramNumber(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Three cases are caught here: empty text, no digits or a value beyond int32_t, and leftovers:
  // "12x" parses as 12 but stops at the x, short of the end.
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
  // Gathered even when --diagram names one, since the error below lists them. A document without
  // diagrams is therefore reported as such before the text of --diagram is looked at.
  std::vector<int32_t> numbers;
  for (const host::Diagram& diagram : store.diagrams()) numbers.push_back(diagram.number);
  if (numbers.empty()) {
    throw host::DocumentError(ShownInput(options.input), "", "the document holds no diagram");
  }
  if (!options.diagram) return numbers;
  const int32_t wanted = DiagramNumber(*options.diagram);
  // Numbers are looked up in the store, not used as positions: with diagrams 2 and 5, --diagram 1
  // throws and the message lists "2, 5".
  if (store.FindDiagram(wanted) == nullptr) {
    std::string list;
    for (int32_t number : numbers) list += (list.empty() ? "" : ", ") + std::to_string(number);
    throw UsageError{"--diagram " + *options.diagram + ": " + ShownInput(options.input) +
                     " has no such diagram (it has " + list + ")"};
  }
  return {wanted};
}

// Crossings per flow to two decimals: 1 crossing over 3 flows gives "0.33". Without flows there is
// nothing to divide by, so a dash stands in.
std::string Ratio(int crossings, int flows) {
  if (flows == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(crossings) / flows);
  return text;
}

// What fails --strict in `report`, one figure after another ("2 crossings
// (at most 1)"); empty when nothing does.
std::string StrictFailures(const quality::QualityReport& report, const CheckOptions& options) {
  std::string failed;
  auto add = [&](int count, const char* what, int most) {
    // A count equal to its limit passes: with a limit of 2, 2 crossings add nothing and 3 add "3
    // crossings (at most 2)".
    if (count <= most) return;
    failed += (failed.empty() ? "" : ", ") + std::to_string(count) + " " + what +
              " (at most " + std::to_string(most) + ")";
  };
  // The first three limits are fixed at 0; --max-crossings loosens the crossings alone.
  add(report.overlapping_symbols, "overlapping symbols", 0);
  add(report.flows_through_symbols, "flows through symbols", 0);
  add(report.collinear_overlaps, "collinear overlaps", 0);
  add(report.crossings, "crossings", options.max_crossings);
  return failed;
}

}  // namespace

// The options are bound by reference and filled in when `app` parses, so `options` must outlive
// that parse. `input` and `several` have no option here; the caller sets them for each document
// before RunCheckJob.
CLI::App* AddCheckCommand(CLI::App& app, CheckOptions& options) {
  CLI::App* check = app.add_subcommand(
      "check", "Report the drawing quality of a document as it stands");
  check->add_option("INPUT", options.inputs,
                    "Documents (.json, .bpmn; - alone for stdin), or folders of them")
      ->required();
  // Kept as text, so a bad number is met only in DiagramsToCheck, which throws UsageError once the
  // document is loaded.
  check
      ->add_option("--diagram", options.diagram,
                   "Number of the diagram (default: every diagram)")
      ->type_name("N");
  check->add_flag("--json", options.json, "Write the figures as JSON");
  check->add_flag("--strict", options.strict,
                  "Exit 1 when a diagram is not drawn, or has overlapping symbols, "
                  "flows through symbols, collinear overlaps or more crossings than "
                  "--max-crossings; each failure is told");
  check
      ->add_option("--max-crossings", options.max_crossings,
                   "Crossings --strict lets pass in one diagram (default 0)")
      ->check(WholeNumber<int32_t>("a number of crossings", 0));
  check
      ->add_option("--format", options.format,
                   "Document format for '-' or an unusual file name")
      ->check(CLI::IsMember({"json", "bpmn"}));
  return check;
}

int RunCheckJob(const CheckOptions& options, Console& console) {
  // Settled before loading: standard input without --format throws here, with nothing read.
  const host::DocumentFormat format = InputFormat(options.input, options.format);
  const host::DocumentFile document = host::DocumentFile::Load(options.input, format);
  for (const std::string& warning : document.warnings()) {
    // Warnings and strict failures go to the error stream, which leaves standard output to the
    // figures, so JSON written there stays parseable.
    PrintWarning(console.err, host::TerminalSafe(ShownInput(options.input)) + ": " + warning);
  }
  bool faults = false;
  nlohmann::ordered_json diagrams = nlohmann::ordered_json::array();
  for (int32_t number : DiagramsToCheck(document.store(), options)) {
    // Never null: DiagramsToCheck returns only numbers that it took from this store or found in
    // it.
    const host::Diagram& diagram = *document.store().FindDiagram(number);
    const quality::QualityReport report =
        quality::MeasureQuality(host::DrawingAsItStands(document, number));
    const int flows = host::SequenceFlowCount(diagram);
    // A BPMN diagram whose flows have no waypoints has no drawing to judge.
    const bool drawn = host::IsDrawn(document, diagram, report);
    // An undrawn diagram gets this reason in place of the measured faults, so it fails --strict
    // even if its figures are all within their limits.
    const std::string failed = drawn ? StrictFailures(report, options)
                                     : "not drawn: the document has no drawing of its " +
                                           std::to_string(flows) + " sequence flows";
    // A failure doesn't end the loop: the remaining diagrams are still measured and reported, and
    // the exit status carries the fault at the end.
    if (options.strict && !failed.empty()) {
      faults = true;
      PrintError(console.err, DiagramPlace(ShownInput(options.input), number, diagram.name) +
                                  ": fails --strict: " + failed);
    }
    // The seed `kovdgm layout` lays the diagram out with by default.
    const uint64_t seed = host::ModelSeed(diagram);
    // In JSON mode the diagrams are only collected here and written together after the loop; the
    // text lines below are skipped.
    if (options.json) {
      diagrams.push_back(host::CheckedDiagramJson(document, diagram, report));
      continue;
    }
    if (options.several) console.out << ShownInput(options.input) << ": ";
    console.out << "diagram " << number << " \"" << diagram.name << "\": ";
    if (!drawn) {
      console.out << "not drawn (" << flows << " sequence flows without waypoints)";
    } else {
      console.out << quality::Summary(report) << "; " << report.sequence_flows
                  << " sequence flows, " << Ratio(report.sequence_crossings, report.sequence_flows)
                  << " crossings per sequence flow";
    }
    console.out << "; seed " << seed << "\n";
  }
  if (options.json) {
    // The last argument is the indentation: -1 keeps the report on one line, as JSON lines need
    // when several documents are checked, and 2 spreads a single report out for reading.
    console.out << host::CheckReportJson(
        options.input == "-" ? "standard input" : JsonPathText(options.input), diagrams,
        options.several ? -1 : 2);
  }
  return options.strict && faults ? kExitFaults : kExitDone;
}

void ReportTries(const host::DocumentLayout& layout, const std::string& file,
                 const std::map<int32_t, std::string>& places, int tries,
                 std::ostream& status) {
  // A single try has no choice between seeds to report, so nothing is written.
  if (tries <= 1) return;
  if (layout.first_seed) {
    status << "kovdgm: " << file << ": " << tries << " tries from seed " << *layout.first_seed
           << "; --seed " << *layout.first_seed << " --tries " << tries
           << " repeats them\n";
  }
  // A diagram that no try laid out (declined, empty or failed) has its own
  // report line already.
  for (const host::DiagramLayout& run : layout.diagrams) {
    // All three values are needed below: the two seeds to number the try, the quality for its
    // summary.
    if (!run.seed || !run.first_seed || !run.quality) continue;
    auto place = places.find(run.diagram);
    // Seeds count up by one from the first, so the try follows from the difference: kept seed 103
    // from first seed 100 is try 4. A diagram missing from `places` is named by its number.
    status << "kovdgm: "
           << (place != places.end() ? place->second
                                     : "diagram " + std::to_string(run.diagram))
           << ": kept seed " << *run.seed << " (try " << (*run.seed - *run.first_seed + 1)
           << " of " << tries << " from seed " << *run.first_seed
           << "): " << quality::Summary(*run.quality) << "\n";
  }
}

}  // namespace kovdgm::cli
