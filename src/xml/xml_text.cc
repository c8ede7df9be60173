// Byte-level scanning and editing of XML text for the BPMN document.
#include "xml/xml_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kovdgm::host {
namespace {

// Exactly the four characters XML counts as white space; unlike std::isspace it takes no vertical
// tab or form feed and does not depend on the locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

[[noreturn]] void EndedEarly(size_t at) {
  throw std::runtime_error("XML text ends inside markup that starts at byte " +
                           std::to_string(at));
}

// One past the end of `terminator` searched from `from`.
size_t SkipPast(std::string_view text, size_t from, std::string_view terminator) {
  size_t found = text.find(terminator, from);
  if (found == std::string_view::npos) EndedEarly(from);
  return found + terminator.size();
}

// Scans a start tag from its '<': one past its '>', and whether it is "/>".
size_t ScanStartTag(std::string_view text, size_t begin, bool& self_closing) {
  char quote = 0;
  for (size_t i = begin + 1; i < text.size(); ++i) {
    char c = text[i];
    // Inside a quoted value only the same quote character ends it, so a '>' or the other kind of
    // quote within an attribute value does not end the tag.
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      self_closing = text[i - 1] == '/';
      return i + 1;
    }
  }
  EndedEarly(begin);
}

// One past the markup (comment, CDATA, instruction, declaration) at `at`,
// or npos when `at` opens an element tag.
size_t SkipNonElementMarkup(std::string_view text, size_t at) {
  std::string_view rest = text.substr(at);
  // The two longer openings must be tested before the general "<!" below, which would stop at the
  // first '>' inside a comment or CDATA section. Each search starts after the opening, so that the
  // dashes opening a comment cannot also count as its end.
  if (rest.starts_with("<!--")) return SkipPast(text, at + 4, "-->");
  if (rest.starts_with("<![CDATA[")) return SkipPast(text, at + 9, "]]>");
  if (rest.starts_with("<?")) return SkipPast(text, at + 2, "?>");
  if (rest.starts_with("<!")) return SkipPast(text, at + 2, ">");
  return std::string_view::npos;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) {
  line_starts_.push_back(0);
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* at = begin; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    line_starts_.push_back(static_cast<size_t>(at - begin) + 1);
  }
}

int LineIndex::LineOf(size_t offset) const {
  auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<int>(after - line_starts_.begin());
}

// Columns count from 1 and in bytes, so a character of several UTF-8 bytes takes several columns.
int LineIndex::ColumnOf(size_t offset) const {
  size_t line_start = line_starts_[static_cast<size_t>(LineOf(offset) - 1)];
  return static_cast<int>(offset - line_start) + 1;
}

// Finds the matching end tag by nesting depth alone; tag names are not compared. With a 3-byte
// start tag at byte 0, a 4-byte self-closing child and a 4-byte end tag, start_tag_end is 3,
// end_tag_begin 7 and end 11. Throws when `begin` is not at a '<' or the text runs out first.
ElementSpan ScanElement(std::string_view text, size_t begin) {
  if (begin >= text.size() || text[begin] != '<') EndedEarly(begin);
  ElementSpan span;
  span.begin = begin;
  span.start_tag_end = ScanStartTag(text, begin, span.self_closing);
  if (span.self_closing) {
    // With no content and no end tag, all three offsets coincide, so the content range from
    // start_tag_end to end_tag_begin is empty.
    span.end = span.end_tag_begin = span.start_tag_end;
    return span;
  }
  int depth = 1;
  size_t at = span.start_tag_end;
  while (true) {
    at = text.find('<', at);
    if (at == std::string_view::npos) EndedEarly(begin);
    // Comments, CDATA and instructions are jumped over whole, because a '<' inside them must not
    // change the depth.
    size_t skipped = SkipNonElementMarkup(text, at);
    if (skipped != std::string_view::npos) {
      at = skipped;
    } else if (text.substr(at).starts_with("</")) {
      size_t close = SkipPast(text, at, ">");
      if (--depth == 0) {
        span.end_tag_begin = at;
        span.end = close;
        return span;
      }
      at = close;
    } else {
      bool child_self_closing = false;
      at = ScanStartTag(text, at, child_self_closing);
      // A self-closing child has no end tag to lower the depth again, so it must not raise it.
      if (!child_self_closing) ++depth;
    }
  }
}

