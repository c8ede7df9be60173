// How the time of a layout grows with the diagram: generated BPMN processes
// of 200 to 3,000 activities (the general layouters' test shape: an
// exclusive split of two short branches at a fifth of the tasks, no loops),
// without lanes and in 5. For each: reading, laying out (the document
// engine, as the command lays out) and writing in-process; the whole
// `kovdgm layout` command's time and peak memory beside Graphviz dot's on
// the same graph (-Gnewrank=true with lanes); the figures of `kovdgm check`
// that must stay 0; and per lane count the fitted growth exponent of each
// phase (the slope of log time over log nodes). Last, `--tries` at 1,000
// activities in 5 lanes against one try.
//
//   growth_table KOVDGM [--dot DOT] [--repeat N] [--sizes A,B,...] [--dir DIR] [--keep]
//
// Times are medians of N runs (dot runs once where a run takes over 5 s),
// in milliseconds; memory in megabytes.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "process_generator.h"
#include "quality/quality_measure.h"
#include "timed_command.h"

namespace kovdgm::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBranchChance = 0.2;
constexpr double kSlowDotMilliseconds = 5000;

class YesMessageBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override {
    return kAnswerYes;
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MedianMilliseconds(int repeat, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < repeat; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

// The median time and the largest peak memory of `repeat` runs; only one
// run when the first takes longer than `once_past` milliseconds.
CommandRun MedianRun(int repeat, const std::vector<std::string>& arguments,
                     double once_past = 1e300) {
  std::vector<double> times;
  CommandRun result;
  for (int i = 0; i < repeat; ++i) {
    const CommandRun run = RunMeasured(arguments);
    times.push_back(run.milliseconds);
    result.peak_kilobytes = std::max(result.peak_kilobytes, run.peak_kilobytes);
    if (run.milliseconds > once_past) break;
  }
  result.ok = true;
  result.milliseconds = Median(times);
  return result;
}

double Megabytes(long kilobytes) { return kilobytes / 1024.0; }

// Least-squares slope of log(y) over log(x).
double GrowthExponent(const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = x.size();
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double lx = std::log(x[i]), ly = std::log(std::max(y[i], 1e-6));
    sx += lx;
    sy += ly;
    sxx += lx * lx;
    sxy += lx * ly;
  }
  const double denominator = n * sxx - sx * sx;
  return denominator == 0 ? 0 : (n * sxy - sx * sy) / denominator;
}

struct Options {
  std::string kovdgm;
  std::string dot = "dot";
  int repeat = 5;
  std::vector<int> sizes = {200, 500, 1000, 3000};
  std::filesystem::path folder;
  bool keep = false;
};

// One row's figures, kept for the exponents.
struct Row {
  double nodes, read, layout, write, kovdgm, dot;
};

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What the in-process phases took, and the drawing's figures.
struct Phases {
  double read = 0, layout = 0, write = 0;
  quality::QualityReport figures;
};

Phases MeasurePhases(const std::string& bpmn, int repeat) {
  const auto format = host::DocumentFormat::kBpmn;
  Phases phases;
  phases.read = MedianMilliseconds(
      repeat, [&] { (void)host::DocumentFile::Parse(bpmn, "generated", format); });
  const host::DocumentFile document = host::DocumentFile::Parse(bpmn, "generated", format);
  host::LayoutSettings settings;
  settings.seed = 1;
  host::DiagramStore laid_out;
  phases.layout = MedianMilliseconds(repeat, [&] {
    YesMessageBox box;
    laid_out = host::LayOutDocument(document.store(), settings, box).laid_out;
  });
  phases.write = MedianMilliseconds(repeat, [&] { (void)document.Serialize(laid_out); });
  phases.figures = quality::MeasureQuality(host::DrawingOfWrittenLayout(document, laid_out, 1));
  return phases;
}

// The phases measured in a child process, so that this one stays small: a
// command it starts inherits its peak memory as the start of its own.
Phases MeasurePhasesApart(const std::string& bpmn, int repeat) {
  int channel[2];
  if (pipe(channel) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const Phases phases = MeasurePhases(bpmn, repeat);
    const bool written = write(channel[1], &phases, sizeof phases) == sizeof phases;
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  Phases phases;
  const bool read_all = read(channel[0], &phases, sizeof phases) == sizeof phases;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read_all || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the in-process phases failed\n");
    std::exit(1);
  }
  return phases;
}

Row MeasureFamily(const Options& options, bool have_dot, int activities, int lanes) {
  testing::ProcessOptions shape;
  shape.seed = 20261218;
  shape.activities = activities;
  shape.lanes = lanes;
  shape.branch_chance = kBranchChance;
  shape.back_loop_chance = 0;
  const testing::GeneratedProcess process = testing::GenerateProcess(shape);
  const int repeat = options.repeat;
  const Phases phases = MeasurePhasesApart(process.bpmn, repeat);
  const quality::QualityReport& figures = phases.figures;

  const std::string stem = "process-" + std::to_string(activities) + "-" + std::to_string(lanes);
  const std::filesystem::path bpmn_in = options.folder / (stem + ".bpmn");
  const std::filesystem::path dot_in = options.folder / (stem + ".dot");
  Write(bpmn_in, process.bpmn);
  Write(dot_in, process.dot);
  const CommandRun whole = MedianRun(repeat, {options.kovdgm, "layout", bpmn_in.string(), "--seed",
                                              "1", "-o", (options.folder / "out.bpmn").string()});
  CommandRun dot;
  if (have_dot) {
    std::vector<std::string> arguments = {options.dot, "-Tsvg"};
    if (lanes > 0) arguments.push_back("-Gnewrank=true");
    arguments.insert(arguments.end(), {dot_in.string(), "-o", (options.folder / "out.svg").string()});
    dot = MedianRun(repeat, arguments, kSlowDotMilliseconds);
  }
  std::printf("%6d %5d %5d | %7.1f %8.1f %7.1f | %8.1f %6.1f | %9.1f %6.1f | %6.1f | %d %d %d %d\n",
              activities, lanes, process.nodes, phases.read, phases.layout, phases.write,
              whole.milliseconds, Megabytes(whole.peak_kilobytes), dot.milliseconds,
              Megabytes(dot.peak_kilobytes), have_dot ? dot.milliseconds / whole.milliseconds : 0.0,
              figures.overlapping_symbols, figures.flows_through_symbols,
              figures.collinear_overlaps, figures.symbols_outside_lane);
  std::fflush(stdout);
  return {static_cast<double>(process.nodes), phases.read, phases.layout, phases.write,
          whole.milliseconds, dot.milliseconds};
}

void PrintExponents(const std::vector<Row>& rows, bool have_dot) {
  std::vector<double> nodes, read, layout, write, kovdgm, dot;
  for (const Row& row : rows) {
    nodes.push_back(row.nodes);
    read.push_back(row.read);
    layout.push_back(row.layout);
    write.push_back(row.write);
    kovdgm.push_back(row.kovdgm);
    dot.push_back(row.dot);
  }
  std::printf("%-18s | %7.2f %8.2f %7.2f | %8.2f %6s | %9s\n", "growth exponent",
              GrowthExponent(nodes, read), GrowthExponent(nodes, layout),
              GrowthExponent(nodes, write), GrowthExponent(nodes, kovdgm), "",
              have_dot ? std::to_string(GrowthExponent(nodes, dot)).substr(0, 4).c_str() : "-");
}

// --tries 8 at 1,000 activities in 5 lanes beside one try: the tries run
// in parallel threads, so they should take about one try's time times the
// tries over the cores, in about the cores times one try's memory.
void PrintTries(const Options& options) {
  testing::ProcessOptions shape;
  shape.seed = 20261218;
  shape.activities = 1000;
  shape.lanes = 5;
  shape.branch_chance = kBranchChance;
  shape.back_loop_chance = 0;
  const std::filesystem::path in = options.folder / "tries-1000-5.bpmn";
  Write(in, testing::GenerateProcess(shape).bpmn);
  const std::string out = (options.folder / "out.bpmn").string();
  const CommandRun one = MedianRun(options.repeat, {options.kovdgm, "layout", in.string(), "--seed",
                                                    "1", "-o", out});
  const CommandRun eight = MedianRun(options.repeat, {options.kovdgm, "layout", in.string(),
                                                      "--seed", "1", "--tries", "8", "-o", out});
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("\n--tries at 1000 activities in 5 lanes, %u cores: 1 try %.1f ms %.1f MB, "
              "8 tries %.1f ms %.1f MB (one try x 8 / cores: %.1f ms)\n",
              cores, one.milliseconds, Megabytes(one.peak_kilobytes), eight.milliseconds,
              Megabytes(eight.peak_kilobytes), one.milliseconds * 8 / std::min(cores, 8u));
}

bool ParseSizes(const std::string& text, std::vector<int>& sizes) {
  sizes.clear();
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const int size = std::atoi(text.substr(start, comma - start).c_str());
    if (size < 1) return false;
    sizes.push_back(size);
    start = comma + 1;
  }
  return !sizes.empty();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  options.folder = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path();
  options.folder /= "kovdgm-growth-table";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--dot" && has_value) {
      options.dot = argv[++i];
    } else if (argument == "--dir" && has_value) {
      options.folder = argv[++i];
    } else if (argument == "--keep") {
      options.keep = true;
    } else if (argument == "--repeat" && has_value) {
      options.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--sizes" && has_value) {
      if (!ParseSizes(argv[++i], options.sizes)) return false;
    } else if (argument.starts_with("-") || !options.kovdgm.empty()) {
      return false;
    } else {
      options.kovdgm = argument;
    }
  }
  return !options.kovdgm.empty();
}

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: growth_table KOVDGM [--dot DOT] [--repeat N] [--sizes A,B,...] "
                 "[--dir DIR] [--keep]\n");
    return 2;
  }
  std::filesystem::create_directories(options.folder);
  const bool have_dot = RunCommand({options.dot, "-V"}).ok;
  std::printf("a command's peak memory starts from this table's: %.1f MB (`true`)\n\n",
              Megabytes(RunMeasured({"true"}).peak_kilobytes));
  std::printf("%6s %5s %5s | %7s %8s %7s | %8s %6s | %9s %6s | %6s | %s\n", "tasks", "lanes",
              "nodes", "read", "layout", "write", "kovdgm", "MB", "dot", "MB", "ratio",
              "overlaps through collinear outside");
  for (int lanes : {0, 5}) {
    std::vector<Row> rows;
    for (int activities : options.sizes) {
      rows.push_back(MeasureFamily(options, have_dot, activities, lanes));
    }
    PrintExponents(rows, have_dot);
  }
  if (!have_dot) std::printf("(dot not found: install Debian's graphviz)\n");
  PrintTries(options);
  if (!options.keep) std::filesystem::remove_all(options.folder);
  return 0;
}

}  // namespace
}  // namespace kovdgm::bench

int main(int argc, char** argv) { return kovdgm::bench::Main(argc, argv); }
