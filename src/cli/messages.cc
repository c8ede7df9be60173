// Message lines with the command's prefix.
#include "cli/messages.h"

#include <ostream>

#include "document/engine.h"

namespace kovdgm::cli {

// The text is written as given; making it fit for a terminal is up to the caller.
void PrintError(std::ostream& out, const std::string& text) {
  out << kErrorPrefix << text << "\n";
}

void PrintWarning(std::ostream& out, const std::string& text) {
  out << kWarningPrefix << text << "\n";
}

// For example, file a.json, number 2 and name Main give `a.json: diagram 2 "Main"`.
std::string DiagramPlace(const std::string& file, int32_t number,
                         const std::string& name) {
  return host::TerminalSafe(file) + ": diagram " + std::to_string(number) + " \"" +
         host::TerminalSafe(name) + "\"";
}

}  // namespace kovdgm::cli
