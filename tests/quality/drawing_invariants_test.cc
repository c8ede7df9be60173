// Faults that laid-out drawings must not have, over generated processes and
// the corpus's files stripped of their drawing: each file is laid out,
// written as BPMN, read back and judged by what was written, and the SVG
// pictures' drawing of the laid-out store is judged as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "process_generator.h"
#include "corpus_files.h"
#include "quality/quality_measure.h"

namespace kovdgm::quality {
namespace {

class YesBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override { return kAnswerYes; }
};

struct Judged {
  std::string what;  // file and diagram, for messages
  QualityReport written;  // the BPMN file as written
  DrawnDiagram written_drawing;
  QualityReport drawn;    // the pictures' drawing of the laid-out store
  bool laid_out = true;   // false for a diagram the layout found nothing to lay out in
};

// Lays out every diagram of `bpmn` (seed 1) and judges each diagram.
std::vector<Judged> LayOutAndJudge(const std::string& bpmn, const std::string& name) {
  const auto format = host::DocumentFormat::kBpmn;
  const host::DocumentFile document = host::DocumentFile::Parse(bpmn, name, format);
  YesBox box;
  // Scored as the file will be written, as the command and the public
  // interface lay out a BPMN document.
  host::LayoutSettings settings{{}, 1};
  settings.scored_as_written_by = &document;
  const host::DocumentLayout layout = host::LayOutDocument(document.store(), settings, box);
  EXPECT_TRUE(layout.all_ok()) << name;
  const host::DocumentFile written =
      host::DocumentFile::Parse(document.Serialize(layout.laid_out), name, format);
  std::vector<Judged> judged;
  for (const host::Diagram& diagram : layout.laid_out.diagrams()) {
    DrawnDiagram drawing = host::DrawingAsItStands(written, diagram.number);
    bool saved = false;
    for (const host::DiagramLayout& run : layout.diagrams) {
      saved = saved || (run.diagram == diagram.number && run.saved);
    }
    judged.push_back(
        {name + " diagram " + std::to_string(diagram.number), MeasureQuality(drawing), drawing,
         MeasureQuality(host::DrawingOfLayout(
             diagram, *document.store().FindDiagram(diagram.number))),
         saved});
  }
  return judged;
}

struct Invariant {
  const char* figure;
  std::function<int(const QualityReport&)> count;
  bool in_pictures;  // holds for the pictures' drawing as well
  bool in_corpus;
};

// The figures that are 0 on the drawings of generated processes; those
// marked `in_corpus` also on the corpus's files without their drawing.
const std::vector<Invariant>& Invariants() {
  static const std::vector<Invariant> invariants = {
      {"flows through symbols", [](const QualityReport& r) { return r.flows_through_symbols; },
       true, false},
      {"segments on borders", [](const QualityReport& r) { return r.segments_on_borders; },
       true, true},
      {"diagonal segments", [](const QualityReport& r) { return r.diagonal_segments; }, true,
       true},
      {"overlapped labels", [](const QualityReport& r) { return r.overlapped_labels; }, true,
       true},
      {"overlapping symbols", [](const QualityReport& r) { return r.overlapping_symbols; },
       true, true},
  };
  return invariants;
}

// Pools stacked above each other stand at least 30 units apart, so that
// two pools never read as one pool with more lanes.
void ExpectPoolsApart(const Judged& j) {
  const std::vector<DrawnFrame>& frames = j.written_drawing.frames;
  for (const DrawnFrame& a : frames) {
    for (const DrawnFrame& b : frames) {
      if (a.kind != FrameKind::kPool || b.kind != FrameKind::kPool || a.id == b.id) continue;
      const bool side_by_side = a.box.x1 <= b.box.x0 || b.box.x1 <= a.box.x0;
      if (side_by_side || a.box.y0 > b.box.y0) continue;
      EXPECT_GE(b.box.y0 - a.box.y1, 30) << j.what << ": pools " << a.id << " and " << b.id;
    }
  }
}

void ExpectInvariants(const Judged& j, bool corpus) {
  ExpectPoolsApart(j);
  for (const Invariant& invariant : Invariants()) {
    if (corpus && !invariant.in_corpus) continue;
    EXPECT_EQ(invariant.count(j.written), 0)
        << invariant.figure << ", " << j.what << " as written: " << Summary(j.written);
    if (!invariant.in_pictures) continue;
    EXPECT_EQ(invariant.count(j.drawn), 0)
        << invariant.figure << ", " << j.what << " as drawn: " << Summary(j.drawn);
  }
}

TEST(DrawingInvariants, GeneratedProcessesWithAndWithoutLanes) {
  for (auto [activities, lanes] : {std::pair{30, 0}, {60, 2}, {90, 4}, {120, 6}}) {
    for (uint64_t seed : {1, 2}) {
      testing::ProcessOptions options;
      options.seed = seed;
      options.activities = activities;
      options.lanes = lanes;
      const std::string name = std::to_string(activities) + " activities, " +
                               std::to_string(lanes) + " lanes, seed " + std::to_string(seed);
      for (const Judged& j : LayOutAndJudge(testing::GenerateProcess(options).bpmn, name)) {
        ExpectInvariants(j, false);
      }
    }
  }
}

TEST(DrawingInvariants, CorpusFilesStrippedOfTheirDrawing) {
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const Judged& j :
         LayOutAndJudge(testing::WithoutDrawing(text.str()), path.filename().string())) {
      ExpectInvariants(j, true);
    }
  }
}

// Laid out with their drawing kept, the corpus's files hold the zeros too,
// as written: labels clear of nodes and each other (data inputs and outputs
// and groups among them), no overlapping nodes, no segment on a border or
// diagonal; pools, the host's own around lanes no participant holds among
// them, stand apart. A diagram the layout finds nothing to lay out in is
// written as its authors drew it, and is not judged.
TEST(DrawingInvariants, CorpusFilesAsDrawn) {
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const Judged& j : LayOutAndJudge(text.str(), path.filename().string() + " as drawn")) {
      if (!j.laid_out) continue;
      ExpectPoolsApart(j);
      for (const Invariant& invariant : Invariants()) {
        if (!invariant.in_corpus) continue;
        EXPECT_EQ(invariant.count(j.written), 0)
            << invariant.figure << ", " << j.what << " as written: " << Summary(j.written);
      }
    }
  }
}

}  // namespace
}  // namespace kovdgm::quality
