// Tests of the embedded host model: enumeration, references, properties,
// relations, saved state, and the launcher and message table.
#include "store/memory_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kovdgm/errors.h"
#include "test_host.h"

namespace kovdgm::host {
namespace {

using kovdgm::testing::HostFromJson;

// Handles in diagram 1 are the line numbers of its symbols (1 to 8).
constexpr char kTwoDiagrams[] = R"({"kovdgm": 1, "diagrams": [
  {"number": 1, "name": "Orders", "symbols": [
    {"id": 100, "type": 779, "name": "Sales", "position": [900, 700], "size": [900, 700]},
    {"id": 110, "type": 780, "name": "Clerk", "position": [900, 400], "size": [800, 400], "pool": 100},
    {"id": 1, "type": 12, "name": "Received", "position": [250, 130], "size": [100, 60], "label": [265, 70]},
    {"id": 2, "type": 6, "name": "Check", "position": [580, 140], "size": [250, 80]},
    {"id": 3, "type": 6, "name": "Check", "position": [-32768, 32767], "size": [12000, 15000]},
    {"id": 500, "type": 848, "name": "Checks", "frames": [3, 2]},
    {"id": 900, "type": 781, "origin": 1, "destination": 2},
    {"id": 111, "type": 780, "name": "Loose"}
  ]},
  {"number": 2, "name": "Sub", "modified": true, "symbols": [
    {"id": 7, "type": 6, "name": "Inner"},
    {"id": 901, "type": 782, "origin": 7, "destination": 2}
  ]}
]})";

// GoogleTest builds a new fixture object for each test, so each one starts with its own freshly
// loaded host: writes, open references and save counts from one test cannot reach the next.
// Diagram 1 is the active diagram here, which is the one IsDiagramModified answers for.
class MemoryHostTest : public ::testing::Test {
 protected:
  std::unique_ptr<MemoryHost> host_ = HostFromJson(kTwoDiagrams, 1);

  // Opens by id and returns the reference, which the caller must hand to Close with the same
  // diagram number. The status starts at -1 so that a call that forgets to set it fails the check.
  // EXPECT is used because the ASSERT macros only work in functions that return void.
  int32_t Open(int32_t id, int32_t diagram = 1) {
    int32_t reference = 0;
    int32_t status = -1;
    host_->OpenSymbolById(diagram, id, reference, status);
    EXPECT_EQ(status, 0) << "id " << id;
    return reference;
  }
  void Close(int32_t reference, int32_t diagram = 1) {
    int32_t status = -1;
    host_->CloseSymbol(diagram, reference, status);
    EXPECT_EQ(status, 0);
  }
  // Every handle FindNextSymbol hands out, continuing after each one found.
  std::vector<int32_t> Enumerate(int32_t type, const std::string& filter) {
    std::vector<int32_t> handles;
    // 0 means that nothing has been found yet, so the search starts at the first symbol.
    int32_t previous = 0;
    int32_t end = 0;
    for (;;) {
      int32_t found = 0;
      host_->FindNextSymbol(1, previous, filter, type, found, end);
      // The end flag is tested before `found` is used, because a call that reports the end has no
      // handle to give. This is also the only way out of the loop: a host that ignored `previous`
      // would keep it running.
      if (end != 0) return handles;
      handles.push_back(found);
      previous = found;
    }
  }
  // Looks in diagram 1 only, the first in the list, and dereferences the lookup result at once, so
  // the id must exist there. It reads the working state, which shows writes before any save.
  const Symbol& Working(int32_t id) {
    return *host_->working().diagrams()[0].FindSymbol(id);
  }
};

TEST_F(MemoryHostTest, FindNextSymbolEnumeratesInDocumentOrder) {
  struct Case {
    int32_t type;
    std::string filter;
    std::vector<int32_t> handles;
  };
  // Handle 6 is named "Checks" and must not turn up for "Check", just as "Chec" and "check" find
  // nothing: the name has to match whole and in the same case. An empty filter lets every name
  // through. When a type and a name are both given, both must hold, so a start symbol named
  // "Check" is not found although handles 4 and 5 bear that name.
  const Case cases[] = {
      {kTypeAny, "", {1, 2, 3, 4, 5, 6, 7, 8}},
      {kTypeActivity, "", {4, 5}},
      {kTypeSwimlane, "", {2, 8}},
      {kTypeAny, "Check", {4, 5}},
      {kTypeActivity, "Check", {4, 5}},
      {kTypeAny, "check", {}},
      {kTypeAny, "Chec", {}},
      {kTypeStartSymbol, "Check", {}},
      {kTypeGateway, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Enumerate(c.type, c.filter), c.handles)
        << "type " << c.type << ", filter \"" << c.filter << "\"";
  }
}

