#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "diagram_generator.h"
#include "document/document_quality.h"
#include "kovdgm/application.h"
#include "quality/quality_measure.h"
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

// One seeded layout of a generated diagram on `canvas`, and its digest.
struct SeededLayout {
  std::string digest;
  RunResult result;
  host::DiagramStore given;
  host::DiagramStore saved;
};

SeededLayout LayOut(const testing::GeneratorOptions& options, Canvas canvas) {
  SeededLayout layout;
  try {
    layout.given = testing::GenerateDiagram(options);
  } catch (const std::invalid_argument&) {
    layout.digest = "beyond-16-bit";
    return layout;
  }
  host::MemoryHost model(layout.given, 1);
  host::MemoryLauncher launcher(model);
  host::MemoryStringTable strings;
  testing::ScriptedMessageBox box({kAnswerYes});
  const std::unique_ptr<RandomSource> random = MakeRandomSource(options.seed);
  Application application(launcher, strings, box, *random);
  const CanvasScope on_canvas(canvas);
  const RunResult result = application.Run("1");
  layout.result = result;
  layout.saved = model.saved();
  Digest digest;
  digest.Add(result.ok ? "ok" : "failed");
  digest.Add(static_cast<int64_t>(result.code));
  digest.Add(result.message);
  digest.Add(model.save_count());
  for (const host::Diagram& diagram : model.saved().diagrams()) {
    for (const host::Symbol& symbol : diagram.symbols) {
      digest.Add(symbol.id);
      digest.Add(symbol.position[0]);
      digest.Add(symbol.position[1]);
      digest.Add(symbol.size[0]);
      digest.Add(symbol.size[1]);
      digest.Add(symbol.label ? (*symbol.label)[0] : -1);
      digest.Add(symbol.label ? (*symbol.label)[1] : -1);
    }
  }
  layout.digest = digest.Hex();
  return layout;
}

std::string LayoutDigest(const testing::GeneratorOptions& options) {
  return LayOut(options, Canvas::k16Bit).digest;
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

// Pairs of flow symbols outside group boxes whose boxes overlap. The symbols
// a group box frames keep their place inside it, which can reach over a
// neighbour; they are left out, as in the layout's invariants.
int OverlapsOfFreeSymbols(const host::Diagram& diagram) {
  std::set<int32_t> framed;
  for (const host::Symbol& symbol : diagram.symbols) {
    framed.insert(symbol.frames.begin(), symbol.frames.end());
  }
  std::vector<const host::Symbol*> free;
  for (const host::Symbol& symbol : diagram.symbols) {
    const bool flow_symbol = symbol.type != kTypePool && symbol.type != kTypeSwimlane &&
                             symbol.type != kTypeGroupBox && !host::IsConnectionType(symbol.type);
    if (flow_symbol && framed.count(symbol.id) == 0) free.push_back(&symbol);
  }
  auto overlap = [](const host::Symbol& a, const host::Symbol& b) {
    return a.position[0] - a.size[0] < b.position[0] && b.position[0] - b.size[0] < a.position[0] &&
           a.position[1] - a.size[1] < b.position[1] && b.position[1] - b.size[1] < a.position[1];
  };
  int overlaps = 0;
  for (size_t i = 0; i < free.size(); ++i) {
    for (size_t j = i + 1; j < free.size(); ++j) overlaps += overlap(*free[i], *free[j]);
  }
  return overlaps;
}

// Diagrams whose threads are long enough to pass 16 bits: a thread of more
// than about 160 symbols is wider than 32,767 units.
std::vector<DigestCase> LongThreadCases() {
  struct Shape {
    int symbols, pools, lanes, group_boxes;
  };
  const Shape shapes[] = {{400, 0, 0, 0}, {600, 0, 0, 2}, {400, 1, 3, 0},
                          {600, 2, 2, 1}, {900, 1, 5, 3}};
  std::vector<DigestCase> cases;
  for (const Shape& shape : shapes) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      testing::GeneratorOptions options;
      options.seed = seed;
      options.symbols = shape.symbols;
      options.pools = shape.pools;
      options.lanes_per_pool = shape.lanes;
      options.group_boxes = shape.group_boxes;
      options.min_thread_length = 170;
      options.max_thread_length = 320;
      options.branch_chance = 0.02;
      options.back_loop_chance = 0;
      std::ostringstream name;
      name << "long-threads-symbols" << shape.symbols << "-pools" << shape.pools
           << "-lanes" << shape.lanes << "-boxes" << shape.group_boxes << "-seed" << seed;
      cases.push_back({name.str(), options});
    }
  }
  return cases;
}

// On the wide canvas every layout that fits 16 bits comes out bit for bit as
// on the 16-bit one (for the recorded cases, as recorded); those that
// overflow 16 bits are laid out, with no symbols overlapping and every
// symbol in its lane.
TEST(LayoutDigests, TheWideCanvasGivesTheSameLayoutsAndLaysOutThoseBeyond) {
  const std::map<std::string, std::string> recorded = RecordedDigests();
  std::vector<DigestCase> cases = DigestCases();
  const std::vector<DigestCase> long_threads = LongThreadCases();
  cases.insert(cases.end(), long_threads.begin(), long_threads.end());
  int beyond = 0;
  for (const DigestCase& c : cases) {
    const SeededLayout narrow = LayOut(c.options, Canvas::k16Bit);
    const SeededLayout wide = LayOut(c.options, Canvas::k32Bit);
    ASSERT_NE(narrow.digest, "beyond-16-bit") << c.name;
    if (narrow.result.ok || narrow.result.code != ErrorCode::kOverflow) {
      EXPECT_EQ(wide.digest, narrow.digest) << c.name;
      if (recorded.count(c.name)) {
        EXPECT_EQ(wide.digest, recorded.at(c.name)) << c.name;
      }
      continue;
    }
    ++beyond;
    ASSERT_TRUE(wide.result.laid_out_as_reported()) << c.name << ": " << wide.result.message;
    const host::Diagram& laid_out = *wide.saved.FindDiagram(1);
    const quality::QualityReport figures = quality::MeasureQuality(
        host::DrawingOfLayout(laid_out, *wide.given.FindDiagram(1)));
    EXPECT_EQ(figures.symbols_outside_lane, 0) << c.name;
    EXPECT_EQ(OverlapsOfFreeSymbols(laid_out), 0) << c.name;
  }
  EXPECT_GE(beyond, static_cast<int>(long_threads.size()) / 2)
      << "too few cases pass 16 bits to show the wide canvas";
}

}  // namespace
}  // namespace kovdgm
