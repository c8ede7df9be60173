// The layout and render jobs: load the document, run the layout on a memory
// host, write what the run saved, draw the picture, report the outcome.
#include "cli/jobs.h"

#include "cli/kovdgm_command.h"

#include <algorithm>
#include <chrono>
#include <map>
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

// Names as messages show them: bytes that could act on a terminal escaped.
std::string Shown(const std::string& path) {
  return path == "-" ? "standard output" : host::TerminalSafe(path);
}

std::string ShownInput(const std::string& path) {
  return path == "-" ? "standard input" : host::TerminalSafe(path);
}

// What one diagram's run came to, as told: where its messages belong,
// whether the run changed it, its exit status.
struct Told {
  std::string place;
  bool changed = false;
  int exit_status = 0;
};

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
  throw UsageError{"-o " + Shown(*output) + ": the laid-out document is " +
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
      {options.output ? "-o " + Shown(*options.output)
                      : "the document (written in place)",
       output, false}};
  if (options.pictures.svg) {
    outputs.push_back({"--svg " + Shown(*options.pictures.svg), *options.pictures.svg, true});
  }
  if (options.pictures.png) {
    outputs.push_back({"--png " + Shown(*options.pictures.png), *options.pictures.png, true});
  }
  CheckOutputs(outputs, options.input, options.force);
  CheckPictureNames(options.pictures);
}

// These names also serve RefusedSymbols as search keys, so a new name must not be contained in
// another one.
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
                                Console& console, std::string* kept = nullptr,
                                std::optional<host::FileStamp>* stamp = nullptr) {
  std::string text = host::ReadWholeFile(input, stamp);
  if (kept != nullptr) *kept = text;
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
    throw UsageError{"--diagram " + std::to_string(*wanted) + ": " + ShownInput(input) +
                     " has no such diagram (it has " + numbers + ")"};
  }
  return *wanted;
}

// What a declined save question means for the user, and how to change it.
std::string DeclinedText(const host::ShownMessage& question, SaveFirst save_first,
                         bool input_is_terminal) {
  if (save_first == SaveFirst::kAsk && !input_is_terminal) {
    return "not laid out: the diagram has unsaved changes and there is no "
           "terminal to ask; give --save-first yes to save them first and "
           "lay out, or --save-first no to leave the diagram as it is";
  }
  if (save_first == SaveFirst::kNo) {
    return "not laid out: the diagram has unsaved changes and --save-first "
           "no declined saving them first";
  }
  return std::string("not laid out: the diagram has unsaved changes and the "
                     "answer was ") +
         (question.answer == kAnswerNo ? "No" : "Cancel");
}

// After the save: one line on what became of the diagram; with -v, the seed
// and the time too.
void ReportOutcome(const host::DiagramLayout& run, const std::string& place,
                   bool changed, const LayoutOptions& options,
                   const std::string& output, Console& console) {
  if (!run.result.ok) {
    if (run.saved) {
      PrintWarning(console.err, place +
                                    ": the run had saved the diagram before it "
                                    "failed; what it saved is in " + Shown(output));
    }
    return;
  }
  if (options.quiet) return;
  std::string text;
  const host::ShownMessage* question = run.question();
  if (question != nullptr && question->answer != kAnswerYes) {
    text = DeclinedText(*question, options.save_first, console.input_is_terminal);
  } else if (run.warned()) {
    text = "nothing to lay out";
  } else if (!run.result.refused_writes.empty()) {
    text = "partly laid out into " + Shown(output) + " (" +
           std::to_string(run.result.refused_writes.size()) + " writes refused)";
  } else {
    text = changed ? "laid out into " + Shown(output) : "laid out already, unchanged";
  }
  if (options.verbose) {
    text += " (";
    if (run.seed) text += "seed " + std::to_string(*run.seed) + ", ";
    text += FormatSeconds(run.seconds) + ")";
  }
  console.err << "kovdgm: " << place << ": " << text << "\n";
}

