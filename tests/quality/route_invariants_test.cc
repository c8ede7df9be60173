// What the router promises of every drawing, checked on generated processes
// and the corpus stripped of its drawing, as written to BPMN and as the
// pictures draw it. (The router's rules on small diagrams are tested with
// the router, in tests/routes.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "corpus_files.h"
#include "process_generator.h"
#include "quality/quality_measure.h"

namespace kovdgm::quality {
namespace {

class YesBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override { return kAnswerYes; }
};

// The figures the router keeps at 0, each with its name for messages.
void ExpectRouterZeros(const QualityReport& report, const std::string& what) {
  EXPECT_EQ(report.segments_on_borders, 0) << "on borders, " << what << ": " << Summary(report);
  EXPECT_EQ(report.diagonal_segments, 0) << "diagonal, " << what << ": " << Summary(report);
  EXPECT_EQ(report.overlapped_labels, 0) << "labels, " << what << ": " << Summary(report);
  EXPECT_EQ(report.collinear_overlaps, 0) << "collinear, " << what << ": " << Summary(report);
}

// Lays every diagram of `bpmn` out (seed 1) and hands each diagram's
// reports, as written and as drawn, to `judge`.
template <typename Judge>
void LayOutAndJudge(const std::string& bpmn, const std::string& name, Judge judge) {
  const auto format = host::DocumentFormat::kBpmn;
  const host::DocumentFile document = host::DocumentFile::Parse(bpmn, name, format);
  YesBox box;
  // Scored as the file will be written, as the command and the public
  // interface lay out a BPMN document.
  host::LayoutSettings settings{{}, 1};
  settings.scored_as_written_by = &document;
  const host::DocumentLayout layout = host::LayOutDocument(document.store(), settings, box);
  const host::DocumentFile written =
      host::DocumentFile::Parse(document.Serialize(layout.laid_out), name, format);
  for (const host::Diagram& diagram : layout.laid_out.diagrams()) {
    const std::string what = name + " diagram " + std::to_string(diagram.number);
    judge(MeasureQuality(host::DrawingAsItStands(written, diagram.number)), what + " as written");
    judge(MeasureQuality(
              host::DrawingOfLayout(diagram, *document.store().FindDiagram(diagram.number))),
          what + " as drawn");
  }
}

TEST(RouteInvariants, GeneratedFamilies) {
  for (auto [activities, lanes] : {std::pair{30, 0}, {45, 1}, {60, 2}, {90, 4}, {120, 6}}) {
    for (uint64_t seed : {3, 4}) {
      testing::ProcessOptions options;
      options.seed = seed;
      options.activities = activities;
      options.lanes = lanes;
      const std::string name = std::to_string(activities) + " activities, " +
                               std::to_string(lanes) + " lanes, seed " + std::to_string(seed);
      LayOutAndJudge(testing::GenerateProcess(options).bpmn, name,
                     [](const QualityReport& report, const std::string& what) {
                       ExpectRouterZeros(report, what);
                       EXPECT_EQ(report.flows_through_symbols, 0)
                           << "through, " << what << ": " << Summary(report);
                     });
    }
  }
}

TEST(RouteInvariants, CorpusFilesStrippedOfTheirDrawing) {
  // The repository's corpus and the shared one beside it, or the folder
  // KOVDGM_CORPUS names.
  std::vector<std::filesystem::path> files;
  if (const char* named = std::getenv("KOVDGM_CORPUS")) {
    for (const auto& entry : std::filesystem::directory_iterator(named)) {
      if (entry.path().extension() == ".bpmn") files.push_back(entry.path());
    }
  } else {
    files = testing::CorpusFiles();
  }
  for (const std::filesystem::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    LayOutAndJudge(testing::WithoutDrawing(text.str()), path.filename().string(),
                   [](const QualityReport& report, const std::string& what) {
                     ExpectRouterZeros(report, what);
                     EXPECT_EQ(report.flows_through_symbols, 0)
                         << "through, " << what << ": " << Summary(report);
                   });
  }
}

// A file without a drawing, drawn as read: the reader places its symbols
// in rows of its own, and many flows between them find no gutter where the
// plan expects one, so the router's fallback search draws them.
TEST(RouteInvariants, ProcessesDrawnAsReadWithoutALayout) {
  for (auto [activities, lanes] : {std::pair{60, 0}, {150, 5}}) {
    testing::ProcessOptions options;
    options.seed = 20261218;
    options.activities = activities;
    options.lanes = lanes;
    const std::string name =
        std::to_string(activities) + " activities, " + std::to_string(lanes) + " lanes";
    const host::DocumentFile document = host::DocumentFile::Parse(
        testing::GenerateProcess(options).bpmn, name, host::DocumentFormat::kBpmn);
    const host::Diagram& as_read = document.store().diagrams().front();
    const QualityReport report = MeasureQuality(host::DrawingOfLayout(as_read, as_read));
    EXPECT_EQ(report.flows_through_symbols, 0) << name << ": " << Summary(report);
    EXPECT_EQ(report.diagonal_segments, 0) << name << ": " << Summary(report);
  }
}

}  // namespace
}  // namespace kovdgm::quality
