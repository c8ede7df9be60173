// Tests of the native JSON document: strict reading with errors that name
// the place, the fixed written form, and the round trip.
#include "json/json_document.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "store/document_error.h"
#include "kovdgm/host_model.h"
#include "test_host.h"

namespace kovdgm::host {
namespace {

using kovdgm::testing::DiagramJson;

// Checks the JSON form of a DiagramStore from both sides: ParseJsonDocument must turn text into a
// store or throw a DocumentError, and WriteJsonDocument must turn a store into one fixed text or
// throw. kExample feeds the reading, writing and round trip tests, and kExampleWritten is what it
// becomes after one pass through both functions. Faulty texts sit in tables whose loops expect the
// exception, compare its place in full and record a failure when the text is accepted. Stores put
// together with MakeSymbol reach limits and faults that kExample does not have.
constexpr char kExample[] = R"({
  "kovdgm": 1,
  "diagrams": [
    {
      "number": 1,
      "name": "Order handling",
      "modified": false,
      "symbols": [
        { "id": 100, "type": 779, "name": "Sales",    "position": [900, 700], "size": [900, 700] },
        { "id": 110, "type": 780, "name": "Clerk",    "position": [900, 400], "size": [800, 400], "pool": 100 },
        { "id": 1,   "type": 12,  "name": "Received", "position": [250, 130], "size": [100, 60], "label": [265, 70] },
        { "id": 2,   "type": 6,   "name": "Check",    "position": [580, 140], "size": [250, 80] },
        { "id": 500, "type": 848, "name": "Checks",   "position": [700, 300], "size": [400, 200], "frames": [2] },
        { "id": 900, "type": 781, "name": "",         "origin": 1, "destination": 2 }
      ]
    }
  ]
})";

// What the writer makes of kExample: the same shape without the padding.
constexpr char kExampleWritten[] = R"({
  "kovdgm": 1,
  "diagrams": [
    {
      "number": 1,
      "name": "Order handling",
      "modified": false,
      "symbols": [
        { "id": 100, "type": 779, "name": "Sales", "position": [900, 700], "size": [900, 700] },
        { "id": 110, "type": 780, "name": "Clerk", "position": [900, 400], "size": [800, 400], "pool": 100 },
        { "id": 1, "type": 12, "name": "Received", "position": [250, 130], "size": [100, 60], "label": [265, 70] },
        { "id": 2, "type": 6, "name": "Check", "position": [580, 140], "size": [250, 80] },
        { "id": 500, "type": 848, "name": "Checks", "position": [700, 300], "size": [400, 200], "frames": [2] },
        { "id": 900, "type": 781, "name": "", "origin": 1, "destination": 2 }
      ]
    }
  ]
}
)";

// One faulty text and the error it must raise. The message is matched by a fragment, so it can be
// reworded as long as the fragment stays in it; a change to the wording of a place breaks the
// table.
struct BadDocument {
  // Goes into the failure messages, because one loop runs through the whole table.
  const char* name;
  std::string text;
  std::string where;  // DocumentError::where(), exactly
  std::string what;   // a part of DocumentError::what_is_wrong()
};

// Puts the entries of the diagram list into a valid root, so that the fault under test is the one
// in the argument: Doc("7") gives {"kovdgm": 1, "diagrams": [7]}. The argument is pasted in as raw
// JSON, so two diagrams need their own comma.
std::string Doc(const std::string& diagrams) {
  return R"({"kovdgm": 1, "diagrams": [)" + diagrams + "]}";
}

