// The command as people who use formatters expect it: data alone on
// standard output, the same layout for the same file, a check mode that
// writes nothing, nothing written by a run that failed, messages that say
// which file and diagram they mean.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/kovdgm_command.h"
#include "command_test_files.h"
#include "corpus_files.h"
#include "document/model_seed.h"
#include "json/json_document.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// Tests rely on a layout changing this text, so its positions must stay different from those the
// layout would choose. It holds no "modified" key; a test that needs one adds it or takes a file
// the command has written.
constexpr const char* kSmall = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Small", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

// Three diagrams: the first and last have nothing to lay out (and warn).
constexpr const char* kThree = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Alone", "symbols": [
    {"id": 1, "type": 12, "name": "S", "position": [700, 500], "size": [36, 36]}]},
  {"number": 2, "name": "Pair", "symbols": [
    {"id": 11, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 12, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 13, "type": 781, "name": "", "origin": 11, "destination": 12}]},
  {"number": 3, "name": "Also alone", "symbols": [
    {"id": 21, "type": 12, "name": "S", "position": [700, 500], "size": [36, 36]}]}]})";

// Builds one diagram with a chain of the given number of tasks, all put at the same place, so that
// any length in the result comes from the layout. Task ids count up from 10 and flow ids from
// 1000, so the length must stay below 991 to keep ids unique. The same length gives the same text
// each time, which lets a test compare a file with a second call.
std::string LongChain(int length) {
  std::string symbols =
      R"({"id": 1, "type": 779, "name": "P", "position": [2000, 400], "size": [2000, 400]},
         {"id": 2, "type": 12, "name": "S", "position": [100, 200], "size": [36, 36]})";
  for (int i = 0; i < length; ++i) {
    const int id = 10 + i;
    symbols += R"(, {"id": )" + std::to_string(id) +
               R"(, "type": 6, "name": "T", "position": [300, 200], "size": [100, 80]})";
    // The first flow leaves symbol 2, each later one the task before: flow 1000 goes from 2 to 10,
    // flow 1001 from 10 to 11.
    symbols += R"(, {"id": )" + std::to_string(1000 + i) + R"(, "type": 781, "origin": )" +
               std::to_string(i == 0 ? 2 : id - 1) + R"(, "destination": )" +
               std::to_string(id) + "}";
  }
  return R"({"kovdgm": 1, "diagrams": [{"number": 1, "symbols": [)" + symbols + "]}]}";
}

