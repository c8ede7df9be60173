// The kovdgm command: argument parsing, the layout and render jobs, and the
// one place where errors become messages and exit statuses.
#pragma once

#include <string>
#include <vector>

#include "cli/console.h"

namespace kovdgm::cli {

// Exit statuses; scripts rely on them.
inline constexpr int kExitDone = 0;
inline constexpr int kExitLayoutFailed = 1;
// layout --check: laying out would change a document.
inline constexpr int kExitWouldChange = 1;
// A fault of the tool itself, such as a document that would not read back.
inline constexpr int kExitInternalError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadDocument = 3;

// Runs the command with `args` (without the program name).
int RunKovdgm(const std::vector<std::string>& args, Console& console);

}  // namespace kovdgm::cli
