/*
 * Calls the command's entry point inside the test process, with string streams as its console, and
 * checks the exit status, the text of the messages and the files left on disk. A fixture gives the
 * tests a fresh folder, a writer for input documents and a runner that clears the streams first,
 * so assertions after a run see that run's output alone. A few tests skip the runner and hand a
 * made-up layout result to the function that reports problems, where a real run would not easily
 * give that result. Most inputs are built by small functions that return the same text each time,
 * so a document left alone is proved by building it again and comparing bytes.
 */
#include "cli/kovdgm_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/jobs.h"
#include "diagram_generator.h"
#include "document/lay_out_document.h"
#include "scripted_services.h"
#include "cli/messages.h"
#include "command_test_files.h"
#include "json/json_document.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// Two symbols joined by one connection, one of them a start symbol.
constexpr const char* kSmallDiagram = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Small", "modified": %s, "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

// One symbol and no connection, which the command treats as nothing to lay out. The text has no
// placeholder, so it is written and compared as it stands.
constexpr const char* kNoConnection = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Lonely", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]}]}]})";

// Fills the template by replacing its first "%s"; no printf is involved, so other percent signs
// would stay as they are. Without the replacement the text is no JSON. Equal arguments give equal
// bytes, which is what lets a test call this again to check that a file was not touched.
std::string SmallDiagram(bool modified) {
  std::string text = kSmallDiagram;
  text.replace(text.find("%s"), 2, modified ? "true" : "false");
  return text;
}

// Runs share the folder and the streams within one test: a second run sees the files the first one
// left, but its messages replace the first one's. Check err_ before the next run.
class KovdgmCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kovdgm_cli");
  }
  // Removing a file needs write permission on its folder, not on the file, so the read-only files
  // a test leaves behind go too.
  void TearDown() override { fs::remove_all(dir_); }

  // Makes no folders: a name such as "real/d.json" needs its folder created first. Writing to a
  // name that exists replaces its content. The stream is a temporary, closed at the end of its
  // statement, so the content is on disk before the path is returned.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the command once and answers its exit status. `terminal` says whether the console counts
  // as one where questions can be asked, and `typed` is what the user would answer there, line by
  // line. By default no question can be asked.
  int Run(std::vector<std::string> args, bool terminal = false,
          const std::string& typed = "") {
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
  // For tests that call ReportRunProblems themselves. It writes to the same err_ that Run uses,
  // but nothing clears that stream between direct calls, so such a test must do it where it
  // matters. It stands after the streams because it is built from them.
  Console console_{in_, out_, err_, false};
};

TEST_F(KovdgmCommand, HelpAndVersion) {
  EXPECT_EQ(Run({"--help"}), kExitDone);
  EXPECT_NE(out_.str().find("layout"), std::string::npos);
  EXPECT_NE(out_.str().find("render"), std::string::npos);
  EXPECT_NE(out_.str().find("check"), std::string::npos);
  EXPECT_NE(out_.str().find("list"), std::string::npos);
  // Each command is set up only when it is run: its help has its options.
  const std::pair<const char*, const char*> own_options[] = {
      {"layout", "--save-first"}, {"render", "--output"},
      {"check", "--strict"}, {"list", "--json"}};
  // Help is looked for in out_, not err_: asked for, it is the command's result and no error.
  for (const auto& [command, option] : own_options) {
    EXPECT_EQ(Run({command, "--help"}), kExitDone) << command;
    EXPECT_NE(out_.str().find(option), std::string::npos) << command;
  }
  EXPECT_EQ(Run({"--version"}), kExitDone);
  // Compares the whole output, so a new version number has to be entered here as well.
  EXPECT_EQ(out_.str(), "kovdgm 0.1.0\n");
}

// Covers a missing command, an unknown one, a missing document, bad option values and a picture
// without an output. The document is compared only once, after all cases, since none of them may
// write to it.
TEST_F(KovdgmCommand, UsageErrorsGetStatusTwoAndOneMessage) {
  fs::path input = Write("d.json", SmallDiagram(false));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"layout"},
      {"layout", input, "--save-first", "maybe"},
      {"layout", input, "--seed", "abc"},
      {"layout", input, "--format", "pdf"},
      {"render", input},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    EXPECT_EQ(Run(args), kExitUsage) << shown;
    // Asking rfind for a match at position 0 tests for a prefix: the message has to begin with the
    // command's name, not merely contain it.
    EXPECT_EQ(err_.str().rfind("kovdgm", 0), 0u) << shown;
    EXPECT_NE(err_.str().find("--help"), std::string::npos) << shown;
  }
  // err_ still holds the message of the last case, so the render case must stay at the end of the
  // list.
  EXPECT_NE(err_.str().find("render"), std::string::npos);
  EXPECT_EQ(ReadFile(input), SmallDiagram(false));
}

