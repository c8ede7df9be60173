/*
 * Builds test hosts from inline JSON: the text is parsed into a document, and a new memory host
 * takes it with the number of the active diagram.
 */
#include "test_host.h"

#include "json/json_document.h"

namespace kovdgm::testing {

std::unique_ptr<host::MemoryHost> HostFromJson(const std::string& json,
                                               int32_t active_diagram) {
  return std::make_unique<host::MemoryHost>(
      host::ParseJsonDocument(json, "test document"), active_diagram);
}

std::string DiagramJson(const std::string& symbol_lines, bool modified) {
  // The symbol lines go in as they stand, so several need commas between them.
  return std::string(R"({"kovdgm": 1, "diagrams": [{"number": 1, "name": "Test", "modified": )") +
         (modified ? "true" : "false") + R"(, "symbols": [)" + symbol_lines +
         "]}]}";
}

}  // namespace kovdgm::testing