// Tests call the command in this process through Run and read out_ and err_. Where the process's
// real standard output matters they use RunCommand instead.
class CommandHabits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kovdgm_habits");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // Names such as "a/order.json" hold folders, and an output stream does not create them.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // The terminal flag and the typed text stand in for a user at the keyboard, so a test can answer
  // a question in advance. As the streams are emptied on each call, out_ and err_ hold the latest
  // run only.
  int Run(const std::vector<std::string>& args, bool terminal = false,
          const std::string& typed = "") {
    // Setting new text does not reset the end-of-file state an earlier run may have left, and with
    // that state set the typed answer could not be read.
    in_.clear();
    in_.str(typed);
    out_.str("");
    err_.str("");
    Console console{in_, out_, err_, terminal};
    return RunKovdgm(args, console);
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// The built command, its standard output and error apart: pictures and
// documents for "-" go to the process's own standard output.
struct Ran {
  // Stays -1 if the command could not be started; RunCommand also gives -1 when the shell did not
  // exit normally.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built program through a shell and waits for its end. Each argument stands in single
// quotes, so neither an argument nor the folder's path may contain one. The pipe carries standard
// output only; standard error goes to a file in the folder and is read back afterwards. Standard
// input is empty, so a question cannot hold up the test.
Ran RunCommand(const std::vector<std::string>& args, const fs::path& dir) {
  std::string line = std::string("'") + KOVDGM_COMMAND + "'";
  for (const std::string& arg : args) line += " '" + arg + "'";
  const fs::path err = dir / "stderr.txt";
  line += " 2>'" + err.string() + "' </dev/null";
  Ran ran;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  // Reads until fread gives nothing more, which is when the writing end has closed. Appending by
  // count keeps zero bytes in the output.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.out.append(buffer, n);
  // pclose waits for the shell to end, so the error file is complete when it is read below.
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.err = ReadFile(err);
  return ran;
}

// Each case names what standard output must hold. The strictness lies in the whole-text checks: a
// status line before or after the data spoils the SVG's first or last characters, or makes the
// JSON invalid.
TEST_F(CommandHabits, StandardOutputCarriesTheDataAlone) {
  const std::string input = Write("d.json", kSmall);
  const std::string other = Write("e.json", kSmall);
  struct Case {
    std::vector<std::string> args;
    const char* data;  // "svg", "json" or "" for nothing at all
  };
  // The batch case, with two inputs, lays both files out in place. The cases after it therefore
  // read laid-out documents, so the order of the table matters to what they see.
  const std::vector<Case> cases = {
      {{"layout", input, "--svg", "-"}, "svg"},
      {{"layout", input, "-o", "-"}, "json"},
      {{"layout", input, "-o", (dir_ / "out.json").string(), "--svg", "-", "-v"}, "svg"},
      {{"render", input, "-o", "-"}, "svg"},
      {{"render", input, "-o", (dir_ / "p.svg").string()}, ""},
      {{"layout", input, other, "-j", "1", "-v"}, ""},
      {{"list", input, "--json"}, "json"},
      {{"check", input, "--json"}, "json"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const Ran ran = RunCommand(c.args, dir_);
    ASSERT_EQ(ran.status, kExitDone) << shown << ran.err;
    const std::string& out = ran.out;
    if (std::string(c.data) == "svg") {
      // The closing check below steps back seven characters from the end, which needs at least
      // that many.
      ASSERT_GT(out.size(), 7u) << shown;
      // rfind with position 0 can match only at the very start, so this is a test for how the text
      // begins.
      EXPECT_TRUE(out.rfind("<svg", 0) == 0 || out.rfind("<?xml", 0) == 0)
          << shown << out.substr(0, 80);
      EXPECT_NE(out.find("<svg"), std::string::npos) << shown;
      EXPECT_EQ(out.substr(out.size() - 7), "</svg>\n") << shown;
      EXPECT_EQ(out.find("kovdgm:"), std::string::npos) << shown;
    } else if (std::string(c.data) == "json") {
      // accept takes exactly one JSON value with nothing but white space around it, so a stray
      // message fails here.
      EXPECT_TRUE(nlohmann::json::accept(out)) << shown << out;
    } else {
      EXPECT_EQ(out, "") << shown;
    }
  }
  // The status lines went to standard error.
  const Ran ran = RunCommand({"layout", input, "--svg", "-"}, dir_);
  // The batch case has already laid this file out. The text searched for ends at "laid out" and so
  // also fits the message for a diagram that is laid out already.
  EXPECT_NE(ran.err.find("kovdgm: " + input + ": diagram 1 \"Small\": laid out"),
            std::string::npos)
      << ran.err;
}

// The two copies share a file name but not a folder, so equal bytes show that the folder does not
// enter the layout.
TEST_F(CommandHabits, SameFileGivesTheSameBytesAndTheSeedIsTold) {
  const std::string a = Write("a/order.json", kSmall);
  const std::string b = Write("b/order.json", kSmall);
  ASSERT_EQ(Run({"layout", a}), kExitDone) << err_.str();
  ASSERT_EQ(Run({"layout", b}), kExitDone) << err_.str();
  EXPECT_EQ(ReadFile(a), ReadFile(b));
  // Without this, the comparison above would also hold if the command had left both files alone.
  EXPECT_NE(ReadFile(a), kSmall);

  // The seed is the model's: told with -v, in the report and by check.
  const host::DiagramStore store = host::ParseJsonDocument(kSmall, "small");
  // Computed directly from the parsed text, so that the numbers the command tells are held against
  // a value that does not come from its messages.
  const std::string seed = std::to_string(host::ModelSeed(store.diagrams()[0]));
  const std::string c = Write("c/order.json", kSmall);
  ASSERT_EQ(Run({"layout", c, "-v"}), kExitDone);
  EXPECT_NE(err_.str().find("(seed " + seed + ", "), std::string::npos) << err_.str();
  const std::string report = (dir_ / "report.jsonl").string();
  const std::string d = Write("d/order.json", kSmall);
  ASSERT_EQ(Run({"layout", d, "--report", report}), kExitDone) << err_.str();
  // The report has one JSON line for each document. With one input the whole file parses as one
  // value, which also holds further down only because a new run replaces the report instead of
  // adding to it.
  const nlohmann::json line = nlohmann::json::parse(ReadFile(report));
  EXPECT_EQ(line["diagrams"][0]["seed"].get<uint64_t>(), std::stoull(seed)) << line;
  // File a has been laid out by now, yet its seed must equal that of the original text: the
  // positions a layout writes must not change the seed, or a second layout would start from
  // another one.
  ASSERT_EQ(Run({"check", a, "--json"}), kExitDone);
  EXPECT_EQ(nlohmann::json::parse(out_.str())["diagrams"][0]["seed"].get<uint64_t>(),
            std::stoull(seed));
  ASSERT_EQ(Run({"check", a}), kExitDone);
  EXPECT_NE(out_.str().find("seed " + seed), std::string::npos) << out_.str();

  // --seed random draws one, tells it, and that seed repeats the layout.
  const std::string r = Write("r/order.json", kSmall);
  ASSERT_EQ(Run({"layout", r, "--seed", "random", "--report", report}), kExitDone);
  // The drawn seed is taken from the report, which replaces the one written above.
  const uint64_t drawn =
      nlohmann::json::parse(ReadFile(report))["diagrams"][0]["seed"].get<uint64_t>();
  EXPECT_LE(drawn, host::kLargestModelSeed);
  // The repeat starts from the original text in a new file, so both layouts have the same input
  // and only the way the seed was given differs.
  const std::string again = Write("s/order.json", kSmall);
  ASSERT_EQ(Run({"layout", again, "--seed", std::to_string(drawn)}), kExitDone);
  EXPECT_EQ(ReadFile(again), ReadFile(r));
  EXPECT_EQ(Run({"layout", again, "--seed", "sometimes"}), kExitUsage);
  EXPECT_NE(err_.str().find("or 'random'"), std::string::npos) << err_.str();
}

TEST_F(CommandHabits, CheckModeTellsWhichFilesLayingOutWouldChange) {
  const std::string done = Write("done.json", kSmall);
  ASSERT_EQ(Run({"layout", done}), kExitDone);
  const std::string laid_out = ReadFile(done);
  // A file that needs no change gives success and complete silence, even on standard error.
  EXPECT_EQ(Run({"layout", "--check", done}), kExitDone) << err_.str();
  EXPECT_EQ(err_.str(), "");

  // Moved by hand: the check says so, names the file and writes nothing.
  std::string moved_text = laid_out;
  const size_t at = moved_text.find("\"position\": [");
  ASSERT_NE(at, std::string::npos);
  // The text found is 13 characters long, so the digit lands directly in front of the first
  // coordinate: 136 would become 1136. This relies on the writer putting the number right after
  // the bracket.
  moved_text.insert(at + 13, "1");
  const std::string moved = Write("moved.json", moved_text);
  const std::string fresh = Write("fresh.json", kSmall);
  // The same expectations hold for one file and for a batch on two threads of work, where the
  // unchanged file must not be named either.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"layout", "--check", moved},
        std::vector<std::string>{"layout", "--check", done, moved, fresh, "-j", "2"}}) {
    EXPECT_EQ(Run(args), kExitWouldChange) << err_.str();
    EXPECT_NE(err_.str().find(moved + ": laying out would change it"), std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find(done + ":"), std::string::npos) << err_.str();
    EXPECT_EQ(out_.str(), "");
  }
  // err_ still holds the batch run, the last of the loop. Of its three files, moved and fresh
  // would change and done would not, hence 2 of 3.
  EXPECT_NE(err_.str().find(fresh + ": laying out would change it"), std::string::npos);
  EXPECT_NE(err_.str().find("would change 2 of 3 files"), std::string::npos) << err_.str();
  // The texts are compared with what the test wrote, so a check that rewrote a file would be
  // caught even if the result looked laid out.
  EXPECT_EQ(ReadFile(moved), moved_text);
  EXPECT_EQ(ReadFile(fresh), kSmall);
  EXPECT_EQ(ReadFile(done), laid_out);
  // A diagram with unsaved changes is not laid out without --save-first yes,
  // in a check as in a layout, and the check says so; it asks nothing.
  std::string modified = laid_out;
  // The original text has no "modified" key; the one replaced here comes from the file the command
  // wrote.
  modified.replace(modified.find("\"modified\": false"), 17, "\"modified\": true");
  const std::string unsaved = Write("unsaved.json", modified);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"layout", "--check", unsaved},
        std::vector<std::string>{"layout", "--check", unsaved, done}}) {
    // A terminal with a ready "y" is offered on purpose: if the check did ask, the question would
    // appear in err_ and the lines below would fail.
    Run(args, true, "y\n");
    EXPECT_NE(err_.str().find(unsaved + ": diagram 1 \"Small\": not checked"),
              std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("[y]es"), std::string::npos) << err_.str();
  }
  EXPECT_EQ(ReadFile(unsaved), modified);
  // A check writes nothing, so it takes no output.
  EXPECT_EQ(Run({"layout", "--check", moved, "-o", (dir_ / "x.json").string()}), kExitUsage);
  // The usage error must come before the output is created, so not even an empty file may be left.
  EXPECT_FALSE(fs::exists(dir_ / "x.json"));
}

