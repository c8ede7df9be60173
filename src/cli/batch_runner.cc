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

#include <unistd.h>

#include "document/engine.h"
#include "cli/batch_outcome.h"
#include "cli/batch_progress.h"
#include "cli/batch_report.h"
#include "cli/check_command.h"
#include "cli/input_files.h"
#include "cli/kovdgm_command.h"
#include "cli/messages.h"
#include "cli/output_targets.h"
#include "kovdgm/errors.h"
#include "kovdgm/host_model.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often the progress line is redrawn while no file finishes.
constexpr auto kProgressTick = std::chrono::milliseconds(200);

// The steady clock does not follow changes to the system time, so a duration cannot come out
// negative.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Answers the save question as --save-first says, without asking: a batch
// has no one to ask, so "ask" is Cancel. Every other box is answered OK;
// the layout loop records what was shown.
class BatchMessageBox : public MessageBox {
 public:
  explicit BatchMessageBox(SaveFirst save_first) : save_first_(save_first) {}
  // Just the Yes/No/Cancel question is taken as the save question. The comparison is with the
  // whole style value, so a box of another style gets OK even under --save-first no.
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
  outcome.seed = run.seed;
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

// Replaces whatever status, reason and message the file had. A save that fails after a good layout
// therefore makes the file failed, while its diagram entries keep their own statuses.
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
    // The first failed diagram in the list supplies the file's reason and message. Later failures
    // stay in their own entries, where the report shows them, but the summary counts the file
    // once.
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

// Where one file's results go.
struct FileTargets {
  std::string output;                // the document
  std::optional<std::string> svg;   // its picture, with --svg-dir
  std::optional<std::string> png;   // with --png-dir
};

// The pictures of a laid-out document: its first diagram, or --diagram's.
void DrawPictures(FileOutcome& outcome, const host::SettledLayout& settled,
                  host::DocumentFormat format, const FileTargets& targets,
                  const LayoutOptions& options) {
  if (!targets.svg && !targets.png) return;
  const host::DiagramStore& laid_out = settled.layout.laid_out;
  if (laid_out.diagrams().empty()) return;
  const host::Diagram* diagram = options.diagram ? laid_out.FindDiagram(*options.diagram)
                                                 : &laid_out.diagrams().front();
  if (diagram == nullptr) return;
  // Drawn as the saved document draws it, with the content of its expanded
  // sub-processes, as the viewers show it.
  host::Diagram shown;
  try {
    shown = host::DiagramWithContent(host::DocumentFile::AsSaved(settled.text, format, laid_out),
                                     diagram->number);
  } catch (const host::DocumentError& error) {
    Fail(outcome, "picture cannot be drawn", error.what(), kExitBadDocument);
    return;
  }
  host::WriteOptions write_options;
  write_options.force = options.force;
  for (const std::optional<std::string>& picture : {targets.svg, targets.png}) {
    if (!picture) continue;
    try {
      host::WritePictureFile(shown, *picture, options.pictures.png_size(), write_options);
    } catch (const host::DocumentError& error) {
      Fail(outcome, "picture cannot be written", error.what(), kExitBadDocument);
    }
  }
}

// Lays out the diagrams of `document` (read from `text`), every one or
// --diagram's, in one layout, as a single file is laid out (innermost first, frames fitted to
// their content), tells them in the document's order, and saves the
// settled text (or, with --check, tells whether it differs from `text`).
void LayOutAndSave(FileOutcome& outcome, const host::DocumentFile& document,
                   const std::string& text, const std::optional<host::FileStamp>& stamp,
                   const FileTargets& targets, bool always_write, bool measure,
                   const LayoutOptions& options) {
  const std::string& output = targets.output;
  const host::DiagramStore& store = document.store();
  const host::LayoutSettings settings = SettingsOf(options, document);
  BatchMessageBox box(options.save_first);
  host::SettledLayout settled = host::LayOutUntilSettled(document, settings, box, output);
  const host::DocumentLayout& layout = settled.layout;
  for (const host::DiagramLayout* run : InDocumentOrder(layout, store)) {
    const host::Diagram* before = store.FindDiagram(run->diagram);
    const host::Diagram* diagram = layout.laid_out.FindDiagram(run->diagram);
    outcome.diagrams.push_back(DiagramOutcomeOf(
        *run, before != nullptr ? before->name : "", run->seconds));
    DiagramOutcome& told = outcome.diagrams.back();
    told.changed = before != nullptr && diagram != nullptr && *before != *diagram;
    if (measure && diagram != nullptr && told.status == FileStatus::kLaidOut) {
      told.quality = quality::MeasureQuality(host::DrawingOfLayout(*diagram, *before));
    }
  }
  SummarizeDiagrams(outcome);
  if (options.check) {
    outcome.would_change = settled.text != text;
  } else if (layout.any_saved() || (always_write && layout.all_ok())) {
    try {
      host::WriteOptions write_options;
      write_options.force = options.force;
      // In place only while the input is still the file that was read.
      if (stamp && output == outcome.path) write_options.unchanged_since = stamp;
      host::DocumentFile::SaveText(settled.text, document.format(), output,
                                    write_options);
      outcome.output = output;
    } catch (const host::ChangedFileError& error) {
      Fail(outcome, "changed while being laid out", error.what(), kExitLayoutFailed);
    } catch (const host::ReadOnlyFileError& error) {
      Fail(outcome, "read-only", ReadOnlyMessage(error), kExitBadDocument);
    } catch (const host::DocumentError& error) {
      Fail(outcome, "cannot be written", error.what(), kExitBadDocument);
    }
  }
  if (!options.check && layout.all_ok() && outcome.status != FileStatus::kFailed) {
    DrawPictures(outcome, settled, document.format(), targets, options);
  }
}

// Loads, lays out every diagram (or --diagram's), and writes one file. Never
// throws: whatever goes wrong becomes the outcome's failure.
FileOutcome LayOutFile(const std::string& path, const FileTargets& targets,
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
      std::error_code folder_error;
      Fail(outcome, fs::is_directory(path, folder_error) ? "is a folder" : "unknown format",
           error.what(), kExitBadDocument);
      outcome.seconds = SecondsSince(start);
      return outcome;
    }
    std::string text;
    // Other runs on this document wait until this one has saved it; what an
    // earlier run cut short is put right first.
    std::optional<host::DocumentLock> lock;
    std::optional<host::FileStamp> stamp;
    try {
      lock.emplace(host::DocumentLock::Take(path));
      std::string recovered = host::RecoverInterruptedSave(path, format);
      if (!recovered.empty()) outcome.warnings.push_back(recovered);
      text = host::ReadWholeFile(path, &stamp);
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
    outcome.warnings.insert(outcome.warnings.end(), document->warnings().begin(),
                            document->warnings().end());
    if (options.diagram && document->store().FindDiagram(*options.diagram) == nullptr) {
      Fail(outcome, "no such diagram",
           host::TerminalSafe(path) + ": there is no diagram " +
               std::to_string(*options.diagram),
           kExitUsage);
      outcome.seconds = SecondsSince(start);
      return outcome;
    }
    LayOutAndSave(outcome, *document, text, stamp, targets, always_write, measure, options);
  } catch (const std::bad_alloc&) {
    Fail(outcome, "out of memory",
         host::TerminalSafe(path) +
             ": out of memory while laying it out; it was left as it was (lay "
             "out fewer files at a time with -j, or free memory)",
         kExitBadDocument);
  } catch (const std::exception& error) {
    Fail(outcome, "internal error", host::TerminalSafe(path) + ": " + error.what(),
         kExitLayoutFailed);
  }
  outcome.seconds = SecondsSince(start);
  return outcome;
}

