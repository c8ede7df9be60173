// The two std::to_chars overloads for double that the library uses and that
// emscripten's C++ library (libc++ 14) lacks, made through snprintf so that
// their texts are the ones the native build writes: the fixed form with a
// precision as printf's "%.*f", and the shortest text that reads back as the
// value, in the fixed or the exponent form, whichever is shorter (fixed on a
// tie; a whole number in the fixed form with all its digits). Included ahead of every source of the WebAssembly build only.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace kovdgm::wasm {

inline std::to_chars_result CopyOut(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<size_t>(last - first)) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

inline std::string Printed(const char* format, int precision, double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, format, precision, value);
  return buffer;
}

// The shortest form: the fewest significant digits that read back as the
// value, then written as printf's %e and as plain digits.
inline std::string ShortestText(double value) {
  if (value != value) return "nan";
  if (value == 1.0 / 0.0) return "inf";
  if (value == -1.0 / 0.0) return "-inf";
  std::string exponent_form;
  for (int digits = 1; digits <= 17; ++digits) {
    exponent_form = Printed("%.*e", digits - 1, value);
    if (std::strtod(exponent_form.c_str(), nullptr) == value) break;
  }
  // "-1.25e+03": sign, digits without the point, and the power of ten.
  const size_t e = exponent_form.find('e');
  const int power = std::atoi(exponent_form.c_str() + e + 1);
  std::string mantissa = exponent_form.substr(0, e);
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  std::string fixed;
  if (power >= 0) {
    if (static_cast<int>(digits.size()) <= power + 1) {
      // A whole number: its exact digits, as "%.0f" writes them.
      fixed = Printed("%.*f", 0, value);
      if (negative) fixed.erase(0, 1);
    } else {
      fixed = digits.substr(0, static_cast<size_t>(power + 1)) + "." +
              digits.substr(static_cast<size_t>(power + 1));
    }
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-power - 1), '0') + digits;
  }
  if (negative) fixed = "-" + fixed;
  std::string exponent = (negative ? "-" : "") + mantissa + exponent_form.substr(e);
  return fixed.size() <= exponent.size() ? fixed : exponent;
}

}  // namespace kovdgm::wasm

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
  return kovdgm::wasm::CopyOut(first, last, kovdgm::wasm::ShortestText(value));
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  const char* pattern = format == chars_format::fixed ? "%.*f"
                        : format == chars_format::scientific ? "%.*e"
                                                             : "%.*g";
  return kovdgm::wasm::CopyOut(first, last, kovdgm::wasm::Printed(pattern, precision, value));
}

}  // namespace std
