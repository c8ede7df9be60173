// Names made fit for drawing: cleaned to what XML accepts and wrapped into
// lines by whole characters.
#include "routes/label_text.h"

#include <algorithm>
#include <cmath>

#include "routes/router.h"
#include "routes/text_width.h"
#include "routes/viewer_line_breaks.h"

namespace kovdgm::host {
namespace {

// Length of a valid UTF-8 sequence starting at `text[i]`, or 0 when the
// bytes there are malformed (overlong forms, surrogates, past U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  const unsigned char lead = byte(i);
  size_t length = lead < 0x80   ? 1
                  : lead < 0xC2 ? 0
                  : lead < 0xE0 ? 2
                  : lead < 0xF0 ? 3
                  : lead < 0xF5 ? 4
                                : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  if (length < 3) return length;
  const unsigned char second = byte(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  // U+FFFE and U+FFFF are not XML characters.
  if (lead == 0xEF && second == 0xBF && byte(i + 2) >= 0xBE) return 0;
  return length;
}

// A byte that stands for itself in clean text: printable ASCII or a line feed.
bool IsPlain(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte < 0x80) || c == '\n';
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset after the first `count` characters of `text`.
size_t PrefixBytes(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if (!IsContinuationByte(text[i]) && seen++ == count) break;
  }
  return i;
}

// Greedy word wrap of one paragraph; a word longer than a line is cut.
void WrapParagraph(std::string_view paragraph, size_t max_chars,
                   std::vector<std::string>& lines) {
  std::string line;
  size_t line_chars = 0;  // characters of `line`, counted as it grows
  size_t start = 0;
  while (start <= paragraph.size()) {
    size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    std::string_view word = paragraph.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    size_t word_chars = CharacterCount(word);
    while (word_chars > max_chars) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      line_chars = 0;
      const size_t cut = PrefixBytes(word, max_chars);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
      word_chars -= max_chars;
    }
    if (word.empty()) continue;
    if (!line.empty() && line_chars + 1 + word_chars > max_chars) {
      lines.push_back(std::move(line));
      line.clear();
      line_chars = 0;
    }
    if (!line.empty()) {
      line += ' ';
      ++line_chars;
    }
    line.append(word);
    line_chars += word_chars;
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

std::string CleanText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A run of printable ASCII and line feeds goes over as it is.
    size_t plain = i;
    while (plain < text.size() && IsPlain(text[plain])) ++plain;
    if (plain > i) {
      clean.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      clean += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    const char c = text[i];
    if (length == 1 && static_cast<unsigned char>(c) < 0x20 && c != '\n') {
      clean += ' ';
    } else {
      clean.append(text.substr(i, length));
    }
    i += length;
  }
  return clean;
}

size_t CharacterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::vector<std::string> WrapText(std::string_view name, size_t max_chars) {
  max_chars = std::max<size_t>(max_chars, 1);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('\n', start), name.size());
    WrapParagraph(name.substr(start, end - start), max_chars, lines);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> WrapLabel(std::string_view name, double width) {
  const std::string clean = CleanText(name);
  // The bounds grow a unit at a time until the viewer, given bounds as
  // wide as the widest line, draws the same lines and cuts no word; a
  // name too long ever to settle keeps its lines at the widest tried.
  constexpr int kMostSteps = 400;
  constexpr double kKerningAllowance = 1.02;
  std::vector<std::string> lines;
  for (int step = 0; step <= kMostSteps; ++step) {
    lines = ViewerLines(clean, width + step);
    if (CutsAWord(clean, lines)) continue;
    // The viewer's own measure, with kerning, can be a little narrower:
    // the lines must not cut a word then either.
    const double bounds = LabelWidth(lines);
    if (ViewerLines(clean, bounds) == lines &&
        !CutsAWord(clean, ViewerLines(clean, bounds * kKerningAllowance))) {
      break;
    }
  }
  return lines;
}

double LabelWidth(const std::vector<std::string>& lines) {
  double widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, TextWidth(line));
  // Whole units, with one to spare: a viewer breaks a word that is a
  // fraction wider than its bounds.
  return lines.empty() ? 0 : std::ceil(widest) + 1;
}

}  // namespace kovdgm::host
