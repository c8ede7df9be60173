// Reading a whole file and replacing a file atomically (temporary file
// beside the target, then rename), with DocumentError on failure.
#pragma once

#include <string>

namespace kovdgm::host {

std::string ReadWholeFile(const std::string& path);
// "-" writes standard output.
void WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace kovdgm::host