// Where each input's document and pictures go: in place, or DIR/NAME; the
// pictures into their folders as NAME.svg and NAME.png.
std::vector<FileTargets> Targets(const BatchOptions& batch,
                                 const std::vector<InputFile>& files) {
  std::vector<FileTargets> targets;
  for (const InputFile& file : files) {
    FileTargets target;
    target.output = batch.out_dir ? (fs::path(*batch.out_dir) / file.name).string() : file.path;
    if (batch.svg_dir) {
      target.svg = (fs::path(*batch.svg_dir) / PictureName(file.name, ".svg")).string();
    }
    if (batch.png_dir) {
      target.png = (fs::path(*batch.png_dir) / PictureName(file.name, ".png")).string();
    }
    targets.push_back(std::move(target));
  }
  return targets;
}

// Refuses an --out-dir that names no folder to make or use.
void CheckOutDir(const std::string& out_dir) {
  if (out_dir.empty()) {
    throw UsageError{"--out-dir needs a folder name, such as laid-out"};
  }
  const std::string shown = host::TerminalSafe(out_dir);
  std::error_code error;
  if (fs::is_symlink(out_dir, error) && !fs::exists(out_dir, error)) {
    throw UsageError{"--out-dir " + shown + " is a symbolic link to " +
                     host::TerminalSafe(fs::read_symlink(out_dir, error).string()) +
                     ", which does not exist; make that folder, or give another"};
  }
  if (fs::exists(out_dir, error) && !fs::is_directory(out_dir, error)) {
    throw UsageError{"--out-dir " + shown + " is a file, not a folder; give a folder"};
  }
}