TEST_F(CommandHabits, FailingRunLeavesEveryOutputAsItWas) {
  const std::string chain = Write("chain.json", LongChain(240));
  const std::string small = Write("small.json", kSmall);
  // Holds text that is no document, so any write to it, even a partial one, shows in the
  // comparison after the loop.
  const std::string kept = Write("kept.json", "old");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      // The layout overflows its 16 bits: neither -o nor a picture is written.
      {{"layout", chain, "--seed", "1", "--literal", "-o", kept}, kExitLayoutFailed},
      {{"layout", chain, "--seed", "1", "--literal", "-o", (dir_ / "new.json").string(),
        "--svg", (dir_ / "new.svg").string()},
       kExitLayoutFailed},
      // Laid out in 32 bits, it does not fit the JSON document: not written.
      {{"layout", chain, "--seed", "1", "-o", kept}, kExitBadDocument},
      // An output's folder is missing: refused before the input is touched.
      {{"layout", small, "--png", (dir_ / "nod" / "x.png").string()}, kExitUsage},
      {{"layout", small, "--svg", (dir_ / "nod" / "x.svg").string()}, kExitUsage},
      {{"layout", small, "-o", (dir_ / "nod" / "x.json").string()}, kExitUsage},
      {{"render", small, "-o", (dir_ / "nod" / "x.svg").string()}, kExitUsage},
  };
  // The cases share their inputs and run one after another. Each must leave them untouched, or the
  // next would start from something else; the comparisons after the loop confirm this for all of
  // them together.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(Run(c.args), c.status) << shown << err_.str();
  }
  // Only the last case's messages are left in err_, those of render with a missing folder.
  EXPECT_NE(err_.str().find("there is no folder"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(kept), "old");
  EXPECT_EQ(ReadFile(small), kSmall);
  EXPECT_EQ(ReadFile(chain), LongChain(240));
  EXPECT_FALSE(fs::exists(dir_ / "new.json"));
  EXPECT_FALSE(fs::exists(dir_ / "new.svg"));
  // A missing folder named for an output is refused, not created. The --out-dir of a batch is
  // different: below, the run makes it itself.
  EXPECT_FALSE(fs::exists(dir_ / "nod"));
  // In a batch, a failed file is not written into --out-dir either.
  EXPECT_EQ(Run({"layout", chain, small, "--seed", "1", "--literal", "--out-dir",
                 (dir_ / "out").string()}),
            kExitLayoutFailed);
  // The failed file decides the exit status of the batch, but the other file is still laid out and
  // written.
  EXPECT_FALSE(fs::exists(dir_ / "out" / "chain.json"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "small.json"));
}

