// The public C++ API as an embedding program uses it: documents from files
// and memory in both formats, LayOut's options and results, pictures, and
// the errors that name what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kovdgm/kovdgm.hpp"

namespace kovdgm {
namespace {

std::string FixturePath(const std::string& name) {
  return (std::filesystem::path(KOVDGM_FIXTURES_DIR) / name).string();
}

// One diagram with two symbols joined by a start; `modified` as given.
std::string TinyDocument(bool modified) {
  // The single diagram has number 3, not 1, so a test can tell a diagram's number from its
  // position: asking for diagram 1 must fail here. Symbol 9 is the connection, with symbols 1 and
  // 2 as its ends.
  return std::string(R"({"kovdgm": 1, "diagrams": [{"number": 3, "name": "Tiny",
    "modified": )") + (modified ? "true" : "false") + R"(, "symbols": [
    {"id": 1, "type": 12, "name": "In", "position": [500, 500], "size": [36, 36]},
    {"id": 2, "type": 6, "name": "Work", "position": [100, 100], "size": [100, 80]},
    {"id": 9, "type": 781, "name": "", "origin": 1, "destination": 2}]}]})";
}

// Holds a process without any diagram section, so no element has a position. Loading it must still
// give at least one diagram to lay out.
constexpr char kTinyBpmn[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" id="d" targetNamespace="t">
  <process id="p">
    <startEvent id="s"/>
    <task id="a" name="Work"/>
    <endEvent id="e"/>
    <sequenceFlow id="f1" sourceRef="s" targetRef="a"/>
    <sequenceFlow id="f2" sourceRef="a" targetRef="e"/>
  </process>
</definitions>)";

LayoutOptions Seeded(uint64_t seed) {
  LayoutOptions options;
  options.seed = seed;
  return options;
}

TEST(PublicDocument, LoadsBothFormatsAndListsTheirDiagrams) {
  Document json = Document::Load(FixturePath("pools_lanes_group_box.json"));
  EXPECT_EQ(json.format(), DocumentFormat::kJson);
  ASSERT_EQ(json.diagrams().size(), 1u);
  EXPECT_EQ(json.diagrams()[0].number, 1);
  EXPECT_EQ(json.diagrams()[0].name, "Order handling");
  EXPECT_EQ(json.diagrams()[0].symbol_count, 13);
  EXPECT_EQ(json.diagrams()[0].connection_count, 11);
  EXPECT_EQ(json.diagrams()[0].pool_count, 2);
  EXPECT_EQ(json.diagrams()[0].lane_count, 3);

  Document bpmn = Document::Parse(kTinyBpmn, DocumentFormat::kBpmn, "memory.bpmn");
  EXPECT_EQ(bpmn.format(), DocumentFormat::kBpmn);
  EXPECT_EQ(bpmn.name(), "memory.bpmn");
  EXPECT_FALSE(bpmn.diagrams().empty());
  EXPECT_NE(bpmn.Serialize().find("definitions"), std::string::npos);
}

