/*
 * Checks that the layout's results stay the same by running Application on a fixed list of
 * generated diagrams and comparing a hash of each outcome with a stored one. DigestCases supplies
 * names and generator options, LayoutDigest generates, runs and hashes one case, and
 * RecordedDigests loads the stored pairs. Only the case name ties a case to its stored digest, so
 * a changed name or list needs a new recording. In recording mode the same cases are written out
 * and nothing is compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diagram_generator.h"
#include "kovdgm/application.h"
#include "scripted_services.h"
#include "store/memory_host.h"

namespace kovdgm {
namespace {

// Every layout of a few hundred seeded generated diagrams, reduced to one
// digest each. The digests were recorded from the layout before any of its
// lookups were indexed; a faster layout must give the same results bit for
// bit. Set KOVDGM_WRITE_LAYOUT_DIGESTS=FILE to record them anew when a
// change of results is intended.
constexpr const char* kDigestFile = KOVDGM_FIXTURES_DIR "/layout_digests.txt";

struct DigestCase {
  std::string name;
  testing::GeneratorOptions options;
};

// Five sizes, eight shapes and eight seeds give 320 cases; two large sizes, four shapes and two
// seeds add 16, so 336. The name holds every option that varies, which keeps it unique as a map
// key, and no spaces, since the digest file is read word by word.
std::vector<DigestCase> DigestCases() {
  struct Shape {
    int pools, lanes, group_boxes;
  };
  const std::vector<Shape> shapes = {{0, 0, 0}, {0, 0, 2}, {1, 0, 0},
                                     {1, 3, 0}, {2, 2, 1}, {3, 1, 0},
                                     {2, 4, 2}, {1, 5, 3}};
  std::vector<DigestCase> cases;
  auto add = [&](int symbols, const Shape& shape, uint64_t seed) {
    testing::GeneratorOptions options;
    options.seed = seed;
    options.symbols = symbols;
    options.pools = shape.pools;
    options.lanes_per_pool = shape.lanes;
    options.group_boxes = shape.group_boxes;
    std::ostringstream name;
    name << "symbols" << symbols << "-pools" << shape.pools << "-lanes"
         << shape.lanes << "-boxes" << shape.group_boxes << "-seed" << seed;
    cases.push_back({name.str(), options});
  };
  for (int symbols : {8, 20, 40, 80, 160}) {
    for (const Shape& shape : shapes) {
      for (uint64_t seed = 1; seed <= 8; ++seed) add(symbols, shape, seed);
    }
  }
  for (int symbols : {400, 800}) {
    // Chosen by index, so reordering `shapes` changes which large cases run.
    for (const Shape& shape : {shapes[0], shapes[3], shapes[4], shapes[6]}) {
      for (uint64_t seed = 1; seed <= 2; ++seed) add(symbols, shape, seed);
    }
  }
  return cases;
}

// FNV-1a over the run's outcome and every symbol of the saved diagram.
class Digest {
 public:
  void Add(const std::string& text) {
    for (unsigned char c : text) {
      value_ = (value_ ^ c) * 0x100000001b3ULL;
    }
    // Ends each value with a byte that UTF-8 text never contains, so "1" then "23" hashes
    // differently from "12" then "3".
    value_ = (value_ ^ 0xff) * 0x100000001b3ULL;
  }
  void Add(int64_t number) { Add(std::to_string(number)); }
  std::string Hex() const {
    std::ostringstream out;
    out << std::hex << value_;
    return out.str();
  }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

std::string LayoutDigest(const testing::GeneratorOptions& options) {
  host::DiagramStore store;
  try {
    store = testing::GenerateDiagram(options);
  } catch (const std::invalid_argument&) {
    // The generator rejected these options; the fixed word stands in as the digest, so the case
    // still counts and must stay rejected.
    return "beyond-16-bit";
  }
  host::MemoryHost model(store, 1);
  host::MemoryLauncher launcher(model);
  host::MemoryStringTable strings;
  testing::ScriptedMessageBox box({kAnswerYes});
  const std::unique_ptr<RandomSource> random = MakeRandomSource(options.seed);
  Application application(launcher, strings, box, *random);
  const RunResult result = application.Run("1");
  Digest digest;
  digest.Add(result.ok ? "ok" : "failed");
  digest.Add(static_cast<int64_t>(result.code));
  // The message is hashed too, so merely rewording it changes the digest.
  digest.Add(result.message);
  digest.Add(model.save_count());
  for (const host::Diagram& diagram : model.saved().diagrams()) {
    for (const host::Symbol& symbol : diagram.symbols) {
      digest.Add(symbol.id);
      digest.Add(symbol.position[0]);
      digest.Add(symbol.position[1]);
      digest.Add(symbol.size[0]);
      digest.Add(symbol.size[1]);
      // A missing label adds -1 twice, so every symbol feeds in the same number of values.
      digest.Add(symbol.label ? (*symbol.label)[0] : -1);
      digest.Add(symbol.label ? (*symbol.label)[1] : -1);
    }
  }
  return digest.Hex();
}

std::map<std::string, std::string> RecordedDigests() {
  std::map<std::string, std::string> recorded;
  // A file that can't be opened gives an empty map, which the size check in the test then reports.
  std::ifstream in(kDigestFile);
  std::string name, digest;
  while (in >> name >> digest) recorded[name] = digest;
  return recorded;
}

TEST(LayoutDigests, SeededGeneratedLayoutsStayIdenticalToTheRecordedOnes) {
  const std::vector<DigestCase> cases = DigestCases();
  if (const char* path = std::getenv("KOVDGM_WRITE_LAYOUT_DIGESTS")) {
    std::ofstream out(path);
    for (const DigestCase& c : cases) {
      out << c.name << " " << LayoutDigest(c.options) << "\n";
    }
    GTEST_SKIP() << "recorded " << cases.size() << " digests into " << path;
  }
  const std::map<std::string, std::string> recorded = RecordedDigests();
  ASSERT_EQ(recorded.size(), cases.size()) << "read from " << kDigestFile;
  for (const DigestCase& c : cases) {
    auto found = recorded.find(c.name);
    ASSERT_NE(found, recorded.end()) << c.name;
    EXPECT_EQ(LayoutDigest(c.options), found->second)
        << c.name << ": the layout's result changed";
  }
}

}  // namespace
}  // namespace kovdgm
