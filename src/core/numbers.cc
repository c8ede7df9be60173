// Numeric reading of texts, half-to-even rounding and the checked
// arithmetic on the canvas.
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/layout_error.h"

namespace kovdgm {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double RoundHalfToEven(double value) { return std::nearbyint(value); }

// The shortest text that reads back as `value` ("1e+308", not 309 digits).
std::string ShortText(double value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "a number";
  return std::string(buffer, end);
}

[[noreturn]] void OutOfRange(std::string_view what, double value, int bits) {
  ThrowOverflow(std::string(what) + " " + ShortText(value) +
                " is outside the " + std::to_string(bits) + "-bit range");
}

// NumericValue of any text: the characters that take part are gathered,
// blanks wherever they stand skipped, and read by strtod.
double NumericValueOfAnyText(std::string_view text) {
  std::string number;
  size_t i = 0;
  auto next = [&]() -> int {
    while (i < text.size() && IsSkipped(text[i])) ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  int c = next();
  if (c == '+' || c == '-') {
    number.push_back(static_cast<char>(c));
    ++i;
    c = next();
  }
  bool digits = false;
  while (c >= 0 && IsDigit(static_cast<char>(c))) {
    number.push_back(static_cast<char>(c));
    digits = true;
    ++i;
    c = next();
  }
  if (c == '.') {
    number.push_back('.');
    ++i;
    c = next();
    while (c >= 0 && IsDigit(static_cast<char>(c))) {
      number.push_back(static_cast<char>(c));
      digits = true;
      ++i;
      c = next();
    }
  }
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

// Whole numbers of up to 15 digits are exact in a double, so they need not
// go through strtod (which gives the same value, -0 included): they are
// read in place, blanks skipped as anywhere. Kept out of line, so that the
// plain digits' reading stays a small function.
[[gnu::noinline]] double NumericValueOfWholeNumber(std::string_view text) {
  size_t i = 0;
  auto next = [&]() -> int {
    while (i < text.size() && IsSkipped(text[i])) ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  int c = next();
  bool negative = c == '-';
  if (c == '+' || c == '-') {
    ++i;
    c = next();
  }
  int digit_count = 0;
  uint64_t whole = 0;
  for (; c >= 0 && IsDigit(static_cast<char>(c)) && digit_count < 16;
       ++digit_count) {
    whole = whole * 10 + static_cast<uint64_t>(c - '0');
    ++i;
    c = next();
  }
  if (digit_count == 0 || digit_count > 15 || c == '.') {
    return NumericValueOfAnyText(text);
  }
  const double value = static_cast<double>(whole);
  return negative ? -value : value;
}

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

}  // namespace

// Writes the decimal text of `value` so that it ends just before `end` and
// gives where it starts: two digits at a time from the last, then the sign.
// The magnitude is taken unsigned, so the most negative value has its digits
// too. At most 20 characters.
char* DecimalBefore(char* end, int64_t value) {
  uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value)
                                 : static_cast<uint64_t>(value);
  char* start = end;
  while (magnitude >= 100) {
    const char* pair = kDigitPairs + 2 * (magnitude % 100);
    magnitude /= 100;
    *--start = pair[1];
    *--start = pair[0];
  }
  if (magnitude >= 10) {
    *--start = kDigitPairs[2 * magnitude + 1];
    *--start = kDigitPairs[2 * magnitude];
  } else {
    *--start = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--start = '-';
  return start;
}

// Most texts the layout reads are nothing but a few digits (ids, types):
// those are read here, everything else by the general reading.
double NumericValue(std::string_view text) {
  if (!text.empty() && text.size() <= 15) {
    uint64_t plain = 0;
    size_t k = 0;
    for (; k < text.size() && IsDigit(text[k]); ++k) {
      plain = plain * 10 + static_cast<uint64_t>(text[k] - '0');
    }
    if (k == text.size()) return static_cast<double>(plain);
  }
  return NumericValueOfWholeNumber(text);
}

Coord RoundTo16(double value, std::string_view what) {
  Coord rounded = 0;
  if (!RoundsInto16(value, rounded)) OutOfRange(what, value, CanvasBits());
  return rounded;
}

int32_t RoundTo32(double value, std::string_view what) {
  int32_t rounded = 0;
  if (!RoundsInto32(value, rounded)) OutOfRange(what, value, 32);
  return rounded;
}

bool RoundsInto16(double value, Coord& rounded) {
  double nearest = RoundHalfToEven(value);
  if (!(nearest >= CanvasMin() && nearest <= CanvasMax())) return false;
  rounded = static_cast<Coord>(nearest);
  return true;
}

bool RoundsInto32(double value, int32_t& rounded) {
  double nearest = RoundHalfToEven(value);
  if (!(nearest >= std::numeric_limits<int32_t>::min() &&
        nearest <= std::numeric_limits<int32_t>::max())) {
    return false;
  }
  rounded = static_cast<int32_t>(nearest);
  return true;
}

Coord TextTo16(std::string_view text, std::string_view what) {
  return RoundTo16(NumericValue(text), what);
}

int32_t TextTo32(std::string_view text, std::string_view what) {
  return RoundTo32(NumericValue(text), what);
}

Coord Checked16(int64_t value, std::string_view what) {
  if (!FitsCanvas(value)) {
    ThrowOverflow(std::string(what) + " " + std::to_string(value) +
                  " is outside the " + std::to_string(CanvasBits()) +
                  "-bit range");
  }
  return static_cast<Coord>(value);
}

Coord Add16(int32_t a, int32_t b, std::string_view what) {
  return Checked16(int64_t{a} + b, what);
}

Coord Sub16(int32_t a, int32_t b, std::string_view what) {
  return Checked16(int64_t{a} - b, what);
}

Coord Mul16(int32_t a, int32_t b, std::string_view what) {
  return Checked16(int64_t{a} * b, what);
}

std::string DecimalText(int64_t value) {
  char text[24];
  char* end = text + sizeof text;
  return std::string(DecimalBefore(end, value), end);
}

std::string PairText(int64_t first, int64_t second) {
  // The second number is written first, from the end, then the blank and
  // the first before it.
  char text[48];
  char* end = text + sizeof text;
  char* start = DecimalBefore(end, second);
  *--start = ' ';
  return std::string(DecimalBefore(start, first), end);
}

}  // namespace kovdgm
