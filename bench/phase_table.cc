// Where the time of one layout goes: for generated BPMN processes of growing
// size, reading, laying out and writing the document in-process, then the
// whole `kovdgm layout` command beside Graphviz dot on the same graph; then
// the fixed cost of a run.
//
//   phase_table KOVDGM [--dot DOT] [--repeat N] [--dir DIR] [--keep]
//
// Prints one table; every figure is the median of N runs, in milliseconds.
// The files go to DIR, by default a folder on /dev/shm where there is one:
// on a memory file system both commands are timed for their own work, not
// for the disk's flush (a durable save's fsync and rename cost kovdgm a
// few milliseconds more on a disk; dot does not flush). --keep leaves the
// generated files there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "kovdgm/application.h"
#include "process_generator.h"
#include "store/memory_host.h"
#include "timed_command.h"

namespace kovdgm::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Family {
  int activities;
  int lanes;
};

class YesMessageBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override {
    return kAnswerYes;
  }
};

double Milliseconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double MedianMilliseconds(int repeat, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < repeat; ++i) times.push_back(Milliseconds(work));
  return Median(times);
}

// The medians of two pieces of work timed in turns, so that a change in the
// speed of a shared machine during the run reaches both alike.
std::pair<double, double> MedianMillisecondsInTurns(int repeat,
                                                    const std::function<void()>& first,
                                                    const std::function<void()>& second) {
  std::vector<double> firsts, seconds;
  for (int i = 0; i < repeat; ++i) {
    firsts.push_back(Milliseconds(first));
    seconds.push_back(Milliseconds(second));
  }
  return {Median(firsts), Median(seconds)};
}

host::DiagramStore LayOut(const host::DiagramStore& store) {
  host::MemoryHost model(store, store.diagrams().front().number);
  host::MemoryLauncher launcher(model);
  host::MemoryStringTable strings;
  YesMessageBox box;
  const std::unique_ptr<RandomSource> random = MakeRandomSource(1);
  Application application(launcher, strings, box, *random);
  const RunResult result =
      application.Run(std::to_string(store.diagrams().front().number));
  if (!result.ok) {
    std::fprintf(stderr, "layout failed: %s\n", result.message.c_str());
    std::exit(1);
  }
  return model.saved();
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int Main(int argc, char** argv) {
  std::string kovdgm;
  std::string dot = "dot";
  int repeat = 15;
  std::filesystem::path folder = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
  folder /= "kovdgm-phase-table";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dot" && i + 1 < argc) {
      dot = argv[++i];
    } else if (argument == "--dir" && i + 1 < argc) {
      folder = argv[++i];
    } else if (argument == "--keep") {
      keep = true;
    } else if (argument == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (argument.starts_with("-") || !kovdgm.empty()) {
      kovdgm.clear();
      break;
    } else {
      kovdgm = argument;
    }
  }
  if (kovdgm.empty()) {
    std::fprintf(stderr, "usage: phase_table KOVDGM [--dot DOT] [--repeat N] [--dir DIR] [--keep]\n");
    return 2;
  }
  std::filesystem::create_directories(folder);
  const bool have_dot = RunCommand({dot, "-V"}).ok;

  std::printf("%-10s %5s %5s | %8s %8s %8s %7s | %9s %9s %7s\n", "activities",
              "lanes", "nodes", "read", "layout", "write", "layout%",
              "kovdgm", "dot", "ratio");
  const std::vector<Family> families = {
      {30, 0}, {30, 3}, {60, 0}, {60, 3}, {100, 0}, {100, 5},
      {120, 0}, {150, 5}, {176, 6}};
  for (const Family& family : families) {
    testing::ProcessOptions options;
    options.seed = 20261218;
    options.activities = family.activities;
    options.lanes = family.lanes;
    const testing::GeneratedProcess process = testing::GenerateProcess(options);
    const auto format = host::DocumentFormat::kBpmn;

    const double read = MedianMilliseconds(repeat, [&] {
      (void)host::DocumentFile::Parse(process.bpmn, "generated", format);
    });
    const host::DocumentFile document =
        host::DocumentFile::Parse(process.bpmn, "generated", format);
    host::DiagramStore laid_out;
    const double layout = MedianMilliseconds(
        repeat, [&] { laid_out = LayOut(document.store()); });
    const double write = MedianMilliseconds(
        repeat, [&] { (void)document.Serialize(laid_out); });

    const std::string stem = "process-" + std::to_string(family.activities) +
                             "-" + std::to_string(family.lanes);
    const std::filesystem::path bpmn_in = folder / (stem + ".bpmn");
    const std::filesystem::path dot_in = folder / (stem + ".dot");
    Write(bpmn_in, process.bpmn);
    Write(dot_in, process.dot);
    const auto [whole, dot_whole] = MedianMillisecondsInTurns(
        repeat,
        [&] {
          RunMeasured({kovdgm, "layout", bpmn_in.string(), "--seed", "1", "-o",
                       (folder / "out.bpmn").string()});
        },
        [&] {
          if (!have_dot) return;
          RunMeasured({dot, "-Tsvg", dot_in.string(), "-o", (folder / "out.svg").string()});
        });
    std::printf(
        "%-10d %5d %5d | %8.2f %8.2f %8.2f %6.0f%% | %9.2f %9s %7s\n",
        family.activities, family.lanes, process.nodes, read, layout, write,
        100.0 * layout / (read + layout + write), whole,
        have_dot ? std::to_string(dot_whole).substr(0, 7).c_str() : "-",
        have_dot ? std::to_string(dot_whole / whole).substr(0, 5).c_str()
                 : "-");
  }
  if (!have_dot) std::printf("(dot not found: install Debian's graphviz)\n");

  // What every run pays before its file: a process that does nothing, the
  // command that only prints its version, and a layout of three tasks.
  testing::ProcessOptions tiny;
  tiny.seed = 20261218;
  tiny.activities = 3;
  const testing::GeneratedProcess small = testing::GenerateProcess(tiny);
  const std::filesystem::path small_in = folder / "process-3-0.bpmn";
  Write(small_in, small.bpmn);
  const double nothing = MedianMilliseconds(repeat, [&] { RunMeasured({"true"}); });
  const double version =
      MedianMilliseconds(repeat, [&] { RunMeasured({kovdgm, "--version"}); });
  const double small_whole = MedianMilliseconds(repeat, [&] {
    RunMeasured({kovdgm, "layout", small_in.string(), "--seed", "1", "-o",
                (folder / "out.bpmn").string()});
  });
  std::printf("\nstart-up: true %.2f ms, kovdgm --version %.2f ms, "
              "kovdgm layout of %d nodes %.2f ms\n",
              nothing, version, small.nodes, small_whole);
  if (!keep) std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace kovdgm::bench

int main(int argc, char** argv) { return kovdgm::bench::Main(argc, argv); }
