// The command's two jobs once their options are parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/console_message_box.h"
#include "cli/picture_output.h"
#include "document/engine.h"

namespace kovdgm::cli {

struct LayoutOptions {
  std::string input;
  std::optional<std::string> output;
  std::optional<int32_t> diagram;
  std::optional<uint64_t> seed;
  int tries = 1;
  // Lays out exactly as the component's steps do, without the refinement.
  bool literal = false;
  SaveFirst save_first = SaveFirst::kAsk;
  PictureOptions pictures;  // --svg, --png and their size
  std::optional<std::string> format;
  // Writes read-only outputs too (they stay read-only).
  bool force = false;
  bool quiet = false;    // errors only
  bool verbose = false;  // warnings of every step and timings too
  // Lays out in memory and tells whether that would change the document,
  // writing nothing.
  bool check = false;
};

struct RenderOptions {
  std::vector<std::string> inputs;  // documents and folders
  std::string input;                // the one being drawn
  std::string output;               // its picture
  std::optional<std::string> out_dir;  // with many documents: DIR/NAME.svg
  std::string picture = "svg";         // with --out-dir: svg or png
  std::optional<int32_t> diagram;
  std::optional<std::string> format;
  bool force = false;
  PictureOptions sizes;  // --scale or --width of a PNG
};

// "the host refused 3 writes, to symbols 12 (position, name label), 30
// (size)": at most ten symbols named, in the order first refused.
std::string DescribeRefusedWrites(const std::vector<RefusedWrite>& refused);

// Tells at once, on the error stream, what went wrong in a run: its error,
// and a warning naming the symbols whose writes the host refused, each
// line starting with `place` (DiagramPlace). Answers kExitLayoutFailed when
// either happened, else kExitDone. An overflow of a single try says that
// other seeds may fit.
int ReportRunProblems(const host::DiagramLayout& run, const std::string& place,
                      int tries, Console& console);

// The runs of `layout` in the order of the diagrams of `store` (the
// document as read): the order its messages are told in.
std::vector<const host::DiagramLayout*> InDocumentOrder(const host::DocumentLayout& layout,
                                                        const host::DiagramStore& store);

// How the command lays out `document` with `options`: every diagram, or
// --diagram's; each from its model's seed unless --seed gives one; the
// tries scored as the document's format writes them. One place for the
// single document and the batch alike.
host::LayoutSettings SettingsOf(const LayoutOptions& options,
                                const host::DocumentFile& document);

// Both return the exit status; document errors propagate as DocumentError,
// a --diagram that names no diagram as UsageError.
int RunLayoutJob(const LayoutOptions& options, Console& console);
int RunRenderJob(const RenderOptions& options, Console& console);

struct UsageError {
  std::string message;
};

// What the user is told when an output is read-only and --force is absent.
std::string ReadOnlyMessage(const host::DocumentError& error);

// Seconds for people: "0.042 s", "12.3 s".
std::string FormatSeconds(double seconds);

// The format of `input`: --format, else its name. Standard input without
// --format is a UsageError, since nothing names what it holds.
host::DocumentFormat InputFormat(const std::string& input,
                                 const std::optional<std::string>& format);

}  // namespace kovdgm::cli
