// kovdgm check on small documents: the figures of the drawing the file
// holds, --json, --strict, --diagram; and kovdgm layout --tries.
#include "cli/check_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/kovdgm_command.h"

namespace kovdgm::cli {
namespace {

namespace fs = std::filesystem;

// Two tasks that overlap, then two apart; one flow between each pair.
constexpr const char* kOverlapJson = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Row", "symbols": [
    {"id": 1, "type": 6, "name": "A", "position": [100, 100], "size": [100, 80]},
    {"id": 2, "type": 6, "name": "B", "position": [150, 120], "size": [100, 80]},
    {"id": 4, "type": 781, "name": "", "origin": 1, "destination": 2}]},
  {"number": 2, "name": "Pair", "symbols": [
    {"id": 5, "type": 6, "name": "A", "position": [100, 100], "size": [100, 80]},
    {"id": 6, "type": 6, "name": "B", "position": [300, 100], "size": [100, 80]},
    {"id": 7, "type": 781, "name": "", "origin": 5, "destination": 6}]}]})";

// The same row in BPMN, where the file's own waypoints go around the middle
// task, and the end event's label lies on the middle task.
constexpr const char* kAroundBpmn = R"(<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL"
    xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI"
    xmlns:dc="http://www.omg.org/spec/DD/20100524/DC"
    xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="D" targetNamespace="t">
  <bpmn:process id="P">
    <bpmn:task id="A" name="A"/>
    <bpmn:task id="B" name="B"/>
    <bpmn:endEvent id="E" name="Done"/>
    <bpmn:sequenceFlow id="F1" sourceRef="A" targetRef="E"/>
  </bpmn:process>
  <bpmndi:BPMNDiagram id="DI">
    <bpmndi:BPMNPlane id="PL" bpmnElement="P">
      <bpmndi:BPMNShape id="A_di" bpmnElement="A"><dc:Bounds x="0" y="20" width="100" height="80"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="B_di" bpmnElement="B"><dc:Bounds x="200" y="20" width="100" height="80"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="E_di" bpmnElement="E"><dc:Bounds x="400" y="42" width="36" height="36"/>
        <bpmndi:BPMNLabel><dc:Bounds x="280" y="60" width="40" height="14"/></bpmndi:BPMNLabel></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="F1_di" bpmnElement="F1">
        <di:waypoint x="50" y="100"/><di:waypoint x="50" y="140"/>
        <di:waypoint x="418" y="140"/><di:waypoint x="418" y="78"/></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
)";

