// What a batch tells at its end: the summary table for people and one JSON
// line per file for scripts (joined across machines by concatenation).
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/batch_outcome.h"

namespace kovdgm::cli {

class Summary {
 public:
  void Count(const FileOutcome& outcome);
  // Files laid out (and of them, those the layout changed), declined, with
  // nothing to lay out, failed (by reason), and the time the batch took.
  std::string Table(double seconds, size_t threads) const;

 private:
  size_t files_ = 0;
  size_t changed_ = 0;
  std::map<FileStatus, size_t> by_status_;
  std::map<std::string, size_t> failed_by_reason_;
};

// One line of JSON, without the line feed:
// {"path": ..., "status": "laid-out", "output": ..., "seconds": 0.012,
//  "diagrams": [{"number": 1, "name": ..., "status": ..., "seconds": ...}],
//  and for failures "reason" and "message"; "warnings" when there were any}.
// Paths in it are written as JsonPathText writes them.
std::string ReportLine(const FileOutcome& outcome);

// A path for the command's JSON (the report, check --json, list --json):
// itself when it is UTF-8; else every byte that is not written as \xHH and
// backslashes doubled (as messages show names), so that the file can be
// found again from it, where U+FFFD would lose the bytes.
std::string JsonPathText(const std::string& path);

// JSON text for the command's output: bytes that are not UTF-8 in other
// texts (diagram names) become U+FFFD, as they do everywhere in it.
std::string JsonText(const nlohmann::ordered_json& value, int indent);

}  // namespace kovdgm::cli
