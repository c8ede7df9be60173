// Many files laid out at once: each file on a thread of its own from a pool
// of N, every diagram of each, a failing file never stopping the others;
// progress while it runs, then a summary and an optional JSON-lines report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/jobs.h"

namespace kovdgm::cli {

struct BatchOptions {
  std::vector<std::string> inputs;
  std::optional<int32_t> jobs;            // default: the machine's cores
  std::optional<std::string> out_dir;     // default: in place
  std::optional<std::string> report;      // JSON lines, one per file
  // Folders for a picture of each laid-out document (its first diagram, or
  // --diagram's), named after the document.
  std::optional<std::string> svg_dir;
  std::optional<std::string> png_dir;
};

// True when the layout command's inputs and options call for a batch rather
// than the one-document run (several inputs, a folder, -j, --out-dir,
// --report, --svg-dir or --png-dir).
bool IsBatch(const BatchOptions& batch);

// Lays out every input; `layout` gives what applies to each file (seed,
// --diagram, --save-first, --format, --quiet, --verbose). UsageError for
// options that cannot apply to many files, before any file is touched.
// The exit status is 0 when no file failed, else the highest status a
// failed file would have had alone (1 layout failed, 3 document error).
int RunBatch(const BatchOptions& batch, const LayoutOptions& layout,
             Console& console);

}  // namespace kovdgm::cli
