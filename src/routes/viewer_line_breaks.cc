// The viewers' line breaking, step by step as they do it, with the widths
// of text_width.h.
#include "routes/viewer_line_breaks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "routes/label_text.h"  // CharacterCount
#include "routes/text_width.h"

namespace kovdgm::host {
namespace {

constexpr std::string_view kSoftHyphen = "\xC2\xAD";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

// Byte offset after the first `count` characters of `text`.
size_t PrefixBytes(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return i;
}

// `line` split at blanks, hyphens and soft hyphens, each break a part of
// its own; two breaks in a row have an empty part between them.
std::vector<std::string_view> Parts(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < line.size();) {
    const size_t length = line[i] == ' ' || line[i] == '-'       ? 1
                          : line.substr(i, 2) == kSoftHyphen ? 2
                                                                  : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    parts.push_back(line.substr(start, i - start));
    parts.push_back(line.substr(i, length));
    i += length;
    start = i;
  }
  parts.push_back(line.substr(start));
  return parts;
}

// The longest run of whole parts shorter than `max_chars` characters; a
// hyphen that does not fit takes the part before it along. Empty when no
// part fits or the line has no break.
std::string ShortenAtBreaks(std::string_view line, double max_chars) {
  const std::vector<std::string_view> parts = Parts(line);
  if (parts.size() <= 1) return {};
  std::vector<std::string_view> kept;
  double length = 0;
  for (std::string_view part : parts) {
    if (part.empty()) break;  // the viewers stop at an empty part
    const double chars = static_cast<double>(CharacterCount(part));
    if (chars + length < max_chars) {
      kept.push_back(part);
      length += chars;
      continue;
    }
    if ((part == "-" || part == kSoftHyphen) && !kept.empty()) kept.pop_back();
    break;
  }
  std::string shortened;
  for (size_t k = 0; k < kept.size(); ++k) {
    // A soft hyphen that ends the line is drawn as a hyphen.
    shortened += k + 1 == kept.size() && kept[k] == kSoftHyphen ? "-" : std::string(kept[k]);
  }
  return shortened;
}

std::string Shorten(std::string_view line, double line_width, double width) {
  const double chars = std::max(static_cast<double>(CharacterCount(line)) * width / line_width, 1.0);
  std::string shortened = ShortenAtBreaks(line, chars);
  if (!shortened.empty()) return shortened;
  const double cut = std::max(std::floor(chars - 1 + 0.5), 1.0);
  return std::string(line.substr(0, PrefixBytes(line, static_cast<size_t>(cut))));
}

}  // namespace

std::vector<std::string> ViewerLines(std::string_view text, double width) {
  std::vector<std::string> pending;  // lines still to lay out, the next last
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    pending.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::reverse(pending.begin(), pending.end());
  std::vector<std::string> lines;
  while (!pending.empty()) {
    const std::string original = std::move(pending.back());
    pending.pop_back();
    std::string fit = original;
    for (;;) {
      // Measured without trailing blanks, as the viewers measure.
      const double fit_width = TextWidth(Trimmed(fit));
      if (fit == " " || fit.empty() || fit_width <= width || CharacterCount(fit) < 2) break;
      fit = Shorten(fit, fit_width, width);
    }
    const size_t fit_chars = CharacterCount(fit);
    if (fit_chars < CharacterCount(original)) {
      pending.emplace_back(Trimmed(std::string_view(original).substr(PrefixBytes(original, fit_chars))));
    }
    if (std::string_view line = Trimmed(fit); !line.empty()) lines.emplace_back(line);
  }
  return lines;
}

bool CutsAWord(std::string_view text, const std::vector<std::string>& lines) {
  // The text's own line feeds after a hyphen join alike.
  std::string own(text);
  for (size_t at = own.find("-\n"); at != std::string::npos; at = own.find("-\n", at)) {
    own.erase(at + 1, 1);
  }
  text = own;
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty() && joined.back() != '-') joined += ' ';
    joined += line;
  }
  std::set<std::string_view> drawn;
  const auto words = [](std::string_view all) {
    std::vector<std::string_view> found;
    for (size_t start = 0; start < all.size();) {
      const size_t end = std::min(all.find_first_of(" \n", start), all.size());
      if (end > start) found.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    return found;
  };
  for (std::string_view word : words(joined)) drawn.insert(word);
  for (std::string_view word : words(text)) {
    if (drawn.count(word) == 0) return true;
  }
  return false;
}

}  // namespace kovdgm::host