// Each run's errors and warnings, in the order of `runs`; what each came to.
std::vector<Told> TellRuns(const std::vector<const host::DiagramLayout*>& runs,
                           const host::DiagramStore& store,
                           const host::DocumentLayout& layout,
                           const LayoutOptions& options, Console& console) {
  std::vector<Told> told;
  for (const host::DiagramLayout* run : runs) {
    const host::Diagram* before = store.FindDiagram(run->diagram);
    const host::Diagram* after = layout.laid_out.FindDiagram(run->diagram);
    Told one;
    one.place = DiagramPlace(ShownInput(options.input), run->diagram,
                             before != nullptr ? before->name : "");
    one.changed = before != nullptr && after != nullptr && *before != *after;
    one.exit_status = ReportRunProblems(*run, one.place, options.tries, console);
    for (const host::ShownMessage& message : run->messages) {
      if (!options.quiet && !message.is_question()) {
        PrintWarning(console.err, one.place + ": " + message.text);
      }
    }
    told.push_back(std::move(one));
  }
  return told;
}

// --check: says whether laying out would change the document, writing
// nothing; 1 when it would (or a layout failed), else 0.
int ReportCheck(const std::string& input, bool unchanged, int exit_status,
                const std::vector<Told>& told, const std::vector<const host::DiagramLayout*>& runs,
                Console& console) {
  for (size_t i = 0; i < runs.size(); ++i) {
    const host::ShownMessage* question = runs[i]->question();
    if (question != nullptr && question->answer != kAnswerYes) {
      PrintWarning(console.err, told[i].place +
                                    ": not checked: the diagram has unsaved changes; "
                                    "give --save-first yes to check it as it would be "
                                    "saved and laid out");
    }
  }
  if (exit_status != kExitDone) return exit_status;
  if (unchanged) return kExitDone;
  std::string diagrams;
  for (const Told& one : told) {
    if (!one.changed) continue;
    diagrams += (diagrams.empty() ? "" : ", ") +
                one.place.substr(one.place.find(": ") + 2);
  }
  console.err << "kovdgm: " << ShownInput(input) << ": laying out would change it"
              << (diagrams.empty() ? std::string() : " (" + diagrams + ")") << "\n";
  return kExitWouldChange;
}

// The pictures of diagram `diagram` of a laid-out document, drawn as the
// saved document draws it; none asked for, nothing read again.
void WriteLaidOutPictures(const host::SettledLayout& settled, host::DocumentFormat format,
                          int32_t diagram, const PictureOptions& pictures,
                          const host::WriteOptions& write_options) {
  if (!pictures.any()) return;
  WritePictures(host::DiagramWithContent(
                    host::DocumentFile::AsSaved(settled.text, format, settled.layout.laid_out),
                    diagram),
                pictures, write_options);
}

}  // namespace

host::LayoutSettings SettingsOf(const LayoutOptions& options,
                                const host::DocumentFile& document) {
  host::LayoutSettings settings;
  if (options.diagram) settings.diagrams = {*options.diagram};
  settings.seed = options.seed;
  settings.seed_from_model = true;
  settings.tries = options.tries;
  settings.scored_as_written_by = &document;
  settings.literal = options.literal;
  return settings;
}

std::string DescribeRefusedWrites(const std::vector<RefusedWrite>& refused) {
  std::vector<RefusedWrite> writes;
  size_t saves = 0;
  for (const RefusedWrite& write : refused) {
    if (write.property_code == kRefusedSave) {
      ++saves;
    } else {
      writes.push_back(write);
    }
  }
  std::string text;
  if (!writes.empty()) {
    text = "the host refused " + std::to_string(static_cast<int64_t>(writes.size())) +
           (writes.size() == 1 ? " write, to symbol " : " writes, to symbols ") +
           RefusedSymbols(writes);
  }
  if (saves > 0) {
    text += (text.empty() ? "the host refused " : "; and ") +
            std::string(saves == 1 ? "to save the diagram once"
                                   : "to save the diagram " +
                                         std::to_string(static_cast<int64_t>(saves)) +
                                         " times");
  }
  return text;
}