// A file this user may not read is told as unreadable, not as read-only.
TEST_F(CommandHabits, UnreadableInputIsToldAsSuch) {
  // The file loses all its permissions, while the folder is opened to everyone. The other user can
  // then reach the file, and the failure comes from the file alone.
  const std::string input = Write("secret.json", kSmall);
  ::chmod(input.c_str(), 0);
  ::chmod(dir_.c_str(), 0777);
  // As root every file is readable: the run is made as nobody.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Giving up root cannot be undone in this process, so the run is made in a child. The child
  // reports through its exit code: 90 if it could not change user, 91 if the status or message was
  // wrong. It leaves with _exit, which skips exit handlers and the fixture's TearDown, so the
  // folder stays for the parent to remove.
  if (child == 0) {
    // The group is changed first, because after setuid the process would no longer have the right
    // to change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    const int status = Run({"layout", input});
    const std::string said = err_.str();
    const bool right = said.find("cannot read the file: Permission denied") != std::string::npos &&
                       said.find("read-only") == std::string::npos &&
                       said.find("--force") == std::string::npos;
    ::_exit(status == kExitBadDocument && right ? 0 : 91);
  }
  int status = 0;
  // Waiting here also keeps the folder in place until the child is done, since TearDown removes it
  // when the test returns.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CommandHabits, MessagesNameFileAndDiagramInDocumentOrder) {
  const std::string input = Write("three.json", kThree);
  ASSERT_EQ(Run({"layout", input, "-v"}), kExitDone) << err_.str();
  const std::string said = err_.str();
  // Diagrams 1 and 3 hold a single symbol and no flow, so they are warned about, while diagram 2
  // is reported as laid out. Only the two warnings are compared for order.
  const size_t first = said.find("kovdgm: warning: " + input + ": diagram 1 \"Alone\": ");
  const size_t third = said.find("kovdgm: warning: " + input + ": diagram 3 \"Also alone\": ");
  const size_t second = said.find(input + ": diagram 2 \"Pair\": laid out into");
  ASSERT_NE(first, std::string::npos) << said;
  ASSERT_NE(third, std::string::npos) << said;
  ASSERT_NE(second, std::string::npos) << said;
  EXPECT_LT(first, third);
  // Only diagram 2 has something to lay out, so one of the three changes.
  EXPECT_NE(said.find(input + ": 1 of 3 diagrams changed"), std::string::npos) << said;
  // A batch counts the files the layout changed among those laid out.
  const std::string other = Write("other.json", kSmall);
  // The first file was laid out by the run above and the second was not: both are laid out now,
  // but only one changes.
  ASSERT_EQ(Run({"layout", input, other}), kExitDone);
  // The match includes the column spacing and the line break, so a change to the summary's layout
  // has to be made here too.
  EXPECT_NE(err_.str().find("laid out                        2\n"
                            "    changed by the layout         1\n"),
            std::string::npos)
      << err_.str();
  ASSERT_EQ(Run({"layout", input, "-v"}), kExitDone);
  EXPECT_NE(err_.str().find(input + ": 0 of 3 diagrams changed"), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("diagram 2 \"Pair\": laid out already, unchanged"),
            std::string::npos)
      << err_.str();

  // A document with sub-processes is told in its own order, not in the
  // order its diagrams were laid out (innermost first).
  const fs::path nested = testing::OwnCorpus() / "subprocesses-and-boundaries.bpmn";
  // The command writes in place, so it gets a copy and the corpus file stays as it is.
  const std::string copy = Write("nested.bpmn", ReadFile(nested));
  ASSERT_EQ(Run({"layout", copy, "-v"}), kExitDone) << err_.str();
  int last = 0;
  std::istringstream lines(err_.str());
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(": diagram ");
    // Only status lines that start with this file's name and tell of a diagram count. Warnings
    // start differently, and the closing line with the number of changed diagrams has no diagram
    // of its own.
    if (line.rfind("kovdgm: " + copy, 0) != 0 || at == std::string::npos) continue;
    // ": diagram " is ten characters long, and stoi stops at the first character after the number.
    const int number = std::stoi(line.substr(at + 10));
    // Equal numbers are allowed, as one diagram may have several lines; only a step back is wrong.
    EXPECT_GE(number, last) << err_.str();
    last = number;
  }
  // Shows that the loop met a diagram beyond the first. If no line had matched, the order check
  // would have passed without testing anything.
  EXPECT_GT(last, 1) << err_.str();
}

