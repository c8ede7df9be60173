// The width of text from a table of advance widths of a real sans font.
#include "routes/text_width.h"

#include <cstdint>
#include <iterator>

namespace kovdgm::host {
namespace {

constexpr char32_t kFirstMeasured = 0x20;
// Advance widths in thousandths of an em, from kFirstMeasured on.
constexpr uint16_t kAdvance[] = {
#include "routes/char_widths_table.inc"
};
constexpr char32_t kPastMeasured = kFirstMeasured + std::size(kAdvance);
constexpr double kOtherAdvance = 1000 * 0.9;   // the widest Latin capitals
constexpr double kWideAdvance = 1000;          // CJK and other full-width scripts
constexpr char32_t kFirstWide = 0x2E80;

// The code point of the UTF-8 sequence at `text[i]`; `length` is set to its
// bytes (1 for a malformed byte, which then counts as a wide character).
char32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead >= 0x80 && (lead < 0xC0 || i + length > text.size())) {
    length = 1;
    return kFirstWide;
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = code << 6 | (byte(i + k) & 0x3F);
  return code;
}

double Advance(char32_t code) {
  if (code >= kFirstMeasured && code < kPastMeasured) return kAdvance[code - kFirstMeasured];
  if (code < kFirstMeasured) return 0;
  return code >= kFirstWide ? kWideAdvance : kOtherAdvance;
}

}  // namespace

double TextWidth(std::string_view text, double font_size) {
  double thousandths = 0;
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    thousandths += Advance(DecodeAt(text, i, length));
  }
  return thousandths * font_size / 1000;
}

}  // namespace kovdgm::host
