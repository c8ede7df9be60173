// The command on many files, list, pictures by name, and the messages and
// exit statuses scripts rely on.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/kovdgm_command.h"
#include "command_test_files.h"
#include "process_generator.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// The tests run the whole command in process through RunKovdgm, with string streams in place of
// the console and a folder of their own for documents. Each test writes its inputs, calls Run, and
// then checks the exit status, the captured text and the files left on disk. Run empties both
// captured streams first, so checks on them concern the latest run only. This small document is
// the usual valid input; it is also compared byte for byte to tell whether a file was rewritten.
constexpr const char* kSmall = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Small", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

// A final newline adds no extra entry, so "a\n" gives one line, while blank lines in between are
// kept as empty strings. Counts of printed lines rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Holds the folder and streams of one test. GoogleTest builds a new fixture for each test, so
// nothing captured carries over, and TearDown removes the folder with all that the command wrote
// there.
class CommandOnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kovdgm_batch");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Creates the parent folders too, so names such as "sub/a.json" work.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a run can read it. Binary mode keeps the bytes equal to the text for later
    // comparison.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Returns the exit status. Arguments start with the command's name, without a program name, and
  // standard input is an empty stream.
  int Run(std::vector<std::string> args, bool terminal = false) {
    out_.str("");
    err_.str("");
    Console console{in_, out_, err_, false, terminal};
    return RunKovdgm(args, console);
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// The summary row of `label`: its count, or -1 when it is missing.
int SummaryCount(const std::string& summary, const std::string& label) {
  // Takes the first line that starts with the label, after any indent, and has only a number
  // behind it. For "  laid out  199" and "laid out" the rest is "  199", which gives 199.
  for (const std::string& line : Lines(summary)) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, label.size(), label) != 0) continue;
    const std::string rest = line.substr(at + label.size());
    // A label with nothing behind it is passed over, since stoi would throw on blanks.
    if (rest.find_first_not_of(' ') == std::string::npos) continue;
    // Skips ordinary messages that happen to begin with the label's words.
    if (rest.find_first_not_of(" 0123456789") != std::string::npos) continue;
    return std::stoi(rest);
  }
  return -1;
}

