// The document error's one-line text, and making quoted input safe and
// short for it.
#include "store/document_error.h"

namespace kovdgm::host {

// The one-line text of a DocumentError, safe for a terminal.
std::string Compose(const std::string& file, const std::string& where,
                    const std::string& what);

namespace {

constexpr size_t kQuotedBytes = 40;
constexpr size_t kNumberCharacters = 24;

// Writes one byte as four visible characters, high half first: 0x1B becomes \x1B. The unsigned
// type keeps both table indexes within 0 to 15.
void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at `at` that is no control
// character; 0 when there is none.
size_t PrintableSequence(std::string_view text, size_t at) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // comparisons below.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  // Continuation bytes (0x80 to 0xBF), the always overlong leads 0xC0 and 0xC1, and leads above
  // 0xF4 get length 0.
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  // A sequence cut short by the end of the text is refused before its missing bytes are read.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(at + 1);
  if (lead == 0xC2 && second < 0xA0) return 0;             // C1 controls
  if (lead == 0xE0 && second < 0xA0) return 0;             // overlong
  if (lead == 0xED && second >= 0xA0) return 0;            // surrogates
  if (lead == 0xF0 && second < 0x90) return 0;             // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;            // beyond U+10FFFF
  return length;
}

// `text` cut to at most `limit` bytes, not inside a UTF-8 sequence.
std::string_view Cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // The byte at `end` is the first one left out. While it is a continuation byte the cut would
  // split a character, so the cut moves back: with limit 40 and a three-byte character at bytes 39
  // to 41, 39 bytes remain.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string Compose(const std::string& file, const std::string& where,
                    const std::string& what) {
  std::string text;
  // The 4 covers the two separators; escaping can still make the text grow past this.
  text.reserve(file.size() + where.size() + what.size() + 4);
  text.append(TerminalSafe(file));
  if (!where.empty()) text.append(": ").append(TerminalSafe(where));
  text.append(": ").append(TerminalSafe(what));
  return text;
}

}  // namespace kovdgm::host

namespace kovdgm {

// The base class is initialized first, so the message is composed before the three strings are
// moved into the members.
DocumentError::DocumentError(std::string file, std::string where,
                             std::string what)
    : std::runtime_error(host::Compose(file, where, what)),
      file_(std::move(file)),
      where_(std::move(where)),
      what_(std::move(what)) {}

}  // namespace kovdgm

namespace kovdgm::host {

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    // Doubling backslashes keeps a literal \x1B in the input distinguishable from an escaped
    // control byte.
    if (text[at] == '\\') {
      out += "\\\\";
      ++at;
      continue;
    }
    size_t length = PrintableSequence(text, at);
    // Only one byte is escaped before trying again, so valid text right after a malformed byte is
    // kept.
    if (length == 0) {
      AppendEscaped(out, static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

// Control bytes pass through unescaped here; Compose escapes them. A text of 50 ASCII bytes shows
// its first 40, then the full length.
std::string QuotedInput(std::string_view text) {
  std::string_view shown = Cut(text, kQuotedBytes);
  std::string quoted;
  quoted.reserve(shown.size() + 32);
  quoted += '"';
  quoted += shown;
  if (shown.size() < text.size()) {
    quoted += "...\" (" + std::to_string(text.size()) + " bytes)";
  } else {
    quoted += "\"";
  }
  return quoted;
}

// Up to 24 bytes stay whole; a 30-digit number keeps its first 16 digits and states its length.
std::string ShortNumberText(std::string_view text) {
  if (text.size() <= kNumberCharacters) return std::string(text);
  return std::string(Cut(text, kNumberCharacters - 8)) + "... (" +
         std::to_string(text.size()) + " characters)";
}

}  // namespace kovdgm::host
