// What became of one file of a batch, and of each of its diagrams: what the
// summary counts, the report writes and the progress shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/engine.h"

namespace kovdgm::cli {

enum class FileStatus { kLaidOut, kDeclined, kNothingToLayOut, kFailed };

struct DiagramOutcome {
  int32_t number = 0;
  std::string name;
  FileStatus status = FileStatus::kNothingToLayOut;
  double seconds = 0;
  std::optional<uint64_t> seed;  // the seed of the run kept
  bool changed = false;           // the layout changed the diagram
  std::string error_code;  // failed runs: the layout's error code name
  std::string message;     // failed runs: the layout's message
  std::vector<std::string> warnings;  // what the run showed
  // The drawing quality of the diagram as laid out (with --report).
  std::optional<quality::QualityReport> quality;
};

struct FileOutcome {
  std::string path;
  std::string output;  // where the document was written; empty if nowhere
  FileStatus status = FileStatus::kNothingToLayOut;
  // Failed files: a short reason the summary counts by ("malformed
  // document", "layout failed (overflow)" ...) and the full message.
  std::string reason;
  std::string message;
  int exit_status = 0;  // what this file alone would have exited with
  double seconds = 0;
  std::vector<DiagramOutcome> diagrams;
  std::vector<std::string> warnings;  // the reader's
  // layout --check: laying out would change the file.
  bool would_change = false;
};

// "laid out", "declined", "nothing to lay out", "failed".
const char* StatusText(FileStatus status);
// The report's spelling: "laid-out", "declined", "nothing-to-lay-out", "failed".
const char* StatusKey(FileStatus status);

}  // namespace kovdgm::cli