TEST_F(CommandOnFiles, TwoHundredFilesWithOneBrokenAreAllReportedAndTheRestLaidOut) {
  std::vector<std::string> args = {"layout"};
  for (int i = 0; i < 200; ++i) {
    const std::string name = "in/process-" + std::to_string(1000 + i) + ".bpmn";
    // One file in the middle is broken, so files both before and after it must still be laid out.
    // Index 117 gives the name process-1117.bpmn.
    if (i == 117) {
      args.push_back(Write(name, "<bpmn:definitions xmlns:bpmn=\"x\">\n<oops").string());
      continue;
    }
    testing::ProcessOptions options;
    // Each file gets its own seed from 1 up, and the sizes vary with it: 8 to 19 activities and 0
    // to 2 lanes.
    options.seed = static_cast<uint64_t>(i + 1);
    options.activities = 8 + i % 12;
    options.lanes = i % 3;
    args.push_back(Write(name, testing::GenerateProcess(options).bpmn).string());
  }
  const fs::path report = dir_ / "report.jsonl";
  const std::vector<std::string> tail = {"-j", "8", "--out-dir", (dir_ / "out").string(),
                                         "--report", report.string(), "--seed", "3"};
  args.insert(args.end(), tail.begin(), tail.end());
  // A single bad document sets the exit status even though the other 199 succeed.
  EXPECT_EQ(Run(args), kExitBadDocument);

  // Without a terminal: the one failure, then the summary, all on standard
  // error; nothing on standard output.
  EXPECT_EQ(out_.str(), "");
  const std::vector<std::string> errors = Lines(err_.str());
  // Stops the test here if nothing was printed, as the next line reads the first entry.
  ASSERT_GE(errors.size(), 1u) << err_.str();
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(errors[0].rfind("kovdgm: error: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("process-1117.bpmn"), std::string::npos) << errors[0];
  EXPECT_EQ(SummaryCount(err_.str(), "laid out"), 199) << err_.str();
  // The broken file is counted twice in the summary, once as failed and once under its reason,
  // while the total stays 200.
  EXPECT_EQ(SummaryCount(err_.str(), "failed"), 1) << err_.str();
  EXPECT_EQ(SummaryCount(err_.str(), "malformed document"), 1) << err_.str();
  EXPECT_EQ(SummaryCount(err_.str(), "total"), 200) << err_.str();
  EXPECT_NE(err_.str().find("8 at a time"), std::string::npos) << err_.str();

  // One report line per file, in the order given, each a JSON object.
  const std::vector<std::string> lines = Lines(ReadFile(report));
  ASSERT_EQ(lines.size(), 200u);
  std::set<std::string> statuses;
  for (size_t i = 0; i < lines.size(); ++i) {
    nlohmann::json line = nlohmann::json::parse(lines[i]);
    // args[0] is the command, so file i is args[i + 1]. With eight jobs files may finish in
    // another order, and the report must still follow the arguments.
    EXPECT_EQ(line["path"], args[i + 1]);
    EXPECT_GE(line["seconds"].get<double>(), 0.0);
    if (i == 117) {
      EXPECT_EQ(line["status"], "failed");
      EXPECT_EQ(line["reason"], "malformed document");
      EXPECT_NE(line["message"].get<std::string>().find("line 2"), std::string::npos)
          << line["message"];
      // A failed file has a null output in the report and leaves no file in the output folder.
      EXPECT_TRUE(line["output"].is_null());
      EXPECT_FALSE(fs::exists(dir_ / "out" / "process-1117.bpmn"));
      continue;
    }
    EXPECT_EQ(line["status"], "laid-out") << lines[i];
    ASSERT_FALSE(line["diagrams"].empty());
    EXPECT_EQ(line["diagrams"][0]["status"], "laid-out");
    // The report carries the figures of check for each laid-out diagram.
    EXPECT_TRUE(line["diagrams"][0]["quality"].contains("crossings")) << lines[i];
    // The result goes straight into the output folder, without the "in" folder of its source.
    const fs::path output = line["output"].get<std::string>();
    EXPECT_EQ(output.parent_path(), dir_ / "out");
    EXPECT_NE(ReadFile(output).find("BPMNShape"), std::string::npos) << output;
  }
}

TEST_F(CommandOnFiles, BatchOutcomesAreCountedByKindAndInputsStayWithoutOutDir) {
  const std::string modified = [] {
    std::string text = kSmall;
    // The 15 characters replaced are exactly the diagram's name entry, "name": "Small". The added
    // flag marks the diagram as having unsaved changes.
    text.replace(text.find("\"name\": \"Small\""), 15,
                 "\"name\": \"Small\", \"modified\": true");
    return text;
  }();
  const fs::path fine = Write("fine.json", kSmall);
  const fs::path unsaved = Write("unsaved.json", modified);
  // A lone start event with no connection leaves nothing to lay out. The diagram has no name
  // either, hence the empty quotes expected in the verbose output.
  const fs::path lonely = Write("lonely.json", R"({"kovdgm": 1, "diagrams": [
    {"number": 1, "symbols": [
      {"id": 1, "type": 12, "name": "S", "position": [50, 50], "size": [36, 36]}]}]})");
  const fs::path missing = dir_ / "missing.json";
  // Four inputs with four different outcomes, so each summary row must count exactly 1. The file
  // that does not exist decides the exit status.
  EXPECT_EQ(Run({"layout", fine, unsaved, lonely, missing, "--seed", "1", "-v"}),
            kExitBadDocument);
  EXPECT_EQ(SummaryCount(err_.str(), "laid out"), 1) << err_.str();
  EXPECT_EQ(SummaryCount(err_.str(), "declined (unsaved changes)"), 1) << err_.str();
  EXPECT_EQ(SummaryCount(err_.str(), "nothing to lay out"), 1) << err_.str();
  EXPECT_EQ(SummaryCount(err_.str(), "cannot be read"), 1) << err_.str();
  // --verbose names each diagram and the step's warning.
  EXPECT_NE(err_.str().find("lonely.json: diagram 1 \"\": "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("kovdgm: warning: "), std::string::npos) << err_.str();
  EXPECT_NE(ReadFile(fine), kSmall);  // laid out in place
  // A declined document must keep its bytes, as no output folder was given and a write would go to
  // the input itself.
  EXPECT_EQ(ReadFile(unsaved), modified);

  // --quiet: the failure and nothing else.
  EXPECT_EQ(Run({"layout", fine, missing, "-q"}), kExitBadDocument);
  EXPECT_EQ(out_.str(), "");
  // One line for the missing file proves that the summary is silenced as well.
  EXPECT_EQ(Lines(err_.str()).size(), 1u) << err_.str();
}

TEST_F(CommandOnFiles, ProgressIsDrawnOnATerminalWithFailuresAboveIt) {
  const fs::path a = Write("a.json", kSmall);
  const fs::path b = Write("b.json", "{");
  // The last argument makes the console count as a terminal. One job at a time keeps the two files
  // from being worked on together.
  EXPECT_EQ(Run({"layout", a, b, "-j", "1"}, true), kExitBadDocument);
  const std::string shown = err_.str();
  // The failed file counts towards progress too, so the display reaches 2 of 2.
  EXPECT_NE(shown.find("2/2 files"), std::string::npos) << shown;
  EXPECT_NE(shown.find("files/s"), std::string::npos) << shown;
  // The carriage return goes back to the line's start and the escape sequence clears it, so the
  // error replaces the progress line instead of being appended to it.
  EXPECT_NE(shown.find("\r\033[Kkovdgm: error: "), std::string::npos) << shown;
}

TEST_F(CommandOnFiles, BatchOptionsThatCannotApplyAreRefusedBeforeAnyWork) {
  const fs::path a = Write("a.json", kSmall);
  // Shares its file name with the first document, so with one output folder both results would
  // land on out/a.json.
  const fs::path b = Write("sub/a.json", kSmall);
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  // Each case pairs a command line with a fragment its error must contain, so a refusal for some
  // other reason does not pass. The report case names the input itself, which writing the report
  // would overwrite.
  const Case cases[] = {
      {{"layout", a, "-"}, "only input"},
      {{"layout", a, b, "-o", (dir_ / "x.json").string()}, "--out-dir"},
      {{"layout", a, b, "--svg", (dir_ / "x.svg").string()}, "--svg-dir"},
      {{"layout", a, a}, "given twice"},
      {{"layout", a, b, "--out-dir", (dir_ / "out").string()}, "both be written"},
      {{"layout", a, "--report", a}, "one of the documents"},
      {{"layout", a, "-j", "0"}, "0 is not a number of jobs"},
      {{"layout", a, "--report", (dir_ / "none" / "r.jsonl").string()}, "there is no folder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), kExitUsage) << c.expected;
    EXPECT_NE(err_.str().find(c.expected), std::string::npos) << err_.str();
    // Checked after each case, as a layout that had started could have rewritten the input in
    // place.
    EXPECT_EQ(ReadFile(a), kSmall) << c.expected;
  }
  // Even the case that names an output folder must be refused before the folder is created.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(CommandOnFiles, ListShowsEveryDiagramAsATableOrJson) {
  const fs::path input = Write("two.json", R"({"kovdgm": 1, "diagrams": [
    {"number": 1, "name": "First", "symbols": [
      {"id": 1, "type": 779, "name": "P", "position": [900, 300], "size": [900, 300]},
      {"id": 2, "type": 780, "name": "L", "pool": 1, "position": [900, 300], "size": [870, 300]},
      {"id": 3, "type": 12, "name": "S", "position": [100, 100], "size": [36, 36]},
      {"id": 4, "type": 6, "name": "T", "position": [300, 100], "size": [100, 80]},
      {"id": 5, "type": 781, "origin": 3, "destination": 4}]},
    {"number": 7, "name": "Second", "modified": true, "symbols": []}]})");
  ASSERT_EQ(Run({"list", input}), kExitDone) << err_.str();
  const std::vector<std::string> rows = Lines(out_.str());
  // One heading row and one row for each of the two diagrams.
  ASSERT_EQ(rows.size(), 3u) << out_.str();
  EXPECT_NE(rows[1].find("First"), std::string::npos);
  // The blanks are part of the check, as they fix the column widths. The numbers are 2 symbols, 1
  // connection, 1 pool and 1 lane: of the five entries only the start and the task count as
  // symbols.
  EXPECT_NE(rows[1].find("      2            1      1      1  no"), std::string::npos)
      << rows[1];
  EXPECT_NE(rows[2].find("   7  Second"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find("yes"), std::string::npos) << rows[2];

  ASSERT_EQ(Run({"list", input, "--json"}), kExitDone) << err_.str();
  nlohmann::json list = nlohmann::json::parse(out_.str());
  ASSERT_EQ(list["diagrams"].size(), 2u);
  // Compares the whole object, so a missing or additional key fails the test, while the order of
  // keys does not matter.
  EXPECT_EQ(list["diagrams"][0],
            nlohmann::json::parse(R"({"number": 1, "name": "First", "symbols": 2,
              "connections": 1, "pools": 1, "lanes": 1, "modified": false})"));
  EXPECT_EQ(list["diagrams"][1]["number"], 7);
}

// On failure cairo returns a surface in an error state rather than null, so the status can be
// asked and the surface destroyed either way. The sizes are set to 0 when the file does not
// decode.
bool DecodesAsPng(const fs::path& path, int& width, int& height) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  width = ok ? cairo_image_surface_get_width(surface) : 0;
  height = ok ? cairo_image_surface_get_height(surface) : 0;
  cairo_surface_destroy(surface);
  return ok;
}

