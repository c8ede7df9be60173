// The batch: options checked before any file is touched, a pool of worker
// threads that each take the next file, and the calling thread printing
// failures and progress as files finish, then the summary and the report.
#include "cli/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <system_error>
#include <thread>

#include "document/engine.h"
#include "cli/batch_outcome.h"
#include "cli/batch_progress.h"
#include "cli/batch_report.h"
#include "cli/check_command.h"
#include "cli/kovdgm_command.h"
#include "cli/messages.h"
#include "kovdgm/errors.h"
#include "kovdgm/host_model.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often the progress line is redrawn while no file finishes.
constexpr auto kProgressTick = std::chrono::milliseconds(200);

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Answers the save question as --save-first says, without asking: a batch
// has no one to ask, so "ask" is Cancel. Every other box is answered OK;
// the layout loop records what was shown.
class BatchMessageBox : public MessageBox {
 public:
  explicit BatchMessageBox(SaveFirst save_first) : save_first_(save_first) {}
  int32_t Show(const std::string&, const std::string&, int32_t style) override {
    if (style != kStyleYesNoCancelQuestion) return kAnswerOk;
    if (save_first_ == SaveFirst::kYes) return kAnswerYes;
    if (save_first_ == SaveFirst::kNo) return kAnswerNo;
    return kAnswerCancel;
  }

 private:
  SaveFirst save_first_;
};

DiagramOutcome DiagramOutcomeOf(const host::DiagramLayout& run,
                                const std::string& name, double seconds) {
  DiagramOutcome outcome;
  outcome.number = run.diagram;
  outcome.name = name;
  outcome.seconds = seconds;
  for (const host::ShownMessage& message : run.messages) {
    if (!message.is_question()) outcome.warnings.push_back(message.text);
  }
  const host::ShownMessage* question = run.question();
  if (!run.result.ok) {
    outcome.status = FileStatus::kFailed;
    outcome.error_code = ErrorCodeName(run.result.code);
    outcome.message = run.result.message;
  } else if (question != nullptr && question->answer != kAnswerYes) {
    outcome.status = FileStatus::kDeclined;
  } else if (run.warned()) {
    outcome.status = FileStatus::kNothingToLayOut;
  } else if (!run.result.refused_writes.empty()) {
    // The run completed, but the diagram is not as it reports.
    outcome.status = FileStatus::kFailed;
    outcome.error_code = "refused writes";
    outcome.message = DescribeRefusedWrites(run.result.refused_writes);
  } else {
    outcome.status = FileStatus::kLaidOut;
  }
  return outcome;
}

void Fail(FileOutcome& outcome, const std::string& reason,
          const std::string& message, int exit_status) {
  outcome.status = FileStatus::kFailed;
  outcome.reason = reason;
  outcome.message = message;
  outcome.exit_status = exit_status;
}

// The file's status from its diagrams': failed if one failed, laid out if
// one was, declined if one was, else nothing to lay out.
void SummarizeDiagrams(FileOutcome& outcome) {
  auto any = [&](FileStatus status) {
    return std::any_of(outcome.diagrams.begin(), outcome.diagrams.end(),
                       [&](const DiagramOutcome& d) { return d.status == status; });
  };
  if (any(FileStatus::kFailed)) {
    for (const DiagramOutcome& diagram : outcome.diagrams) {
      if (diagram.status != FileStatus::kFailed) continue;
      Fail(outcome, "layout failed (" + diagram.error_code + ")",
           "layout of diagram " + std::to_string(diagram.number) + " failed (" +
               diagram.error_code + "): " + diagram.message,
           kExitLayoutFailed);
      break;
    }
  } else if (any(FileStatus::kLaidOut)) {
    outcome.status = FileStatus::kLaidOut;
  } else if (any(FileStatus::kDeclined)) {
    outcome.status = FileStatus::kDeclined;
  } else {
    outcome.status = FileStatus::kNothingToLayOut;
  }
}

