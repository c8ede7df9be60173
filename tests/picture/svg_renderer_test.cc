// Tests of the SVG pictures: shapes per kind, routes, names, the view box,
// well-formed output for any name, and the same bytes for the same diagram.
#include "picture/svg_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "diagram_generator.h"
#include "store/document_error.h"
#include "store/file_io.h"
#include "picture/svg_text.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

// Position is the lower right corner, not the upper left: {100, 100} with size {100, 80} covers x
// 0..100 and y 20..100. The expected coordinates in the tests below follow from this.
Symbol Shape(int32_t id, int32_t type, std::string name, Pair32 position,
             Pair32 size) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.name = std::move(name);
  symbol.position = position;
  symbol.size = size;
  return symbol;
}

// Origin and destination are symbol ids. The name stays empty, so a test that wants one sets it on
// the returned symbol.
Symbol Connection(int32_t id, int32_t type, int32_t origin,
                  int32_t destination) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.origin = origin;
  symbol.destination = destination;
  return symbol;
}

// The diagram's name becomes the picture's title, as EscapesNamesAndTitle checks. Symbols keep the
// order given here, which matters to tests about what is drawn first.
Diagram DiagramOf(std::vector<Symbol> symbols) {
  Diagram diagram;
  diagram.name = "Test";
  diagram.symbols = std::move(symbols);
  return diagram;
}

// Parses the picture; fails the test when it is not well-formed XML.
pugi::xml_document ParseSvg(const std::string& svg) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_string(svg.c_str());
  // EXPECT rather than ASSERT, because ASSERT can only return from a void function. After a
  // failure the caller still gets a document, perhaps without the nodes it looks for, so tests
  // that need a node check it themselves.
  EXPECT_TRUE(result) << result.description() << " at " << result.offset
                      << " in\n"
                      << svg;
  return document;
}

// The points of every polyline, in drawing order.
std::vector<std::string> Routes(const std::string& svg) {
  // Strings are copied out because pugixml nodes are handles into the document, which ends with
  // this function.
  std::vector<std::string> routes;
  pugi::xml_document document = ParseSvg(svg);
  for (pugi::xml_node line : document.child("svg").children("polyline")) {
    // A polyline counts as a route if it has an arrowhead or a dash pattern. The three connection
    // types in StylesConnectionsByType each have at least one of them; a polyline with neither is
    // passed over.
    if (line.attribute("marker-end") || line.attribute("stroke-dasharray")) {
      routes.push_back(line.attribute("points").value());
    }
  }
  return routes;
}