// Each test runs the command inside this process on files in its own folder and reads the result
// from string streams. Since nothing is spawned, a crash in the command ends the test program as
// well.
class CheckCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name together keep test programs running side by side out
    // of each other's files.
    dir_ = fs::temp_directory_path() /
           ("kovdgm_check_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process that ended before TearDown may have left a folder under a reused process number,
    // so it is emptied before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to a run. Binary mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Both output streams are emptied first, so out_, err_ and Says speak of the latest run alone. A
  // test that needs an earlier run's text must copy it before calling Run again.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    Console console{in_, out_, err_, false};
    return RunKovdgm(args, console);
  }

  // Reads a stored document whole. A file that cannot be opened gives an empty string here and
  // fails only later, in the test that uses the text.
  static std::string Fixture(const std::string& name) {
    std::ifstream in(fs::path(KOVDGM_FIXTURES_DIR) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Looks at standard output only; messages on standard error are searched through err_ directly.
  bool Says(const std::string& text) const {
    return out_.str().find(text) != std::string::npos;
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// In "Row" the second task starts 50 right of and 20 below the first, and both are 100 by 80, so
// they overlap. In "Pair" they are 200 apart and do not.
TEST_F(CheckCommand, OneLinePerDiagramAndStrictFailsOnFaults) {
  const std::string path = Write("row.json", kOverlapJson);
  EXPECT_EQ(Run({"check", path}), kExitDone);
  EXPECT_TRUE(Says("diagram 1 \"Row\": overlaps 1, through symbols 0, collinear 0, crossings 0"))
      << out_.str();
  EXPECT_TRUE(Says("diagram 2 \"Pair\": overlaps 0, through symbols 0")) << out_.str();
  EXPECT_TRUE(Says("1 sequence flows, 0.00 crossings per sequence flow")) << out_.str();
  // The same faults that a plain check reports with kExitDone become the exit status here.
  // Narrowed to diagram 2, the strict check passes, because the overlap lies in the diagram left
  // out.
  EXPECT_EQ(Run({"check", path, "--strict"}), kExitFaults);
  EXPECT_EQ(Run({"check", path, "--strict", "--diagram", "2"}), kExitDone);
  EXPECT_FALSE(Says("Row"));
}

TEST_F(CheckCommand, JsonHoldsEveryFigure) {
  const std::string path = Write("row.json", kOverlapJson);
  // The run must have succeeded before its output is parsed, since parse throws on text that is
  // not JSON.
  ASSERT_EQ(Run({"check", path, "--json"}), kExitDone);
  const nlohmann::json report = nlohmann::json::parse(out_.str());
  ASSERT_EQ(report["diagrams"].size(), 2u);
  EXPECT_EQ(report["diagrams"][0]["overlapping_symbols"], 1);
  EXPECT_EQ(report["diagrams"][0]["faults"], true);
  EXPECT_EQ(report["diagrams"][1]["faults"], false);
  EXPECT_EQ(report["diagrams"][1]["sequence_flows"], 1);
  // Two tasks 100 wide whose positions are 200 apart span 200 + 100 = 300.
  EXPECT_EQ(report["diagrams"][1]["width"], 300);
}

// A straight line from A to E would run through B. The stored waypoints dip to y=140 instead and
// turn at (50,140) and (418,140), hence two bends and no symbol crossed. The label covers x 280 to
// 320 and B ends at 300, so they overlap.
TEST_F(CheckCommand, BpmnIsJudgedByItsOwnWaypointsAndLabels) {
  const std::string path = Write("around.bpmn", kAroundBpmn);
  ASSERT_EQ(Run({"check", path}), kExitDone) << err_.str();
  EXPECT_TRUE(Says("through symbols 0")) << out_.str();
  EXPECT_TRUE(Says("bends 2")) << out_.str();
  EXPECT_TRUE(Says("labels overlapped 1")) << out_.str();
  // The width runs from x=0 to 400+36. The height runs from y=20 to the flow at 140, below the
  // lowest shape edge at 100, so the waypoints count towards the area.
  EXPECT_TRUE(Says("area 436x120")) << out_.str();
}

// A number the document lacks and a word that is no number are told apart by message but share a
// status. A missing file has another status, because the arguments themselves were well formed.
TEST_F(CheckCommand, BadDiagramNumbersAreUsageErrors) {
  const std::string path = Write("row.json", kOverlapJson);
  EXPECT_EQ(Run({"check", path, "--diagram", "7"}), kExitUsage);
  EXPECT_NE(err_.str().find("has no such diagram (it has 1, 2)"), std::string::npos)
      << err_.str();
  EXPECT_EQ(Run({"check", path, "--diagram", "x1"}), kExitUsage);
  EXPECT_NE(err_.str().find("--diagram x1: not a diagram number"), std::string::npos);
  EXPECT_EQ(Run({"check", (dir_ / "missing.json").string()}), kExitBadDocument);
}

TEST_F(CheckCommand, TriesPrintTheSeedKeptAndThatSeedRepeatsTheResult) {
  const std::string path = Write("order.json", Fixture("no_lanes.json"));
  const std::string best = (dir_ / "best.json").string();
  ASSERT_EQ(Run({"layout", path, "-o", best, "--tries", "3", "--seed", "40"}), kExitDone)
      << err_.str();
  EXPECT_NE(err_.str().find("3 tries from seed 40; --seed 40 --tries 3 repeats them"),
            std::string::npos)
      << err_.str();
  // The text "kept seed " is ten characters long, so the seed is what stands between kept + 10 and
  // the next space.
  const size_t kept = err_.str().find("kept seed ");
  ASSERT_NE(kept, std::string::npos) << err_.str();
  const std::string seed =
      err_.str().substr(kept + 10, err_.str().find(' ', kept + 10) - kept - 10);
  const std::string again = (dir_ / "again.json").string();
  // One layout with the kept seed, without --tries, must give the very bytes that the three tries
  // wrote.
  ASSERT_EQ(Run({"layout", path, "-o", again, "--seed", seed}), kExitDone);
  std::ifstream a(best), b(again);
  std::stringstream ta, tb;
  ta << a.rdbuf();
  tb << b.rdbuf();
  EXPECT_EQ(ta.str(), tb.str());
  EXPECT_EQ(Run({"layout", path, "--tries", "0"}), kExitUsage);
}

TEST_F(CheckCommand, DeclinedTriesKeepNothingAndSayItOnce) {
  std::string text = Fixture("no_lanes.json");
  const size_t modified = text.find("\"modified\": false");
  ASSERT_NE(modified, std::string::npos);
  // The 17 characters replaced are the whole of the text searched for, quotes included.
  text.replace(modified, 17, "\"modified\": true");
  const std::string path = Write("modified.json", text);
  ASSERT_EQ(Run({"layout", path, "--tries", "4", "--seed", "3", "--save-first", "no"}),
            kExitDone)
      << err_.str();
  const std::string said = err_.str();
  EXPECT_NE(said.find("not laid out"), std::string::npos) << said;
  // The first and last finds agree only if the text occurs once; the line before has ruled out
  // that both found nothing. Four tries must not repeat the message four times.
  EXPECT_EQ(said.find("not laid out"), said.rfind("not laid out")) << said;
  EXPECT_EQ(said.find("kept seed"), std::string::npos) << said;
}

}  // namespace
}  // namespace kovdgm::cli
