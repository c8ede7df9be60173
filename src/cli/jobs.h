// The command's two jobs once their options are parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/console.h"
#include "cli/console_message_box.h"

namespace kovdgm::cli {

struct LayoutOptions {
  std::string input;
  std::optional<std::string> output;
  std::optional<int32_t> diagram;
  std::optional<uint64_t> seed;
  int tries = 1;
  SaveFirst save_first = SaveFirst::kAsk;
  std::optional<std::string> svg;
  std::optional<std::string> format;
};

struct RenderOptions {
  std::string input;
  std::string output;
  std::optional<int32_t> diagram;
  std::optional<std::string> format;
};

// Both return the exit status; document errors propagate as DocumentError,
// a --diagram that names no diagram as UsageError.
int RunLayoutJob(const LayoutOptions& options, Console& console);
int RunRenderJob(const RenderOptions& options, Console& console);

struct UsageError {
  std::string message;
};

}  // namespace kovdgm::cli
