// The layout and render jobs: load the document, run the layout on a memory
// host, write what the run saved, draw the picture, report the outcome.
#include "cli/jobs.h"

#include "cli/kovdgm_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "store/diagram_store.h"
#include "store/document_error.h"
#include "api/document_file.h"
#include "api/lay_out_document.h"
#include "cli/messages.h"
#include "picture/png_picture.h"
#include "kovdgm/application.h"
#include "core/numbers.h"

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

bool SameFile(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return false;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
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

// A picture written over a document would destroy it.
void CheckPictureTarget(const std::string& picture,
                        const std::string& document) {
  if (SameFile(picture, document)) {
    throw UsageError{picture + " is the document itself; draw the picture "
                               "into a file of its own"};
  }
}

// Refuses, before anything is read or written, targets that would lose or
// mislabel what the run writes.
void CheckLayoutTargets(const LayoutOptions& options, const std::string& output,
                        host::DocumentFormat format) {
  CheckOutputFormat(options.output, format);
  CheckPictureNames(options.pictures);
  for (const std::optional<std::string>& picture :
       {options.pictures.svg, options.pictures.png}) {
    if (!picture) continue;
    CheckPictureTarget(*picture, options.input);
    CheckPictureTarget(*picture, output);
  }
  if (options.pictures.svg == "-" && output == "-") {
    throw UsageError{"--svg - and the document cannot both go to standard "
                     "output"};
  }
}

host::DocumentFile LoadDocument(const std::string& input,
                                host::DocumentFormat format, bool quiet,
                                Console& console) {
  host::DocumentFile document = host::DocumentFile::Load(input, format);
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

// One line on how one diagram's run ended; the exit status.
int ReportRun(const host::DiagramLayout& run, const LayoutOptions& options,
              const std::string& output, Console& console) {
  std::ostream& status = output == "-" ? console.err : console.out;
  if (!run.result.ok) {
    PrintError(console.err, "layout of diagram " + std::to_string(run.diagram) +
                                " in " + ShownInput(options.input) + " failed (" +
                                ErrorCodeName(run.result.code) +
                                "): " + run.result.message);
    if (run.saved) {
      PrintWarning(console.err,
                   "the run had saved the diagram before it failed; what it "
                   "saved is in " + Shown(output));
    }
    return kExitLayoutFailed;
  }
  if (options.quiet) return kExitDone;
  const host::ShownMessage* question = run.question();
  if (question != nullptr && question->answer != kAnswerYes) {
    ReportDeclined(*question, options.save_first, console.input_is_terminal,
                   status);
  } else if (run.warned()) {
    status << "nothing to lay out in diagram " << run.diagram << " of "
           << ShownInput(options.input) << "\n";
  } else {
    status << "laid out diagram " << run.diagram << " of "
           << ShownInput(options.input) << " into " << Shown(output) << "\n";
  }
  return kExitDone;
}

}  // namespace

int RunLayoutJob(const LayoutOptions& options, Console& console) {
  host::DocumentFormat format = InputFormat(options.input, options.format);
  std::string output = options.output.value_or(options.input);
  CheckLayoutTargets(options, output, format);
  host::DocumentFile document =
      LoadDocument(options.input, format, options.quiet, console);
  // Every diagram unless --diagram names one; the picture shows the one
  // named, else the document's first.
  int32_t diagram = ChooseDiagram(document.store(), options.diagram,
                                  options.input);
  host::LayoutSettings settings;
  if (options.diagram) settings.diagrams = {diagram};
  settings.seed = options.seed;
  ConsoleMessageBox box(console, options.save_first, options.quiet);
  const auto start = std::chrono::steady_clock::now();
  host::DocumentLayout layout =
      host::LayOutDocument(document.store(), settings, box);
  if (options.verbose) {
    const std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    console.err << "kovdgm: " << ShownInput(options.input) << ": "
                << layout.diagrams.size() << " diagram(s) laid out in "
                << FormatSeconds(took.count()) << "\n";
  }

  // The saved state is what the runs committed; runs that saved nothing
  // leave the input as it was, while -o and standard output always get a
  // complete document.
  if (layout.any_saved() || options.output || output == "-") {
    document.Save(layout.laid_out, output);
  }
  // The report comes first, so that a picture that cannot be written still
  // leaves the user told what became of the document.
  int exit_status = kExitDone;
  for (const host::DiagramLayout& run : layout.diagrams) {
    int status = ReportRun(run, options, output, console);
    if (status != kExitDone) exit_status = status;
  }
  WritePictures(*layout.laid_out.FindDiagram(diagram), options.pictures);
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

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, seconds < 10 ? "%.3f s" : "%.1f s", seconds);
  return text;
}

int RunRenderJob(const RenderOptions& options, Console& console) {
  CheckRenderName(options.output, options.sizes);
  host::DocumentFormat format = InputFormat(options.input, options.format);
  CheckPictureTarget(options.output, options.input);
  host::DocumentFile document =
      LoadDocument(options.input, format, false, console);
  int32_t diagram = ChooseDiagram(document.store(), options.diagram,
                                  options.input);
  host::WritePictureFile(*document.store().FindDiagram(diagram), options.output,
                         options.sizes.png_size());
  if (options.output != "-") {
    console.out << "drew diagram " << diagram << " of " << ShownInput(options.input)
                << " into " << options.output << "\n";
  }
  return kExitDone;
}

}  // namespace kovdgm::cli
