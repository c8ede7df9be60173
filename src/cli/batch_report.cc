// The summary table and the JSON-lines report of a batch.
#include "cli/batch_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/check_command.h"
#include "cli/jobs.h"
#include "document/engine.h"

namespace kovdgm::cli {
namespace {

// Seconds to the microsecond, so the report does not carry float noise.
double Rounded(double seconds) { return std::round(seconds * 1e6) / 1e6; }

// The label field shrinks by as much as the indent grows, so counts line up in rows of either
// depth: 2 + 26 and 4 + 24 both end at column 28. A longer label pushes its count to the right.
std::string Row(const std::string& label, size_t count, size_t indent = 2) {
  char text[160];
  std::snprintf(text, sizeof text, "%*s%-*s %6zu\n", static_cast<int>(indent),
                "", static_cast<int>(28 - indent), label.c_str(), count);
  return text;
}

}  // namespace

// The wording for people, in the table and messages; StatusKey gives the hyphenated form for the
// report. Without a default label, compilers that check enum switches can point out a status added
// later and not handled here.
const char* StatusText(FileStatus status) {
  switch (status) {
    case FileStatus::kLaidOut: return "laid out";
    case FileStatus::kDeclined: return "declined";
    case FileStatus::kNothingToLayOut: return "nothing to lay out";
    case FileStatus::kFailed: return "failed";
  }
  return "failed";
}

const char* StatusKey(FileStatus status) {
  switch (status) {
    case FileStatus::kLaidOut: return "laid-out";
    case FileStatus::kDeclined: return "declined";
    case FileStatus::kNothingToLayOut: return "nothing-to-lay-out";
    case FileStatus::kFailed: return "failed";
  }
  return "failed";
}

// Adds one finished file to the tallies that Table prints. A file counts as changed once, however
// many of its diagrams changed, and only when laid out as a whole, so changed_ never exceeds the
// laid-out count above it in the table.
void Summary::Count(const FileOutcome& outcome) {
  ++files_;
  ++by_status_[outcome.status];
  if (outcome.status == FileStatus::kLaidOut &&
      std::any_of(outcome.diagrams.begin(), outcome.diagrams.end(),
                  [](const DiagramOutcome& diagram) { return diagram.changed; })) {
    ++changed_;
  }
  // The reason text is the key, so failures group only when their reasons match exactly.
  if (outcome.status == FileStatus::kFailed) ++failed_by_reason_[outcome.reason];
}

std::string Summary::Table(double seconds, size_t threads) const {
  // A status that no file had is missing from the map and counts as zero; operator[] would insert
  // it, which a const method cannot do.
  auto count = [&](FileStatus status) {
    auto found = by_status_.find(status);
    return found == by_status_.end() ? size_t{0} : found->second;
  };
  std::string table = "Files\n";
  table += Row("laid out", count(FileStatus::kLaidOut));
  table += Row("changed by the layout", changed_, 4);
  table += Row("declined (unsaved changes)", count(FileStatus::kDeclined));
  table += Row("nothing to lay out", count(FileStatus::kNothingToLayOut));
  table += Row("failed", count(FileStatus::kFailed));
  // The map yields the reasons in alphabetical order, and their counts add up to the failed row.
  for (const auto& [reason, n] : failed_by_reason_) table += Row(reason, n, 4);
  table += Row("total", files_);
  char time[128];
  std::snprintf(time, sizeof time, "Time %s, %.1f files/s, %zu at a time\n",
                FormatSeconds(seconds).c_str(),
                seconds > 0 ? static_cast<double>(files_) / seconds : 0.0,
                threads);
  return table + time;
}

std::string JsonPathText(const std::string& path) {
  // The dump is only a trial: by default it throws type_error on a string that is not valid UTF-8,
  // and its text is discarded.
  try {
    (void)nlohmann::ordered_json(path).dump();
    return path;
  } catch (const nlohmann::json::type_error&) {
    return host::TerminalSafe(path);
  }
}

std::string JsonText(const nlohmann::ordered_json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ReportLine(const FileOutcome& outcome) {
  // The ordered type writes keys in the order they are assigned below, so moving an assignment
  // changes the report's layout.
  nlohmann::ordered_json line;
  line["path"] = JsonPathText(outcome.path);
  line["status"] = StatusKey(outcome.status);
  if (outcome.status == FileStatus::kFailed) {
    line["reason"] = outcome.reason;
    line["message"] = outcome.message;
  }
  // The key is present in every line, as null when no document was saved, as with --check.
  line["output"] = outcome.output.empty() ? nlohmann::ordered_json()
                                          : nlohmann::ordered_json(JsonPathText(outcome.output));
  line["seconds"] = Rounded(outcome.seconds);
  nlohmann::ordered_json diagrams = nlohmann::ordered_json::array();
  for (const DiagramOutcome& diagram : outcome.diagrams) {
    nlohmann::ordered_json entry;
    entry["number"] = diagram.number;
    entry["name"] = diagram.name;
    entry["status"] = StatusKey(diagram.status);
    if (diagram.seed) entry["seed"] = *diagram.seed;
    entry["seconds"] = Rounded(diagram.seconds);
    if (diagram.status == FileStatus::kFailed) {
      entry["error"] = diagram.error_code;
      entry["message"] = diagram.message;
    }
    if (!diagram.warnings.empty()) entry["warnings"] = diagram.warnings;
    if (diagram.quality) {
      // QualityJson brings its own number and name, which the entry already holds, so they are
      // erased before nesting.
      nlohmann::ordered_json figures =
          host::QualityJson(diagram.number, diagram.name, *diagram.quality);
      figures.erase("number");
      figures.erase("name");
      entry["quality"] = std::move(figures);
    }
    diagrams.push_back(std::move(entry));
  }
  line["diagrams"] = std::move(diagrams);
  if (!outcome.warnings.empty()) line["warnings"] = outcome.warnings;
  // An indent of -1 puts everything on one line, and line feeds inside strings are escaped, so
  // each file stays one record.
  return JsonText(line, -1);
}

}  // namespace kovdgm::cli