std::optional<ValueSpan> FindAttributeValue(std::string_view text,
                                            const ElementSpan& span,
                                            std::string_view qualified_name) {
  // Steps over '<' and then the element name, so that the loop starts at the first attribute.
  size_t i = span.begin + 1;
  size_t stop = span.start_tag_end;
  while (i < stop && !IsBlank(text[i]) && text[i] != '>' && text[i] != '/') ++i;
  while (i < stop) {
    while (i < stop && (IsBlank(text[i]) || text[i] == '/' || text[i] == '>')) ++i;
    size_t name_begin = i;
    while (i < stop && text[i] != '=' && !IsBlank(text[i])) ++i;
    std::string_view name = text.substr(name_begin, i - name_begin);
    while (i < stop && (IsBlank(text[i]) || text[i] == '=')) ++i;
    if (i >= stop) break;
    char quote = text[i];
    size_t value_begin = i + 1;
    size_t value_end = text.find(quote, value_begin);
    if (value_end == std::string_view::npos || value_end >= stop) break;
    // The name must match in full, prefix included, and the first match wins. The span leaves out
    // the quotes and covers the raw text, with entities still escaped.
    if (name == qualified_name) return ValueSpan{value_begin, value_end};
    i = value_end + 1;
  }
  return std::nullopt;
}

std::string IndentOfLine(std::string_view text, size_t offset) {
  // Searching from offset - 1 keeps a newline at `offset` itself from counting: it ends the line
  // being asked about.
  size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  size_t i = line_start;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return std::string(text.substr(line_start, i - line_start));
}

// Offsets refer to the original text, whatever edits were added before; begin equal to end makes
// an insertion. The stored order is also the edit's index in edits_, which Apply uses to find it
// again.
void TextEdits::Replace(size_t begin, size_t end, std::string text) {
  edits_.push_back(Edit{begin, end, std::move(text), edits_.size()});
}

std::string TextEdits::Apply(std::string_view original) const {
  // Insertions at one offset keep the order in which they were made. The
  // keys are sorted apart from the edits, which stay where they are.
  struct Key {
    size_t begin;
    size_t order;
  };
  std::vector<Key> keys;
  keys.reserve(edits_.size());
  for (const Edit& edit : edits_) keys.push_back({edit.begin, edit.order});
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.order < b.order;
  });
  std::vector<const Edit*> sorted;
  sorted.reserve(keys.size());
  for (const Key& key : keys) sorted.push_back(&edits_[key.order]);
  // Room for the whole result at once: the text grows by what is inserted
  // and shrinks by what is replaced (a hint only; bad edits throw below).
  size_t size = original.size();
  for (const Edit& edit : edits_) {
    size += edit.text.size();
    if (edit.begin <= edit.end && edit.end <= original.size()) {
      // Overlapping edits could take away more than there is; the min keeps the unsigned size from
      // wrapping round.
      size -= std::min(size, edit.end - edit.begin);
    }
  }
  std::string out;
  out.reserve(size);
  size_t at = 0;
  for (const Edit* edit : sorted) {
    // `at` is the end of the last edit applied. Edits that merely touch, such as 2 to 5 and 5 to
    // 7, pass. An insertion at the start of a replaced range must be added before that
    // replacement; added after it, it sorts behind and throws here.
    if (edit->begin < at || edit->end > original.size() ||
        edit->end < edit->begin) {
      throw std::logic_error("overlapping edits at byte " +
                             std::to_string(edit->begin));
    }
    out.append(original.substr(at, edit->begin - at));
    out.append(edit->text);
    at = edit->end;
  }
  out.append(original.substr(at));
  return out;
}

