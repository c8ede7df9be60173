// Readability of laid-out diagrams: crossings per sequence flow, and the
// faults that must not occur, for generated BPMN processes (30 to 120
// activities, 0 to 6 lanes) and for the corpus's files stripped of their
// diagram information, each laid out with --tries 1 and with --tries 16,
// refined (the default) or, with --literal, exactly as the steps plan it.
//
//   quality_table [--corpus DIR] [--processes N] [--tries A,B] [--seed S] [--literal]
//
// Every figure is measured on what the BPMN writer wrote: the laid-out
// document is written, read again and judged by its own waypoints and
// label bounds, as `kovdgm check` does. A family's row sums its N
// generated processes (seeds 1..N); the corpus rows are file by file, each
// with the crossings per sequence flow of the file's own drawing beside.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "process_generator.h"
#include "quality/quality_measure.h"

namespace kovdgm::bench {
namespace {

class YesMessageBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override {
    return kAnswerYes;
  }
};

// Figures summed over diagrams and documents.
struct Totals {
  int flows = 0;
  int crossings = 0;  // of two sequence flows
  int backward = 0;
  int through = 0;
  int collinear = 0;
  int borders = 0;
  int diagonal = 0;
  int labels = 0;
  int overlaps = 0;
  int failed = 0;  // documents that could not be laid out or read back

  void Add(const quality::QualityReport& r) {
    flows += r.sequence_flows;
    crossings += r.sequence_crossings;
    backward += r.backward_flows;
    through += r.flows_through_symbols;
    collinear += r.collinear_overlaps;
    borders += r.segments_on_borders;
    diagonal += r.diagonal_segments;
    labels += r.overlapped_labels;
    overlaps += r.overlapping_symbols;
  }
  void Add(const Totals& t) {
    flows += t.flows;
    crossings += t.crossings;
    backward += t.backward;
    through += t.through;
    collinear += t.collinear;
    borders += t.borders;
    diagonal += t.diagonal;
    labels += t.labels;
    overlaps += t.overlaps;
    failed += t.failed;
  }
  double PerFlow() const { return flows == 0 ? 0 : static_cast<double>(crossings) / flows; }
};

// Every diagram of a document as it stands.
Totals Judge(const host::DocumentFile& document) {
  Totals totals;
  for (const host::Diagram& diagram : document.store().diagrams()) {
    totals.Add(quality::MeasureQuality(host::DrawingAsItStands(document, diagram.number)));
  }
  return totals;
}

// Lays out every diagram of a BPMN text with `tries` tries from `seed`,
// writes it, reads it back and judges what was written.
Totals LayOutAndJudge(const std::string& bpmn, const std::string& name, int tries,
                      uint64_t seed, bool literal) {
  Totals totals;
  try {
    const auto format = host::DocumentFormat::kBpmn;
    const host::DocumentFile document = host::DocumentFile::Parse(bpmn, name, format);
    YesMessageBox box;
    host::LayoutSettings settings;
    settings.seed = seed;
    settings.tries = tries;
    settings.literal = literal;
    // Tries scored as `kovdgm layout` scores them: by what the writer writes.
    settings.scored_as_written_by = &document;
    const host::DocumentLayout layout = host::LayOutDocument(document.store(), settings, box);
    if (!layout.all_ok()) totals.failed = 1;
    const std::string written = document.Serialize(layout.laid_out);
    totals.Add(Judge(host::DocumentFile::Parse(written, name, format)));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
    totals.failed = 1;
  }
  return totals;
}

// The file without its BPMNDiagram elements: what the layout gets when a
// process comes without any drawing.
std::string Stripped(const std::string& text) {
  pugi::xml_document xml;
  if (!xml.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration)) {
    return text;
  }
  pugi::xml_node root = xml.document_element();
  for (pugi::xml_node child = root.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    const char* name = child.name();
    const char* colon = std::strrchr(name, ':');
    if (std::strcmp(colon ? colon + 1 : name, "BPMNDiagram") == 0) root.remove_child(child);
    child = next;
  }
  std::ostringstream out;
  xml.save(out, "", pugi::format_raw);
  return out.str();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void PrintHeader(const char* first, const std::vector<int>& tries, bool own) {
  std::printf("%-44s %6s", first, "flows");
  if (own) std::printf(" %7s", "own");
  for (int t : tries) {
    std::printf(" | tries %-3d %6s %4s %4s %4s %4s %4s %4s %4s", t, "cr/sf", "back", "thru",
                "coll", "bord", "diag", "labl", "ovlp");
  }
  std::printf("\n");
}

void PrintRow(const std::string& label, const std::vector<Totals>& by_tries,
              const Totals* own) {
  std::printf("%-44s %6d", label.substr(0, 44).c_str(), by_tries.front().flows);
  if (own != nullptr) std::printf(" %7.3f", own->PerFlow());
  for (const Totals& t : by_tries) {
    std::printf(" | %9s %6.3f %4d %4d %4d %4d %4d %4d %4d", t.failed ? "(failed)" : "",
                t.PerFlow(), t.backward, t.through, t.collinear, t.borders, t.diagonal, t.labels,
                t.overlaps);
  }
  std::printf("\n");
  std::fflush(stdout);
}

std::vector<int> ParseTries(const std::string& text) {
  std::vector<int> tries;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) tries.push_back(std::atoi(item.c_str()));
  return tries;
}

