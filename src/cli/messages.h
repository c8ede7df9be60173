// The command's one form for messages: "kovdgm: error: ..." and
// "kovdgm: warning: ...", so that scripts and people find them alike.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace kovdgm::cli {

inline constexpr char kErrorPrefix[] = "kovdgm: error: ";
inline constexpr char kWarningPrefix[] = "kovdgm: warning: ";

// Writes one message line (the text and a line feed) with its prefix.
void PrintError(std::ostream& out, const std::string& text);
void PrintWarning(std::ostream& out, const std::string& text);

// Where a message of one diagram belongs: `FILE: diagram N "name"`, safe
// for a terminal. Every message about one diagram starts with it, so that
// the lines of a document with many diagrams say which one they mean.
std::string DiagramPlace(const std::string& file, int32_t number,
                         const std::string& name);

}  // namespace kovdgm::cli