const BadDocument kBadDocuments[] = {
    {"root not an object", "[]", "", "JSON object"},
    {"version missing", R"({"diagrams": []})", R"(key "kovdgm")", "missing"},
    {"version 2", R"({"kovdgm": 2, "diagrams": []})", R"(key "kovdgm")",
     "version"},
    {"version as text", R"({"kovdgm": "1", "diagrams": []})", R"(key "kovdgm")",
     "integer"},
    {"diagrams missing", R"({"kovdgm": 1})", R"(key "diagrams")", "missing"},
    {"diagrams not a list", R"({"kovdgm": 1, "diagrams": {}})",
     R"(key "diagrams")", "list"},
    {"unknown root key", R"({"kovdgm": 1, "diagrams": [], "extra": 0})",
     R"(key "extra")", "unknown key"},
    {"diagram not an object", Doc("7"), "entry 1 of \"diagrams\"", "object"},
    {"diagram number missing", Doc(R"({"name": "A"})"),
     R"(entry 1 of "diagrams", key "number")", "missing"},
    {"diagram number twice", Doc(R"({"number": 1}, {"number": 1})"),
     R"(entry 2 of "diagrams", key "number")", "twice"},
    {"diagram number not whole", Doc(R"({"number": 1.5})"),
     R"(entry 1 of "diagrams", key "number")", "integer"},
    {"diagram number beyond 32 bits", Doc(R"({"number": 2147483648})"),
     R"(entry 1 of "diagrams", key "number")", "outside"},
    {"modified not a flag", Doc(R"({"number": 3, "modified": 1})"),
     R"(diagram 3, key "modified")", "true or false"},
    {"diagram name not a text", Doc(R"({"number": 3, "name": 5})"),
     R"(diagram 3, key "name")", "text"},
    {"unknown diagram key", Doc(R"({"number": 3, "title": "A"})"),
     R"(diagram 3, key "title")", "unknown key"},
    {"symbols not a list", Doc(R"({"number": 3, "symbols": 1})"),
     R"(diagram 3, key "symbols")", "list"},
    {"symbol not an object", DiagramJson("5"), "diagram 1, symbol 1",
     "object"},
    {"symbol id missing", DiagramJson(R"({"type": 6})"),
     R"(diagram 1, symbol 1, key "id")", "missing"},
    {"symbol type missing", DiagramJson(R"({"id": 5})"),
     R"(diagram 1, symbol 1 (id 5), key "type")", "missing"},
    {"symbol id 0", DiagramJson(R"({"id": 0, "type": 6})"),
     R"(diagram 1, symbol 1, key "id")", "not a symbol id"},
    {"symbol id beyond 32 bits",
     DiagramJson(R"({"id": -2147483649, "type": 6})"),
     R"(diagram 1, symbol 1, key "id")", "outside"},
    {"type beyond 32 bits", DiagramJson(R"({"id": 5, "type": 4294967296})"),
     R"(diagram 1, symbol 1 (id 5), key "type")", "outside"},
    {"symbol id twice in a diagram",
     DiagramJson(R"({"id": 5, "type": 6}, {"id": 5, "type": 12})"),
     R"(diagram 1, symbol 2 (id 5), key "id")", "diagram 1, symbol 1 (id 5)"},
    {"symbol id twice in the document",
     Doc(R"({"number": 1, "symbols": [{"id": 5, "type": 6}]},
            {"number": 2, "symbols": [{"id": 5, "type": 6}]})"),
     R"(diagram 2, symbol 1 (id 5), key "id")", "diagram 1, symbol 1"},
    {"unknown symbol key", DiagramJson(R"({"id": 5, "type": 6, "colour": 1})"),
     R"(diagram 1, symbol 1 (id 5), key "colour")", "unknown key"},
    {"symbol name not a text", DiagramJson(R"({"id": 5, "type": 6, "name": null})"),
     R"(diagram 1, symbol 1 (id 5), key "name")", "text"},
    {"position of one number",
     DiagramJson(R"({"id": 5, "type": 6, "position": [1]})"),
     R"(diagram 1, symbol 1 (id 5), key "position")", "pair"},
    {"position with a fraction",
     DiagramJson(R"({"id": 5, "type": 6, "position": [1, 2.5]})"),
     R"(diagram 1, symbol 1 (id 5), key "position")", "pair"},
    {"position beyond 16 bits",
     DiagramJson(R"({"id": 5, "type": 6, "position": [1, 32768]})"),
     R"(diagram 1, symbol 1 (id 5), key "position")", "outside"},
    {"size as text", DiagramJson(R"({"id": 5, "type": 6, "size": "1 2"})"),
     R"(diagram 1, symbol 1 (id 5), key "size")", "pair"},
    {"label beyond 16 bits",
     DiagramJson(R"({"id": 5, "type": 6, "label": [-32769, 0]})"),
     R"(diagram 1, symbol 1 (id 5), key "label")", "outside"},
    {"connection with a position",
     DiagramJson(R"({"id": 1, "type": 6}, {"id": 9, "type": 781, "origin": 1,
                     "destination": 1, "position": [0, 0]})"),
     R"(diagram 1, symbol 2 (id 9), key "position")", "no geometry"},
    {"connection with a label",
     DiagramJson(R"({"id": 1, "type": 6}, {"id": 9, "type": 783, "origin": 1,
                     "destination": 1, "label": [0, 0]})"),
     R"(diagram 1, symbol 2 (id 9), key "label")", "no geometry"},
    {"connection without destination",
     DiagramJson(R"({"id": 1, "type": 6}, {"id": 9, "type": 782, "origin": 1})"),
     R"(diagram 1, symbol 2 (id 9), key "destination")", "missing"},
    {"origin on an activity",
     DiagramJson(R"({"id": 1, "type": 6, "origin": 1})"),
     R"(diagram 1, symbol 1 (id 1), key "origin")", "only a connection"},
    {"origin to a missing id",
     DiagramJson(R"({"id": 1, "type": 6}, {"id": 9, "type": 781, "origin": 77,
                     "destination": 1})"),
     R"(diagram 1, symbol 2 (id 9), key "origin")", "no symbol has id 77"},
    {"destination 0",
     DiagramJson(R"({"id": 1, "type": 6}, {"id": 9, "type": 781, "origin": 1,
                     "destination": 0})"),
     R"(diagram 1, symbol 2 (id 9), key "destination")", "no symbol has id 0"},
    {"pool on an activity", DiagramJson(R"({"id": 1, "type": 6, "pool": 1})"),
     R"(diagram 1, symbol 1 (id 1), key "pool")", "only a swimlane"},
    {"pool to a missing id",
     DiagramJson(R"({"id": 110, "type": 780, "pool": 100})"),
     R"(diagram 1, symbol 1 (id 110), key "pool")", "no symbol has id 100"},
    {"pool 0", DiagramJson(R"({"id": 110, "type": 780, "pool": 0})"),
     R"(diagram 1, symbol 1 (id 110), key "pool")", "not a symbol id"},
    {"frames on an activity",
     DiagramJson(R"({"id": 1, "type": 6, "frames": []})"),
     R"(diagram 1, symbol 1 (id 1), key "frames")", "only a group box"},
    {"frames not a list",
     DiagramJson(R"({"id": 1, "type": 848, "frames": 2})"),
     R"(diagram 1, symbol 1 (id 1), key "frames")", "list"},
    {"frames to a missing id",
     DiagramJson(R"({"id": 1, "type": 848, "frames": [2]})"),
     R"(diagram 1, symbol 1 (id 1), key "frames")", "no symbol has id 2"},
    {"frames with a repeated id",
     DiagramJson(R"({"id": 2, "type": 6}, {"id": 1, "type": 848, "frames": [2, 2]})"),
     R"(diagram 1, symbol 2 (id 1), key "frames")", "listed twice"},
    {"frames into another diagram",
     Doc(R"({"number": 1, "symbols": [{"id": 1, "type": 848, "frames": [2]}]},
            {"number": 2, "symbols": [{"id": 2, "type": 6}]})"),
     R"(diagram 1, symbol 1 (id 1), key "frames")", "not in this diagram"},
    {"key given twice in a symbol",
     DiagramJson(R"({"id": 1, "type": 6}, {"id": 2, "type": 6, "id": 3})"),
     R"(entry 1 of "diagrams", symbol 2, key "id")", "twice"},
    {"key given twice outside the diagrams",
     R"({"kovdgm": 1, "other": [{"a": 1, "a": 2}], "diagrams": []})",
     R"(key "a")", "twice"},
    {"key given twice at the root", R"({"kovdgm": 1, "kovdgm": 1, "diagrams": []})",
     R"(key "kovdgm")", "twice"},
    {"number too large for the parser",
     "{\"kovdgm\": 1,\n \"diagrams\": [{\"number\": 11e900}]}",
     "line 2, column 26", "11e900 is too large"},
};

