// Prints the texts std::to_chars makes of 20,000 doubles (the shortest form
// and the fixed form with one decimal), one pair a line. Built natively and
// for WebAssembly (with wasm/compat/float_to_chars.h), the two outputs must
// be the same bytes: the module writes numbers as the command writes them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

void Print(double value) {
  char text[400];
  auto result = std::to_chars(text, text + sizeof text, value);
  std::fwrite(text, 1, static_cast<size_t>(result.ptr - text), stdout);
  std::putchar(' ');
  result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  std::fwrite(text, 1, static_cast<size_t>(result.ptr - text), stdout);
  std::putchar('\n');
}

}  // namespace

int main() {
  const double chosen[] = {0, 1, -1, 0.05, 0.15, 0.25, 1200, 40000, 32768, -32769, 1e21,
                           1e-5, 0.0001, 123456789, 1e8, 0.1, 1.5e300, -2.5e-300, 65535.5,
                           1e16, 12345678901234567890.0, 5e-324, 1.7976931348623157e308};
  for (double value : chosen) Print(value);
  std::mt19937_64 random(1);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t a = random();
    const uint64_t b = random();
    if (i % 3 == 0) {
      Print(std::ldexp(static_cast<double>(a >> 11), static_cast<int>(b % 200) - 100));
    } else if (i % 3 == 1) {
      Print(static_cast<double>(static_cast<int64_t>(a % 2000000)) - 1000000);
    } else {
      Print(static_cast<double>(a % 100000) / 8.0);
    }
  }
}
