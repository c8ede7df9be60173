// What the command writes never lands on another file the user has: outputs
// and reports that are links to inputs, link loops, runs on one document at
// once, a document edited while a batch lays it out, a rewrite cut short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/kovdgm_command.h"
#include "command_test_files.h"
#include "document/document_file.h"
#include "process_generator.h"
#include "store/file_io.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSmall = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Small", "symbols": [
    {"id": 1, "type": 12, "name": "Start", "position": [700, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [300, 900], "size": [100, 80]},
    {"id": 3, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";

std::string Named(const std::string& name) {
  std::string text = kSmall;
  text.replace(text.find("Small"), 5, name);
  return text;
}

bool ReadsAsDocument(const fs::path& path) {
  try {
    host::DocumentFile::Load(path.string(), *host::FormatOfName(path.string()));
    return true;
  } catch (const host::DocumentError&) {
    return false;
  }
}

// Waits for the children, killing those still running at the deadline.
// Answers their exit statuses (-1 for one that did not end by itself).
std::vector<int> WaitFor(const std::vector<pid_t>& children,
                         std::chrono::seconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  std::vector<int> statuses(children.size(), -2);
  for (size_t left = children.size(); left > 0;) {
    for (size_t i = 0; i < children.size(); ++i) {
      if (statuses[i] != -2) continue;
      int status = 0;
      if (::waitpid(children[i], &status, WNOHANG) != children[i]) continue;
      statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      --left;
    }
    if (left == 0) break;
    if (Clock::now() > deadline) {
      for (size_t i = 0; i < children.size(); ++i) {
        if (statuses[i] != -2) continue;
        ::kill(children[i], SIGKILL);
        ::waitpid(children[i], nullptr, 0);
        statuses[i] = -1;
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return statuses;
}

// Runs the command in a process of its own; its messages go to `log`.
pid_t StartCommand(const std::vector<std::string>& args, const fs::path& log) {
  pid_t child = ::fork();
  if (child != 0) return child;
  int status = 99;
  try {
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err, false};
    status = RunKovdgm(args, console);
    std::ofstream(log, std::ios::binary) << err.str();
  } catch (...) {
  }
  ::_exit(status);
}

class FilesAndLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kovdgm_links");
  }
  void TearDown() override {
    std::error_code error;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, error);
    fs::remove_all(dir_);
  }

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    Console console{in_, out_, err_, false};
    return RunKovdgm(args, console);
  }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Each case makes its files, runs, and must end with the exit status and
// the message named, every input as it was, and no link turned into a file.
TEST_F(FilesAndLinks, OutputsAndReportsThatWouldWriteOverAnotherFileAreRefusedFirst) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> args;
    int status;
    const char* message;
    std::vector<std::string> links;  // must stay symbolic links
  };
  auto inputs = [&] {
    Write("in/a.json", Named("A"));
    Write("in/b.json", Named("B"));
  };
  const std::vector<Case> cases = {
      {"out-dir holds a symbolic link to another input",
       [&] { inputs(); fs::create_directories(dir_ / "out");
             fs::create_symlink(dir_ / "in/a.json", dir_ / "out/b.json"); },
       {"layout", P("in/a.json"), P("in/b.json"), "--out-dir", P("out"), "--seed", "1"},
       kExitUsage, "which is the input", {"out/b.json"}},
      {"out-dir holds a hard link to another input",
       [&] { inputs(); fs::create_directories(dir_ / "out");
             fs::create_hard_link(dir_ / "in/a.json", dir_ / "out/b.json"); },
       {"layout", P("in/a.json"), P("in/b.json"), "--out-dir", P("out"), "--seed", "1"},
       kExitUsage, "which is the input", {}},
      {"one input given twice through a hard link",
       [&] { inputs(); fs::create_hard_link(dir_ / "in/a.json", dir_ / "in/c.json"); },
       {"layout", P("in/a.json"), P("in/c.json"), "--seed", "1"},
       kExitUsage, "is given twice", {}},
      {"report is a hard link of an input",
       [&] { inputs(); fs::create_hard_link(dir_ / "in/a.json", dir_ / "report.jsonl"); },
       {"layout", P("in/a.json"), P("in/b.json"), "--report", P("report.jsonl"), "--seed", "1"},
       kExitUsage, "is one of the documents", {}},
      {"report is a dangling link to an output to be made",
       [&] { inputs(); fs::create_directories(dir_ / "out");
             fs::create_symlink(dir_ / "out/a.json", dir_ / "report.jsonl"); },
       {"layout", P("in/a.json"), P("in/b.json"), "--out-dir", P("out"), "--report",
        P("report.jsonl"), "--seed", "1"},
       kExitUsage, "is one of the documents", {"report.jsonl"}},
      {"report without a name",
       inputs,
       {"layout", P("in/a.json"), P("in/b.json"), "--report", "", "--seed", "1"},
       kExitUsage, "--report needs a file name", {}},
      {"report in a folder that is not there",
       inputs,
       {"layout", P("in/a.json"), "--report", P("none/report.jsonl"), "--seed", "1"},
       kExitUsage, "there is no folder", {}},
      {"-o is a link in a loop",
       [&] { inputs(); fs::create_symlink("loop2.json", dir_ / "loop1.json");
             fs::create_symlink("loop1.json", dir_ / "loop2.json"); },
       {"layout", P("in/a.json"), "-o", P("loop1.json"), "--seed", "1"},
       kExitBadDocument, "form a loop", {"loop1.json", "loop2.json"}},
      {"--report is a link in a loop",
       [&] { inputs(); fs::create_symlink("loop2.json", dir_ / "loop1.json");
             fs::create_symlink("loop1.json", dir_ / "loop2.json"); },
       {"layout", P("in/a.json"), "--report", P("loop1.json"), "--seed", "1"},
       kExitBadDocument, "form a loop", {"loop1.json", "loop2.json"}},
      {"--svg is a link to itself",
       [&] { inputs(); fs::create_symlink("self.svg", dir_ / "self.svg"); },
       {"layout", P("in/a.json"), "-o", P("a.json"), "--svg", P("self.svg"), "--seed", "1"},
       kExitBadDocument, "form a loop", {"self.svg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    EXPECT_EQ(Run(c.args), c.status) << err_.str();
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_EQ(ReadFile(dir_ / "in/a.json"), Named("A"));
    EXPECT_EQ(ReadFile(dir_ / "in/b.json"), Named("B"));
    for (const std::string& link : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    }
  }
}

// Laid out in place with a picture: the check that the document is still
// the one read applies to the document alone.
TEST_F(FilesAndLinks, InPlaceLayoutWithAPictureWritesBoth) {
  const fs::path input = Write("d.json", Named("D"));
  EXPECT_EQ(Run({"layout", input.string(), "--svg", P("d.svg"), "--seed", "1"}), kExitDone)
      << err_.str();
  EXPECT_NE(ReadFile(input), Named("D"));
  EXPECT_NE(ReadFile(dir_ / "d.svg").find("<svg"), std::string::npos);
}

// Run as another user where this one may write any folder (root).
TEST_F(FilesAndLinks, ReportInAFolderThatCannotBeWrittenIsRefusedBeforeAnyDocument) {
  fs::path input = Write("a.json", Named("A"));
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(input, fs::perms::all);
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    if (::access((dir_ / "locked").c_str(), W_OK) == 0) ::_exit(77);
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err, false};
    const int status = RunKovdgm(
        {"layout", input.string(), "--report", P("locked/r.jsonl"), "--seed", "1"}, console);
    ::_exit(err.str().find("cannot be written to") != std::string::npos ? status : 100);
  }
  const std::vector<int> statuses = WaitFor({child}, std::chrono::seconds(60));
  if (statuses[0] == 77) GTEST_SKIP() << "no user here is kept out of a folder";
  EXPECT_EQ(statuses[0], kExitUsage);
  EXPECT_EQ(ReadFile(input), Named("A"));
}

