// Test harness: a memory host made from inline JSON, and an Application
// wired to it with scripted services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/memory_host.h"

namespace kovdgm::testing {

// Parses `json` (a whole document) into a MemoryHost whose active diagram
// is `active_diagram`. Fails the test (throws) on a malformed document.
std::unique_ptr<host::MemoryHost> HostFromJson(const std::string& json,
                                               int32_t active_diagram = 1);

// A document of one diagram numbered 1 holding the given symbol lines,
// e.g. DiagramJson(R"({"id": 1, "type": 12, "position": [100, 60]})").
std::string DiagramJson(const std::string& symbol_lines,
                        bool modified = false);

}  // namespace kovdgm::testing