// Refuses a --report that could not be written, or that is one of the
// documents (told apart as FileIdentity does), before any document is.
void CheckReport(const BatchOptions& batch, const std::map<std::string, size_t>& inputs,
                 const std::map<std::string, size_t>& outputs) {
  if (!batch.report) return;
  const std::string& report = *batch.report;
  const std::string shown = host::TerminalSafe(report);
  if (report.empty()) {
    throw UsageError{"--report needs a file name, such as report.jsonl"};
  }
  std::error_code error;
  if (fs::is_directory(report, error)) {
    throw UsageError{"--report " + shown + " is a folder; give a file name such as " +
                     host::TerminalSafe((fs::path(report) / "report.jsonl").string())};
  }
  const fs::path folder = fs::path(host::SaveTarget(report)).parent_path();
  const std::string folder_name = folder.empty() ? "." : folder.string();
  if (!fs::is_directory(folder_name, error)) {
    throw UsageError{"--report " + shown + ": there is no folder " +
                     host::TerminalSafe(folder_name) + " to write it in"};
  }
  if (::access(folder_name.c_str(), W_OK | X_OK) != 0) {
    throw UsageError{"--report " + shown + ": the folder " + host::TerminalSafe(folder_name) +
                     " cannot be written to; give a report file in a folder you may write"};
  }
  host::CheckWritable(report, false);
  const std::string identity = FileIdentity(report);
  if (!identity.empty() && (inputs.count(identity) != 0 || outputs.count(identity) != 0)) {
    throw UsageError{"--report " + shown +
                     " is one of the documents; write the report to a file of its own"};
  }
}

