// The public C++ API as a program uses it: read a document, lay it out,
// write it, read that again and write it again. What was written must read
// back, hold the same diagrams, and come out byte for byte the same: a
// document the library wrote is a fixed point of reading and writing.
// The first byte chooses the format and the answer to the save question,
// the next eight the seed; the rest is the document.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kovdgm/document.h"
#include "kovdgm/document_error.h"
#include "kovdgm/layout.h"

namespace {

using namespace kovdgm;

constexpr size_t kHeader = 9;

// The diagrams, each by its name and what it holds, in name order: a
// sub-process drawn on a drill-down plane of its own the first time comes
// after the other planes, and so its number may change once.
std::string Describe(const std::vector<DiagramInfo>& diagrams) {
  std::vector<std::string> lines;
  for (const DiagramInfo& d : diagrams) {
    lines.push_back("\"" + d.name + "\" " + std::to_string(d.symbol_count) + " " +
                    std::to_string(d.connection_count) + " " + std::to_string(d.pool_count) +
                    " " + std::to_string(d.lane_count) + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

std::optional<Document> Read(const std::string& text, DocumentFormat format,
                             const std::string& name) {
  try {
    return Document::Parse(text, format, name);
  } catch (const DocumentError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const DocumentFormat format = (data[0] & 1) != 0 ? DocumentFormat::kBpmn : DocumentFormat::kJson;
  const SaveFirst answers[] = {SaveFirst::kYes, SaveFirst::kNo, SaveFirst::kCancel,
                               SaveFirst::kYes};
  LayoutOptions options;
  options.save_first = answers[(data[0] >> 1) & 3];
  uint64_t seed = 0;
  std::memcpy(&seed, data + 1, sizeof seed);
  options.seed = seed;
  std::optional<Document> document =
      Read(kovdgm::fuzz::TextOf(data + kHeader, size - kHeader), format, "fuzz");
  if (!document) return 0;
  LayOut(*document, options);

  std::string written;
  try {
    written = document->Serialize();
  } catch (const DocumentError& error) {
    kovdgm::fuzz::Finding("the laid-out document cannot be written", error.what());
  }
  std::optional<Document> again;
  try {
    again = Document::Parse(written, format, "written");
  } catch (const DocumentError& error) {
    kovdgm::fuzz::Finding("the laid-out document does not read back", error.what(), written);
  }
  const std::string before = Describe(document->diagrams());
  const std::string after = Describe(again->diagrams());
  if (before != after) {
    kovdgm::fuzz::Finding("the document read back holds other diagrams",
                          "laid out:\n" + before + "read back:\n" + after, written);
  }
  const std::string rewritten = again->Serialize();
  if (rewritten != written) {
    size_t at = 0;
    while (at < written.size() && at < rewritten.size() && written[at] == rewritten[at]) ++at;
    kovdgm::fuzz::Finding("writing the document read back changes it",
                          "the texts differ from byte " + std::to_string(at) + ": \"" +
                              rewritten.substr(at, 200) + "\"",
                          written);
  }
  return 0;
}