TEST(PublicDocument, ErrorsNameTheFileAndWhatIsWrong) {
  struct Case {
    const char* name;
    // Wrapped in a function so that the load runs inside the try block of the loop below, not
    // while the table is being built.
    std::function<void()> load;
    const char* expected;
  } cases[] = {
      {"missing file", [] { Document::Load("/nonexistent/a.json"); },
       "/nonexistent/a.json"},
      {"unknown extension", [] { Document::Load("diagram.txt"); },
       "cannot tell the format"},
      {"syntax", [] { Document::Parse("{\"kovdgm\": 1,", DocumentFormat::kJson, "m.json"); },
       "m.json: line 1"},
      {"not XML", [] { Document::Parse("<a>", DocumentFormat::kBpmn, "m.bpmn"); },
       "m.bpmn"},
  };
  // Catches the error by hand because the message is checked, not just the type. An exception of
  // another type leaves the loop and fails the whole test.
  for (const Case& c : cases) {
    try {
      c.load();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DocumentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

TEST(PublicLayOut, SeededLayoutIsRepeatableAndSaved) {
  Document first = Document::Load(FixturePath("pools_lanes_group_box.json"));
  Document second = Document::Load(FixturePath("pools_lanes_group_box.json"));
  // Taken before the call, since LayOut changes the document it is given in place.
  std::string before = first.Serialize();
  LayoutReport report = LayOut(first, Seeded(5));
  LayOut(second, Seeded(5));
  ASSERT_EQ(report.diagrams.size(), 1u);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.diagrams[0].saved);
  EXPECT_FALSE(report.diagrams[0].declined());
  EXPECT_NE(first.Serialize(), before);
  EXPECT_EQ(first.Serialize(), second.Serialize());
}

// Three tries from seed 5 use the seeds 5, 6 and 7, so the seed reported for the kept layout must
// lie in that range. The second document checks that the same one is kept every time.
TEST(PublicLayOut, TriesKeepOneOfTheirSeedsRepeatably) {
  Document first = Document::Load(FixturePath("pools_lanes_group_box.json"));
  Document second = Document::Load(FixturePath("pools_lanes_group_box.json"));
  LayoutOptions options = Seeded(5);
  options.tries = 3;
  LayoutReport report = LayOut(first, options);
  LayOut(second, options);
  ASSERT_TRUE(report.ok());
  ASSERT_TRUE(report.diagrams[0].seed.has_value());
  EXPECT_GE(*report.diagrams[0].seed, 5u);
  EXPECT_LE(*report.diagrams[0].seed, 7u);
  EXPECT_EQ(first.Serialize(), second.Serialize());
}

TEST(PublicLayOut, SaveFirstAnswersTheQuestionInAdvance) {
  // Both answers stop the layout of a modified diagram: the report is ok and declined, nothing is
  // saved, and the serialized document stays the same byte for byte.
  for (SaveFirst answer : {SaveFirst::kNo, SaveFirst::kCancel}) {
    Document document = Document::Parse(TinyDocument(true), DocumentFormat::kJson);
    std::string before = document.Serialize();
    LayoutOptions options = Seeded(1);
    options.save_first = answer;
    LayoutReport report = LayOut(document, options);
    ASSERT_EQ(report.diagrams.size(), 1u);
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(report.diagrams[0].declined());
    EXPECT_FALSE(report.diagrams[0].saved);
    EXPECT_EQ(document.Serialize(), before);
  }
  // With save_first left at its default, the same modified diagram is laid out and saved, which
  // also clears its modified mark.
  Document document = Document::Parse(TinyDocument(true), DocumentFormat::kJson);
  LayoutReport report = LayOut(document, Seeded(1));
  EXPECT_FALSE(report.diagrams[0].declined());
  EXPECT_TRUE(report.diagrams[0].saved);
  EXPECT_FALSE(document.diagrams()[0].modified);
}

// Keeps the text of each message and answers No to a yes/no/cancel question, OK to everything
// else. The No is what makes the layout count as declined in the test below.
class RecordingBox : public MessageBox {
 public:
  int32_t Show(const std::string& text, const std::string&, int32_t style) override {
    shown.push_back(text);
    return style == kStyleYesNoCancelQuestion ? kAnswerNo : kAnswerOk;
  }
  std::vector<std::string> shown;
};

TEST(PublicLayOut, CallersBoxAnswersAndSeesTheMessages) {
  Document document = Document::Parse(TinyDocument(true), DocumentFormat::kJson);
  RecordingBox box;
  LayoutOptions options;
  options.save_first = SaveFirst::kYes;  // not used: the box answers
  // The options hold only a pointer, so the box has to live until LayOut returns.
  options.message_box = &box;
  LayoutReport report = LayOut(document, options);
  // Exactly one message is expected: the question about the modified diagram. After the No, no
  // further message follows, and the report records the same single exchange with its answer.
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_TRUE(report.diagrams[0].declined());
  ASSERT_EQ(report.diagrams[0].messages.size(), 1u);
  EXPECT_EQ(report.diagrams[0].messages[0].answer, kAnswerNo);
}

// A lone symbol without connections leaves nothing to arrange. The report stays ok and tells this
// case apart through nothing_to_lay_out, with nothing saved.
TEST(PublicLayOut, NothingToLayOutIsAWarningNotAFailure) {
  Document document = Document::Parse(
      R"({"kovdgm": 1, "diagrams": [{"number": 1, "name": "", "modified": false,
          "symbols": [{"id": 1, "type": 6, "name": "Alone", "position": [9, 9], "size": [5, 5]}]}]})",
      DocumentFormat::kJson);
  LayoutReport report = LayOut(document);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.diagrams[0].nothing_to_lay_out());
  EXPECT_FALSE(report.diagrams[0].saved);
}