// Refuses what cannot apply to many files before anything is read or
// written: the same file given twice, outputs (documents and pictures)
// that two inputs would share, an output that is another input (through a
// link in --out-dir, say), and a report that is any of these. Files are
// told apart as FileIdentity does.
void CheckBatch(const BatchOptions& batch, const LayoutOptions& layout,
                const std::vector<InputFile>& files,
                const std::vector<FileTargets>& targets) {
  if (files.size() > 1 &&
      std::any_of(files.begin(), files.end(), [](const InputFile& f) { return f.path == "-"; })) {
    throw UsageError{"- (standard input) can only be the only input; give "
                     "files to lay out several"};
  }
  if (layout.output) {
    throw UsageError{"-o names one output; give --out-dir DIR to write "
                     "several files elsewhere"};
  }
  if (layout.pictures.any()) {
    throw UsageError{"--svg and --png draw one picture; with several files, "
                     "give --svg-dir DIR or --png-dir DIR for a picture of each"};
  }
  if (batch.out_dir) CheckOutDir(*batch.out_dir);
  auto shown = [](const std::string& path) { return host::TerminalSafe(path); };
  std::map<std::string, size_t> seen_inputs, seen_outputs;
  std::vector<std::string> input_identities;
  for (size_t i = 0; i < files.size(); ++i) {
    input_identities.push_back(FileIdentity(files[i].path));
    auto [input, new_input] = seen_inputs.emplace(input_identities.back(), i);
    if (!new_input) {
      throw UsageError{shown(files[i].path) + " is given twice (also as " +
                       shown(files[input->second].path) + ")"};
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    for (const std::optional<std::string>& output :
         {std::optional<std::string>(targets[i].output), targets[i].svg, targets[i].png}) {
      if (!output) continue;
      // In place, the output is the input as it was looked at: a file
      // replaced meanwhile must not pass for another input.
      const std::string identity =
          *output == files[i].path ? input_identities[i] : FileIdentity(*output);
      if (identity.empty()) continue;
      auto other_input = seen_inputs.find(identity);
      if (other_input != seen_inputs.end() && (other_input->second != i || *output != targets[i].output)) {
        throw UsageError{shown(files[i].path) + " would be written to " + shown(*output) +
                         ", which is the input " + shown(files[other_input->second].path) +
                         "; give an output folder without links to the inputs"};
      }
      auto [seen, fresh] = seen_outputs.emplace(identity, i);
      if (!fresh) {
        throw UsageError{shown(files[seen->second].path) + " and " + shown(files[i].path) +
                         " would both be written to " + shown(*output) +
                         "; give them different names or folders"};
      }
    }
  }
  CheckReport(batch, seen_inputs, seen_outputs);
}

// Makes the output folders: --out-dir, the picture folders, and the
// subfolders that documents found in folders go to.
void PrepareOutputFolders(const BatchOptions& batch, const std::vector<FileTargets>& targets) {
  std::set<fs::path> folders;
  for (const std::optional<std::string>& folder : {batch.out_dir, batch.svg_dir, batch.png_dir}) {
    if (folder) folders.insert(*folder);
  }
  for (const FileTargets& target : targets) {
    if (batch.out_dir) folders.insert(fs::path(target.output).parent_path());
    if (target.svg) folders.insert(fs::path(*target.svg).parent_path());
    if (target.png) folders.insert(fs::path(*target.png).parent_path());
  }
  for (const fs::path& folder : folders) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
      throw host::DocumentError(folder.string(), "",
                                "cannot make the output folder" +
                                    (error ? ": " + error.message() : std::string()));
    }
  }
}

