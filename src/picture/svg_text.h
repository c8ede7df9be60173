// Names made fit for SVG text: cleaned to what XML accepts and wrapped into
// lines by whole characters (escaping is EscapeXml of bpmn_xml_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kovdgm::host {

// Text that XML accepts: each malformed UTF-8 byte (overlong forms,
// surrogates, past U+10FFFF, U+FFFE and U+FFFF) becomes U+FFFD and each
// control character a blank; line feeds stay, since they break lines.
std::string CleanText(std::string_view text);

// Characters (not bytes) of UTF-8 text.
size_t CharacterCount(std::string_view text);

// A coordinate with at most one decimal, locale-independent, never "-0".
std::string SvgNumber(double value);

// Greedy word wrap of cleaned text into lines of at most `max_chars`
// characters (1 if 0 is given). Line feeds end lines; runs of blanks
// collapse; a word longer than a line is cut between characters. Empty text
// gives no lines.
std::vector<std::string> WrapText(std::string_view text, size_t max_chars);

}  // namespace kovdgm::host