// Loads, lays out every diagram (or --diagram's), and writes one file. Never
// throws: whatever goes wrong becomes the outcome's failure.
FileOutcome LayOutFile(const std::string& path, const std::string& output,
                       bool always_write, bool measure,
                       const LayoutOptions& options) {
  const Clock::time_point start = Clock::now();
  FileOutcome outcome;
  outcome.path = path;
  try {
    host::DocumentFormat format;
    try {
      format = host::ChooseFormat(path, options.format);
    } catch (const host::DocumentError& error) {
      Fail(outcome, "unknown format", error.what(), kExitBadDocument);
      outcome.seconds = SecondsSince(start);
      return outcome;
    }
    std::string text;
    try {
      text = host::ReadWholeFile(path);
    } catch (const host::DocumentError& error) {
      Fail(outcome, "cannot be read", error.what(), kExitBadDocument);
      outcome.seconds = SecondsSince(start);
      return outcome;
    }
    std::optional<host::DocumentFile> document;
    try {
      document.emplace(host::DocumentFile::Parse(text, path, format));
    } catch (const host::DocumentError& error) {
      Fail(outcome, "malformed document", error.what(), kExitBadDocument);
      outcome.seconds = SecondsSince(start);
      return outcome;
    }
    outcome.warnings = document->warnings();
    const host::DiagramStore& store = document->store();
    std::vector<int32_t> numbers;
    for (const host::Diagram& diagram : store.diagrams()) {
      if (!options.diagram || diagram.number == *options.diagram) {
        numbers.push_back(diagram.number);
      }
    }
    if (options.diagram && numbers.empty()) {
      Fail(outcome, "no such diagram",
           path + ": there is no diagram " + std::to_string(*options.diagram),
           kExitUsage);
      outcome.seconds = SecondsSince(start);
      return outcome;
    }
    // One diagram at a time, each run seeing what the earlier ones saved,
    // so that each gets its own time.
    host::DiagramStore laid_out = store;
    bool saved = false;
    BatchMessageBox box(options.save_first);
    for (int32_t number : numbers) {
      const Clock::time_point diagram_start = Clock::now();
      host::LayoutSettings settings;
      settings.diagrams = {number};
      settings.seed = options.seed;
      settings.tries = options.tries;
      settings.scored_as_written_by = &*document;
      settings.literal = options.literal;
      host::DocumentLayout layout = host::LayOutDocument(laid_out, settings, box);
      laid_out = std::move(layout.laid_out);
      saved = saved || layout.any_saved();
      const host::Diagram* diagram = laid_out.FindDiagram(number);
      outcome.diagrams.push_back(DiagramOutcomeOf(
          layout.diagrams.front(), diagram != nullptr ? diagram->name : "",
          SecondsSince(diagram_start)));
      if (measure && diagram != nullptr &&
          outcome.diagrams.back().status == FileStatus::kLaidOut) {
        outcome.diagrams.back().quality = quality::MeasureQuality(
            host::DrawingOfLayout(*diagram, *store.FindDiagram(number)));
      }
    }
    SummarizeDiagrams(outcome);
    if (saved || always_write) {
      try {
        host::WriteOptions write_options;
        write_options.force = options.force;
        document->Save(laid_out, output, write_options);
        outcome.output = output;
      } catch (const host::ReadOnlyFileError& error) {
        Fail(outcome, "read-only", ReadOnlyMessage(error), kExitBadDocument);
      } catch (const host::DocumentError& error) {
        Fail(outcome, "cannot be written", error.what(), kExitBadDocument);
      }
    }
  } catch (const std::exception& error) {
    Fail(outcome, "internal error", path + ": " + error.what(), kExitLayoutFailed);
  }
  outcome.seconds = SecondsSince(start);
  return outcome;
}

std::string Canonical(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// Where each input's document goes: in place, or DIR/NAME.
std::vector<std::string> Outputs(const BatchOptions& batch) {
  std::vector<std::string> outputs;
  for (const std::string& input : batch.inputs) {
    outputs.push_back(batch.out_dir
                          ? (fs::path(*batch.out_dir) / fs::path(input).filename())
                                .string()
                          : input);
  }
  return outputs;
}

// Refuses what cannot apply to many files, and outputs that two inputs or
// the report would share, before anything is read or written.
void CheckBatch(const BatchOptions& batch, const LayoutOptions& layout,
                const std::vector<std::string>& outputs) {
  for (const std::string& input : batch.inputs) {
    if (input == "-") {
      throw UsageError{"- (standard input) can only be the only input; give "
                       "files to lay out several"};
    }
  }
  if (layout.output) {
    throw UsageError{"-o names one output; give --out-dir DIR to write "
                     "several files elsewhere"};
  }
  if (layout.pictures.any()) {
    throw UsageError{"--svg and --png draw one picture; with several files, "
                     "draw each with 'kovdgm render FILE -o PICTURE'"};
  }
  std::map<std::string, size_t> seen_inputs, seen_outputs;
  for (size_t i = 0; i < batch.inputs.size(); ++i) {
    auto [input, new_input] = seen_inputs.emplace(Canonical(batch.inputs[i]), i);
    if (!new_input) {
      throw UsageError{batch.inputs[i] + " is given twice (also as " +
                       batch.inputs[input->second] + ")"};
    }
    auto [output, new_output] = seen_outputs.emplace(Canonical(outputs[i]), i);
    if (!new_output) {
      throw UsageError{batch.inputs[output->second] + " and " + batch.inputs[i] +
                       " would both be written to " + outputs[i] +
                       "; give them different names"};
    }
  }
  if (batch.report) {
    const std::string report = Canonical(*batch.report);
    if (seen_inputs.count(report) != 0 || seen_outputs.count(report) != 0) {
      throw UsageError{"--report " + *batch.report +
                       " is one of the documents; write the report to a file "
                       "of its own"};
    }
    std::error_code error;
    const fs::path folder = fs::path(*batch.report).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
      throw UsageError{"--report " + *batch.report + ": there is no folder " +
                       folder.string() + " to write it in"};
    }
    if (fs::is_directory(*batch.report, error)) {
      throw UsageError{"--report " + *batch.report + " is a folder; give a file "
                       "name such as " + (fs::path(*batch.report) / "report.jsonl").string()};
    }
  }
}