// Eight runs at once on one hard-linked document, round after round: each
// takes its turn, so every run ends well and the document always reads.
TEST_F(FilesAndLinks, RunsAtOnceOnOneHardLinkedDocumentTakeTurns) {
  testing::ProcessOptions process;
  process.activities = 120;
  process.lanes = 3;
  const fs::path document = Write("d.bpmn", testing::GenerateProcess(process).bpmn);
  fs::create_hard_link(document, dir_ / "also.bpmn");
  constexpr int kRounds = 12;
  constexpr int kRuns = 8;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
      const fs::path name = run % 2 == 0 ? document : dir_ / "also.bpmn";
      children.push_back(StartCommand(
          {"layout", name.string(), "--quiet", "--seed", std::to_string(round * kRuns + run)},
          dir_ / ("log" + std::to_string(run))));
    }
    const std::vector<int> statuses = WaitFor(children, std::chrono::seconds(120));
    for (int run = 0; run < kRuns; ++run) {
      EXPECT_EQ(statuses[run], kExitDone)
          << "round " << round << ": " << ReadFile(dir_ / ("log" + std::to_string(run)));
    }
    ASSERT_TRUE(ReadsAsDocument(document)) << "round " << round;
    EXPECT_EQ(fs::hard_link_count(document), 2u);
    EXPECT_FALSE(fs::exists(host::OldContentCopy(document.string())));
  }
}