int Main(int argc, char** argv) {
  std::filesystem::path corpus = "/work/shared/corpus";
  int processes = 3;
  std::vector<int> tries = {1, 16};
  uint64_t seed = 1;
  bool literal = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--corpus" && has_value) {
      corpus = argv[++i];
    } else if (arg == "--processes" && has_value) {
      processes = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--tries" && has_value) {
      tries = ParseTries(argv[++i]);
    } else if (arg == "--seed" && has_value) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--literal") {
      literal = true;
    } else {
      std::fprintf(stderr,
                   "usage: quality_table [--corpus DIR] [--processes N] [--tries A,B] "
                   "[--seed S] [--literal]\n");
      return 2;
    }
  }
  if (tries.empty() || *std::min_element(tries.begin(), tries.end()) < 1) {
    std::fprintf(stderr, "quality_table: --tries takes counts of 1 or more, like 1,16\n");
    return 2;
  }
  std::printf("cr/sf crossings of two sequence flows per sequence flow; back sequence "
              "flows drawn right to left; thru flows through symbols; coll "
              "collinear overlaps; bord segments on borders; diag diagonal segments; "
              "labl labels overlapped; ovlp overlapping symbols\n\n");

  PrintHeader("generated: activities, lanes", tries, false);
  std::vector<Totals> all(tries.size());
  for (int lanes : {0, 2, 4, 6}) {
    std::vector<Totals> by_lanes(tries.size());
    for (int activities : {30, 60, 90, 120}) {
      std::vector<Totals> row(tries.size());
      for (int p = 1; p <= processes; ++p) {
        testing::ProcessOptions options;
        options.seed = static_cast<uint64_t>(p);
        options.activities = activities;
        options.lanes = lanes;
        const std::string bpmn = testing::GenerateProcess(options).bpmn;
        for (size_t t = 0; t < tries.size(); ++t) {
          row[t].Add(LayOutAndJudge(bpmn, "generated", tries[t], seed, literal));
        }
      }
      PrintRow("  " + std::to_string(activities) + " activities, " + std::to_string(lanes) +
                   " lanes",
               row, nullptr);
      for (size_t t = 0; t < tries.size(); ++t) by_lanes[t].Add(row[t]);
    }
    PrintRow("  all with " + std::to_string(lanes) + " lanes", by_lanes, nullptr);
    for (size_t t = 0; t < tries.size(); ++t) all[t].Add(by_lanes[t]);
  }
  PrintRow("generated, all", all, nullptr);

  if (!std::filesystem::is_directory(corpus)) {
    std::printf("\n(no corpus at %s: its rows are left out)\n", corpus.c_str());
    return 0;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() == ".bpmn") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::printf("\n");
  PrintHeader("corpus, stripped of its drawing", tries, true);
  std::vector<Totals> corpus_all(tries.size());
  Totals own_all;
  for (const std::filesystem::path& file : files) {
    const std::string text = ReadFile(file);
    Totals own;
    try {
      own = Judge(host::DocumentFile::Parse(text, file.string(), host::DocumentFormat::kBpmn));
    } catch (const std::exception&) {
      own.failed = 1;
    }
    const std::string stripped = Stripped(text);
    std::vector<Totals> row(tries.size());
    for (size_t t = 0; t < tries.size(); ++t) {
      row[t] = LayOutAndJudge(stripped, file.filename().string(), tries[t], seed, literal);
    }
    PrintRow("  " + file.filename().string(), row, &own);
    own_all.Add(own);
    for (size_t t = 0; t < tries.size(); ++t) corpus_all[t].Add(row[t]);
  }
  PrintRow("corpus, all", corpus_all, &own_all);
  return 0;
}

}  // namespace
}  // namespace kovdgm::bench

int main(int argc, char** argv) { return kovdgm::bench::Main(argc, argv); }