TEST_F(CommandHabits, SaveQuestionStartsLikeEveryOtherMessage) {
  std::string modified = kSmall;
  // The 15 characters of the name entry are put back with the "modified" key behind them, as the
  // text has none of its own.
  modified.replace(modified.find("\"name\": \"Small\""), 15,
                   "\"name\": \"Small\", \"modified\": true");
  const std::string input = Write("d.json", modified);
  ASSERT_EQ(Run({"layout", input}, true, "n\n"), kExitDone);
  // The question is the first thing the run says, so the prefix must stand at position 0.
  EXPECT_EQ(err_.str().rfind("kovdgm: ", 0), 0u) << err_.str();
  EXPECT_NE(err_.str().find("[y]es / [n]o / [c]ancel"), std::string::npos) << err_.str();
}

// Every command takes many files and folders; a folder stands for the
// .bpmn and .json documents in it and below it.
TEST_F(CommandHabits, EveryCommandTakesManyFilesAndFolders) {
  // The folder holds a document at its top, one in a subfolder, one in a folder whose name starts
  // with a dot and a text file. The first two are expected to be found; the others must be passed
  // over.
  const std::string bpmn =
      Write("models/claims.bpmn",
            ReadFile(testing::OwnCorpus() / "subprocesses-and-boundaries.bpmn"));
  const std::string json = Write("models/sub/small.json", kSmall);
  Write("models/.hidden/small.json", kSmall);
  Write("models/notes.txt", "not a document");
  const std::string models = (dir_ / "models").string();
  // Lies outside the models folder, so runs over the folder succeed and this file joins only where
  // it is named.
  const std::string broken = Write("broken.json", "{");

  ASSERT_EQ(Run({"check", models}), kExitDone) << err_.str();
  EXPECT_NE(out_.str().find(bpmn + ": diagram 1 "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find(json + ": diagram 1 \"Small\": "), std::string::npos);
  EXPECT_EQ(out_.str().find(".hidden"), std::string::npos) << out_.str();
  // With several documents, --json gives one JSON value on each line. Comparing the whole list of
  // paths checks the order as well, and that no further file was picked up.
  for (const char* command : {"check", "list"}) {
    ASSERT_EQ(Run({command, models, "--json"}), kExitDone) << command << err_.str();
    std::istringstream lines(out_.str());
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);) {
      paths.push_back(nlohmann::json::parse(line)["path"].get<std::string>());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{bpmn, json})) << command;
  }
  // A broken document among them is told; the others are still done.
  EXPECT_EQ(Run({"check", broken, json}), kExitBadDocument);
  // The broken file comes first on the command line, so the line for the second shows that the run
  // went on after the error.
  EXPECT_NE(err_.str().find("kovdgm: error: " + broken), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find(json + ": diagram 1"), std::string::npos) << out_.str();

  const fs::path pictures = dir_ / "pictures";
  ASSERT_EQ(Run({"render", models, "--out-dir", pictures.string()}), kExitDone) << err_.str();
  EXPECT_NE(ReadFile(pictures / "claims.svg").find("<svg"), std::string::npos);
  EXPECT_NE(ReadFile(pictures / "sub" / "small.svg").find("<svg"), std::string::npos);
  ASSERT_EQ(Run({"render", json, "--out-dir", pictures.string(), "--picture", "png"}),
            kExitDone);
  // A PNG file starts with one byte that is no letter, followed by the letters PNG.
  EXPECT_EQ(ReadFile(pictures / "small.png").substr(1, 3), "PNG");

  // layout in a batch lays out and draws each document named after it.
  const fs::path out = dir_ / "out";
  EXPECT_EQ(Run({"layout", models, broken, "--out-dir", out.string(), "--svg-dir",
                 (out / "svg").string(), "--png-dir", (out / "png").string()}),
            kExitBadDocument);
  // The status tells of the broken file, yet the documents found before it are written, and their
  // pictures follow the same subfolders.
  EXPECT_TRUE(fs::exists(out / "claims.bpmn"));
  EXPECT_TRUE(fs::exists(out / "sub" / "small.json"));
  EXPECT_NE(ReadFile(out / "svg" / "claims.svg").find("<svg"), std::string::npos);
  EXPECT_NE(ReadFile(out / "svg" / "sub" / "small.svg").find("<svg"), std::string::npos);
  EXPECT_EQ(ReadFile(out / "png" / "sub" / "small.png").substr(1, 3), "PNG");
  EXPECT_FALSE(fs::exists(out / "svg" / "broken.svg"));
  EXPECT_EQ(ReadFile(bpmn), ReadFile(testing::OwnCorpus() / "subprocesses-and-boundaries.bpmn"));
  // In place, from the folder: the documents found are laid out where they are.
  ASSERT_EQ(Run({"layout", models, "-q"}), kExitDone) << err_.str();
  // Laying out in place and into --out-dir must give the same bytes for the same document.
  EXPECT_EQ(ReadFile(json), ReadFile(out / "sub" / "small.json"));
  EXPECT_EQ(ReadFile(dir_ / "models" / ".hidden" / "small.json"), kSmall);
}

