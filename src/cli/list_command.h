// kovdgm list: the diagrams of a document, as a table or as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"

namespace kovdgm::cli {

struct ListOptions {
  std::vector<std::string> inputs;  // documents and folders
  std::string input;                // the one being listed
  // One of several documents: the table comes under a line naming its
  // file, and the JSON is one line (JSON lines).
  bool several = false;
  std::optional<std::string> format;
  bool json = false;
};

// Prints each diagram's number, name, symbols (neither connections, pools
// nor lanes), connections, pools, lanes and modified flag. Document errors
// propagate as DocumentError.
int RunListJob(const ListOptions& options, Console& console);

}  // namespace kovdgm::cli
