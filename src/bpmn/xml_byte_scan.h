// Finding the next byte of a small set in an XML text: sixteen bytes at a
// time where the compiler targets SSE2, byte by byte elsewhere and for the
// last few bytes. The markup check runs these over every byte of a
// document, and most runs between two stops are short (a number in an
// attribute value, the blanks before a tag), so a call costs a few
// instructions rather than a library call's set-up.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define KOVDGM_XML_SCAN_SSE2 1
#endif

namespace kovdgm::host {

// Control characters other than the blanks, which XML does not allow.
constexpr bool IsXmlControl(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

#if defined(KOVDGM_XML_SCAN_SSE2)
namespace xml_scan {

inline __m128i Is(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }

// IsXmlControl of sixteen bytes: at most 0x1F (compared without sign), and
// none of the three blanks below 0x20.
inline __m128i Control(__m128i bytes) {
  const __m128i top = _mm_set1_epi8(0x1F);
  const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(bytes, top), top);
  const __m128i blank =
      _mm_or_si128(_mm_or_si128(Is(bytes, '\t'), Is(bytes, '\n')), Is(bytes, '\r'));
  return _mm_andnot_si128(blank, low);
}

}  // namespace xml_scan
#endif

// Where a run of text inside the root element ends: markup, a reference or
// a control character.
struct XmlTextStops {
  static constexpr bool Stops(unsigned char c) { return c == '<' || c == '&' || IsXmlControl(c); }
#if defined(KOVDGM_XML_SCAN_SSE2)
  static __m128i Stops(__m128i b) {
    return _mm_or_si128(_mm_or_si128(xml_scan::Is(b, '<'), xml_scan::Is(b, '&')),
                        xml_scan::Control(b));
  }
#endif
};

// Where a run inside an attribute value ends: the same, or either quote
// (the caller tells its own from the other).
struct XmlValueStops {
  static constexpr bool Stops(unsigned char c) {
    return XmlTextStops::Stops(c) || c == '"' || c == '\'';
  }
#if defined(KOVDGM_XML_SCAN_SSE2)
  static __m128i Stops(__m128i b) {
    return _mm_or_si128(XmlTextStops::Stops(b),
                        _mm_or_si128(xml_scan::Is(b, '"'), xml_scan::Is(b, '\'')));
  }
#endif
};

// Where a run inside a start tag, outside its values, ends: a quote that
// opens a value, or the tag's end.
struct XmlTagStops {
  static constexpr bool Stops(unsigned char c) { return c == '"' || c == '\'' || c == '>'; }
#if defined(KOVDGM_XML_SCAN_SSE2)
  static __m128i Stops(__m128i b) {
    return _mm_or_si128(_mm_or_si128(xml_scan::Is(b, '"'), xml_scan::Is(b, '\'')),
                        xml_scan::Is(b, '>'));
  }
#endif
};

// The first position at or after `from` whose byte `Set` stops at, or the
// text's size when there is none. Reads no byte outside the text.
template <class Set>
size_t FindXmlStop(std::string_view text, size_t from) {
  const size_t size = text.size();
  size_t at = from;
#if defined(KOVDGM_XML_SCAN_SSE2)
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const int found = _mm_movemask_epi8(Set::Stops(bytes));
    if (found != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found)));
  }
#endif
  while (at < size && !Set::Stops(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// Where a plain start tag ends: the '>' at or after `from` (the byte after
// the tag's '<'), when every value before it is in double quotes and the
// tag holds no single quote, '<', '&' or control character. The first '>'
// after an even number of double quotes then lies outside every value.
// npos for any other tag, which the caller reads value by value. Only the
// count's parity is kept (a population count is a library call on the
// baseline x86-64).
inline size_t FindPlainTagEnd(std::string_view text, size_t from) {
  const size_t size = text.size();
  unsigned odd_quotes = 0;
  size_t at = from;
#if defined(KOVDGM_XML_SCAN_SSE2)
  for (; at + 16 <= size; at += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i stop = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(xml_scan::Is(b, '>'), xml_scan::Is(b, '\'')),
                     _mm_or_si128(xml_scan::Is(b, '<'), xml_scan::Is(b, '&'))),
        xml_scan::Control(b));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(stop));
    const auto double_quotes = static_cast<unsigned>(_mm_movemask_epi8(xml_scan::Is(b, '"')));
    if (stops == 0) {
      odd_quotes ^= static_cast<unsigned>(__builtin_parity(double_quotes));
      continue;
    }
    const unsigned first = static_cast<unsigned>(__builtin_ctz(stops));
    odd_quotes ^= static_cast<unsigned>(__builtin_parity(double_quotes & ((1u << first) - 1)));
    at += first;
    return text[at] == '>' && odd_quotes == 0 ? at : std::string_view::npos;
  }
#endif
  for (; at < size; ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '"') {
      odd_quotes ^= 1;
    } else if (c == '>') {
      return odd_quotes == 0 ? at : std::string_view::npos;
    } else if (c == '\'' || c == '<' || c == '&' || IsXmlControl(c)) {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

}  // namespace kovdgm::host
