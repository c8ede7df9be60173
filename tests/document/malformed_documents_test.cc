/*
 * Feeds damaged copies of sample documents through parsing, a layout run on the first diagram and
 * serialization, and fails on a standard exception other than DocumentError. The sample is read
 * once, and each round damages a fresh copy of that text, so the damage of one round does not
 * carry into the next. A single generator with a fixed seed drives the mutations, which makes a
 * failing file and round repeatable with the same standard library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "store/document_error.h"
#include "document/document_file.h"
#include "store/memory_host.h"
#include "kovdgm/application.h"
#include "corpus_files.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an exception; the test asserts on that before it mutates anything.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> SampleDocuments() {
  fs::path root = fs::path(KOVDGM_FIXTURES_DIR) / "..";
  std::vector<fs::path> documents = {root / ".." / "examples" / "order-handling.json",
                                     root / "fixtures" / "no_lanes.json"};
  for (const fs::path& path : testing::CorpusFiles()) documents.push_back(path);
  return documents;
}

// Truncations, overwritten bytes, cut-out spans and numbers made huge.
std::string Mutate(const std::string& text, std::mt19937& random) {
  std::string mutated = text;
  // Gives an index from 0 to size - 1. The size must not be 0, as size - 1 would wrap around; a
  // non-empty input is enough, because no case asks for an index after it has shortened the text.
  auto at = [&](size_t size) {
    return std::uniform_int_distribution<size_t>(0, size - 1)(random);
  };
  switch (random() % 4) {
    case 0:
      mutated.resize(at(mutated.size()));
      break;
    case 1:
      for (int i = 0; i < 8; ++i) mutated[at(mutated.size())] = static_cast<char>(random());
      break;
    case 2:
      // erase stops at the end of the text, so a span of up to 200 bytes may start near the last
      // byte.
      mutated.erase(at(mutated.size()), 1 + random() % 200);
      break;
    default:
      // The loop goes on inside the text it has just put in, since i moves by one: after "5"
      // becomes "99999999999", the second 9 may be replaced in turn. The first replacement is too
      // large for 32 bits, the second for a double.
      for (size_t i = 0; i < mutated.size(); ++i) {
        if (mutated[i] >= '0' && mutated[i] <= '9' && random() % 20 == 0) {
          mutated.replace(i, 1, random() % 2 ? "99999999999" : "11e900");
        }
      }
  }
  return mutated;
}

// A document either reads or gets a DocumentError; what reads lays out or
// ends with a layout error. Nothing else may escape, and nothing may crash.
TEST(MalformedDocuments, ReadAndLayOutWithoutCrashingOnMutatedFiles) {
  std::mt19937 random(7);
  for (const fs::path& path : SampleDocuments()) {
    std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty()) << path;
    // The format comes from the path, so damage to the content cannot change which reader is
    // tested.
    DocumentFormat format = ChooseFormat(path.string(), std::nullopt);
    for (int round = 0; round < 12; ++round) {
      std::string mutated = Mutate(text, random);
      std::string name = path.filename().string() + " round " + std::to_string(round);
      try {
        DocumentFile document = DocumentFile::Parse(mutated, name, format);
        // Damage can leave a readable document without diagrams, and the lines below take the
        // first one.
        if (document.store().diagrams().empty()) continue;
        MemoryHost model(document.store(), document.store().diagrams()[0].number);
        MemoryLauncher launcher(model);
        MemoryStringTable strings;
        testing::ScriptedMessageBox box({kAnswerYes});
        std::unique_ptr<RandomSource> source = MakeRandomSource(1);
        Application application(launcher, strings, box, *source);
        application.Run(std::to_string(document.store().diagrams()[0].number));
        document.Serialize(model.saved());
      } catch (const DocumentError&) {
        // a clear error is the expected answer to a broken document
      } catch (const std::exception& error) {
        // ADD_FAILURE does not end the test, so the remaining rounds and files still run.
        ADD_FAILURE() << name << ": " << error.what();
      }
    }
  }
}

}  // namespace
}  // namespace kovdgm::host
