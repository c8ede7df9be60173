// What the command says when something is wrong: names escaped, the real
// range of an option, what is wrong with an output folder, and JSON that
// stays JSON whatever bytes a name holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/jobs.h"
#include "cli/kovdgm_command.h"
#include "command_test_files.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// One diagram: two symbols and a third, of type 781, that joins them by their ids 1 and 2. Write
// falls back on it where a case needs a loadable document but not a particular one.
constexpr const char* kSmall = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Small", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

// Each test gets a fresh folder and calls the command in-process on string streams. Run empties
// both output streams first, so a check sees the text of the latest run alone.
class CommandMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kovdgm_messages");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text = kSmall) {
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    Console console{in_, out_, err_, false};
    return RunKovdgm(args, console);
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Each case: the files it makes, the command, the status, a text the
// messages must hold and one they must not.
TEST_F(CommandMessages, EachMessageSaysWhatIsWrongAndWhatToDo) {
  // Printed raw, ESC ] 0 ; text BEL sets a terminal's title, yet these bytes are legal in a POSIX
  // file name. The messages must show them as the text \x1B and \x07.
  const std::string escape_name = "d\x1b]0;owned\x07.json";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> args;
    int status;
    std::string said;
    // For the --tries cases this is 2147483647, the largest 32-bit integer: the message must give
    // the option's own range instead.
    std::string not_said;
  };
  const std::vector<Case> cases = {
      {"a name with an escape sequence, laid out", [&] { Write(escape_name); },
       {"layout", P(escape_name), "--seed", "1"}, kExitDone,
       "d\\x1B]0;owned\\x07.json", "\x1b"},
      {"a name with an escape sequence, missing", [] {},
       {"layout", P(escape_name)}, kExitBadDocument, "d\\x1B]0;owned\\x07.json", "\x1b"},
      {"a name with an escape sequence, read-only", [&] {
         // Written first, since the stream could not open the file once its owner may only read
         // it.
         Write(escape_name);
         fs::permissions(P(escape_name), fs::perms::owner_read);
       },
       {"layout", P(escape_name), "--seed", "1"}, kExitBadDocument,
       "d\\x1B]0;owned\\x07.json: the file is read-only", "\x1b"},
      {"a name with an escape sequence in a batch", [&] { Write(escape_name); Write("b.json"); },
       {"layout", P(escape_name), P("b.json"), "--seed", "1", "--verbose"}, kExitDone,
       "d\\x1B]0;owned\\x07.json", "\x1b"},
      {"--tries that is no number", [] {}, {"layout", "x.json", "--tries", "abc"}, kExitUsage,
       "a whole number from 1 to 1000", "2147483647"},
      {"--tries past its range", [] {}, {"layout", "x.json", "--tries", "5000"}, kExitUsage,
       "a whole number from 1 to 1000", "2147483647"},
      {"--out-dir a dangling link", [&] {
         // The link's target is never made. The message must name that target, not repeat the
         // system's "File exists" for a folder created over a link.
         Write("b.json");
         fs::create_symlink(dir_ / "nowhere", dir_ / "out");
       },
       {"layout", P("b.json"), "--out-dir", P("out")}, kExitUsage,
       "is a symbolic link to " + P("nowhere") + ", which does not exist", "File exists"},
      {"--out-dir without a name", [&] { Write("b.json"); },
       {"layout", P("b.json"), "--out-dir", ""}, kExitUsage,
       "--out-dir needs a folder name", ": cannot make the output folder"},
      {"--out-dir a file", [&] { Write("b.json"); Write("file"); },
       {"layout", P("b.json"), "--out-dir", P("file")}, kExitUsage,
       "is a file, not a folder", "cannot make"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder: left in place, the first case's file would be found by the
    // second, which expects it to be missing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    EXPECT_EQ(Run(c.args), c.status) << err_.str();
    const std::string said = out_.str() + err_.str();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find(c.not_said), std::string::npos) << said;
  }
}

// JSON output names a file whose name is not UTF-8 by its bytes escaped,
// the same in check, list and the report, and stays JSON.
TEST_F(CommandMessages, JsonOutputOfANameThatIsNotUtf8StaysJsonAndFindsTheFile) {
  const std::string name = "n\xff\\o.json";
  const std::string path = Write(name);
  // The text n\xFF\\o.json: the byte 0xFF, which UTF-8 never uses, becomes \xFF, and the name's
  // own backslash is doubled so that it cannot pass for an escape. Parsing strips JSON's own
  // escaping before the comparison.
  const std::string escaped = (dir_ / "n\\xFF\\\\o.json").string();
  EXPECT_EQ(Run({"check", path, "--json"}), kExitDone) << err_.str();
  EXPECT_EQ(nlohmann::json::parse(out_.str())["path"], escaped);
  EXPECT_EQ(Run({"list", path, "--json"}), kExitDone) << err_.str();
  EXPECT_EQ(nlohmann::json::parse(out_.str())["path"], escaped);
  EXPECT_EQ(Run({"layout", path, "--seed", "1", "--report", P("r.jsonl")}), kExitDone)
      << err_.str();
  // Parsing the whole report as one value also shows that one file gives one line, since a second
  // would make parse throw.
  const nlohmann::json line = nlohmann::json::parse(ReadFile(P("r.jsonl")));
  EXPECT_EQ(line["path"], escaped);
  EXPECT_EQ(line["output"], escaped);
  // A UTF-8 name is written as it is.
  const std::string plain = Write("plain é.json");
  EXPECT_EQ(Run({"check", plain, "--json"}), kExitDone);
  EXPECT_EQ(nlohmann::json::parse(out_.str())["path"], plain);
}

TEST(RefusedWrites, ARefusedSaveIsNamedBesideTheRefusedWrites) {
  // A refused save sits in the same list, marked by kRefusedSave with symbol 0, but is counted
  // apart: these two entries read as 1 write and one save.
  const std::vector<RefusedWrite> both = {{12, kPropertyPosition, "1 2", 1},
                                          {0, kRefusedSave, "", 5}};
  EXPECT_EQ(DescribeRefusedWrites(both),
            "the host refused 1 write, to symbol 12 (position); and to save the diagram once");
  // With saves alone the part about writes is dropped and the two entries are added up.
  EXPECT_EQ(DescribeRefusedWrites({{0, kRefusedSave, "", 5}, {0, kRefusedSave, "", 5}}),
            "the host refused to save the diagram 2 times");
}

}  // namespace
}  // namespace kovdgm::cli