void PrepareOutDir(const BatchOptions& batch) {
  if (!batch.out_dir) return;
  std::error_code error;
  fs::create_directories(*batch.out_dir, error);
  if (error || !fs::is_directory(*batch.out_dir)) {
    throw host::DocumentError(*batch.out_dir, "",
                              "cannot make the output folder" +
                                  (error ? ": " + error.message() : std::string()));
  }
}

// What the calling thread prints about a finished file.
void PrintFinished(const FileOutcome& outcome, const LayoutOptions& options,
                   Progress& progress) {
  if (outcome.status == FileStatus::kFailed) {
    progress.Above(kErrorPrefix + outcome.message);
  }
  if (!options.verbose) return;
  for (const std::string& warning : outcome.warnings) {
    progress.Above(kWarningPrefix + outcome.path + ": " + warning);
  }
  for (const DiagramOutcome& diagram : outcome.diagrams) {
    for (const std::string& warning : diagram.warnings) {
      progress.Above(kWarningPrefix + outcome.path + ": diagram " +
                     std::to_string(diagram.number) + ": " + warning);
    }
    progress.Above("kovdgm: " + outcome.path + ": diagram " +
                   std::to_string(diagram.number) + " " +
                   StatusText(diagram.status) + " in " +
                   FormatSeconds(diagram.seconds));
  }
  if (outcome.status != FileStatus::kFailed) {
    progress.Above("kovdgm: " + outcome.path + ": " + StatusText(outcome.status) +
                   (outcome.output.empty() || outcome.output == outcome.path
                        ? std::string()
                        : " into " + outcome.output) +
                   " (" + FormatSeconds(outcome.seconds) + ")");
  }
}

}  // namespace

bool IsBatch(const BatchOptions& batch) {
  return batch.inputs.size() > 1 || batch.jobs || batch.out_dir || batch.report;
}

int RunBatch(const BatchOptions& batch, const LayoutOptions& layout,
             Console& console) {
  const std::vector<std::string> outputs = Outputs(batch);
  CheckBatch(batch, layout, outputs);
  PrepareOutDir(batch);

  const size_t total = batch.inputs.size();
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::max<size_t>(
      1, std::min(total, batch.jobs ? static_cast<size_t>(*batch.jobs) : cores));
  const Clock::time_point start = Clock::now();

  std::vector<FileOutcome> outcomes(total);
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished_cv;
  std::deque<size_t> finished;
  auto work = [&] {
    for (size_t i = next++; i < total; i = next++) {
      FileOutcome outcome =
          LayOutFile(batch.inputs[i], outputs[i], batch.out_dir.has_value(),
                     batch.report.has_value(), layout);
      std::lock_guard<std::mutex> lock(mutex);
      outcomes[i] = std::move(outcome);
      finished.push_back(i);
      finished_cv.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);

  Progress progress(console.err, total,
                    console.error_is_terminal && !layout.quiet);
  progress.Show(0, 0);
  Summary summary;
  for (size_t done = 0; done < total;) {
    std::deque<size_t> ready;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished_cv.wait_for(lock, kProgressTick, [&] { return !finished.empty(); });
      ready.swap(finished);
    }
    for (size_t i : ready) {
      PrintFinished(outcomes[i], layout, progress);
      summary.Count(outcomes[i]);
      ++done;
    }
    progress.Show(done, SecondsSince(start));
  }
  for (std::thread& thread : pool) thread.join();
  progress.Finish();
  const double seconds = SecondsSince(start);

  if (!layout.quiet) {
    console.out << summary.Table(seconds, threads);
  }
  if (batch.report) {
    std::string lines;
    for (const FileOutcome& outcome : outcomes) lines += ReportLine(outcome) + "\n";
    host::WriteFileAtomically(*batch.report, lines);
  }
  int status = kExitDone;
  for (const FileOutcome& outcome : outcomes) {
    status = std::max(status, outcome.exit_status);
  }
  return status;
}

}  // namespace kovdgm::cli