// Runs the whole table in one test. The checks are non-fatal, so one wrong row does not hide the
// rows after it.
TEST(ParseJsonDocument, BadDocumentsNameThePlaceAndTheFault) {
  for (const BadDocument& bad : kBadDocuments) {
    try {
      // Has to throw; the result is dropped, and reaching the next line means the faulty text was
      // accepted.
      ParseJsonDocument(bad.text, "bad.json");
      ADD_FAILURE() << bad.name << ": accepted";
    } catch (const DocumentError& error) {
      // The file name is handed through from the second argument, as the reader gets text and not
      // a path.
      EXPECT_EQ(error.file(), "bad.json") << bad.name;
      EXPECT_EQ(error.where(), bad.where) << bad.name;
      // find gives npos when the fragment is absent, so "not npos" means the message contains it.
      EXPECT_NE(error.what_is_wrong().find(bad.what), std::string::npos)
          << bad.name << ": " << error.what();
    }
  }
}

// Covers text that is not JSON at all, where the place is a line and column counted from 1 instead
// of a diagram and symbol.
TEST(ParseJsonDocument, SyntaxErrorsGiveLineAndColumn) {
  struct Case {
    std::string text;
    std::string where;
  };
  const Case cases[] = {
      {"{\n  \"kovdgm\": 1,\n  \"diagrams\": x\n}", "line 3, column 15"},
      {"", "line 1, column 1"},
      {"{\"kovdgm\": 1, \"diagrams\": []", "line 1, column 29"},
      {"{\n\n\"a\": \"\xff\"}", "line 3, column 7"},
      {"{\"kovdgm\": 1, \"diagrams\": [],}\n", "line 1, column 30"},
      {"{\"kovdgm\": 1, \"diagrams\": []}\n\n  x", "line 3, column 3"},
  };
  for (const Case& c : cases) {
    try {
      ParseJsonDocument(c.text, "syntax.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.where(), c.where) << c.text << "\n" << error.what();
      // The wording of syntax errors is left open here; there just has to be one.
      EXPECT_FALSE(error.what_is_wrong().empty());
    }
  }
}

TEST(ParseJsonDocument, ReadsTheExampleWithDefaults) {
  DiagramStore store = ParseJsonDocument(kExample, "example.json");
  // Fatal on purpose: the next line takes element 0, which an empty list does not have.
  ASSERT_EQ(store.diagrams().size(), 1u);
  // A reference into the store, so the store has to outlive it.
  const Diagram& diagram = store.diagrams()[0];
  EXPECT_EQ(diagram.name, "Order handling");
  ASSERT_EQ(diagram.symbols.size(), 6u);
  EXPECT_EQ(diagram.FindSymbol(110)->pool, 100);
  // Compares an optional with a plain pair, which also fails when the label is absent.
  EXPECT_EQ(diagram.FindSymbol(1)->label, (Pair32{265, 70}));
  // A symbol without the "label" key has no label at all, which is different from a label at {0,
  // 0}.
  EXPECT_FALSE(diagram.FindSymbol(2)->label.has_value());
  EXPECT_EQ(diagram.FindSymbol(500)->frames, (std::vector<int32_t>{2}));
  EXPECT_EQ(diagram.FindSymbol(900)->origin, 1);
  EXPECT_EQ(diagram.FindSymbol(900)->destination, 2);

  // Gives just the keys that must be there: number for the diagram, id and type for the symbol.
  // Whatever is checked below is therefore a default and not something read.
  DiagramStore bare = ParseJsonDocument(
      R"({"kovdgm": 1, "diagrams": [{"number": 4, "symbols": [{"id": 1, "type": 6}]}]})",
      "bare.json");
  const Diagram& defaults = bare.diagrams()[0];
  EXPECT_FALSE(defaults.modified);
  EXPECT_EQ(defaults.name, "");
  EXPECT_EQ(defaults.symbols[0].position, (Pair32{0, 0}));
  EXPECT_EQ(defaults.symbols[0].name, "");
}

// A flow symbol without "size" gets its kind's usual BPMN size, so that it is
// never drawn or laid out as a point; frames and group boxes are sized by
// the layout.
TEST(ParseJsonDocument, SymbolWithoutSizeGetsTheUsualSizeOfItsKind) {
  // Pairs a type number with the size expected for it. 779 and 848 are the pool and the group box
  // of kExample and stay at {0, 0}; 4711 is read without an error as well and gets the same.
  const std::pair<int32_t, Pair32> cases[] = {
      {6, {100, 80}}, {12, {36, 36}}, {777, {36, 36}}, {778, {50, 50}},
      {900, {36, 50}}, {779, {0, 0}}, {848, {0, 0}}, {4711, {0, 0}}};
  for (const auto& [type, size] : cases) {
    DiagramStore store = ParseJsonDocument(
        R"({"kovdgm": 1, "diagrams": [{"number": 1, "symbols": [{"id": 1, "type": )" +
            std::to_string(type) + "}]}]}",
        "bare.json");
    EXPECT_EQ(store.diagrams()[0].symbols[0].size, size) << type;
  }
}

// An id may be used before the symbol that bears it, so relations can be judged only after the
// whole document is read. Connection 9 comes first, yet its origin is third in the list and its
// destination is in diagram 2; lane 110 names pool 100, which is listed last. Frames are stricter:
// kBadDocuments has a row where an id from another diagram is refused.
TEST(ParseJsonDocument, RelationsMayNameLaterSymbolsAndOtherDiagrams) {
  DiagramStore store = ParseJsonDocument(
      Doc(R"({"number": 1, "symbols": [
               {"id": 9, "type": 782, "origin": 1, "destination": 2},
               {"id": 110, "type": 780, "pool": 100},
               {"id": 1, "type": 6}, {"id": 100, "type": 779}]},
             {"number": 2, "symbols": [{"id": 2, "type": 6}]})"),
      "forward.json");
  // That parsing did not throw is half of the test; this shows that the id from the other diagram
  // was kept.
  EXPECT_EQ(store.diagrams()[0].FindSymbol(9)->destination, 2);
}