// Two flows that cross once, as the pictures route them.
constexpr const char* kCrossing = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Cross", "symbols": [
    {"id": 1, "type": 12, "name": "A", "position": [136, 136], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "B", "position": [700, 180], "size": [100, 80]},
    {"id": 3, "type": 6, "name": "C", "position": [200, 700], "size": [100, 80]},
    {"id": 4, "type": 6, "name": "D", "position": [700, 700], "size": [100, 80]},
    {"id": 5, "type": 781, "name": "", "origin": 1, "destination": 4},
    {"id": 6, "type": 781, "name": "", "origin": 2, "destination": 3}]}]})";

// Covers three outcomes: a plain check only reports, --strict turns a figure above its limit into
// a failure, and a limit that is not a valid count is a usage error. One crossing fails against
// the default of 0 and passes with --max-crossings 1, so the limit itself is still allowed.
TEST_F(CommandHabits, StrictCheckTellsWhatFailsAndTakesLimits) {
  const std::string crossing = Write("cross.json", kCrossing);
  // Without its drawing the document has no waypoints to judge. A plain check accepts that, but
  // --strict counts it as a failure of its own.
  const std::string bare = Write(
      "bare.bpmn", testing::WithoutDrawing(
                       ReadFile(testing::OwnCorpus() / "collaboration-lanes.bpmn")));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* told;  // on standard error; "" for nothing
  };
  const std::vector<Case> cases = {
      {{"check", crossing}, kExitDone, ""},
      {{"check", crossing, "--strict"}, kExitFaults,
       "diagram 1 \"Cross\": fails --strict: 1 crossings (at most 0)"},
      {{"check", crossing, "--strict", "--max-crossings", "1"}, kExitDone, ""},
      {{"check", bare}, kExitDone, ""},
      {{"check", bare, "--strict"}, kExitFaults, "fails --strict: not drawn"},
      {{"check", bare, "--strict", "--max-crossings", "-1"}, kExitUsage, "max-crossings"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(Run(c.args), c.status) << shown << err_.str();
    // The empty case needs its own branch: searching for an empty string succeeds in any text, so
    // it would not notice an unwanted message.
    if (*c.told == '\0') {
      EXPECT_EQ(err_.str(), "") << shown;
    } else {
      EXPECT_NE(err_.str().find(c.told), std::string::npos) << shown << err_.str();
    }
  }
  ASSERT_EQ(Run({"check", bare}), kExitDone);
  // The figure is the number of sequence flows in the corpus file, so editing that file means
  // changing it here.
  EXPECT_NE(out_.str().find("not drawn (8 sequence flows without waypoints)"), std::string::npos)
      << out_.str();
  ASSERT_EQ(Run({"check", bare, "--json"}), kExitDone);
  EXPECT_FALSE(nlohmann::json::parse(out_.str())["diagrams"][0]["drawn"].get<bool>());
}