TEST(RenderSvg, DrawsEachKindWithItsShape) {
  struct Case {
    const char* kind;
    int32_t type;
    std::string expected;
  };
  // All cases draw the same box, x 0..100 and y 20..100, with its centre at 50,60. Circles take
  // half the shorter side, 80 / 2 = 40, as radius; the gateway's corners are the middles of the
  // box's sides; the artifact's upper right corner is cut by 12. Pool and swimlane are matched by
  // their name band, 30 wide. The expected texts are fragments, so attributes may follow them.
  const Case cases[] = {
      {"activity", kTypeActivity,
       R"(<rect x="0" y="20" width="100" height="80" rx="10")"},
      {"start symbol", kTypeStartSymbol,
       R"(<circle cx="50" cy="60" r="40" fill="#eaf7ea" stroke="#2e7d32" stroke-width="1.5")"},
      {"event", kTypeEvent,
       R"(r="40" fill="#fdecea" stroke="#b71c1c" stroke-width="4")"},
      {"gateway", kTypeGateway,
       R"(<polygon points="50,20 100,60 50,100 0,60")"},
      {"artifact", kTypeArtifact,
       R"(<polygon points="0,20 88,20 100,32 100,100 0,100")"},
      {"group box", kTypeGroupBox,
       R"(<rect x="0" y="20" width="100" height="80" rx="10" fill="none" stroke="#7b1fa2" stroke-width="1.5" stroke-dasharray=)"},
      {"pool", kTypePool,
       R"(<rect x="0" y="20" width="30" height="80" fill="#e8e8e8")"},
      {"swimlane", kTypeSwimlane,
       R"(<rect x="0" y="20" width="30" height="80" fill="#f4f4f4")"},
      {"other code", 5,
       R"(<rect x="0" y="20" width="100" height="80" fill="#ffffff" stroke="#444444")"},
  };
  for (const Case& c : cases) {
    const std::string svg =
        RenderSvg(DiagramOf({Shape(1, c.type, "Name", {100, 100}, {100, 80})}));
    EXPECT_NE(svg.find(c.expected), std::string::npos) << c.kind << "\n" << svg;
    EXPECT_NE(svg.find(">Name<"), std::string::npos) << c.kind;
  }
}

TEST(RenderSvg, WritesFrameNamesVerticallyInTheirBand) {
  const std::string svg = RenderSvg(
      DiagramOf({Shape(2, kTypeSwimlane, "Clerk", {900, 400}, {800, 400}),
                 Shape(1, kTypePool, "Sales", {900, 700}, {900, 700})}));
  // The pool is drawn first although the lane comes first in the diagram.
  const size_t pool = svg.find(">Sales<");
  // Positions in the SVG text stand for drawing order, since SVG paints later elements over
  // earlier ones.
  const size_t lane = svg.find(">Clerk<");
  ASSERT_NE(pool, std::string::npos);
  // Needed before the comparison: npos is the largest size_t, so a missing lane name would pass as
  // coming after the pool's.
  ASSERT_NE(lane, std::string::npos);
  EXPECT_LT(pool, lane);
  // The pool covers x 0..900 and y 0..700, so the middle of its 30-unit band is 15,350. The lane
  // starts at x 900 - 800 = 100, which gives 115,200. The raw string needs the ~ delimiter because
  // the text itself contains a closing parenthesis followed by a quote, which would end a plain
  // one.
  EXPECT_NE(svg.find(R"~(transform="translate(15 350) rotate(-90)")~"),
            std::string::npos);
  EXPECT_NE(svg.find(R"~(transform="translate(115 200) rotate(-90)")~"),
            std::string::npos);
}

// BPMN documents picture their lanes from the pool's name band on, as the
// written file draws them; other documents where the layout put them.
TEST(RenderSvg, BpmnLanesStartAtTheirPoolsNameBand) {
  Symbol lane = Shape(2, kTypeSwimlane, "Clerk", {900, 400}, {800, 400});
  // Ties the lane to the pool by the pool's symbol id.
  lane.pool = 1;
  Diagram diagram = DiagramOf({Shape(1, kTypePool, "Sales", {900, 700}, {900, 700}), lane});
  const std::string plain = RenderSvg(diagram);
  EXPECT_NE(plain.find(R"(<rect x="100" y="0" width="800" height="400")"), std::string::npos)
      << plain;
  // Only this flag changes between the two pictures. The lane's left edge moves from 100 to 30,
  // the end of the pool's band, while its right edge stays at 900: the width grows from 800 to
  // 870, and the name's centre moves to 30 + 15 = 45.
  diagram.lanes_from_pool_band = true;
  const std::string bpmn = RenderSvg(diagram);
  EXPECT_NE(bpmn.find(R"(<rect x="30" y="0" width="870" height="400")"), std::string::npos)
      << bpmn;
  EXPECT_NE(bpmn.find(R"~(transform="translate(45 200) rotate(-90)")~"), std::string::npos);
}

TEST(RenderSvg, FrameNameLongerThanItsFrameStaysInsideIt) {
  // A pool 100 high: its name runs along 92 units, 13 characters a line,
  // and its 30-unit band holds two lines.
  const std::string svg = RenderSvg(DiagramOf({Shape(
      1, kTypePool, "Car Rental Company's IT systems and its many agencies",
      {900, 100}, {900, 100})}));
  pugi::xml_document document = ParseSvg(svg);
  const pugi::xml_node text = document.child("svg").child("text");
  ASSERT_TRUE(text) << svg;
  std::vector<std::string> lines;
  for (pugi::xml_node line : text.children("tspan")) {
    lines.push_back(line.text().get());
  }
  // Stops the test here if the count is wrong, since the next checks index both lines.
  ASSERT_EQ(lines.size(), 2u) << svg;
  EXPECT_EQ(lines[0], "Car Rental");
  // "Company's IT" has 12 characters and the ellipsis that marks the cut is the 13th, so the line
  // just fits: 13 * 7 = 91 of 92 units.
  EXPECT_EQ(lines[1], "Company's IT\xE2\x80\xA6");
  for (const std::string& line : lines) {
    // Characters are counted, not bytes: the ellipsis takes three bytes in UTF-8, and counting
    // those would give 15 * 7 = 105 and fail a line that fits.
    EXPECT_LE(CharacterCount(line) * 7, 92u) << line;
  }
  // A name that fits stays whole, on one line.
  const std::string short_name = RenderSvg(
      DiagramOf({Shape(1, kTypePool, "Sales", {900, 100}, {900, 100})}));
  // The tspan's x and y are relative to the rotated text's own origin, so 4 is the baseline's
  // offset from the middle of the band, not a place in the picture.
  EXPECT_NE(short_name.find(R"(<tspan x="0" y="4">Sales</tspan>)"),
            std::string::npos)
      << short_name;
}

TEST(RenderSvg, StylesConnectionsByType) {
  struct Case {
    int32_t type;
    const char* dash;    // nullptr: a solid line
    const char* marker;  // nullptr: no arrowhead
  };
  const Case cases[] = {
      {kTypeSequenceConnection, nullptr, "url(#arrow-filled)"},
      {kTypeMessageConnection, "8 5", "url(#arrow-open)"},
      {kTypeAssociation, "2 4", nullptr},
  };
  for (const Case& c : cases) {
    const std::string svg =
        RenderSvg(DiagramOf({Shape(1, kTypeActivity, "", {100, 100}, {100, 80}),
                             Shape(2, kTypeActivity, "", {400, 100}, {100, 80}),
                             Connection(3, c.type, 1, 2)}));
    pugi::xml_document document = ParseSvg(svg);
    pugi::xml_node line = document.child("svg").child("polyline");
    ASSERT_TRUE(line) << c.type;
    // The second box starts at x 400 - 100 = 300 and both middles lie at y 60, so the route is one
    // straight segment.
    EXPECT_STREQ(line.attribute("points").value(), "100,60 300,60") << c.type;
    // pugixml gives an empty string for an attribute that is not there, so a nullptr in the table
    // is compared as "".
    EXPECT_STREQ(line.attribute("stroke-dasharray").value(),
                 c.dash ? c.dash : "")
        << c.type;
    EXPECT_STREQ(line.attribute("marker-end").value(), c.marker ? c.marker : "")
        << c.type;
  }
}

TEST(RenderSvg, RoutesFromSideToFacingSide) {
  // Origin A covers x 0..100, y 20..100; each case places the destination.
  // Forward flows run from the right side into the left; flows back and
  // up or down leave and enter by a top or bottom and turn in the gutter
  // between the rows (here the free strip beyond the outermost row).
  struct Case {
    const char* name;
    Pair32 position;
    std::string points;
  };
  // A turn lies midway in the gap: x 200 between 100 and 300, y -40 between -100 and 20, y 135
  // between 100 and 170. Far below, the boxes share x 50..100, hence 75. For the flow back at the
  // same height no gap separates the rows, so the line runs 20 below the lower bottom edge: 110 +
  // 20 = 130.
  const Case cases[] = {
      {"right and lower", {400, 200}, "100,60 200,60 200,160 300,160"},
      {"left and higher", {-200, -100}, "50,20 50,-40 -250,-40 -250,-100"},
      {"left and lower", {-200, 250}, "50,100 50,135 -250,135 -250,170"},
      // In the middle of the overlap: at the origin's middle the line
      // would meet the destination on its corner.
      {"far below, overlapping", {150, 500}, "75,100 75,420"},
      {"straight above", {100, -200}, "50,20 50,-200"},
      {"back at the same height",
       {-300, 110},
       "50,100 50,130 -350,130 -350,110"},
  };
  for (const Case& c : cases) {
    const std::string svg =
        RenderSvg(DiagramOf({Shape(1, kTypeActivity, "", {100, 100}, {100, 80}),
                             Shape(2, kTypeActivity, "", c.position, {100, 80}),
                             Connection(3, kTypeSequenceConnection, 1, 2)}));
    // Comparing whole vectors also checks that exactly one route is drawn.
    EXPECT_EQ(Routes(svg), std::vector<std::string>{c.points}) << c.name;
  }
}

TEST(RenderSvg, TurnsInTheGutterBetweenColumns) {
  // The turn lies in the free strip between B's column and C's, not
  // halfway, where it would run down through B.
  const std::string svg =
      RenderSvg(DiagramOf({Shape(1, kTypeActivity, "A", {100, 100}, {100, 80}),
                           Shape(2, kTypeActivity, "B", {300, 200}, {100, 80}),
                           Shape(3, kTypeActivity, "C", {500, 300}, {100, 80}),
                           Connection(4, kTypeSequenceConnection, 1, 3)}));
  // B covers x 200..300 and C starts at 400, so the gutter's middle is 350. Halfway from A to C
  // would be x 250, and a line going down from y 60 to 260 there would cross B, which covers y
  // 120..200.
  EXPECT_EQ(Routes(svg),
            std::vector<std::string>{"100,60 350,60 350,260 400,260"});
}

TEST(RenderSvg, StraightRouteGoesAroundASymbolInTheWay) {
  // A line through B would read as A to B to C: out into the gutter after
  // A's column, along the row gutter below, up the gutter before C.
  const std::string svg =
      RenderSvg(DiagramOf({Shape(1, kTypeActivity, "A", {100, 100}, {100, 80}),
                           Shape(2, kTypeActivity, "B", {300, 100}, {100, 80}),
                           Shape(3, kTypeActivity, "C", {500, 100}, {100, 80}),
                           Connection(4, kTypeSequenceConnection, 1, 3)}));
  // The gutters' middles are x 150 and x 350. All three boxes end at y 100, and the detour passes
  // 20 below them, at y 120.
  EXPECT_EQ(Routes(svg), std::vector<std::string>{
                             "100,60 150,60 150,120 350,120 350,60 400,60"});
}

TEST(RenderSvg, LoopsAConnectionToItsOwnSymbolOverItsTop) {
  const std::string svg =
      RenderSvg(DiagramOf({Shape(1, kTypeActivity, "", {100, 100}, {100, 80}),
                           Connection(2, kTypeSequenceConnection, 1, 1)}));
  // The loop leaves by the middle of the right side, keeps 20 units off the box on the right (x
  // 120) and above (y 0), and comes down into the middle of the top edge.
  EXPECT_EQ(Routes(svg),
            std::vector<std::string>{"100,60 120,60 120,0 50,0 50,20"});
}

TEST(RenderSvg, SkipsConnectionsWithoutTwoDrawnEnds) {
  // One connection for each way an end can fail: an unknown destination, an unknown origin, both
  // ends 0, and an origin that exists but is itself a connection (id 2). The activity must still
  // be drawn, so a bad connection does not cost the rest of the picture.
  const std::string svg = RenderSvg(
      DiagramOf({Shape(1, kTypeActivity, "Kept", {100, 100}, {100, 80}),
                 Connection(2, kTypeSequenceConnection, 1, 99),
                 Connection(3, kTypeSequenceConnection, 98, 1),
                 Connection(4, kTypeMessageConnection, 0, 0),
                 Connection(5, kTypeAssociation, 2, 1)}));
  EXPECT_TRUE(Routes(svg).empty()) << svg;
  EXPECT_NE(svg.find(">Kept<"), std::string::npos);
}

TEST(RenderSvg, EscapesNamesAndTitle) {
  // The first shape is 300 wide so that its 14-character name stays on one line; at 100 wide, with
  // 13 characters a line, it would wrap and the search for the whole name would fail. The name
  // "</text>" would close its own element if it were written unescaped.
  Diagram diagram = DiagramOf(
      {Shape(1, kTypeActivity, R"(a<b & "c" 'd'>)", {300, 100}, {300, 80}),
       Shape(2, kTypePool, "P&Q", {900, 700}, {900, 700}),
       Shape(3, kTypeEvent, "</text>", {500, 100}, {36, 36})});
  diagram.name = "Orders <draft>";
  const std::string svg = RenderSvg(diagram);
  EXPECT_NE(svg.find("a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"),
            std::string::npos);
  EXPECT_NE(svg.find(">P&amp;Q<"), std::string::npos);
  EXPECT_NE(svg.find("<title>Orders &lt;draft&gt;</title>"), std::string::npos);
  // The second half checks the way back: parsing must return the original names. Both text and
  // tspan contents are collected, so the check does not depend on which of them holds a name.
  pugi::xml_document document = ParseSvg(svg);
  std::vector<std::string> texts;
  for (pugi::xml_node text : document.child("svg").children("text")) {
    texts.push_back(text.child_value());
    for (pugi::xml_node span : text.children("tspan")) {
      texts.push_back(span.child_value());
    }
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), R"(a<b & "c" 'd'>)"),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "</text>"), texts.end());
}

TEST(RenderSvg, ControlCharactersAndMalformedUtf8StayWellFormed) {
  const std::string names[] = {
      std::string("bell\x07 and nul ") + '\0' + "end",
      "cut \xC3",
      "stray \x80\xBF",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "not a character \xEF\xBF\xBF",
  };
  for (const std::string& name : names) {
    const std::string svg = RenderSvg(
        DiagramOf({Shape(1, kTypeActivity, name, {300, 100}, {300, 80})}));
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(svg.c_str())) << name;
    // Checked separately because load_string reads a C string: it would stop at a NUL and not see
    // what follows.
    EXPECT_EQ(svg.find('\0'), std::string::npos);
  }
  const std::string svg = RenderSvg(
      DiagramOf({Shape(1, kTypeActivity, "cut \xC3", {300, 100}, {300, 80})}));
  // The lone lead byte C3 becomes one U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_NE(svg.find(">cut \xEF\xBF\xBD<"), std::string::npos);
}

TEST(RenderSvg, WrapsActivityNamesInsideTheShape) {
  // 100 wide: lines of at most 13 characters.
  const std::string svg = RenderSvg(DiagramOf(
      {Shape(1, kTypeActivity, "Check the incoming order", {100, 100},
             {100, 80}),
       Shape(2, kTypeActivity, "Supercalifragilistic", {100, 300}, {100, 80}),
       Shape(3, kTypeActivity, "Line one\nLine two", {100, 500}, {100, 80})}));
  // "Check the incoming" would take 18 characters and "incoming order" 14, both over 13, so each
  // breaks at the blank. The 20-letter word has no blank and is cut after 13 characters, leaving
  // 7.
  for (const char* line :
       {">Check the<", ">incoming<", ">order<", ">Supercalifrag<", ">ilistic<",
        ">Line one<", ">Line two<"}) {
    EXPECT_NE(svg.find(line), std::string::npos) << line;
  }
  // Three lines of 14 centred on y 60: baselines 50, 64, 78.
  EXPECT_NE(svg.find(R"(<tspan x="50" y="50">Check the</tspan>)"),
            std::string::npos);
  // The middle baseline is 60 + 4 = 64, with the same offset of 4 as a single line; the others lie
  // 14 above and below it.
  EXPECT_NE(svg.find(R"(<tspan x="50" y="78">order</tspan>)"),
            std::string::npos);
}

TEST(RenderSvg, CutsLongWordsBetweenCharactersNotBytes) {
  std::string word;
  for (int i = 0; i < 20; ++i) word += "\xC3\xA4";  // twenty times a-umlaut
  const std::string svg = RenderSvg(
      DiagramOf({Shape(1, kTypeActivity, word, {100, 100}, {100, 80})}));
  // 13 characters of two bytes each make 26 bytes. A cut after 13 bytes would split the seventh
  // character in two.
  EXPECT_NE(svg.find(">" + word.substr(0, 26) + "<"), std::string::npos);
  EXPECT_NE(svg.find(">" + word.substr(26) + "<"), std::string::npos);
}

TEST(RenderSvg, PlacesOutsideNamesUnderTheShape) {
  Symbol labelled = Shape(1, kTypeEvent, "Done", {100, 100}, {36, 36});
  // If this position were used, the name would land far from the event, near 300,200. The shape
  // itself covers x 64..100 and y 64..100, so the expected centre is 82 and the baseline 100 + 15
  // = 115.
  labelled.label = Pair32{300, 200};
  Symbol connection = Connection(4, kTypeSequenceConnection, 2, 3);
  connection.name = "yes";
  const std::string svg = RenderSvg(DiagramOf(
      {labelled, Shape(2, kTypeGateway, "Ok?", {100, 300}, {50, 50}),
       Shape(3, kTypeActivity, "", {400, 315}, {100, 80}), connection}));
  // A stored label position (the layout's own guess) gives way to the
  // router's place: centred under the shape.
  EXPECT_NE(svg.find(R"(<tspan x="82" y="115">Done</tspan>)"),
            std::string::npos)
      << svg;
  // The same rule for a gateway covering x 50..100: centre 75, baseline 300 + 15.
  EXPECT_NE(svg.find(R"(<tspan x="75" y="315">Ok?</tspan>)"),
            std::string::npos);
  // Above the first segment of the straight route 100,275 .. 300,275,
  // near its start.
  EXPECT_NE(svg.find(R"(<tspan x="116.5" y="269">yes</tspan>)"),
            std::string::npos)
      << svg;
}

TEST(RenderSvg, GroupBoxNameIsNotHiddenByTheSymbolsItFrames) {
  const std::string svg = RenderSvg(
      DiagramOf({Shape(1, kTypeGroupBox, "Checks", {700, 300}, {400, 200}),
                 Shape(2, kTypeActivity, "", {580, 180}, {250, 100})}));
  // The activity covers x 330..580 and y 80..180, and the name's place at 500,115 falls inside
  // that. Drawn before the activity, the name would vanish under its fill.
  const size_t activity = svg.find(R"(<rect x="330" y="80")");
  const size_t name = svg.find(R"(<tspan x="500" y="115">Checks</tspan>)");
  ASSERT_NE(activity, std::string::npos) << svg;
  // Without this check a missing name would pass the comparison below, since npos is larger than
  // any position.
  ASSERT_NE(name, std::string::npos) << svg;
  EXPECT_LT(activity, name);
}

TEST(RenderSvg, NamesAConnectionBesideItsFirstFreeSegment) {
  Symbol named = Connection(4, kTypeSequenceConnection, 1, 2);
  named.name = "yes";
  // The first place, above the line near its start, is taken by C, which
  // stands just above it: the name goes below the line.
  const std::string svg = RenderSvg(DiagramOf(
      {Shape(1, kTypeActivity, "", {100, 100}, {100, 80}),
       Shape(2, kTypeActivity, "", {400, 100}, {100, 80}),
       Shape(3, kTypeActivity, "", {140, 58}, {30, 40}), named}));
  EXPECT_EQ(Routes(svg), std::vector<std::string>{"100,60 300,60"});
  // C covers x 110..140 and y 18..58, where a name above the line would stand. The name keeps its
  // x and moves to a baseline 14 below the line: 60 + 14 = 74.
  EXPECT_NE(svg.find(R"(<tspan x="116.5" y="74">yes</tspan>)"), std::string::npos)
      << svg;
}

TEST(RenderSvg, ViewBoxFitsEverythingWithAMargin) {
  Symbol labelled = Shape(2, kTypeStartSymbol, "", {400, 300}, {40, 40});
  const std::string svg = RenderSvg(DiagramOf(
      {Shape(1, kTypeActivity, "", {-50, -10}, {100, 80}), labelled}));
  pugi::xml_document document = ParseSvg(svg);
  pugi::xml_node root = document.child("svg");
  // The shapes cover x -150..400 and y -90..300. With 20 units added on each side the box starts
  // at -170,-110 and measures 550 + 40 by 390 + 40. Both names are empty, so no text widens it.
  EXPECT_STREQ(root.attribute("viewBox").value(), "-170 -110 590 430");
  EXPECT_STREQ(root.attribute("width").value(), "590");
  EXPECT_STREQ(root.attribute("height").value(), "430");
  // The background is the first rect under the root, so the shapes are painted over it.
  pugi::xml_node background = root.child("rect");
  EXPECT_STREQ(background.attribute("fill").value(), "#ffffff");
  EXPECT_STREQ(background.attribute("width").value(), "590");
}

TEST(RenderSvg, EmptyDiagramGivesASmallValidPicture) {
  const std::string svg = RenderSvg(Diagram{});
  pugi::xml_document document = ParseSvg(svg);
  pugi::xml_node root = document.child("svg");
  ASSERT_TRUE(root);
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
  // With nothing to enclose, the extent is the point 0,0, and the margin of 20 on each side makes
  // up the whole picture.
  EXPECT_STREQ(root.attribute("viewBox").value(), "-20 -20 40 40");
  EXPECT_STREQ(root.attribute("font-family").value(), "sans-serif");
  EXPECT_STREQ(root.attribute("font-size").value(), "12");
}

TEST(RenderSvg, SameDiagramGivesSameBytes) {
  testing::GeneratorOptions options;
  options.symbols = 120;
  options.pools = 2;
  options.group_boxes = 3;
  const DiagramStore first = testing::GenerateDiagram(options);
  // A second store built from equal options holds its own objects, so equal bytes show that the
  // picture does not depend on where symbols lie in memory. This relies on the generator giving
  // the same diagram for the same options.
  const DiagramStore second = testing::GenerateDiagram(options);
  const std::string svg = RenderSvg(first.diagrams()[0]);
  EXPECT_EQ(svg, RenderSvg(first.diagrams()[0]));
  EXPECT_EQ(svg, RenderSvg(second.diagrams()[0]));
  // Called for the well-formedness check inside it; the returned document is not needed.
  ParseSvg(svg);
}

TEST(WriteSvgFile, WritesTheRenderedPicture) {
  const Diagram diagram =
      DiagramOf({Shape(1, kTypeActivity, "Check", {100, 100}, {100, 80})});
  // The leading :: selects GoogleTest's namespace; plain testing in here is the one that holds
  // GenerateDiagram.
  const std::string path = ::testing::TempDir() + "svg_renderer_test.svg";
  WriteSvgFile(diagram, path);
  // EXPECT lets the test go on after a mismatch, so the file is removed either way.
  EXPECT_EQ(ReadWholeFile(path), RenderSvg(diagram));
  std::filesystem::remove(path);
}

TEST(WriteSvgFile, MissingFolderIsADocumentError) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "no such folder" / "x.svg")
          .string();
  // An empty diagram renders without trouble, as EmptyDiagramGivesASmallValidPicture shows, so the
  // error must come from the path. The test needs the folder to be absent from the temporary
  // directory.
  EXPECT_THROW(WriteSvgFile(Diagram{}, path), DocumentError);
}

}  // namespace
}  // namespace kovdgm::host