TEST_F(CommandOnFiles, ReadmeExampleGetsAPngThatDecodesAtTheAskedWidth) {
  const fs::path example = fs::path(KOVDGM_FIXTURES_DIR) / ".." / ".." / "examples" /
                           "order-handling.json";
  const fs::path png = dir_ / "order-handling.png";
  // Has to succeed before the rest can run, because the second picture is rendered from the o.json
  // written here.
  ASSERT_EQ(Run({"layout", example.string(), "-o", (dir_ / "o.json").string(),
                 "--seed", "1", "--png", png.string()}),
            kExitDone)
      << err_.str();
  int width = 0, height = 0;
  ASSERT_TRUE(DecodesAsPng(png, width, height));
  EXPECT_GT(width, 100);
  EXPECT_GT(height, 100);

  // The capital letters check that the picture's kind is recognised whatever the case of its
  // extension.
  const fs::path narrow = dir_ / "narrow.PNG";
  ASSERT_EQ(Run({"render", (dir_ / "o.json").string(), "-o", narrow.string(),
                 "--width", "400"}),
            kExitDone)
      << err_.str();
  ASSERT_TRUE(DecodesAsPng(narrow, width, height));
  // The asked width must be met to the pixel; the height is left to follow from the drawing.
  EXPECT_EQ(width, 400);
}