// check --json, list --json and the batch report name a document and a
// diagram alike: "path" and "number".
TEST_F(CommandHabits, OutputsAgreeOnKeyNames) {
  const std::string input = Write("d.json", kSmall);
  const std::string report = (dir_ / "report.jsonl").string();
  // out_ is emptied by each run, so every output is parsed before the next command starts.
  ASSERT_EQ(Run({"check", input, "--json"}), kExitDone);
  const nlohmann::json check = nlohmann::json::parse(out_.str());
  ASSERT_EQ(Run({"list", input, "--json"}), kExitDone);
  const nlohmann::json list = nlohmann::json::parse(out_.str());
  ASSERT_EQ(Run({"layout", input, "--report", report}), kExitDone);
  const nlohmann::json line = nlohmann::json::parse(ReadFile(report));
  for (const nlohmann::json* output : {&check, &list, &line}) {
    EXPECT_EQ((*output)["path"], input) << *output;
    EXPECT_EQ((*output)["diagrams"][0]["number"], 1) << *output;
    // The keys are also checked to be absent, so that an output cannot carry the same thing under
    // two names.
    EXPECT_FALSE(output->contains("document")) << *output;
    EXPECT_FALSE((*output)["diagrams"][0].contains("diagram")) << *output;
  }
}

// Names whose bytes are no UTF-8 reach the JSON outputs replaced, rather
// than ending the program.
TEST_F(CommandHabits, JsonOutputsTakeNamesThatAreNoUtf8) {
  // The bytes 0xff and 0xfe never occur in UTF-8. Each escape is followed by a character that is
  // no hex digit, since a digit there would be read as part of the escape.
  const std::string input = Write(
      "bytes.bpmn",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definitions "
      "xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" id=\"d\" targetNamespace=\"t\">"
      "<process id=\"p\" name=\"bad\xff name\"><startEvent id=\"s\"/><task id=\"t\" "
      "name=\"x\xfe\"/><sequenceFlow id=\"f\" sourceRef=\"s\" targetRef=\"t\"/></process>"
      "</definitions>\n");
  const std::string other = Write("d.json", kSmall);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", input, "--json"},
        std::vector<std::string>{"check", input, other, "--json"},
        std::vector<std::string>{"list", input, "--json"}}) {
    ASSERT_EQ(Run(args), kExitDone) << args[0] << err_.str();
    std::istringstream lines(args.size() == 4 ? out_.str() : "");
    // Four arguments mean the run with two documents, whose output is one JSON value on each line;
    // the other runs give a single value. accept also refuses bytes that are not UTF-8, so it
    // passes only if they were replaced.
    if (args.size() == 4) {
      for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
      }
    } else {
      EXPECT_TRUE(nlohmann::json::accept(out_.str())) << out_.str();
    }
  }
}

