// The markup check's byte scans: sixteen bytes at a time they find what a
// byte-by-byte reading finds, at every offset and length, and a plain tag's
// end only where reading it value by value would end it.
#include "bpmn/xml_byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kovdgm::host {
namespace {

// The bytes the scans tell apart, and others around them.
constexpr char kAlphabet[] = {'a', 'x', '=', ' ', '"', '"', '\'', '<', '>', '&', '/',
                              '\t', '\n', '\r', '\x01', '\x1f', '\0', '\x7f', '\x80', '\xff'};

std::string RandomText(std::mt19937& random, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += kAlphabet[random() % sizeof kAlphabet];
  return text;
}

template <class Set>
size_t ByteByByte(std::string_view text, size_t from) {
  while (from < text.size() && !Set::Stops(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

// A start tag read as the markup check reads one that is not plain: value
// by value, with the first '>' outside a value ending it; npos where that
// reading would have to look inside a value, or find a single quote, '<',
// '&' or control character anywhere.
size_t PlainEndValueByValue(std::string_view text, size_t from) {
  bool in_value = false;
  for (size_t at = from; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\'' || c == '<' || c == '&' || IsXmlControl(c)) return std::string_view::npos;
    if (c == '"') in_value = !in_value;
    if (c == '>') return in_value ? std::string_view::npos : at;
  }
  return std::string_view::npos;
}

TEST(XmlByteScanTest, SixteenAtATimeFindsWhatByteByByteFinds) {
  std::mt19937 random(11);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = RandomText(random, random() % 70);
    const std::string_view view(text);
    for (size_t from = 0; from <= text.size(); ++from) {
      ASSERT_EQ(FindXmlStop<XmlTextStops>(view, from), ByteByByte<XmlTextStops>(view, from));
      ASSERT_EQ(FindXmlStop<XmlValueStops>(view, from), ByteByByte<XmlValueStops>(view, from));
      ASSERT_EQ(FindXmlStop<XmlTagStops>(view, from), ByteByByte<XmlTagStops>(view, from));
    }
  }
}

// Random tags are mostly not plain; these are, or nearly, with the '>' and
// the quotes on both sides of a sixteen-byte boundary.
TEST(XmlByteScanTest, APlainTagEndsWhereReadingItValueByValueEndsIt) {
  std::mt19937 random(5);
  const std::string pieces[] = {"a", "x=\"1\"", " ", "y=\"2 3\"", "\"", ">", "/", "'", "&", "\t"};
  for (int round = 0; round < 20000; ++round) {
    std::string text = "di:waypoint";
    const size_t count = random() % 12;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % (random() % 4 == 0 ? 10 : 6)];
    text += random() % 2 ? " />" : ">";
    text += RandomText(random, random() % 20);
    ASSERT_EQ(FindPlainTagEnd(text, 0), PlainEndValueByValue(text, 0)) << text;
  }
  EXPECT_EQ(FindPlainTagEnd("dc:Bounds x=\"10\" y=\"20\" width=\"100\" height=\"80\" />", 0), 49u);
  // A '>' inside a value is left to the reading value by value.
  EXPECT_EQ(FindPlainTagEnd("task name=\"a > b\" id=\"t\">", 0), std::string_view::npos);
  EXPECT_EQ(FindPlainTagEnd("task name='a' id=\"t\">", 0), std::string_view::npos);
  EXPECT_EQ(FindPlainTagEnd("task name=\"a &amp; b\">", 0), std::string_view::npos);
}

}  // namespace
}  // namespace kovdgm::host
