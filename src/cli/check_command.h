// `kovdgm check`: the quality figures of a document's diagrams as the
// document draws them; and the report of the tries of `kovdgm layout`.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "document/engine.h"
#include "cli/console.h"

namespace CLI {
class App;
}

namespace kovdgm::cli {

// The exit status of `check --strict` when a diagram has faults.
inline constexpr int kExitFaults = 1;

struct CheckOptions {
  std::vector<std::string> inputs;  // documents and folders
  std::string input;                // the one being checked
  // One of several documents: each text line starts with its file, and its
  // JSON is one line (JSON lines).
  bool several = false;
  std::optional<std::string> diagram;  // checked when the job runs
  bool json = false;
  bool strict = false;
  int32_t max_crossings = 0;  // what --strict lets pass
  std::optional<std::string> format;
};

// Adds the `check` subcommand with its options to `app`.
CLI::App* AddCheckCommand(CLI::App& app, CheckOptions& options);

// One line per diagram (or one JSON document) of `options.input` on
// standard output; exit 0,
// or kExitFaults with --strict when a diagram has overlapping symbols,
// flows through symbols, collinear overlaps or crossings. Document errors
// propagate as DocumentError, a --diagram that names no diagram as
// UsageError.
int RunCheckJob(const CheckOptions& options, Console& console);

// After a layout of `file` with several tries: the first seed, and for each
// diagram the seed kept with its figures, each line starting with the
// diagram's place in `places` (by number).
void ReportTries(const host::DocumentLayout& layout, const std::string& file,
                 const std::map<int32_t, std::string>& places, int tries,
                 std::ostream& status);

}  // namespace kovdgm::cli
