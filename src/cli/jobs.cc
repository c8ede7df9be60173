// The layout and render jobs: load the document, run the layout on a memory
// host, write what the run saved, draw the picture, report the outcome.
#include "cli/jobs.h"

#include "cli/kovdgm_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "cli/output_targets.h"
#include "process/process_memory.h"
#include "document/engine.h"
#include "cli/check_command.h"
#include "cli/messages.h"
#include "kovdgm/application.h"

namespace kovdgm::cli {
namespace {

std::string Shown(const std::string& path) {
  return path == "-" ? "standard output" : path;
}

std::string ShownInput(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

std::string FormatName(host::DocumentFormat format) {
  return format == host::DocumentFormat::kJson ? "JSON" : "BPMN";
}

// The laid-out document keeps its input's format, so an output named for
// the other format would hold what its name denies.
void CheckOutputFormat(const std::optional<std::string>& output,
                       host::DocumentFormat format) {
  if (!output || *output == "-") return;
  std::optional<host::DocumentFormat> named = host::FormatOfName(*output);
  if (!named || *named == format) return;
  throw UsageError{"-o " + *output + ": the laid-out document is " +
                   FormatName(format) + ", like its input; give the output a " +
                   (format == host::DocumentFormat::kJson ? ".json"
                                                          : ".bpmn or .xml") +
                   " name"};
}

// Refuses, before anything is read or written, targets that would lose or
// mislabel what the run writes: one file named for two outputs, a picture
// over the input, a read-only file without --force.
void CheckLayoutTargets(const LayoutOptions& options, const std::string& output,
                        host::DocumentFormat format) {
  CheckOutputFormat(options.output, format);
  std::vector<NamedOutput> outputs = {
      {options.output ? "-o " + *options.output
                      : "the document (written in place)",
       output, false}};
  if (options.pictures.svg) {
    outputs.push_back({"--svg " + *options.pictures.svg, *options.pictures.svg, true});
  }
  if (options.pictures.png) {
    outputs.push_back({"--png " + *options.pictures.png, *options.pictures.png, true});
  }
  CheckOutputs(outputs, options.input, options.force);
  CheckPictureNames(options.pictures);
}

const char* PropertyName(int32_t property_code) {
  switch (property_code) {
    case kPropertyPosition: return "position";
    case kPropertySize: return "size";
    case kPropertyNameLabel: return "name label";
    default: return "property";
  }
}

// "5 (position), 7 (size, name label)": the symbols in the order first
// refused, at most ten of them.
std::string RefusedSymbols(const std::vector<RefusedWrite>& refused) {
  constexpr size_t kShownSymbols = 10;
  std::vector<std::pair<int32_t, std::string>> symbols;
  for (const RefusedWrite& write : refused) {
    auto same = std::find_if(symbols.begin(), symbols.end(), [&](const auto& s) {
      return s.first == write.symbol_id;
    });
    std::string property = PropertyName(write.property_code);
    if (same == symbols.end()) {
      symbols.emplace_back(write.symbol_id, property);
    } else if (same->second.find(property) == std::string::npos) {
      same->second += ", " + property;
    }
  }
  std::string text;
  for (size_t i = 0; i < symbols.size() && i < kShownSymbols; ++i) {
    if (i > 0) text += ", ";
    text += (symbols[i].first == 0 ? std::string("one opened by handle")
                                   : std::to_string(symbols[i].first)) +
            " (" + symbols[i].second + ")";
  }
  if (symbols.size() > kShownSymbols) {
    text += " and " + std::to_string(static_cast<int64_t>(symbols.size() - kShownSymbols)) +
            " more";
  }
  return text;
}

host::DocumentFile LoadDocument(const std::string& input,
                                host::DocumentFormat format, bool quiet,
                                Console& console) {
  std::string text = host::ReadWholeFile(input);
  // The heap the run will need, reserved at once where the command turned
  // the reserve on (process_memory.h).
  if (format == host::DocumentFormat::kBpmn) {
    process::ReserveHeap(process::HeapForBpmnLayout(text));
  }
  host::DocumentFile document =
      host::DocumentFile::Parse(std::move(text), ShownInput(input), format);
  if (quiet) return document;
  for (const std::string& warning : document.warnings()) {
    PrintWarning(console.err, ShownInput(input) + ": " + warning);
  }
  return document;
}

// The diagram that --diagram names, or the document's first.
int32_t ChooseDiagram(const host::DiagramStore& store,
                      const std::optional<int32_t>& wanted,
                      const std::string& input) {
  if (store.diagrams().empty()) {
    throw host::DocumentError(input, "", "the document holds no diagram");
  }
  if (!wanted) return store.diagrams().front().number;
  if (store.FindDiagram(*wanted) == nullptr) {
    std::string numbers;
    for (const host::Diagram& diagram : store.diagrams()) {
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(diagram.number);
    }
    throw UsageError{"--diagram " + std::to_string(*wanted) + ": " + input +
                     " has no such diagram (it has " + numbers + ")"};
  }
  return *wanted;
}

// What a declined save question means for the user, and how to change it.
void ReportDeclined(const host::ShownMessage& question, SaveFirst save_first,
                    bool input_is_terminal, std::ostream& status) {
  if (save_first == SaveFirst::kAsk && !input_is_terminal) {
    status << "not laid out: the diagram has unsaved changes and there is no "
              "terminal to ask; give --save-first yes to save them first and "
              "lay out, or --save-first no to leave the diagram as it is\n";
  } else if (save_first == SaveFirst::kNo) {
    status << "not laid out: the diagram has unsaved changes and --save-first "
              "no declined saving them first\n";
  } else {
    status << "not laid out: the diagram has unsaved changes and the answer "
              "was "
           << (question.answer == kAnswerNo ? "No" : "Cancel") << "\n";
  }
}

// After the save: one line on what became of the diagram.
void ReportOutcome(const host::DiagramLayout& run, const LayoutOptions& options,
                   const std::string& output, Console& console) {
  std::ostream& status = output == "-" ? console.err : console.out;
  if (!run.result.ok) {
    if (run.saved) {
      PrintWarning(console.err,
                   "the run had saved the diagram before it failed; what it "
                   "saved is in " + Shown(output));
    }
    return;
  }
  if (options.quiet) return;
  const host::ShownMessage* question = run.question();
  if (question != nullptr && question->answer != kAnswerYes) {
    ReportDeclined(*question, options.save_first, console.input_is_terminal,
                   status);
  } else if (run.warned()) {
    status << "nothing to lay out in diagram " << run.diagram << " of "
           << ShownInput(options.input) << "\n";
  } else if (!run.result.refused_writes.empty()) {
    status << "partly laid out diagram " << run.diagram << " of "
           << ShownInput(options.input) << " into " << Shown(output) << " ("
           << run.result.refused_writes.size() << " writes refused)\n";
  } else {
    status << "laid out diagram " << run.diagram << " of "
           << ShownInput(options.input) << " into " << Shown(output) << "\n";
  }
}

}  // namespace

std::string DescribeRefusedWrites(const std::vector<RefusedWrite>& refused) {
  return "the host refused " + std::to_string(static_cast<int64_t>(refused.size())) +
         (refused.size() == 1 ? " write, to symbol " : " writes, to symbols ") +
         RefusedSymbols(refused);
}

int ReportRunProblems(const host::DiagramLayout& run, const std::string& input,
                      int tries, Console& console) {
  int exit_status = kExitDone;
  if (!run.result.ok) {
    std::string message = "layout of diagram " + std::to_string(run.diagram) + " in " +
                          ShownInput(input) + " failed (" + ErrorCodeName(run.result.code) +
                          "): " + run.result.message;
    // Near the limits, whether a diagram fits depends on the seed: of the
    // walks of a long chain in several lanes, some stay narrow enough.
    if (run.result.code == ErrorCode::kOverflow && tries == 1) {
      message += "; how wide a layout grows depends on its random walks, and "
                 "--tries 8 keeps the best of eight that fit";
    }
    PrintError(console.err, message);
    exit_status = kExitLayoutFailed;
  }
  const std::vector<RefusedWrite>& refused = run.result.refused_writes;
  if (!refused.empty()) {
    console.err << kWarningPrefix << "diagram " << run.diagram << " of "
                << ShownInput(input) << " is not laid out as planned: "
                << DescribeRefusedWrites(refused) << "\n";
    exit_status = kExitLayoutFailed;
  }
  return exit_status;
}

host::DocumentFormat InputFormat(const std::string& input,
                                 const std::optional<std::string>& format) {
  if (input == "-" && !format) {
    throw UsageError{"standard input has no name to tell its format; give "
                     "--format json or --format bpmn"};
  }
  return host::ChooseFormat(input, format);
}

std::string ReadOnlyMessage(const host::DocumentError& error) {
  return error.file() +
         ": the file is read-only, so nothing was written to it; give --force "
         "to write it anyway (it stays read-only)";
}

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, seconds < 10 ? "%.3f s" : "%.1f s", seconds);
  return text;
}