// What the calling thread prints about a finished file.
void PrintFinished(const FileOutcome& outcome, const LayoutOptions& options,
                   Progress& progress) {
  if (outcome.status == FileStatus::kFailed) {
    progress.Above(kErrorPrefix + outcome.message);
  }
  for (const DiagramOutcome& diagram : outcome.diagrams) {
    if (options.check && diagram.status == FileStatus::kDeclined) {
      progress.Above(kWarningPrefix + DiagramPlace(outcome.path, diagram.number, diagram.name) +
                     ": not checked: the diagram has unsaved changes; give --save-first "
                     "yes to check it as it would be saved and laid out");
    }
  }
  if (options.check && outcome.would_change) {
    std::string diagrams;
    for (const DiagramOutcome& diagram : outcome.diagrams) {
      if (!diagram.changed) continue;
      diagrams += (diagrams.empty() ? "" : ", ") +
                  DiagramPlace("", diagram.number, diagram.name).substr(2);
    }
    progress.Above("kovdgm: " + host::TerminalSafe(outcome.path) + ": laying out would change it" +
                   (diagrams.empty() ? std::string() : " (" + diagrams + ")"));
  }
  if (!options.verbose) return;
  for (const std::string& warning : outcome.warnings) {
    progress.Above(kWarningPrefix + host::TerminalSafe(outcome.path) + ": " + warning);
  }
  for (const DiagramOutcome& diagram : outcome.diagrams) {
    const std::string place = DiagramPlace(outcome.path, diagram.number, diagram.name);
    for (const std::string& warning : diagram.warnings) {
      progress.Above(kWarningPrefix + place + ": " + warning);
    }
    progress.Above("kovdgm: " + place + ": " + StatusText(diagram.status) +
                   (diagram.status == FileStatus::kLaidOut && !diagram.changed
                        ? " already, unchanged" : "") +
                   " (" + (diagram.seed ? "seed " + std::to_string(*diagram.seed) + ", " : "") +
                   FormatSeconds(diagram.seconds) + ")");
  }
  if (outcome.status != FileStatus::kFailed && !options.check) {
    progress.Above("kovdgm: " + host::TerminalSafe(outcome.path) + ": " +
                   StatusText(outcome.status) +
                   (outcome.output.empty() || outcome.output == outcome.path
                        ? std::string()
                        : " into " + host::TerminalSafe(outcome.output)) +
                   " (" + FormatSeconds(outcome.seconds) + ")");
  }
}

// The batch's end: what --check found or the summary table, the report's
// lines, and the exit status, the worst of the files'.
int ReportBatch(const BatchOptions& batch, const LayoutOptions& layout,
                const std::vector<FileOutcome>& outcomes, const Summary& summary,
                double seconds, size_t threads, Console& console) {
  const size_t total = outcomes.size();
  size_t would_change = 0;
  for (const FileOutcome& outcome : outcomes) would_change += outcome.would_change ? 1 : 0;
  if (layout.check) {
    if (would_change > 0) {
      console.err << "kovdgm: laying out would change " << would_change << " of "
                  << total << " files; 'kovdgm layout FILE...' lays them out\n";
    }
  } else if (!layout.quiet) {
    console.err << summary.Table(seconds, threads);
  }
  if (batch.report) {
    std::string lines;
    for (const FileOutcome& outcome : outcomes) lines += ReportLine(outcome) + "\n";
    host::WriteFileAtomically(*batch.report, lines);
  }
  int status = would_change > 0 ? kExitWouldChange : kExitDone;
  for (const FileOutcome& outcome : outcomes) {
    status = std::max(status, outcome.exit_status);
  }
  return status;
}

}  // namespace

bool IsBatch(const BatchOptions& batch) {
  return batch.inputs.size() > 1 || batch.jobs || batch.out_dir || batch.report ||
         batch.svg_dir || batch.png_dir || AnyFolder(batch.inputs);
}

int RunBatch(const BatchOptions& batch, const LayoutOptions& layout,
             Console& console) {
  const std::vector<InputFile> files = ExpandInputs(batch.inputs);
  const std::vector<FileTargets> targets = Targets(batch, files);
  CheckBatch(batch, layout, files, targets);
  if (!layout.check) PrepareOutputFolders(batch, targets);

  const size_t total = files.size();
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
      FileOutcome outcome = LayOutFile(files[i].path, targets[i], batch.out_dir.has_value(),
                                       batch.report.has_value(), layout);
      std::lock_guard<std::mutex> lock(mutex);
      outcomes[i] = std::move(outcome);
      finished.push_back(i);
      finished_cv.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) {
    // Where no more threads may be started (a limit on processes), the
    // files share the threads there are; with none, this thread lays them
    // all out before it reports.
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (pool.empty()) work();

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

  return ReportBatch(batch, layout, outcomes, summary, seconds, threads, console);
}

}  // namespace kovdgm::cli
