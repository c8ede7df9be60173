// Numbers as the layout reads and writes them: the numeric value of a text,
// rounding half to even into the canvas and into 32 bits, decimal text, and
// the checked arithmetic that every step uses. Out of range is an overflow
// error.
//
// The helpers named 16 are the steps' own: they hold values to the canvas in
// force (core/canvas.h), which is 16 bits unless the caller widened it; their
// error then says "... is outside the 16-bit range" (or 32-bit).
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/canvas.h"

namespace kovdgm {

// The number a text begins with. Blanks, tabs and line feeds are skipped
// wherever they stand; then an optional sign, digits and an optional decimal
// point with further digits; reading stops at the first character that
// cannot continue the number. "" or a text starting otherwise gives 0.
// Examples: "  42  " -> 42, "12.5" -> 12.5, "1 2" -> 12, "12abc" -> 12.
double NumericValue(std::string_view text);

// Nearest integer, a half going to the even neighbour (12.5 -> 12,
// 13.5 -> 14). Outside the canvas (RoundTo16) or 32 bits (RoundTo32):
// overflow error naming `what`.
Coord RoundTo16(double value, std::string_view what = "value");
int32_t RoundTo32(double value, std::string_view what = "value");

// NumericValue then RoundTo16 / RoundTo32.
Coord TextTo16(std::string_view text, std::string_view what = "value");
int32_t TextTo32(std::string_view text, std::string_view what = "value");

// The rounded value when it lies in the range; false otherwise.
bool RoundsInto16(double value, Coord& rounded);
bool RoundsInto32(double value, int32_t& rounded);

// TextTo16 / TextTo32 whose error names what was read by calling `what`,
// only when the error is raised: hot reads need not put the name together.
template <std::invocable What>
Coord TextTo16(std::string_view text, const What& what) {
  Coord rounded = 0;
  if (RoundsInto16(NumericValue(text), rounded)) return rounded;
  return TextTo16(text, std::string_view(what()));
}
template <std::invocable What>
int32_t TextTo32(std::string_view text, const What& what) {
  int32_t rounded = 0;
  if (RoundsInto32(NumericValue(text), rounded)) return rounded;
  return TextTo32(text, std::string_view(what()));
}

// An exact integer held to the canvas; overflow error when outside it.
Coord Checked16(int64_t value, std::string_view what = "value");

// Checked sum, difference and product on the canvas.
Coord Add16(int32_t a, int32_t b, std::string_view what = "sum");
Coord Sub16(int32_t a, int32_t b, std::string_view what = "difference");
Coord Mul16(int32_t a, int32_t b, std::string_view what = "product");

// Writes the decimal text of `value` so that it ends just before `end` and
// gives where it starts; at most 20 characters. For hot paths that write
// numbers into a buffer of their own.
char* DecimalBefore(char* end, int64_t value);

// Plain decimal: optional minus sign, digits, no blanks, no leading zeros.
std::string DecimalText(int64_t value);

// Two decimal integers joined by one blank ("250 130").
std::string PairText(int64_t first, int64_t second);

}  // namespace kovdgm
