// The native JSON document: the host model one to one. Strict on reading;
// writes keys in a fixed order, two-space indentation, one symbol a line.
#pragma once

#include <string>

#include "store/diagram_store.h"

namespace kovdgm::host {

// Parses a document; `source_name` names it in errors. Throws DocumentError
// (line and column for syntax; diagram, symbol index and key otherwise).
DiagramStore ParseJsonDocument(const std::string& text,
                               const std::string& source_name);
DiagramStore LoadJsonDocument(const std::string& path);

std::string WriteJsonDocument(const DiagramStore& store);
// Writes a temporary file beside `path` and renames it over `path`; on
// failure the old file is untouched and DocumentError is thrown.
void SaveJsonDocument(const DiagramStore& store, const std::string& path);

}  // namespace kovdgm::host