int ReportRunProblems(const host::DiagramLayout& run, const std::string& place,
                      int tries, Console& console) {
  int exit_status = kExitDone;
  if (!run.result.ok) {
    std::string message = place + ": layout failed (" + ErrorCodeName(run.result.code) +
                          "): " + run.result.message;
    // Near the limits, whether a diagram fits depends on the seed: of the
    // walks of a long chain in several lanes, some stay narrow enough.
    // A run that failed before it drew a number fails alike with any seed.
    if (run.result.code == ErrorCode::kOverflow && tries == 1 && run.random_draws > 0) {
      message += "; how wide a layout grows depends on its random walks, and "
                 "--tries 8 keeps the best of eight that fit";
    }
    PrintError(console.err, message);
    exit_status = kExitLayoutFailed;
  }
  const std::vector<RefusedWrite>& refused = run.result.refused_writes;
  if (!refused.empty()) {
    PrintWarning(console.err,
                 place + ": not laid out as planned: " + DescribeRefusedWrites(refused));
    exit_status = kExitLayoutFailed;
  }
  return exit_status;
}

std::vector<const host::DiagramLayout*> InDocumentOrder(const host::DocumentLayout& layout,
                                                        const host::DiagramStore& store) {
  std::vector<const host::DiagramLayout*> runs;
  for (const host::Diagram& diagram : store.diagrams()) {
    for (const host::DiagramLayout& run : layout.diagrams) {
      if (run.diagram == diagram.number) runs.push_back(&run);
    }
  }
  // A run of a number the store does not hold (it failed) comes last.
  for (const host::DiagramLayout& run : layout.diagrams) {
    if (store.FindDiagram(run.diagram) == nullptr) runs.push_back(&run);
  }
  return runs;
}

host::DocumentFormat InputFormat(const std::string& input,
                                 const std::optional<std::string>& format) {
  // A bare "-" is refused here rather than passed on, because ChooseFormat would have no file name
  // to go by.
  if (input == "-" && !format) {
    throw UsageError{"standard input has no name to tell its format; give "
                     "--format json or --format bpmn"};
  }
  return host::ChooseFormat(input, format);
}

std::string ReadOnlyMessage(const host::DocumentError& error) {
  return host::TerminalSafe(error.file()) +
         ": the file is read-only, so nothing was written to it; give --force "
         "to write it anyway (it stays read-only)";
}

std::string FormatSeconds(double seconds) {
  char text[32];
  // Below ten seconds milliseconds are kept, above that one decimal: 0.0424 gives "0.042 s" and
  // 12.34 gives "12.3 s". The buffer size passed to snprintf bounds the text.
  std::snprintf(text, sizeof text, seconds < 10 ? "%.3f s" : "%.1f s", seconds);
  return text;
}

namespace {

// Takes the input's lock, which other runs on the document wait for until
// this one has saved it, and puts right what an earlier run cut short.
host::DocumentLock LockInput(const std::string& input, host::DocumentFormat format,
                             Console& console) {
  host::DocumentLock lock = host::DocumentLock::Take(input);
  const std::string recovered = host::RecoverInterruptedSave(input, format);
  if (!recovered.empty()) PrintWarning(console.err, recovered);
  return lock;
}

// With --verbose, how many diagrams changed and how long it took; unless
// --quiet, the seeds the tries kept.
void ReportTimingAndTries(const host::DocumentLayout& layout,
                          const std::vector<const host::DiagramLayout*>& runs,
                          const std::vector<Told>& told, size_t changed, double seconds,
                          const LayoutOptions& options, Console& console) {
  if (options.verbose) {
    console.err << "kovdgm: " << ShownInput(options.input) << ": " << changed << " of "
                << runs.size() << (runs.size() == 1 ? " diagram" : " diagrams")
                << " changed in " << FormatSeconds(seconds) << "\n";
  }
  if (!options.quiet) {
    std::map<int32_t, std::string> places;
    for (size_t i = 0; i < runs.size(); ++i) places[runs[i]->diagram] = told[i].place;
    ReportTries(layout, host::TerminalSafe(ShownInput(options.input)), places, options.tries,
                console.err);
  }
}

}  // namespace