TEST_F(MemoryHostTest, FindNextSymbolContinuesAfterPrevious) {
  int32_t found = 0;
  int32_t end = 0;
  // Handle 4 is an activity itself, so getting 5 shows that the search starts behind `previous`
  // and does not return it again.
  host_->FindNextSymbol(1, 4, "", kTypeActivity, found, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(found, 5);
  // Handle 8 is the last symbol of diagram 1. A previous handle far beyond the last one must give
  // the end flag as well, not a failure.
  host_->FindNextSymbol(1, 8, "", kTypeAny, found, end);
  EXPECT_NE(end, 0);
  host_->FindNextSymbol(1, 1000, "", kTypeAny, found, end);
  EXPECT_NE(end, 0);
  // Handles are counted per diagram: the first symbol of diagram 2 has handle 1 again, although
  // its id is 7.
  host_->FindNextSymbol(2, 0, "", kTypeAny, found, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(found, 1);
}

TEST_F(MemoryHostTest, OpenFailsForUnknownHandlesAndIds) {
  struct Case {
    const char* what;
    bool by_id;
    int32_t value;
  };
  // Handles run from 1 to 8, so 0 and 9 are the nearest values outside. Id 4 is unknown although 4
  // is a valid handle, which would reveal a mix-up of the two numberings. Id 7 exists, but only in
  // diagram 2.
  const Case cases[] = {
      {"handle 0", false, 0},   {"handle -1", false, -1},
      {"handle 9", false, 9},   {"id 0", true, 0},
      {"unknown id", true, 4},  {"id of another diagram", true, 7},
  };
  for (const Case& c : cases) {
    int32_t reference = 0;
    // Starts at 0, the success value, so the check for 1 passes only if the failing call sets the
    // status itself.
    int32_t status = 0;
    if (c.by_id) {
      host_->OpenSymbolById(1, c.value, reference, status);
    } else {
      host_->OpenSymbol(1, c.value, reference, status);
    }
    EXPECT_EQ(status, 1) << c.what;
  }
  // A failed open must not leave an entry behind that nobody can close.
  EXPECT_EQ(host_->open_reference_count(), 0);
}

TEST_F(MemoryHostTest, EveryOpenGivesAFreshReferenceUntilClosed) {
  // Id 2 is the symbol with handle 4, so this open and the next one reach the same symbol by two
  // routes. They must still give two different references, each closed on its own.
  int32_t first = Open(2);
  int32_t reference = 0;
  int32_t status = -1;
  host_->OpenSymbol(1, 4, reference, status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(reference, first);
  EXPECT_EQ(host_->open_reference_count(), 2);
  Close(first);
  host_->CloseSymbol(1, first, status);
  EXPECT_EQ(status, 1) << "closed twice";
  host_->CloseSymbol(1, 12345, status);
  EXPECT_EQ(status, 1) << "never opened";
  // The refused close must leave the reference open, since the matching close in diagram 1 has to
  // succeed right afterwards.
  host_->CloseSymbol(2, reference, status);
  EXPECT_EQ(status, 1) << "reference of another diagram";
  Close(reference);
  EXPECT_EQ(host_->open_reference_count(), 0);
}

TEST_F(MemoryHostTest, GetSymbolPropertyGivesWholeValueTexts) {
  struct Case {
    int32_t id;
    int32_t property;
    std::string text;  // empty: the read fails
  };
  // Connection 900 has no geometry in the document and reads as "0 0", not as a failure. The name
  // label cannot be read, even though symbol 1 has one in the document. 5 and -1 are no known
  // properties.
  const Case cases[] = {
      {1, kPropertyType, "12"},
      {1, kPropertyPosition, "250 130"},
      {1, kPropertySize, "100 60"},
      {1, kPropertyName, "Received"},
      {1, kPropertyId, "1"},
      {3, kPropertyPosition, "-32768 32767"},
      {3, kPropertySize, "12000 15000"},
      {900, kPropertyPosition, "0 0"},
      {900, kPropertySize, "0 0"},
      {900, kPropertyType, "781"},
      {1, kPropertyNameLabel, ""},
      {1, 5, ""},
      {1, -1, ""},
  };
  for (const Case& c : cases) {
    int32_t reference = Open(c.id);
    // Shorter than the value: the host still hands back all of it.
    std::string buffer(4, ' ');
    int32_t status = -1;
    // The length passed, 4, is shorter than texts such as "-32768 32767", yet the whole text is
    // expected back. On failure the four blanks must survive, so a caller can't take a partial
    // result for a value.
    host_->GetSymbolProperty(1, reference, c.property, buffer, 4, status);
    if (c.text.empty()) {
      EXPECT_EQ(status, 1) << "id " << c.id << ", property " << c.property;
      EXPECT_EQ(buffer, "    ") << "buffer must stay untouched";
    } else {
      EXPECT_EQ(status, 0) << "id " << c.id << ", property " << c.property;
      EXPECT_EQ(buffer, c.text) << "id " << c.id << ", property " << c.property;
    }
    Close(reference);
  }
}

// Numbers are written digit by digit: every digit count, both signs and the
// ends of the 32-bit (ids, types) and 16-bit (geometry) ranges.
TEST(MemoryHostNumberTextTest, PropertyTextsAreExactDecimals) {
  // Ids may be negative and reach both ends of the 32-bit range. The connection refers to such ids
  // too, so loading has to resolve them as well as the small ones.
  auto host = HostFromJson(R"({"kovdgm": 1, "diagrams": [
    {"number": 1, "name": "Wide", "symbols": [
      {"id": 2147483647, "type": 6, "position": [-1, 9], "size": [10, -10]},
      {"id": -2147483648, "type": 12, "position": [99, -100], "size": [1000, 0]},
      {"id": -7, "type": 6, "position": [-32768, 32767], "size": [32767, -32768]},
      {"id": 1000000000, "type": 781, "origin": -7, "destination": 2147483647}
    ]}]})", 1);
  struct Case {
    int32_t id;
    int32_t property;
    std::string text;
  };
  // The smallest id, -2147483648, is the hard case: its positive counterpart does not fit in 32
  // bits, so code that negates first and then writes digits would overflow. 10, 99, -100 and 1000
  // sit where the digit count changes, and 0 must still give one digit.
  const Case cases[] = {
      {2147483647, kPropertyId, "2147483647"},
      {2147483647, kPropertyType, "6"},
      {2147483647, kPropertyPosition, "-1 9"},
      {2147483647, kPropertySize, "10 -10"},
      {-2147483648, kPropertyId, "-2147483648"},
      {-2147483648, kPropertyType, "12"},
      {-2147483648, kPropertyPosition, "99 -100"},
      {-2147483648, kPropertySize, "1000 0"},
      {-7, kPropertyId, "-7"},
      {-7, kPropertyPosition, "-32768 32767"},
      {-7, kPropertySize, "32767 -32768"},
      {1000000000, kPropertyId, "1000000000"},
      {1000000000, kPropertyType, "781"},
      {1000000000, kPropertyPosition, "0 0"},
  };
  for (const Case& c : cases) {
    int32_t reference = 0;
    int32_t status = -1;
    host->OpenSymbolById(1, c.id, reference, status);
    // Without a valid reference the reads below would say nothing about number texts, so the test
    // stops here.
    ASSERT_EQ(status, 0) << "id " << c.id;
    // A longer text in the buffer before: none of it may be left over.
    std::string buffer = "left over from an earlier read";
    host->GetSymbolProperty(1, reference, c.property, buffer, 30, status);
    EXPECT_EQ(status, 0) << "id " << c.id << ", property " << c.property;
    EXPECT_EQ(buffer, c.text) << "id " << c.id << ", property " << c.property;
    host->CloseSymbol(1, reference, status);
  }
}

TEST_F(MemoryHostTest, GetSymbolPropertyFailsForClosedReference) {
  int32_t reference = Open(1);
  Close(reference);
  std::string buffer(10, ' ');
  int32_t status = 0;
  // A reference is dead once closed, even though its symbol still exists. The buffer of ten blanks
  // must come back unchanged.
  host_->GetSymbolProperty(1, reference, kPropertyId, buffer, 10, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(buffer, std::string(10, ' '));
}

TEST_F(MemoryHostTest, SetSymbolPropertyRefusesTextsThatAreNotTwoPlainIntegers) {
  // The accepted form is two decimal integers with exactly one space between them, each with an
  // optional minus sign. Plus signs, other white space, fractions and hexadecimal are refused.
  // 2147483648 and -2147483649 lie one step outside the 32-bit range, and 99999999999 has too many
  // digits for it, so a parser that lets the value wrap would be caught.
  const char* bad_texts[] = {
      "",        "12",       "1 2 3",      "1  2",   " 1 2",  "1 2 ",
      "+1 2",    "1 +2",     "1.5 2",      "1,2",    "a b",   "1\t2",
      "0x1 2",   "2147483648 0",  "0 -2147483649",   "- 2",    "1 2\n", "99999999999 1",
  };
  int32_t reference = Open(2);
  for (const char* text : bad_texts) {
    int32_t status = 0;
    host_->SetSymbolProperty(1, reference, kPropertyPosition, text, status);
    EXPECT_EQ(status, 1) << '"' << text << '"';
  }
  Close(reference);
  // Texts such as "12" or "1 2 3" begin with good numbers, so this also shows that nothing is
  // written until the whole text has been accepted.
  EXPECT_EQ(Working(2).position, (Pair32{580, 140}));
  int32_t flag = -1;
  host_->IsDiagramModified(flag);
  EXPECT_EQ(flag, 0) << "a refused write must not mark the diagram";
}

TEST_F(MemoryHostTest, SetSymbolPropertyWritesGeometryAndMarksDiagram) {
  struct Case {
    int32_t property;
    std::string text;
  };
  // Leading zeros are allowed and stay decimal, so "0 007" is stored as 0 and 7. The name label,
  // which cannot be read as a property, can be written.
  const Case cases[] = {{kPropertyPosition, "-32768 32767"},
                        {kPropertySize, "0 007"},
                        {kPropertyNameLabel, "265 -70"}};
  int32_t reference = Open(2);
  for (const Case& c : cases) {
    int32_t status = -1;
    host_->SetSymbolProperty(1, reference, c.property, c.text, status);
    EXPECT_EQ(status, 0) << c.text;
  }
  Close(reference);
  EXPECT_EQ(Working(2).position, (Pair32{-32768, 32767}));
  EXPECT_EQ(Working(2).size, (Pair32{0, 7}));
  EXPECT_EQ(Working(2).label, (Pair32{265, -70}));
  int32_t flag = 0;
  host_->IsDiagramModified(flag);
  EXPECT_EQ(flag, 1);
}

TEST_F(MemoryHostTest, SetSymbolPropertyRefusesPropertiesThatCannotBeWritten) {
  struct Case {
    int32_t id;
    int32_t property;
  };
  // The text "10 20" is well formed, so each refusal here is due to the property or the symbol.
  // Connection 900 refuses geometry writes even though its position and size can be read.
  const Case cases[] = {{2, kPropertyType}, {2, kPropertyName},
                        {2, kPropertyId},   {2, 5},
                        {900, kPropertyPosition}, {900, kPropertySize},
                        {900, kPropertyNameLabel}};
  for (const Case& c : cases) {
    int32_t reference = Open(c.id);
    int32_t status = 0;
    host_->SetSymbolProperty(1, reference, c.property, "10 20", status);
    EXPECT_EQ(status, 1) << "id " << c.id << ", property " << c.property;
    Close(reference);
  }
  // Comparing the whole stores also covers symbols and fields that the cases do not name.
  EXPECT_EQ(host_->working(), host_->saved());
}

TEST_F(MemoryHostTest, SaveDiagramCommitsOnlyThatDiagram) {
  int32_t reference = Open(2);
  int32_t status = -1;
  host_->SetSymbolProperty(1, reference, kPropertyPosition, "1 2", status);
  Close(reference);
  const Diagram& saved_before = host_->saved().diagrams()[0];
  // A write goes to the working state alone: the saved one still holds the position from the
  // document until SaveDiagram runs.
  EXPECT_EQ(saved_before.FindSymbol(2)->position, (Pair32{580, 140}));
  EXPECT_FALSE(host_->has_saved());

  int32_t flag = 0;
  host_->SaveDiagram(1, flag, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(host_->save_count(), 1);
  EXPECT_TRUE(host_->has_saved());
  // Fetched again after the save, so the checks do not rely on the reference taken before it.
  const Diagram& saved = host_->saved().diagrams()[0];
  EXPECT_EQ(saved.FindSymbol(2)->position, (Pair32{1, 2}));
  EXPECT_FALSE(saved.modified);
  EXPECT_FALSE(host_->working().diagrams()[0].modified);
  // Diagram 2 is loaded with its modified flag set, and saving diagram 1 must not clear it.
  EXPECT_TRUE(host_->saved().diagrams()[1].modified) << "diagram 2 unsaved";
}

TEST_F(MemoryHostTest, WritesAfterASaveStayOutOfTheSavedState) {
  int32_t flag = 0;
  int32_t status = -1;
  // The save comes first, with nothing changed, so that the later write meets a state that has
  // already been saved once. The two states must not share the symbol, or 5 6 would show up in the
  // saved one too.
  host_->SaveDiagram(1, flag, status);
  int32_t reference = Open(1);
  host_->SetSymbolProperty(1, reference, kPropertySize, "5 6", status);
  Close(reference);
  EXPECT_EQ(host_->saved().diagrams()[0].FindSymbol(1)->size, (Pair32{100, 60}));
  EXPECT_EQ(Working(1).size, (Pair32{5, 6}));
  host_->IsDiagramModified(flag);
  EXPECT_EQ(flag, 1);
}

// A save copies only the symbols written since the diagram's last save:
// after every save the saved diagram must equal the working one all the
// same, while the other diagram keeps its own saved state.
TEST_F(MemoryHostTest, EverySaveLeavesTheSavedDiagramEqualToTheWorkingOne) {
  const int32_t ids[] = {1, 2, 3, 100, 110, 500};
  const int32_t properties[] = {kPropertyPosition, kPropertySize,
                                kPropertyNameLabel};
  // A fixed start value makes the run repeatable. The generator is a linear congruential one,
  // whose low bits repeat after short periods, so the draw uses the high bits (shift by 33). The
  // result is signed because the caller subtracts 1000, which would wrap around in an unsigned
  // type.
  uint64_t state = 3;
  auto next = [&state](uint64_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int64_t>((state >> 33) % range);
  };
  // A copy, not a reference, so that a change to the host's saved diagram 2 would show at the end.
  const Diagram saved_other = host_->saved().diagrams()[1];
  for (int step = 0; step < 400; ++step) {
    int32_t status = -1;
    // One step in five saves, about 80 of the 400. The runs of writes in between vary in length,
    // may hit one symbol repeatedly, and may be empty.
    if (next(5) == 0) {
      int32_t flag = 0;
      host_->SaveDiagram(1, flag, status);
      // Stops at the first mismatch. A symbol missed by one save could be covered up by a later
      // write and save, so checking only at the end would not be enough.
      ASSERT_EQ(host_->saved().diagrams()[0], host_->working().diagrams()[0])
          << "after step " << step;
      continue;
    }
    int32_t reference = Open(ids[next(6)]);
    // The compiler may evaluate these draws in any order, so the writes can differ between
    // compilers; the equality being tested holds for any sequence of them.
    host_->SetSymbolProperty(
        1, reference, properties[next(3)],
        std::to_string(next(2000) - 1000) + " " + std::to_string(next(2000)),
        status);
    Close(reference);
  }
  EXPECT_EQ(host_->saved().diagrams()[1], saved_other);
}

// The store given away is the saved state: writes made since a diagram's
// last save are undone (a symbol written several times gets back its value
// as saved), writes saved stay, and each diagram keeps its saved flag.
TEST_F(MemoryHostTest, TakeSavedGivesTheSavedStateWithoutLaterWrites) {
  int32_t status = -1;
  int32_t flag = 0;
  // ASSERT_EQ leaves only this lambda on failure, not the test; the lambda returns void, as the
  // macro demands.
  auto write = [&](int32_t id, int32_t property, const char* text) {
    int32_t reference = Open(id);
    host_->SetSymbolProperty(1, reference, property, text, status);
    ASSERT_EQ(status, 0);
    Close(reference);
  };
  write(2, kPropertyPosition, "10 20");
  host_->SaveDiagram(1, flag, status);
  // Symbol 2 is written twice after the save, so undoing must go back to 10 20. Undoing only the
  // last write, or undoing in the wrong order, would leave 30 40. Symbols 1 and 3 were never
  // written before the save and go back to the values of the document.
  write(2, kPropertyPosition, "30 40");
  write(2, kPropertyPosition, "50 60");
  write(1, kPropertyNameLabel, "7 8");
  write(3, kPropertySize, "1 1");
  // Has to be a copy, because the next statement moves the state out of the host. The host must
  // not be used after that.
  const DiagramStore expected = host_->saved();
  DiagramStore taken = std::move(*host_).TakeSaved();
  EXPECT_EQ(taken, expected);
  const Diagram& orders = taken.diagrams()[0];
  EXPECT_EQ(orders.FindSymbol(2)->position, (Pair32{10, 20}));
  EXPECT_EQ(orders.FindSymbol(1)->label, (Pair32{265, 70}));
  EXPECT_EQ(orders.FindSymbol(3)->size, (Pair32{12000, 15000}));
  EXPECT_FALSE(orders.modified);
  EXPECT_TRUE(taken.diagrams()[1].modified);
}

// Ids are found through an index of their own: in a document of many
// symbols (nearby and far-apart ids, some repeated in another diagram)
// every id opens its own symbol in its diagram, and ids it lacks do not.
TEST(MemoryHostIndex, OpensEverySymbolOfALargeDocumentById) {
  DiagramStore store;
  for (int32_t number : {1, 2}) {
    Diagram& diagram = store.diagrams().emplace_back();
    diagram.number = number;
    for (int32_t k = 0; k < 700; ++k) {
      Symbol& symbol = diagram.symbols.emplace_back();
      // Diagram 1 mixes the odd ids 1 to 699 (k = 0 gives 1, k = 698 gives 699) with widely spaced
      // ones (k = 1 gives 65539, k = 699 gives 45809667). Diagram 2 has 350 to 1049, so the odd
      // ids from 351 to 699 exist in both.
      symbol.id = number == 1 ? (k % 2 == 0 ? k + 1 : k * 65536 + 3) : k + 350;
      symbol.type = kTypeActivity;
      // The position records the place in the list and the diagram number, so its text tells
      // exactly which symbol was opened.
      symbol.position = {static_cast<int32_t>(k), static_cast<int32_t>(number)};
    }
  }
  MemoryHost host(store, 1);
  for (const Diagram& diagram : store.diagrams()) {
    for (const Symbol& symbol : diagram.symbols) {
      int32_t reference = 0;
      int32_t status = -1;
      host.OpenSymbolById(diagram.number, symbol.id, reference, status);
      ASSERT_EQ(status, 0) << "id " << symbol.id;
      std::string position;
      host.GetSymbolProperty(diagram.number, reference, kPropertyPosition,
                             position, 10, status);
      // For an id found in both diagrams, the second number shows whether the lookup went to the
      // right one.
      EXPECT_EQ(position, std::to_string(symbol.position[0]) + " " +
                              std::to_string(diagram.number))
          << "id " << symbol.id;
      host.CloseSymbol(diagram.number, reference, status);
    }
  }
  // None of these is in diagram 1: 2 and 4 fall between its odd ids, and 131075 would need k = 2,
  // which takes the other formula and gives 3. 1050 is one past the last id of diagram 2.
  for (int32_t missing : {2, 4, 65536 * 2 + 3, 1050, -1}) {
    int32_t reference = 0;
    int32_t status = -1;
    // For diagram 2 the value 2 is replaced by 349, one below its first id, so both ends of its
    // range are probed.
    host.OpenSymbolById(2, missing == 2 ? 349 : missing, reference, status);
    EXPECT_EQ(status, 1) << "id " << missing;
    host.OpenSymbolById(1, missing, reference, status);
    EXPECT_EQ(status, 1) << "id " << missing;
  }
}

TEST_F(MemoryHostTest, RefreshDiagramCounts) {
  int32_t status = -1;
  host_->RefreshDiagram(1, status);
  host_->RefreshDiagram(2, status);
  EXPECT_EQ(status, 0);
  // One counter serves the whole host: one refresh in each of the two diagrams makes 2.
  EXPECT_EQ(host_->refresh_count(), 2);
}

TEST(MemoryHost, IsDiagramModifiedAnswersForTheActiveDiagram) {
  // The call takes no diagram number; the active diagram, the second argument of HostFromJson,
  // decides. Diagram 2 is marked modified in the document and diagram 1 is not, so the same text
  // gives 1 and 0.
  EXPECT_EQ([] {
    int32_t flag = -1;
    HostFromJson(kTwoDiagrams, 2)->IsDiagramModified(flag);
    return flag;
  }(), 1);
  EXPECT_EQ([] {
    int32_t flag = -1;
    HostFromJson(kTwoDiagrams, 1)->IsDiagramModified(flag);
    return flag;
  }(), 0);
}

TEST(MemoryHost, UnknownDiagramFailsEveryCallThatNamesIt) {
  // Making 42 the active diagram succeeds although no such diagram exists; the failure comes with
  // the first call. That lets IsDiagramModified, which names no diagram, be tested along with the
  // others.
  auto host = HostFromJson(kTwoDiagrams, 42);
  int32_t a = 0;
  int32_t b = 0;
  std::string buffer;
  // An unknown handle or id is reported through the status, but an unknown diagram throws
  // HostCallError. Wrapping each call in a function lets one loop check them all, and one call
  // that fails to throw does not hide the rest.
  const std::vector<std::function<void()>> calls = {
      [&] { host->FindNextSymbol(42, 0, "", 0, a, b); },
      [&] { host->OpenSymbol(42, 1, a, b); },
      [&] { host->OpenSymbolById(42, 1, a, b); },
      [&] { host->GetSymbolProperty(42, 1, 0, buffer, 10, b); },
      [&] { host->SetSymbolProperty(42, 1, 2, "1 2", b); },
      [&] { host->CloseSymbol(42, 1, b); },
      [&] { host->RefreshDiagram(42, b); },
      [&] { host->SaveDiagram(42, a, b); },
      [&] { host->IsDiagramModified(a); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << " did not fail";
    } catch (const HostCallError& error) {
      // The message must name the diagram number, so that the reader can tell which one was
      // missing.
      EXPECT_NE(std::string(error.what()).find("42"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(host->save_count(), 0);
}

TEST_F(MemoryHostTest, FindNextRelatedAnswersSingleRelations) {
  struct Case {
    int32_t previous;
    int32_t relation;
    int32_t item;
    int32_t found;  // 0: the end flag is set
  };
  // The item is an id, and these three relations answer with ids. Each has at most one answer, so
  // a call with the previous answer, or with another nonzero value such as 5, gives the end flag.
  // Items of the wrong kind, a swimlane without a pool, unknown ids and unknown relations end the
  // same way and do not fail.
  const Case cases[] = {
      {0, kRelationOrigin, 900, 1},
      {0, kRelationDestination, 900, 2},
      {0, kRelationOrigin, 901, 7},  // a connection of diagram 2
      {0, kRelationDestination, 901, 2},
      {1, kRelationOrigin, 900, 0},
      {5, kRelationDestination, 900, 0},
      {0, kRelationOrigin, 2, 0},
      {0, kRelationPoolOfSwimlane, 110, 100},
      {0, kRelationPoolOfSwimlane, 111, 0},
      {100, kRelationPoolOfSwimlane, 110, 0},
      {0, kRelationPoolOfSwimlane, 900, 0},
      {0, kRelationOrigin, 4444, 0},
      {0, 5, 900, 0},
  };
  for (const Case& c : cases) {
    int32_t found = -1;
    int32_t end = -1;
    host_->FindNextRelated(c.previous, c.relation, c.item, found, end);
    std::string what = "relation " + std::to_string(c.relation) + " of " +
                       std::to_string(c.item) + " after " +
                       std::to_string(c.previous);
    // At the end only the flag counts; `found` is left unchecked.
    if (c.found == 0) {
      EXPECT_NE(end, 0) << what;
    } else {
      EXPECT_EQ(end, 0) << what;
      EXPECT_EQ(found, c.found) << what;
    }
  }
}

// The framed symbols as the group box inventory walks them: each found
// handle is the next call's previous.
std::vector<int32_t> FramedHandles(MemoryHost& host, int32_t group_box) {
  std::vector<int32_t> handles;
  int32_t previous = 0;
  // The limit turns an endless walk into a test failure. The boxes in these tests list at most
  // three symbols, so 100 steps are ample.
  for (int guard = 0; guard < 100; ++guard) {
    int32_t found = 0;
    int32_t end = 0;
    host.FindNextRelated(previous, kRelationFramedSymbol, group_box, found, end);
    if (end != 0) return handles;
    handles.push_back(found);
    previous = found;
  }
  ADD_FAILURE() << "the enumeration does not end";
  return handles;
}

TEST_F(MemoryHostTest, FramedSymbolsComeAsHandlesInFramesOrder) {
  // Box 500 lists ids 3 and 2, which are handles 5 and 4: the order of the list counts, not that
  // of the document. A symbol that is no group box and an unknown id give an empty walk.
  EXPECT_EQ(FramedHandles(*host_, 500), (std::vector<int32_t>{5, 4}));
  EXPECT_EQ(FramedHandles(*host_, 2), (std::vector<int32_t>{}));
  EXPECT_EQ(FramedHandles(*host_, 4444), (std::vector<int32_t>{}));
  int32_t reference = 0;
  int32_t status = -1;
  // Opening 5 as a handle leads to id 3, which proves that the relation gave a handle. Taken as an
  // id, 5 does not exist in the diagram.
  host_->OpenSymbol(1, 5, reference, status);
  std::string buffer(10, ' ');
  host_->GetSymbolProperty(1, reference, kPropertyId, buffer, 10, status);
  EXPECT_EQ(buffer, "3");
  Close(reference);
}

TEST(MemoryHost, FramedSymbolsWithRepeatedIdEndInsteadOfLooping) {
  Diagram diagram;
  for (int32_t id : {2, 3, 9}) {
    Symbol symbol;
    symbol.id = id;
    symbol.type = id == 9 ? kTypeGroupBox : kTypeActivity;
    diagram.symbols.push_back(symbol);
  }
  // Ids 2 and 3 have handles 1 and 2, so the list reads 1, 2, 1. Since a call knows only the
  // previous handle, answering 1 after 2 would send the walk round for ever. The repeated symbol
  // must therefore end it, leaving 1 and 2.
  diagram.symbols[2].frames = {2, 3, 2};
  DiagramStore store;
  store.diagrams().push_back(diagram);
  MemoryHost host(store, 1);
  EXPECT_EQ(FramedHandles(host, 9), (std::vector<int32_t>{1, 2}));
}

TEST(MemoryLauncher, HandsOutTheModelOnlyUnderItsInterfaceName) {
  auto host = HostFromJson(kTwoDiagrams);
  MemoryLauncher launcher(*host);
  // The same object is expected back, not a copy. The name must match in case as well, and any
  // other name gives a null pointer.
  EXPECT_EQ(launcher.RequestModel("IKovImf"), host.get());
  EXPECT_EQ(launcher.RequestModel("ikovimf"), nullptr);
  EXPECT_EQ(launcher.RequestModel(""), nullptr);
}

TEST(MemoryStringTable, GivesTextsForTheFourMessages) {
  MemoryStringTable table;
  EXPECT_EQ(table.GetMessageText(kMessageBoxTitle), "KovDgmLayout");
  // For the three longer messages only a key word is checked, so their wording may change. A
  // number that stands for no message gives an empty text.
  EXPECT_NE(table.GetMessageText(kMessageSaveQuestion).find("Save"),
            std::string::npos);
  EXPECT_NE(table.GetMessageText(kMessageNoConnection).find("connection"),
            std::string::npos);
  EXPECT_NE(table.GetMessageText(kMessageNoStartSymbol).find("start symbol"),
            std::string::npos);
  EXPECT_EQ(table.GetMessageText(1), "");
}

}  // namespace
}  // namespace kovdgm::host