// Someone saves documents while a batch lays them out: no edit is lost.
// An edit that came between the batch's read and its save leaves the file
// as edited, told as "changed while being laid out" with status 1.
TEST_F(FilesAndLinks, DocumentsSavedDuringABatchKeepTheirEdits) {
  constexpr int kFiles = 60;
  testing::ProcessOptions process;
  process.activities = 40;
  std::vector<std::string> args = {"layout", "-j", "4", "--seed", "1"};
  for (int i = 0; i < kFiles; ++i) {
    process.seed = static_cast<uint64_t>(i + 1);
    args.push_back(Write("d" + std::to_string(i) + ".bpmn",
                         testing::GenerateProcess(process).bpmn).string());
  }
  const pid_t batch = StartCommand(args, dir_ / "batch.log");
  // The editor saves each file once, as editors do (a new file renamed
  // over the old one), with a mark that the layout keeps; it starts once
  // the batch has laid out its first file.
  const std::string first_file = args[5];
  const std::string first = ReadFile(first_file);
  const pid_t editor = ::fork();
  if (editor == 0) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    while (ReadFile(first_file) == first && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 1; i < kFiles; ++i) {
      const std::string path = P("d" + std::to_string(i) + ".bpmn");
      std::string text = ReadFile(path);
      const size_t at = text.rfind("</definitions>");
      if (at == std::string::npos) ::_exit(9);
      text.insert(at, "<!-- edited " + std::to_string(i) + " -->");
      std::ofstream(path + ".edit", std::ios::binary) << text;
      fs::rename(path + ".edit", path);
      std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
    }
    ::_exit(0);
  }
  const std::vector<int> statuses = WaitFor({batch, editor}, std::chrono::seconds(120));
  const std::string log = ReadFile(dir_ / "batch.log");
  const bool told = log.find("changed while being laid out") != std::string::npos;
  EXPECT_EQ(statuses[0], told ? kExitLayoutFailed : kExitDone) << log;
  EXPECT_EQ(statuses[1], 0);
  for (int i = 1; i < kFiles; ++i) {
    const std::string text = ReadFile(P("d" + std::to_string(i) + ".bpmn"));
    EXPECT_NE(text.find("<!-- edited " + std::to_string(i) + " -->"), std::string::npos)
        << "the edit of d" << i << " was lost";
  }
}

// A rewrite in place killed at any moment leaves the old content, the new
// one, or a part of the new one (which does not read), never new bytes
// followed by old ones; the old content waits beside it.
TEST_F(FilesAndLinks, InPlaceRewriteKilledMidwayNeverLeavesASplice) {
  const std::string old_content(8 << 20, 'o');
  const std::string new_content(6 << 20, 'n');
  const fs::path document = Write("d.txt", old_content);
  fs::create_hard_link(document, dir_ / "also.txt");
  for (int round = 0; round < 10; ++round) {
    std::ofstream(document, std::ios::binary | std::ios::trunc) << old_content;
    fs::remove(host::OldContentCopy(document.string()));
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        host::WriteFileAtomically(document.string(), new_content);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(round * 3000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = ReadFile(document);
    const bool whole = now == old_content || now == new_content;
    const bool part = now.size() < new_content.size() &&
                      now.find_first_not_of('n') == std::string::npos;
    EXPECT_TRUE(whole || part) << "round " << round << ": " << now.size() << " bytes";
    if (now != new_content && now != old_content) {
      EXPECT_EQ(ReadFile(host::OldContentCopy(document.string())), old_content);
    }
  }
}

// What a rewrite cut short left is put right by the next run on the
// document: an incomplete document gets its old content back (and is then
// laid out), a complete one loses the copy; either is told.
TEST_F(FilesAndLinks, NextRunPutsRightWhatAnInterruptedRewriteLeft) {
  const fs::path document = Write("d.json", "");
  fs::create_hard_link(document, dir_ / "also.json");
  const std::string copy = host::OldContentCopy(document.string());
  struct Case {
    const char* name;
    std::string left;  // what the document holds after the cut
    const char* message;
  };
  const std::string complete = ReadFile(document);
  const std::vector<Case> cases = {
      {"cut in the middle", std::string(kSmall).substr(0, 90), "its old content was put back"},
      {"cut before the first byte", "", "its old content was put back"},
      {"cut after the last byte", Named("New"), "the copy was removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(document, std::ios::binary | std::ios::trunc) << c.left;
    std::ofstream(copy, std::ios::binary) << Named("Old");
    EXPECT_EQ(Run({"layout", document.string(), "--seed", "1"}), kExitDone) << err_.str();
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(copy));
    const std::string laid_out = ReadFile(document);
    EXPECT_NE(laid_out.find(c.left.empty() || c.left.size() == 90 ? "Old" : "New"),
              std::string::npos)
        << laid_out;
    EXPECT_EQ(ReadFile(dir_ / "also.json"), laid_out);
  }
  (void)complete;
}

}  // namespace
}  // namespace kovdgm::cli
