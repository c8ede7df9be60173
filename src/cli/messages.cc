// Message lines with the command's prefix.
#include "cli/messages.h"

#include <ostream>

namespace kovdgm::cli {

void PrintError(std::ostream& out, const std::string& text) {
  out << kErrorPrefix << text << "\n";
}

void PrintWarning(std::ostream& out, const std::string& text) {
  out << kWarningPrefix << text << "\n";
}

}  // namespace kovdgm::cli