TEST(WriteJsonDocument, WritesTheFixedForm) {
  // The padding that lines up the columns of kExample must be gone, while the order of symbols and
  // keys stays and a line break ends the text.
  EXPECT_EQ(WriteJsonDocument(ParseJsonDocument(kExample, "example.json")),
            kExampleWritten);
  // An empty list is written as [] on its own line's end, without a break between the brackets.
  EXPECT_EQ(WriteJsonDocument(DiagramStore{}),
            "{\n  \"kovdgm\": 1,\n  \"diagrams\": []\n}\n");
}

// Sets id and type and leaves the other fields as Symbol initialises them. The usual size of a
// kind is filled in by the reader, so a symbol made here does not get it.
Symbol MakeSymbol(int32_t id, int32_t type) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  return symbol;
}

// Adds values at the edge of what the document can hold to the ordinary diagram of kExample. Ids
// and diagram numbers must differ across the whole store, or reading the text back would be
// refused.
TEST(WriteJsonDocument, RoundTripGivesAnEqualStore) {
  DiagramStore store = ParseJsonDocument(kExample, "example.json");
  Diagram second;
  second.number = -7;
  // Holds characters that JSON must escape as well as letters outside ASCII.
  second.name = "Quote \" backslash \\ tab \t newline \n Prüfung ✓";
  second.modified = true;
  // -2147483648 is a valid id; a negative one is fine, and 0 is the value that kBadDocuments
  // refuses.
  const int32_t lowest = std::numeric_limits<int32_t>::min();
  Symbol extreme = MakeSymbol(lowest, kTypeArtifact);
  // A control character may not stand bare in a JSON string, so the writer has to escape it.
  extreme.name = "\x01";
  // Both ends of the 16-bit range; one step further is refused, as the last test shows.
  extreme.position = {-32768, 32767};
  extreme.size = {0, -1};
  extreme.label = Pair32{32767, -32768};
  Symbol lane = MakeSymbol(std::numeric_limits<int32_t>::max(), kTypeSwimlane);
  // Points at the artifact above, so the reader asks that the id exists and not that it belongs to
  // a pool.
  lane.pool = lowest;
  Symbol group_box = MakeSymbol(3, kTypeGroupBox);
  // The box lists its own id 3, which is accepted because that symbol is in the same diagram.
  group_box.frames = {lowest, 3};
  Symbol association = MakeSymbol(4, kTypeAssociation);
  association.origin = 3;
  association.destination = 3;
  second.symbols = {extreme, lane, group_box, association,
                    MakeSymbol(5, kTypeGroupBox)};
  store.diagrams().push_back(second);
  Diagram empty;
  empty.number = 8;
  store.diagrams().push_back(empty);

  std::string written = WriteJsonDocument(store);
  // Equality of the stores shows that nothing was lost or altered on the way through the text.
  EXPECT_EQ(ParseJsonDocument(written, "written.json"), store) << written;
  // Writing the text's own reading again must give the same bytes, so saving an unchanged document
  // does not alter it.
  EXPECT_EQ(WriteJsonDocument(ParseJsonDocument(written, "written.json")),
            written);
}