TEST_F(CommandOnFiles, PictureNamesMustSaySvgOrPng) {
  const fs::path input = Write("d.json", kSmall);
  // Covers unknown and missing extensions, extensions that contradict the option, a PNG sent to
  // standard output, and size options without a PNG to apply to.
  const std::vector<std::vector<std::string>> cases = {
      {"render", input, "-o", (dir_ / "d.jpg").string()},
      {"render", input, "-o", (dir_ / "picture").string()},
      {"layout", input, "--svg", (dir_ / "d.png").string()},
      {"layout", input, "--png", (dir_ / "d.svg").string()},
      {"layout", input, "--png", "-"},
      {"layout", input, "--scale", "2"},
      {"render", input, "-o", (dir_ / "d.svg").string(), "--width", "100"},
  };
  for (const auto& args : cases) {
    // Each case has at least four arguments, so printing the third and fourth is within bounds.
    EXPECT_EQ(Run(args), kExitUsage) << args[2] << " " << args[3];
    EXPECT_EQ(err_.str().rfind("kovdgm: error: ", 0), 0u) << err_.str();
  }
  EXPECT_EQ(ReadFile(input), kSmall);
  // Nothing was drawn: the input is the folder's one file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(CommandOnFiles, ScriptsGetVersionExitCodesAndOnePrefix) {
  EXPECT_EQ(Run({"-V"}), kExitDone);
  EXPECT_EQ(out_.str(), "kovdgm 0.1.0\n");
  EXPECT_EQ(Run({"--help"}), kExitDone);
  EXPECT_NE(out_.str().find("Exit status:"), std::string::npos);
  EXPECT_NE(out_.str().find("3  a document could not be read"), std::string::npos);
  EXPECT_NE(out_.str().find("2  usage error"), std::string::npos);
  // Each command's help ends with an example and points to the statuses.
  for (const char* command : {"layout", "render", "check", "list"}) {
    EXPECT_EQ(Run({command, "--help"}), kExitDone) << command;
    const std::string help = out_.str();
    EXPECT_NE(help.find("Exit status: see 'kovdgm --help'."), std::string::npos) << help;
    // Searches from the end for a line that starts with the example, so an earlier mention of the
    // command does not count.
    const size_t example = help.rfind("\nExample: kovdgm " + std::string(command) + " ");
    ASSERT_NE(example, std::string::npos) << help;
    // The match begins at a newline, so the search for the next one starts a character later. That
    // next newline must be the text's last character, which makes the example a single closing
    // line.
    EXPECT_EQ(help.find('\n', example + 1), help.size() - 1) << help;
  }

  // Standard input without --format is a usage error, not a bad document.
  EXPECT_EQ(Run({"layout", "-"}), kExitUsage);
  EXPECT_NE(err_.str().find("kovdgm: error: standard input"), std::string::npos)
      << err_.str();
  EXPECT_EQ(Run({"list", "-"}), kExitUsage);

  // A folder without documents says so, alone and among files; render's
  // -o takes one document only.
  const fs::path folder = dir_ / "models";
  fs::create_directories(folder);
  // The fourth case mixes the empty folder with a valid file, which must not hide the complaint.
  // That file is written beside the folder, so the folder stays empty.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"layout", folder.string()},
        std::vector<std::string>{"check", folder.string()},
        std::vector<std::string>{"list", folder.string()},
        std::vector<std::string>{"layout", folder.string(), Write("a.json", kSmall)}}) {
    EXPECT_EQ(Run(args), kExitUsage) << args[0];
    EXPECT_NE(err_.str().find("models is a folder with no .bpmn or .json documents"),
              std::string::npos)
        << err_.str();
  }
  EXPECT_EQ(Run({"render", folder.string(), "-o", "x.svg"}), kExitUsage);
  EXPECT_NE(err_.str().find("--out-dir"), std::string::npos) << err_.str();
  // Every message line carries the prefix.
  const fs::path broken = Write("broken.json", "{");
  // The broken document is reported as such here, whereas below a malformed seed with the same
  // file is a usage error: options are judged before the document's contents.
  EXPECT_EQ(Run({"layout", broken}), kExitBadDocument);
  for (const std::string& line : Lines(err_.str())) {
    EXPECT_EQ(line.rfind("kovdgm: error: ", 0), 0u) << line;
  }
  EXPECT_EQ(Run({"layout", "--seed", "x", broken}), kExitUsage);
  EXPECT_EQ(err_.str().rfind("kovdgm: error: ", 0), 0u) << err_.str();
}

}  // namespace
}  // namespace kovdgm::cli