// Each number lies just outside its type or is not written as a plain number. Wrapped to 64 bits,
// -1 would become 18446744073709551615 and 18446744073709551616 would become 0, both usable seeds;
// 2147483648 is one more than a signed 32-bit number holds. " 7" is there because the C library's
// number parsers skip leading spaces.
TEST_F(KovdgmCommand, NumberOptionOutOfRangeIsRefusedInsteadOfWrapped) {
  fs::path input = Write("d.json", SmallDiagram(false));
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"--seed", "-1"}, "-1 is not a seed"},
      {{"--seed", "18446744073709551616"}, "is not a seed"},
      {{"--seed", "99999999999999999999"}, "is not a seed"},
      {{"--seed", " 7"}, "is not a seed"},
      {{"--diagram", "2147483648"}, "is not a diagram number"},
      {{"--diagram", "x"}, "x is not a diagram number"},
  };
  for (const Case& c : cases) {
    // Naming an output that does not exist yet lets the loop show that the refusal came before
    // anything was written.
    std::vector<std::string> args = {"layout", input, "-o", dir_ / "o.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(args), kExitUsage) << c.args[1];
    EXPECT_NE(err_.str().find(c.expected), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "o.json")) << c.args[1];
  }
  // The largest 64-bit value is still a seed: the limit itself is accepted, and one more is
  // refused above.
  EXPECT_EQ(Run({"layout", input, "-o", dir_ / "o.json", "--seed",
                 "18446744073709551615", "--diagram", "1"}),
            kExitDone)
      << err_.str();
}

// The usage status, not the one for a bad document, shows that the unknown word is told without
// d.json being looked for; the test never makes that file.
TEST_F(KovdgmCommand, UnknownCommandIsNamedNotReportedAsMissing) {
  EXPECT_EQ(Run({"lay-out", "d.json"}), kExitUsage);
  EXPECT_NE(err_.str().find("lay-out is not a command"), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("layout, render, check and list"), std::string::npos);
}

TEST_F(KovdgmCommand, OutputNamedForTheOtherFormatIsRefused) {
  fs::path input = Write("d.json", SmallDiagram(false));
  // The input is JSON and the output's name asks for the other format. The command does not
  // convert, so it refuses and says which name to give.
  EXPECT_EQ(Run({"layout", input, "-o", dir_ / "out.bpmn"}), kExitUsage);
  EXPECT_NE(err_.str().find("give the output a .json name"), std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "out.bpmn"));
  // A name that names no format still gets the input's format.
  EXPECT_EQ(Run({"layout", input, "-o", dir_ / "out.txt", "--seed", "1"}),
            kExitDone)
      << err_.str();
  // The parser throws on text that is not a JSON document, so no exception means the format came
  // from the input, not from the name.
  EXPECT_NO_THROW(
      host::ParseJsonDocument(ReadFile(dir_ / "out.txt"), "out.txt"));
}

// Covers the picture landing on the input, on the document output, and both outputs given as "-".
// Each case has at least four arguments, so args[3] can label a failure. Both files are compared
// after every case, since a refusal must leave even an existing output alone.
TEST_F(KovdgmCommand, PictureOverTheDocumentIsRefused) {
  fs::path input = Write("d.json", SmallDiagram(false));
  fs::path output = Write("out.json", "{}");
  const std::vector<std::vector<std::string>> cases = {
      {"render", input, "-o", input},
      {"layout", input, "--svg", input, "--seed", "1"},
      {"layout", input, "-o", output, "--svg", output, "--seed", "1"},
      {"layout", input, "-o", "-", "--svg", "-"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), kExitUsage) << args[3];
    EXPECT_EQ(ReadFile(input), SmallDiagram(false)) << args[3];
    EXPECT_EQ(ReadFile(output), "{}") << args[3];
  }
}