TEST(PublicLayOut, RefusesWhatItCannotDoBeforeAnyRun) {
  Document document = Document::Parse(TinyDocument(false), DocumentFormat::kJson);
  std::string before = document.Serialize();
  LayoutOptions options;
  // Diagram 3 exists and 4 does not. The valid one comes first, so the unchanged text at the end
  // shows that the whole list is checked before diagram 3 is touched.
  options.diagrams = {3, 4};
  try {
    LayOut(document, options);
    ADD_FAILURE() << "diagram 4 accepted";
  } catch (const DocumentError& error) {
    // The 3 in the message is the number of the diagram the document holds, not a count: there is
    // only one.
    EXPECT_NE(std::string(error.what()).find("no diagram 4 (it has 3)"), std::string::npos)
        << error.what();
  }
  // The list is cleared so that the zero tries are the only thing left to refuse. This is a bad
  // argument rather than a bad document, hence the other exception type.
  options.diagrams = {};
  options.tries = 0;
  EXPECT_THROW(LayOut(document, options), std::invalid_argument);
  EXPECT_EQ(document.Serialize(), before);
}

TEST(PublicPicture, DrawsTheDiagramAsItStandsAndNamesAMissingOne) {
  Document document = Document::Parse(TinyDocument(false), DocumentFormat::kJson);
  // Rendered before the layout, to show that a picture can be drawn from the positions as read and
  // that a later one follows the new positions.
  std::string before = RenderSvg(document, 3);
  EXPECT_NE(before.find("<svg"), std::string::npos);
  LayOut(document, Seeded(2));
  EXPECT_NE(RenderSvg(document, 3), before);
  EXPECT_THROW(RenderSvg(document, 1), DocumentError);
}

TEST(PublicQuality, ALaidOutDocumentIsMeasuredAsItWouldBeSaved) {
  // The BPMN text is turned into a std::string so that both pairs have the same type, which the
  // braced list needs for its type to be deduced.
  for (const auto& [text, format] : {std::pair{std::string(kTinyBpmn), DocumentFormat::kBpmn},
                                     std::pair{TinyDocument(false), DocumentFormat::kJson}}) {
    Document document = Document::Parse(text, format, "tiny");
    const std::string as_read = CheckJson(document);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the path and the diagram list.
    EXPECT_EQ(as_read.rfind("{\n  \"path\": \"tiny\",\n  \"diagrams\": [", 0), 0u) << as_read;
    LayOut(document, Seeded(4));
    const std::string laid_out = CheckJson(document);
    EXPECT_NE(laid_out, as_read);
    // Measuring the document in memory must give the same text as saving and reading it back. The
    // name is again "tiny" because the path is part of the output.
    EXPECT_EQ(laid_out, CheckJson(Document::Parse(document.Serialize(), format, "tiny")));
  }
}

TEST(PublicQuality, OneDiagramOrAMissingOne) {
  Document document = Document::Parse(TinyDocument(false), DocumentFormat::kJson);
  // Without a number CheckJson covers the whole document, which here is just diagram 3, so both
  // calls must agree.
  EXPECT_EQ(CheckJson(document, 3), CheckJson(document));
  EXPECT_THROW(CheckJson(document, 1), DocumentError);
  // A document without diagrams parses without error; it is the measuring that refuses it, even
  // when no number is given.
  Document empty = Document::Parse(R"({"kovdgm": 1, "diagrams": []})", DocumentFormat::kJson);
  EXPECT_THROW(CheckJson(empty), DocumentError);
  EXPECT_THROW(RenderPng(document, 1), DocumentError);
}

}  // namespace
}  // namespace kovdgm
