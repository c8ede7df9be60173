// kovdgm list: the diagrams of a document, as a table or as JSON.
#pragma once

#include <optional>
#include <string>

#include "cli/console.h"

namespace kovdgm::cli {

struct ListOptions {
  std::string input;
  std::optional<std::string> format;
  bool json = false;
};

// Prints each diagram's number, name, symbols (neither connections, pools
// nor lanes), connections, pools, lanes and modified flag. Document errors
// propagate as DocumentError.
int RunListJob(const ListOptions& options, Console& console);

}  // namespace kovdgm::cli
