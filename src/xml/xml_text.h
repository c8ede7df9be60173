// Byte-level work on the text of a BPMN file: line numbers of offsets, the
// extent of an element and of its attribute values, and a list of edits that
// rewrites only the bytes it names, so everything else survives unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovdgm::host {

// Line numbers (from 1) of byte offsets in one text.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);
  int LineOf(size_t offset) const;
  int ColumnOf(size_t offset) const;

 private:
  std::vector<size_t> line_starts_;
};

// Where one element stands in the text. All offsets are byte offsets;
// `end` is one past the closing '>' of the end tag (or of "/>").
struct ElementSpan {
  size_t begin = 0;            // the '<' of the start tag
  size_t start_tag_end = 0;    // one past the '>' of the start tag
  size_t end = 0;
  bool self_closing = false;
  size_t end_tag_begin = 0;    // the '<' of "</name>"; equals end when self-closing
};

// A value between quotes: [begin, end) excludes the quotes.
struct ValueSpan {
  size_t begin = 0;
  size_t end = 0;
};

// Scans the element whose start tag begins at `begin` (the '<'). Requires a
// well-formed text (the caller parsed it first); a text that ends early
// throws std::runtime_error rather than reading past it.
ElementSpan ScanElement(std::string_view text, size_t begin);

// The value of attribute `qualified_name` in the start tag of `span`.
std::optional<ValueSpan> FindAttributeValue(std::string_view text,
                                            const ElementSpan& span,
                                            std::string_view qualified_name);

// The blanks and tabs that open the line holding `offset`.
std::string IndentOfLine(std::string_view text, size_t offset);

// Replacements of byte ranges of one text; ranges must not overlap (an
// insertion is a range of length 0). Apply leaves all other bytes alone.
class TextEdits {
 public:
  void Replace(size_t begin, size_t end, std::string text);
  void Insert(size_t at, std::string text) { Replace(at, at, std::move(text)); }
  bool empty() const { return edits_.empty(); }
  // Throws std::logic_error when two edits overlap.
  std::string Apply(std::string_view original) const;

 private:
  struct Edit {
    size_t begin;
    size_t end;
    std::string text;
    size_t order;
  };
  std::vector<Edit> edits_;
};

// The value of a decimal number as XML attributes write it: blanks around
// it, an optional sign, digits with an optional decimal point, an optional
// exponent. nullopt for anything else (hexadecimal, "inf", "NaN", "1,5")
// and for a value beyond the range of a double.
std::optional<double> DecimalNumber(std::string_view text);
// The same for a NUL-terminated text, as the parser gives attribute values:
// whole numbers of up to 15 digits, some with a '-', are read without
// measuring the text first; everything else goes the way above. Inline, as
// it is called for every number of a document.
inline std::optional<double> DecimalNumber(const char* text) {
  const char* digits = text[0] == '-' ? text + 1 : text;
  const char* end = digits;
  uint64_t whole = 0;
  while (end - digits < 16 && *end >= '0' && *end <= '9') {
    whole = whole * 10 + static_cast<uint64_t>(*end++ - '0');
  }
  if (*end == '\0' && end > digits && end - digits <= 15) {
    const double value = static_cast<double>(whole);
    return digits != text ? -value : value;
  }
  return DecimalNumber(std::string_view(text));
}

// Text with the five XML special characters written as entities.
std::string EscapeXml(std::string_view text);

// The characters XML lets start a name, and those it lets follow (the
// NameStartChar and NameChar productions, the colon left out: namespace
// prefixes and local names may not hold one).
bool IsNameStartCodePoint(uint32_t c);
bool IsNameCodePoint(uint32_t c);

// A name without a colon (an NCName), as namespace prefixes and local
// names must be: `name` in UTF-8, or in ISO-8859-1 when `latin1`. A byte
// sequence that is no UTF-8 is no name.
bool IsNcName(std::string_view name, bool latin1 = false);

}  // namespace kovdgm::host
