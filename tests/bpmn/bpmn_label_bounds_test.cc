// The label bounds the writer gives names: the web viewer, which breaks a
// name into the width of its bounds, must cut no word of it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bpmn/bpmn_document.h"
#include "corpus_files.h"
#include "routes/label_text.h"
#include "routes/viewer_line_breaks.h"

namespace kovdgm::host {
namespace {

std::string LocalName(const char* name) {
  const std::string text = name;
  const size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

// Names of the model's elements by id, and the written label widths of the
// named ones by element id.
struct WrittenLabels {
  std::map<std::string, std::string> names;
  std::map<std::string, double> widths;
};

void Collect(const pugi::xml_node& node, WrittenLabels& found) {
  for (const pugi::xml_node& child : node.children()) {
    const std::string name = LocalName(child.name());
    if (child.attribute("name") && child.attribute("id")) {
      found.names[child.attribute("id").value()] = child.attribute("name").value();
    }
    if (name == "BPMNLabel") {
      const pugi::xml_node bounds = child.first_child();
      found.widths[node.attribute("bpmnElement").value()] =
          std::strtod(bounds.attribute("width").value(), nullptr);
    }
    Collect(child, found);
  }
}

TEST(BpmnLabelBounds, CorpusFilesWrittenWithoutTheirDrawingCutNoWord) {
  int labels = 0;
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string file = path.filename().string();
    BpmnDocument document = BpmnDocument::Parse(testing::WithoutDrawing(text.str()), file);
    pugi::xml_document written;
    ASSERT_TRUE(written.load_string(document.Write(document.store()).c_str())) << file;
    WrittenLabels found;
    Collect(written, found);
    for (const auto& [id, width] : found.widths) {
      auto named = found.names.find(id);
      if (named == found.names.end() || named->second.empty()) continue;
      ++labels;
      const std::string name = CleanText(named->second);
      EXPECT_FALSE(CutsAWord(name, ViewerLines(name, width)))
          << file << ": \"" << name << "\" in " << width << " units";
    }
  }
  EXPECT_GT(labels, 0);
}

}  // namespace
}  // namespace kovdgm::host