int RunLayoutJob(const LayoutOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  std::string output = options.output.value_or(options.input);
  CheckLayoutTargets(options, output, format);
  // Held until its text is made; the check of that text then reuses its
  // memory.
  std::optional<host::DocumentFile> document(
      LoadDocument(options.input, format, options.quiet, console));
  // Every diagram unless --diagram names one; the picture shows the one
  // named, else the document's first.
  int32_t diagram = ChooseDiagram(document->store(), options.diagram,
                                  options.input);
  host::LayoutSettings settings;
  if (options.diagram) settings.diagrams = {diagram};
  settings.seed = options.seed;
  settings.tries = options.tries;
  settings.scored_as_written_by = &*document;
  settings.literal = options.literal;
  ConsoleMessageBox box(console, options.save_first, options.quiet);
  const auto start = std::chrono::steady_clock::now();
  host::DocumentLayout layout =
      host::LayOutDocument(document->store(), settings, box);
  if (options.verbose) {
    const std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    console.err << "kovdgm: " << ShownInput(options.input) << ": "
                << layout.diagrams.size() << " diagram(s) laid out in "
                << FormatSeconds(took.count()) << "\n";
  }

  // Errors and refused writes are told at once, before a save that may
  // take long for a large document.
  int exit_status = kExitDone;
  for (const host::DiagramLayout& run : layout.diagrams) {
    exit_status = std::max(exit_status,
                           ReportRunProblems(run, options.input, options.tries, console));
  }
  // The saved state is what the runs committed; runs that saved nothing
  // leave the input as it was, while -o and standard output always get a
  // complete document.
  host::WriteOptions write_options;
  write_options.force = options.force;
  if (layout.any_saved() || options.output || output == "-") {
    const std::string text = document->TextToSave(layout.laid_out, output);
    settings.scored_as_written_by = nullptr;  // it is let go next
    document.reset();
    host::DocumentFile::SaveText(text, format, output, write_options);
  }
  // The report comes before the picture, so that a picture that cannot be
  // written still leaves the user told what became of the document.
  for (const host::DiagramLayout& run : layout.diagrams) {
    ReportOutcome(run, options, output, console);
  }
  if (!options.quiet) {
    ReportTries(layout, options.tries, output == "-" ? console.err : console.out);
  }
  WritePictures(host::DiagramWithContent(layout.laid_out, diagram), options.pictures,
                write_options);
  return exit_status;
}

int RunRenderJob(const RenderOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  CheckOutputs({{"-o " + options.output, options.output, true}}, options.input,
               options.force);
  CheckRenderName(options.output, options.sizes);
  host::DocumentFile document =
      LoadDocument(options.input, format, false, console);
  int32_t diagram = ChooseDiagram(document.store(), options.diagram,
                                  options.input);
  host::WriteOptions write_options;
  write_options.force = options.force;
  host::WritePictureFile(host::DiagramWithContent(document.store(), diagram), options.output,
                         options.sizes.png_size(), write_options);
  if (options.output != "-") {
    console.out << "drew diagram " << diagram << " of " << ShownInput(options.input)
                << " into " << options.output << "\n";
  }
  return kExitDone;
}

}  // namespace kovdgm::cli