// Two outputs of one run that are one file, also when it is not made yet
// or is named through a link or another folder: refused before any work.
TEST_F(KovdgmCommand, TwoOutputsThatAreOneFileAreRefused) {
  fs::path input = Write("d.json", SmallDiagram(false));
  fs::create_directories(dir_ / "sub");
  // The link's target is relative to the link's own folder and does not exist yet. Two names for a
  // file still to be made cannot be matched by comparing existing files, so the paths themselves
  // have to be resolved.
  fs::create_symlink("new.json", dir_ / "link.json");
  fs::create_symlink(input, dir_ / "input-link.json");
  const std::string fresh = (dir_ / "new.json").string();
  const std::vector<std::vector<std::string>> cases = {
      {"layout", input, "-o", fresh, "--svg", fresh},
      {"layout", input, "-o", fresh, "--svg", (dir_ / "link.json").string()},
      {"layout", input, "-o", fresh, "--svg", (dir_ / "sub" / ".." / "new.json").string()},
      {"layout", input, "--svg", (dir_ / "input-link.json").string()},
      {"render", input, "-o", (dir_ / "input-link.json").string()},
  };
  for (const auto& args : cases) {
    // The index only picks a label and keeps within the list: with six arguments it is 5, the
    // picture's path; with four it is 5 % 4 = 1, the input.
    EXPECT_EQ(Run(args), kExitUsage) << args[5 % args.size()];
    EXPECT_NE(err_.str().find("a file of its own"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(fresh)) << args[5 % args.size()];
    EXPECT_EQ(ReadFile(input), SmallDiagram(false));
  }
  // Looks at the last case, render onto a link to the input, whose message must say that the other
  // file is the input document. Keep that case last.
  EXPECT_NE(err_.str().find("input document"), std::string::npos) << err_.str();
  // Distinct files, and a null device taking both, are fine.
  EXPECT_EQ(Run({"layout", input, "-o", fresh, "--svg", (dir_ / "new.svg").string(),
                 "--seed", "1"}),
            kExitDone)
      << err_.str();
  // A null device of the test's own where the system lets us make one.
  std::string null_device = (dir_ / "null").string();
  // Making a device takes privileges, so without them the test falls back on the system's own.
  // With a node in the test's folder, a command that replaced the device by a plain file would
  // harm only that node.
  if (::mknod(null_device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    null_device = "/dev/null";
  }
  EXPECT_EQ(Run({"layout", input, "-o", null_device, "--svg", null_device}),
            kExitDone)
      << err_.str();
  // A save that renames a finished file over its target would leave an ordinary file here. The
  // device must be written to and stay a device.
  EXPECT_TRUE(fs::is_character_file(null_device));
}

// Goes through both kinds of output, a document laid out in place and a picture, first without
// --force and then with it. The refused runs must come first, because the forced ones change the
// files.
TEST_F(KovdgmCommand, ReadOnlyDocumentNeedsForceAndStaysReadOnly) {
  fs::path input = Write("d.json", SmallDiagram(false));
  fs::permissions(input, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(Run({"layout", input, "--seed", "1"}), kExitBadDocument);
  EXPECT_NE(err_.str().find(input.string() + ": the file is read-only"),
            std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("give --force"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(input), SmallDiagram(false));
  fs::path picture = Write("d.svg", "old picture");
  fs::permissions(picture, fs::perms::owner_read);
  // The input is read-only here as well, but render only reads it; the refusal is about the
  // picture.
  EXPECT_EQ(Run({"render", input, "-o", picture}), kExitBadDocument);
  EXPECT_EQ(ReadFile(picture), "old picture");

  EXPECT_EQ(Run({"layout", input, "--seed", "1", "--force"}), kExitDone)
      << err_.str();
  EXPECT_NE(ReadFile(input), SmallDiagram(false));
  // The mask leaves the nine read, write and execute bits. They must equal those set above, so a
  // forced save may not leave the document writable or lose the group's right to read.
  EXPECT_EQ(fs::status(input).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(Run({"render", input, "-o", picture, "--force"}), kExitDone);
  EXPECT_NE(ReadFile(picture).find("<svg"), std::string::npos);
}

// The document has three names: its own, a symbolic link and a hard link. A save that renamed a
// new file over the name given would turn the symbolic link into a file, or part the document from
// also.json, leaving old content there and a link count of 1.
TEST_F(KovdgmCommand, LayoutInPlaceThroughALinkLaysOutTheDocumentItself) {
  fs::create_directories(dir_ / "real");
  fs::path document = Write("real/d.json", SmallDiagram(false));
  fs::create_symlink("real/d.json", dir_ / "d.json");
  fs::create_hard_link(document, dir_ / "also.json");
  EXPECT_EQ(Run({"layout", (dir_ / "d.json").string(), "--seed", "1"}), kExitDone)
      << err_.str();
  EXPECT_TRUE(fs::is_symlink(dir_ / "d.json"));
  EXPECT_NE(ReadFile(document), SmallDiagram(false));
  EXPECT_EQ(ReadFile(dir_ / "also.json"), ReadFile(document));
  EXPECT_EQ(fs::hard_link_count(document), 2u);
}

// The refusals are put into the result by hand. An untouched result reports nothing and counts as
// done; refused writes alone are enough to turn the status into a failed layout.
TEST_F(KovdgmCommand, RefusedWritesAreAWarningNamingTheSymbolsAndStatusOne) {
  host::DiagramLayout run;
  run.diagram = 4;
  const std::string place = DiagramPlace("d.json", 4, "Four");
  EXPECT_EQ(ReportRunProblems(run, place, 1, console_), kExitDone);
  EXPECT_EQ(err_.str(), "");
  // Three writes to two symbols: the message counts writes, yet names symbol 12 once with both its
  // properties, then 30 with its own.
  run.result.refused_writes = {{12, kPropertyPosition, "100 200", 1},
                               {12, kPropertyNameLabel, "90 230", 1},
                               {30, kPropertySize, "300 80", 2}};
  EXPECT_EQ(ReportRunProblems(run, place, 1, console_), kExitLayoutFailed);
  EXPECT_EQ(err_.str(),
            "kovdgm: warning: d.json: diagram 4 \"Four\": not laid out as planned: "
            "the host refused 3 writes, to symbols 12 (position, name label), "
            "30 (size)\n");
}


// The diagram has unsaved changes, so the question of saving first arises and the option answers
// it. Declining is the user's choice and no failure, hence status done and a file that still says
// it is modified.
TEST_F(KovdgmCommand, AnswerNoGivenInAdvanceIsNamedInTheMessage) {
  fs::path input = Write("d.json", SmallDiagram(true));
  EXPECT_EQ(Run({"layout", input, "--save-first", "no"}), kExitDone);
  EXPECT_NE(err_.str().find("--save-first no declined"), std::string::npos)
      << err_.str();
  EXPECT_EQ(ReadFile(input), SmallDiagram(true));
}

TEST_F(KovdgmCommand, DiagramThatDoesNotExistIsNamed) {
  fs::path input = Write("d.json", SmallDiagram(false));
  // 7 is a well-formed number, so it can be refused only once the document has been read; it still
  // counts as a usage error, not as a bad document.
  EXPECT_EQ(Run({"layout", input, "--diagram", "7"}), kExitUsage);
  EXPECT_NE(err_.str().find("--diagram 7"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("it has 1"), std::string::npos) << err_.str();
}

// Three ways to fail before any layout: text that breaks off, a file that is not there, and a name
// that tells no format. The first must also point to a line, so that the user can find the place.
TEST_F(KovdgmCommand, UnreadableDocumentsGetStatusThreeAndStayUnchanged) {
  fs::path broken = Write("broken.json", "{\"kovdgm\": 1,\n  \"diagrams\": [\n");
  EXPECT_EQ(Run({"layout", broken}), kExitBadDocument);
  EXPECT_NE(err_.str().find("broken.json"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("line"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(broken), "{\"kovdgm\": 1,\n  \"diagrams\": [\n");

  EXPECT_EQ(Run({"layout", (dir_ / "missing.json").string()}), kExitBadDocument);
  EXPECT_NE(err_.str().find("missing.json"), std::string::npos) << err_.str();

  // The content is good JSON, but the format is taken from the name or from --format, not guessed
  // from the content.
  fs::path unknown = Write("d.txt", SmallDiagram(false));
  EXPECT_EQ(Run({"layout", unknown}), kExitBadDocument);
  EXPECT_NE(err_.str().find("--format"), std::string::npos) << err_.str();
}

// Having no connection is not an error: the user gets a warning and status done, and the file is
// not even written again in the command's own formatting.
TEST_F(KovdgmCommand, NothingToLayOutWarnsAndLeavesTheFile) {
  fs::path input = Write("lonely.json", kNoConnection);
  EXPECT_EQ(Run({"layout", input}), kExitDone);
  EXPECT_NE(err_.str().find("warning: "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("nothing to lay out"), std::string::npos);
  EXPECT_EQ(ReadFile(input), kNoConnection);
}

// With no terminal and no --save-first there is nobody to ask. The command cancels instead of
// assuming an answer, and the message names the option that would give one.
TEST_F(KovdgmCommand, ModifiedDiagramWithoutTerminalIsCancelledAndSaysHow) {
  fs::path input = Write("d.json", SmallDiagram(true));
  EXPECT_EQ(Run({"layout", input}), kExitDone);
  EXPECT_NE(err_.str().find("--save-first yes"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(input), SmallDiagram(true));
}

TEST_F(KovdgmCommand, SaveQuestionAnsweredOnTheTerminal) {
  fs::path input = Write("d.json", SmallDiagram(true));
  EXPECT_EQ(Run({"layout", input}, true, "n\n"), kExitDone);
  EXPECT_NE(err_.str().find("[y]es"), std::string::npos);
  EXPECT_NE(err_.str().find("answer was No"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(input), SmallDiagram(true));

  // "maybe" is no answer, so the question is put again and the second line, "y", is taken.
  EXPECT_EQ(Run({"layout", input, "--seed", "1"}, true, "maybe\ny\n"), kExitDone);
  EXPECT_NE(err_.str().find("laid out"), std::string::npos) << err_.str();
  host::DiagramStore saved = host::LoadJsonDocument(input);
  // The yes saved the diagram, and the layout was then written, so the file no longer says it is
  // modified.
  EXPECT_FALSE(saved.diagrams()[0].modified);
}

// Two copies under different names show that the result depends on content and seed alone. Both
// are modified, so --save-first yes is needed for the layout to go ahead without a terminal.
TEST_F(KovdgmCommand, LayoutInPlaceIsRepeatableWithASeed) {
  fs::path first = Write("a.json", SmallDiagram(true));
  fs::path second = Write("b.json", SmallDiagram(true));
  EXPECT_EQ(Run({"layout", first, "--seed", "7", "--save-first", "yes"}), kExitDone)
      << err_.str();
  EXPECT_EQ(Run({"layout", second, "--seed", "7", "--save-first", "yes"}), kExitDone)
      << err_.str();
  EXPECT_EQ(ReadFile(first), ReadFile(second));
  host::DiagramStore laid_out = host::LoadJsonDocument(first);
  const host::Symbol* start = laid_out.diagrams()[0].FindSymbol(1);
  const host::Symbol* work = laid_out.diagrams()[0].FindSymbol(2);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(work, nullptr);
  // Before the layout the start symbol stood to the right, at 700 against 300, so this holds only
  // if the layout moved the symbols.
  EXPECT_LT(start->position[0], work->position[0]);  // the thread reads left to right
}

TEST_F(KovdgmCommand, LiteralLaysOutAsTheStepsAloneAndTheDefaultRefines) {
  testing::GeneratorOptions options;
  options.seed = 3;
  options.symbols = 60;
  options.lanes_per_pool = 3;
  const host::DiagramStore store = testing::GenerateDiagram(options);
  fs::path input = Write("g.json", host::WriteJsonDocument(store));
  ASSERT_EQ(Run({"layout", input, "-o", dir_ / "literal.json", "--seed", "5", "--literal"}),
            kExitDone)
      << err_.str();
  ASSERT_EQ(Run({"layout", input, "-o", dir_ / "refined.json", "--seed", "5"}), kExitDone)
      << err_.str();
  // Filled in the order of the loop: expected[0] is the literal layout, expected[1] the refined
  // one. Both use seed 5 like the runs above; another seed here could give another layout.
  std::vector<host::DiagramStore> expected;
  for (bool literal : {true, false}) {
    host::LayoutSettings settings{{}, 5};
    settings.literal = literal;
    testing::ScriptedMessageBox box;
    expected.push_back(host::LayOutDocument(store, settings, box).laid_out);
  }
  // Guards the test itself: if both layouts were equal, the comparisons below would pass even with
  // --literal ignored. Should this fail, choose another generated diagram.
  ASSERT_NE(expected[0], expected[1]) << "the refinement changes nothing here";
  EXPECT_EQ(ReadFile(dir_ / "literal.json"), host::WriteJsonDocument(expected[0]));
  EXPECT_EQ(ReadFile(dir_ / "refined.json"), host::WriteJsonDocument(expected[1]));
}

TEST_F(KovdgmCommand, OutputElsewhereLeavesTheInputAndDrawsThePicture) {
  fs::path input = Write("d.json", SmallDiagram(false));
  fs::path output = dir_ / "out.json";
  fs::path picture = dir_ / "out.svg";
  EXPECT_EQ(Run({"layout", input, "-o", output, "--svg", picture, "--seed", "1"}),
            kExitDone)
      << err_.str();
  EXPECT_EQ(ReadFile(input), SmallDiagram(false));
  EXPECT_NO_THROW(host::LoadJsonDocument(output.string()));
  EXPECT_NE(ReadFile(picture).find("<svg"), std::string::npos);

  // Render reads what layout wrote, so the written document is shown to work as an input too.
  EXPECT_EQ(Run({"render", output, "-o", dir_ / "again.svg"}), kExitDone);
  EXPECT_NE(ReadFile(dir_ / "again.svg").find("<svg"), std::string::npos);
}

TEST_F(KovdgmCommand, UnwritableOutputFailsClearlyAndKeepsTheInput) {
  fs::path input = Write("d.json", SmallDiagram(false));
  // A folder under the output's name cannot be written as a file by any user, unlike a file
  // without write permission, which root could still write.
  fs::create_directories(dir_ / "taken.json");
  EXPECT_EQ(Run({"layout", input, "-o", dir_ / "taken.json", "--seed", "1"}),
            kExitBadDocument);
  EXPECT_NE(err_.str().find("taken.json"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(input), SmallDiagram(false));
}

// One pool holding a chain of `length` tasks from a start symbol: each
// column is 200 wide, so 170 of them pass the 16-bit width of a pool, which
// --literal keeps to; closed up, the refined layout gives each about 150,
// so that it takes 240 to pass it.
std::string LongChainInAPool(int length, bool modified) {
  std::string symbols =
      R"({"id": 1, "type": 779, "name": "P", "position": [2000, 400], "size": [2000, 400]},
         {"id": 2, "type": 12, "name": "S", "position": [100, 200], "size": [36, 36]})";
  // Tasks get ids from 10 and connections from 1000, so ids stay distinct up to 990 tasks. For i =
  // 0 the connection 1000 goes from the start symbol 2 to task 10; for i = 1 connection 1001 goes
  // from 10 to 11. All tasks begin at one position, leaving the layout to spread them out.
  for (int i = 0; i < length; ++i) {
    int id = 10 + i;
    symbols += R"(, {"id": )" + std::to_string(id) +
               R"(, "type": 6, "name": "T", "position": [300, 200], "size": [100, 80]})";
    symbols += R"(, {"id": )" + std::to_string(1000 + i) +
               R"(, "type": 781, "origin": )" + std::to_string(i == 0 ? 2 : id - 1) +
               R"(, "destination": )" + std::to_string(id) + "}";
  }
  return std::string(R"({"kovdgm": 1, "diagrams": [{"number": 1, "modified": )") +
         (modified ? "true" : "false") + R"(, "symbols": [)" + symbols + "]}]}";
}

TEST_F(KovdgmCommand, FailedLayoutKeepsWhatWasSavedAndSaysSo) {
  // 170 columns of 200 make 34000, more than the 32767 a signed 16-bit number holds.
  fs::path input = Write("long.json", LongChainInAPool(170, true));
  EXPECT_EQ(Run({"layout", input, "--seed", "1", "--literal", "--save-first", "yes"}),
            kExitLayoutFailed);
  EXPECT_NE(err_.str().find("failed (overflow)"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("what it saved is in"), std::string::npos) << err_.str();
  // The save before the layout is all that was saved: the diagram as it was,
  // no longer modified.
  host::DiagramStore saved = host::LoadJsonDocument(input);
  // Compared as parsed documents, not as text, because the save writes the file anew in its own
  // formatting.
  host::DiagramStore original =
      host::ParseJsonDocument(LongChainInAPool(170, false), "original");
  EXPECT_EQ(saved, original);

  // The same chain without unsaved changes: nothing is saved before the failure, so the message
  // must not speak of a save and the file keeps its bytes.
  fs::path untouched = Write("long2.json", LongChainInAPool(170, false));
  EXPECT_EQ(Run({"layout", untouched, "--seed", "1", "--literal"}), kExitLayoutFailed);
  EXPECT_EQ(err_.str().find("what it saved"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(untouched), LongChainInAPool(170, false));
}

// An overflow of one try points to --tries where another seed may fit: the
// run drew random numbers. A long chain draws none (it has one walk), so
// no seed can help it; once tries were made, nothing points there again.
TEST_F(KovdgmCommand, OverflowPointsToTriesOnlyWhereASeedCanHelp) {
  fs::path input = Write("long.json", LongChainInAPool(170, false));
  EXPECT_EQ(Run({"layout", input, "--seed", "1", "--literal"}), kExitLayoutFailed);
  EXPECT_NE(err_.str().find("failed (overflow)"), std::string::npos) << err_.str();
  EXPECT_EQ(err_.str().find("--tries"), std::string::npos) << err_.str();
  err_.str("");
  EXPECT_EQ(Run({"layout", input, "--seed", "1", "--literal", "--tries", "2"}),
            kExitLayoutFailed);
  EXPECT_NE(err_.str().find("failed (overflow)"), std::string::npos) << err_.str();
  EXPECT_EQ(err_.str().find("--tries 8"), std::string::npos) << err_.str();

  // A result made by hand: an overflow in a run that did draw random numbers, which the chain
  // above cannot give.
  host::DiagramLayout walked;
  walked.diagram = 1;
  walked.result = RunResult{false, ErrorCode::kOverflow, "overflow: grid columns", {}};
  walked.random_draws = 40;
  for (int tries : {1, 2}) {
    // ReportRunProblems adds to the stream, so without this the hint from the first pass would
    // still be found in the second.
    err_.str("");
    EXPECT_EQ(ReportRunProblems(walked, "d.json", tries, console_), kExitLayoutFailed);
    // The hint must be there with one try and absent with two; one comparison checks both. The
    // line break in the text makes the hint end its line.
    EXPECT_EQ(err_.str().find("--tries 8 keeps the best of eight that fit\n") !=
                  std::string::npos,
              tries == 1)
        << err_.str();
  }
}

}  // namespace
}  // namespace kovdgm::cli

namespace kovdgm::cli {
namespace {

// The layout's error is told before the document is saved: a save that
// takes long, or fails, does not hold it back or hide it.
TEST_F(KovdgmCommand, LayoutErrorIsToldBeforeTheSave) {
  // Saved first, then failed: what the run saved is written, after the
  // error was told.
  fs::path input = Write("long.json", LongChainInAPool(170, true));
  EXPECT_EQ(Run({"layout", input, "--seed", "1", "--literal", "--save-first", "yes", "-o",
                 (dir_ / "out.json").string()}),
            kExitLayoutFailed);
  // Everything goes to one stream, so a place further on in the text means told later. The input
  // is called long.json, so its name cannot be taken for the output's.
  size_t failed = err_.str().find("failed (overflow)");
  size_t save = err_.str().find("out.json");
  EXPECT_NE(failed, std::string::npos) << err_.str();
  EXPECT_LT(failed, save) << err_.str();
}

// By default the chain is laid out in 32 bits; its JSON document cannot hold
// the result, which the command says naming the place, and leaves the file.
TEST_F(KovdgmCommand, WideLayoutBeyondTheJsonDocumentIsRefusedAndTheFileKept) {
  // At about 150 a column, 240 of them come to some 36000, past the 32767 of the document's 16-bit
  // numbers.
  fs::path input = Write("long.json", LongChainInAPool(240, false));
  // The layout itself succeeds, so this is the status for a document that cannot be written, and
  // the message must not speak of a failed layout.
  EXPECT_EQ(Run({"layout", input, "--seed", "1"}), kExitBadDocument);
  // The pool is too wide on both counts; the first key in the symbol's
  // order is told, whatever compiler built the command.
  EXPECT_NE(err_.str().find("diagram 1, symbol 1 (id 1), key \"position\": ["), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("is outside the JSON document's 16-bit range"), std::string::npos)
      << err_.str();
  EXPECT_EQ(err_.str().find("failed (overflow)"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(input), LongChainInAPool(240, false));
}

TEST_F(KovdgmCommand, UnwritablePictureStillReportsTheWrittenDocument) {
  // A picture whose folder is there but that cannot be made (it is a
  // folder): the document is written and told before the picture fails.
  fs::path input = Write("d.json", SmallDiagram(false));
  fs::path output = dir_ / "out.json";
  fs::create_directories(dir_ / "d.svg");
  EXPECT_EQ(Run({"layout", input, "-o", output, "--seed", "1", "--svg",
                 (dir_ / "d.svg").string()}),
            kExitBadDocument);
  EXPECT_NE(err_.str().find("diagram 1 \"Small\": laid out into"), std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("d.svg"), std::string::npos) << err_.str();
  // Reading the document back shows that it was written whole, although the run as a whole failed.
  EXPECT_NO_THROW(host::LoadJsonDocument(output.string()));
}

}  // namespace
}  // namespace kovdgm::cli

namespace kovdgm::cli {
namespace {

// kSmallDiagram's diagram twice, as numbers 1 and 2 with ids of their own.
std::string TwoSmallDiagrams() {
  return R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "One", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]},
  {"number": 2, "name": "Two", "symbols": [
    {"id": 11, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 12, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 13, "type": 781, "name": "", "origin": 11, "destination": 12}]}]})";
}

// Each case compares every diagram with its state before the run, so it shows both that the wanted
// ones changed and that the others did not.
TEST_F(KovdgmCommand, LayoutTakesEveryDiagramUnlessOneIsNamed) {
  fs::path input = Write("two.json", TwoSmallDiagrams());
  host::DiagramStore before = host::LoadJsonDocument(input.string());
  struct Case {
    std::vector<std::string> extra;
    std::vector<int32_t> laid_out;
  };
  for (const Case& c : std::vector<Case>{{{}, {1, 2}}, {{"--diagram", "2"}, {2}}}) {
    fs::path output = dir_ / "out.json";
    std::vector<std::string> args = {"layout", input, "-o", output, "--seed", "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Run(args), kExitDone) << err_.str();
    host::DiagramStore after = host::LoadJsonDocument(output.string());
    for (int32_t number : {1, 2}) {
      bool wanted = std::find(c.laid_out.begin(), c.laid_out.end(), number) !=
                    c.laid_out.end();
      // Both checks are equalities with `wanted`: a diagram that was not asked for must be
      // unchanged and must not be reported as laid out. With --diagram 2 that is diagram 1.
      EXPECT_EQ(*after.FindDiagram(number) != *before.FindDiagram(number), wanted)
          << "diagram " << number;
      EXPECT_EQ(err_.str().find("diagram " + std::to_string(number) + " \"" +
                                (number == 1 ? "One" : "Two") + "\": laid out into") !=
                    std::string::npos,
                wanted)
          << err_.str();
    }
  }
}

}  // namespace
}  // namespace kovdgm::cli

namespace kovdgm::cli {
namespace {

// The file of the report: a DI prefix that is no name. Read, it would have
// been written back with <.i:waypoint> elements, over the user's document.
// Prefixes are names by the whole of XML's name rules, their first
// character and the rest: U+00B7 and U+0300 may follow in a name, never
// start one. A prefix that is a name, in any script, is laid out.
TEST_F(KovdgmCommand, PrefixThatIsNoNameIsRefusedAndTheDocumentKept) {
  struct Case {
    std::string prefix;
    bool is_name;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xB7a" in
  // one piece would be read as a single number, not as the byte B7 and the letter a.
  const std::vector<Case> cases = {
      {".i", false},
      {"\xC2\xB7" "a", false},              // U+00B7 first
      {"\xCC\x80" "a", false},              // U+0300 first
      {"\xFF" "a", false},                   // no UTF-8
      {"a\xC0\xAF", false},                 // an overlong '/'
      {"\xC3\xA9" "a\xC2\xB7", true},      // U+00E9 first, U+00B7 after
      {"a\xCC\x80", true},                  // U+0300 after
      {"di", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // The document declares the prefix but has no diagram part, so the waypoints that show up
    // later are written by the layout, under this prefix.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC"
    xmlns:)" + c.prefix + R"(="http://www.omg.org/spec/DD/20100524/DI" id="D">
  <bpmn:process id="P"><bpmn:startEvent id="S" /><bpmn:task id="T" />
    <bpmn:sequenceFlow id="F" sourceRef="S" targetRef="T" /></bpmn:process>
</bpmn:definitions>
)";
    fs::path input = Write("prefix.bpmn", text);
    if (c.is_name) {
      EXPECT_EQ(Run({"layout", input.string(), "--seed", "1"}), kExitDone) << err_.str();
      EXPECT_NE(ReadFile(input).find("<" + c.prefix + ":waypoint"), std::string::npos);
      continue;
    }
    EXPECT_EQ(Run({"layout", input.string(), "--seed", "1"}), kExitBadDocument);
    EXPECT_NE(err_.str().find("line 2, <bpmn:definitions id=\"D\">: namespace prefix \""),
              std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("is not a name"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadFile(input), text);
    EXPECT_EQ(err_.str().find("laid out"), std::string::npos) << err_.str();
  }
}

TEST_F(KovdgmCommand, BytesOfTheDocumentReachTheTerminalEscaped) {
  // A key that is a terminal control (the reader names unknown keys), and
  // a byte that is no UTF-8 (the parser quotes what it read).
  for (const std::string key : {"\xC2\x9B" "2J", "\xFF"}) {
    fs::path input = Write("bytes.json", "{\"kovdgm\": 1, \"diagrams\": [{\"number\": 1, "
                                         "\"name\": \"x\", \"symbols\": [], \"" + key + "\": 1}]}");
    EXPECT_EQ(Run({"layout", input.string(), "--seed", "1"}), kExitBadDocument);
    const std::string shown = err_.str();
    EXPECT_NE(shown.find(key[0] == '\xFF' ? "\\xFF" : "\\xC2\\x9B2J"), std::string::npos) << shown;
    // Beyond line breaks, only printable ASCII from 0x20 to 0x7E may pass. The bytes are taken as
    // unsigned so that 0x80 and above are compared as large values whether or not char has a sign.
    for (unsigned char c : shown) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << shown;
  }
}

}  // namespace
}  // namespace kovdgm::cli