// Laying out a laid-out file changes nothing: every corpus file, without its
// drawing and as drawn, laid out twice gives the same bytes.
TEST_F(CommandHabits, LayingOutALaidOutFileChangesNothing) {
  size_t files = 0;
  for (const fs::path& path : testing::CorpusFiles()) {
    const std::string text = ReadFile(path);
    for (const bool drawn : {false, true}) {
      const std::string name = (drawn ? "drawn-" : "bare-") + path.filename().string();
      const std::string input = Write(name, drawn ? text : testing::WithoutDrawing(text));
      const std::string once = (dir_ / ("once-" + name)).string();
      const std::string twice = (dir_ / ("twice-" + name)).string();
      // A corpus file that cannot be laid out is left out here, as this test is only about
      // repeating a layout that worked.
      if (Run({"layout", input, "-q", "-o", once}) != kExitDone) continue;
      ASSERT_EQ(Run({"layout", once, "-q", "-o", twice}), kExitDone) << name << err_.str();
      EXPECT_EQ(ReadFile(once), ReadFile(twice)) << name;
      // The check mode has to agree with the bytes: a file for which a second layout changes
      // nothing must not be reported as one that would change.
      EXPECT_EQ(Run({"layout", "--check", once}), kExitDone) << name << err_.str();
      ++files;
    }
  }
  // Counts layouts, not files, since each corpus file can add two. It keeps the test from passing
  // when the corpus is empty or nearly everything was skipped.
  EXPECT_GT(files, 6u);
}

}  // namespace
}  // namespace kovdgm::cli
