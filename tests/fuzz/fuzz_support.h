// What the fuzz targets share: the input as text, and a finding reported
// with what it is about before the target aborts, so that libFuzzer keeps
// the input as a reproducer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kovdgm::fuzz {

inline std::string TextOf(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

[[noreturn]] inline void Finding(const std::string& what, const std::string& detail,
                                 const std::string& written = "") {
  std::fprintf(stderr, "FINDING: %s\n  %s\n", what.c_str(), detail.c_str());
  if (!written.empty()) {
    std::fprintf(stderr, "--- what was written (first 4000 bytes) ---\n%.4000s\n---\n",
                 written.c_str());
  }
  std::abort();
}

}  // namespace kovdgm::fuzz
