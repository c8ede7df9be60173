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
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "kovdgm/document.h"
#include "kovdgm/document_error.h"
#include "kovdgm/layout.h"

namespace {

using namespace kovdgm;

constexpr size_t kHeader = 9;

// What a diagram holds, found by its name: a sub-process drawn on a
// drill-down plane of its own the first time comes after the other planes,
// and so its number may change once.
struct Held {
  int32_t symbols = 0, connections = 0, pools = 0, lanes = 0;
};

std::vector<std::pair<std::string, Held>> Describe(const std::vector<DiagramInfo>& diagrams) {
  std::vector<std::pair<std::string, Held>> held;
  for (const DiagramInfo& d : diagrams) {
    held.push_back({d.name, {d.symbol_count, d.connection_count, d.pool_count, d.lane_count}});
  }
  std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first, a.second.connections, a.second.pools, a.second.lanes,
                    a.second.symbols) <
           std::tie(b.first, b.second.connections, b.second.pools, b.second.lanes,
                    b.second.symbols);
  });
  return held;
}

std::string Text(const std::vector<std::pair<std::string, Held>>& held) {
  std::string text;
  for (const auto& [name, h] : held) {
    text += "\"" + name + "\" " + std::to_string(h.symbols) + " " +
            std::to_string(h.connections) + " " + std::to_string(h.pools) + " " +
            std::to_string(h.lanes) + "\n";
  }
  return text;
}

// The document read back holds what was laid out: the same diagrams with
// the same connections, pools and lanes, and no fewer symbols. The first
// write may add a symbol the laid-out store does not hold: a group without
// a drawing is drawn around the elements that name its category value, and
// read back it is a symbol of its own.
bool HoldsWhatWasLaidOut(const std::vector<std::pair<std::string, Held>>& before,
                         const std::vector<std::pair<std::string, Held>>& after) {
  if (before.size() != after.size()) return false;
  for (size_t k = 0; k < before.size(); ++k) {
    const Held& b = before[k].second;
    const Held& a = after[k].second;
    if (before[k].first != after[k].first || a.connections != b.connections ||
        a.pools != b.pools || a.lanes != b.lanes || a.symbols < b.symbols) {
      return false;
    }
  }
  return true;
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
  const auto before = Describe(document->diagrams());
  const auto after = Describe(again->diagrams());
  if (!HoldsWhatWasLaidOut(before, after)) {
    kovdgm::fuzz::Finding("the document read back holds other diagrams",
                          "laid out:\n" + Text(before) + "read back:\n" + Text(after), written);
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