// Accepts an optional sign, digits with an optional point, and an optional exponent, with blanks
// around them. Anything else, such as hexadecimal, "inf" or trailing letters, gives nullopt.
std::optional<double> DecimalNumber(std::string_view text) {
  // Most values are whole numbers of a few digits, some with a '-': read
  // at once, to the very double the general way below gives them.
  {
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() > first && text.size() - first <= 15) {
      uint64_t whole = 0;
      size_t i = first;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        whole = whole * 10 + static_cast<uint64_t>(text[i++] - '0');
      }
      // Any other character, such as a blank, point or plus sign, leaves the loop early and falls
      // through to the general way.
      if (i == text.size()) {
        double value = static_cast<double>(whole);
        return first == 1 ? -value : value;
      }
    }
  }
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  // Up to 15 digits are gathered into `mantissa` as they are checked;
  // `scale` is the power of ten it is multiplied by.
  uint64_t mantissa = 0;
  int scale = 0;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = 0;
  while (digit(i)) mantissa = mantissa * 10 + static_cast<uint64_t>(text[i++] - '0'), ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i++] - '0');
      ++digits;
      // Each digit after the point lowers the scale: "12.50" gives mantissa 1250 and scale -2, and
      // so 1250 / 100 = 12.5.
      --scale;
    }
  }
  // "5." and ".5" pass, while an empty text, a lone sign or a lone point has no digit and fails.
  if (digits == 0) return std::nullopt;
  bool exponent_small = true;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    if (!digit(i)) return std::nullopt;
    int exponent = 0;
    while (digit(i)) {
      // Growth stops once the value reaches 1000, so a long exponent cannot overflow the int; such
      // a number goes to strtod.
      if (exponent < 1000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    exponent_small = exponent < 1000;
    scale += exponent_negative ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;
  // Fifteen digits and a power of ten up to 10^22 are both exact doubles,
  // so one multiplication or division rounds exactly as strtod does.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Beyond 15 digits the mantissa may be inexact as a double or have wrapped, so it is used only
  // within these limits. A negative scale divides, since 10^-2 has no exact double while 10^2 has.
  if (digits <= 15 && exponent_small && scale >= -22 && scale <= 22) {
    double value = static_cast<double>(mantissa);
    value = scale >= 0 ? value * kPowers[scale] : value / kPowers[-scale];
    return negative ? -value : value;
  }
  std::string number(text);
  double value = std::strtod(number.c_str(), nullptr);
  // A value too large for a double, such as "1e400", comes back as infinity and is refused.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Escapes both kinds of quote, so the result fits an attribute value in either. Input that is
// already escaped is escaped again: its '&' becomes "&amp;" once more.
std::string EscapeXml(std::string_view text) {
  bool plain = true;
  for (char c : text) plain = plain && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  if (plain) return std::string(text);
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsNameStartCodePoint(uint32_t c) {
  // The colon, which XML allows in plain names, is left out because it separates prefix from local
  // name.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCodePoint(uint32_t c) {
  return IsNameStartCodePoint(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

namespace {

// The code point of the UTF-8 sequence at `at`, moving `at` past it; none
// for a sequence that is malformed, overlong, a surrogate or past U+10FFFF.
std::optional<uint32_t> NextCodePoint(std::string_view text, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // Bytes 0x80 to 0xC1 get length 0: they are continuation bytes, or leads that could only start
  // an overlong form.
  const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF                 ? 3
                        : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                       : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The shift leaves the lead byte's payload bits, 0x1F for two bytes, 0x0F for three and 0x07 for
  // four. Bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
  uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast is indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
  at += length;
  return c;
}

}  // namespace

bool IsNcName(std::string_view name, bool latin1) {
  if (name.empty()) return false;
  for (size_t at = 0; at < name.size();) {
    // Taken before `at` moves on, since the first character has the stricter rule: "a1" is a name,
    // "1a" is not.
    const bool first = at == 0;
    std::optional<uint32_t> c;
    if (latin1) {
      // In Latin-1 each byte is its own code point, so no decoding is needed and none can fail.
      c = static_cast<unsigned char>(name[at++]);
    } else {
      c = NextCodePoint(name, at);
    }
    if (!c || !(first ? IsNameStartCodePoint(*c) : IsNameCodePoint(*c))) return false;
  }
  return true;
}

}  // namespace kovdgm::host