TEST(WriteJsonDocument, RefusesANameThatIsNotUtf8) {
  Symbol symbol = MakeSymbol(1, kTypeActivity);
  // The byte 0xFF occurs nowhere in UTF-8, so the name cannot be put into a JSON text.
  symbol.name = "\xff";
  Diagram diagram;
  diagram.symbols.push_back(symbol);
  DiagramStore store;
  store.diagrams().push_back(diagram);
  try {
    WriteJsonDocument(store);
    ADD_FAILURE() << "written";
  } catch (const DocumentError& error) {
    // The writer names places in the same form as the reader. The number of the diagram was not
    // set above, so the 1 is its default.
    EXPECT_EQ(error.where(), R"(diagram 1, symbol 1 (id 1), key "name")");
  }
}

// A layout computed on the wide canvas can pass the document's 16-bit
// pairs: writing it says where, rather than writing what would not read.
TEST(WriteJsonDocument, RefusesGeometryBeyondSixteenBitsNamingTheSymbolAndKey) {
  // One pair that does not fit, with the key and the text of the pair that the error must show.
  // Pair32 is wide enough to hold such values, which is why the fault appears on writing.
  struct Case {
    const char* key;
    Pair32 position, size;
    std::optional<Pair32> label;
    const char* pair;
  };
  // Just one pair per row is out of range, so there is no doubt which key must be named. The first
  // two rows miss the range by one: 32768 is above 32767 and -32769 is below -32768.
  const Case cases[] = {
      {"position", {32768, 10}, {100, 80}, std::nullopt, "[32768, 10]"},
      {"size", {300, 200}, {100, -32769}, std::nullopt, "[100, -32769]"},
      {"label", {300, 200}, {100, 80}, Pair32{5, 2147483647}, "[5, 2147483647]"},
  };
  for (const Case& c : cases) {
    // Stands first so that the faulty symbol has place 2 and id 9, and a mix-up of the two would
    // show.
    Symbol fits = MakeSymbol(1, kTypeActivity);
    Symbol wide = MakeSymbol(9, kTypeActivity);
    wide.position = c.position;
    wide.size = c.size;
    wide.label = c.label;
    Diagram diagram;
    // The diagram is the first in the store but has number 2, so the expected "diagram 2" proves
    // that the number is used and not the position.
    diagram.number = 2;
    diagram.symbols = {fits, wide};
    DiagramStore store;
    store.diagrams().push_back(diagram);
    try {
      WriteJsonDocument(store);
      ADD_FAILURE() << c.key << ": written";
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.where(),
                std::string("diagram 2, symbol 2 (id 9), key \"") + c.key + "\"");
      // Compared in full, unlike in kBadDocuments, because the message must quote both numbers of
      // the pair.
      EXPECT_EQ(error.what_is_wrong(),
                std::string(c.pair) +
                    " is outside the JSON document's 16-bit range (-32768 to 32767): "
                    "the layout is too large for a JSON document");
    }
  }
}

}  // namespace
}  // namespace kovdgm::host
