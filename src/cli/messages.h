// The command's one form for messages: "kovdgm: error: ..." and
// "kovdgm: warning: ...", so that scripts and people find them alike.
#pragma once

#include <iosfwd>
#include <string>

namespace kovdgm::cli {

inline constexpr char kErrorPrefix[] = "kovdgm: error: ";
inline constexpr char kWarningPrefix[] = "kovdgm: warning: ";

// Writes one message line (the text and a line feed) with its prefix.
void PrintError(std::ostream& out, const std::string& text);
void PrintWarning(std::ostream& out, const std::string& text);

}  // namespace kovdgm::cli