int RunLayoutJob(const LayoutOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  std::string output = options.output.value_or(options.input);
  CheckLayoutTargets(options, output, format);
  const host::DocumentLock lock = LockInput(options.input, format, console);
  std::string original;  // the input as it is, for --check
  std::optional<host::FileStamp> read_stamp;
  // Held until its text is made; the check of that text then reuses its
  // memory.
  std::optional<host::DocumentFile> document(
      LoadDocument(options.input, format, options.quiet, console,
                   options.check ? &original : nullptr, &read_stamp));
  // Every diagram unless --diagram names one; the picture shows the one
  // named, else the document's first.
  int32_t diagram = ChooseDiagram(document->store(), options.diagram,
                                  options.input);
  host::LayoutSettings settings = SettingsOf(options, *document);
  // The box asks the save question (never in a check, which answers as
  // --save-first says or else Cancel); warnings are told below, in the
  // document's order and naming their diagram.
  Console asking{console.in, console.out, console.err,
                 console.input_is_terminal && !options.check, console.error_is_terminal};
  ConsoleMessageBox box(asking, options.save_first, true);
  const auto start = std::chrono::steady_clock::now();
  host::SettledLayout settled =
      host::LayOutUntilSettled(*document, settings, box, output);
  const host::DocumentLayout& layout = settled.layout;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  // Errors and refused writes are told at once, before a save that may
  // take long for a large document.
  const std::vector<const host::DiagramLayout*> runs =
      InDocumentOrder(layout, document->store());
  const std::vector<Told> told = TellRuns(runs, document->store(), layout, options, console);
  int exit_status = kExitDone;
  size_t changed = 0;
  for (const Told& one : told) {
    exit_status = std::max(exit_status, one.exit_status);
    if (one.changed) ++changed;
  }
  if (!settled.settled && !options.quiet) {
    PrintWarning(console.err, ShownInput(options.input) + ": laid out " +
                                  std::to_string(settled.rounds) +
                                  " times, it still changes; laying it out again "
                                  "will move it once more");
  }
  if (options.check) {
    return ReportCheck(options.input, settled.text == original, exit_status, told, runs,
                       console);
  }
  // The saved state is what the runs committed; runs that saved nothing
  // leave the input as it was, while -o and standard output get a complete
  // document when every run did its work: a failed layout writes nothing
  // new.
  host::WriteOptions write_options;
  write_options.force = options.force;
  if (read_stamp && SameOutputFile(output, options.input)) {
    write_options.unchanged_since = read_stamp;
  }
  if (layout.any_saved() || (layout.all_ok() && (options.output || output == "-"))) {
    settings.scored_as_written_by = nullptr;  // it is let go next
    document.reset();
    host::DocumentFile::SaveText(settled.text, format, output, write_options);
  }
  // The report comes before the picture, so that a picture that cannot be
  // written still leaves the user told what became of the document.
  for (size_t i = 0; i < runs.size(); ++i) {
    ReportOutcome(*runs[i], told[i].place, told[i].changed, options, output, console);
  }
  ReportTimingAndTries(layout, runs, told, changed, took.count(), options, console);
  if (layout.all_ok()) {
    // The pictures are files of their own: no document was read from them.
    write_options.unchanged_since.reset();
    WriteLaidOutPictures(settled, format, diagram, options.pictures, write_options);
  }
  return exit_status;
}

int RunRenderJob(const RenderOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  CheckOutputs({{"-o " + Shown(options.output), options.output, true}}, options.input,
               options.force);
  CheckRenderName(options.output, options.sizes);
  host::DocumentFile document =
      LoadDocument(options.input, format, false, console);
  int32_t diagram = ChooseDiagram(document.store(), options.diagram,
                                  options.input);
  host::WriteOptions write_options;
  write_options.force = options.force;
  host::WritePictureFile(host::DiagramWithContent(document.AsWritten(document.store()), diagram),
                         options.output,
                         options.sizes.png_size(), write_options);
  if (options.output != "-") {
    console.err << "drew diagram " << diagram << " of " << ShownInput(options.input)
                << " into " << Shown(options.output) << "\n";
  }
  return kExitDone;
}

}  // namespace kovdgm::cli
