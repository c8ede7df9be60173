// Keyed records and the small text formats between the steps.
#include "core/keyed_record.h"

#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {

bool GetKeyValue(std::string_view key, std::string_view record,
                 std::string& value) {
  value.clear();
  // "|KEY=" is looked for as a whole; keys are short, so the pattern is
  // put together on the stack rather than in a new string each time.
  char buffer[64];
  std::string owned;
  std::string_view pattern;
  if (key.size() + 2 <= sizeof buffer) {
    buffer[0] = '|';
    key.copy(buffer + 1, key.size());
    buffer[key.size() + 1] = '=';
    pattern = std::string_view(buffer, key.size() + 2);
  } else {
    owned.append("|").append(key).append("=");
    pattern = owned;
  }
  size_t start = record.find(pattern);
  if (start == std::string_view::npos) return false;
  start += pattern.size();
  size_t end = record.find('|', start);
  if (end == std::string_view::npos) return false;
  if (end > kMaxRecordLength) {
    ThrowOverflow("key " + std::string(key) +
                  " lies beyond character 32767 of its record");
  }
  value.assign(record.substr(start, end - start));
  return true;
}

std::string KeyValue(std::string_view key, std::string_view record) {
  std::string value;
  GetKeyValue(key, record, value);
  return value;
}

void AppendKeyValue(std::string& record, std::string_view key,
                    std::string_view value) {
  if (record.empty()) record.push_back('|');
  if (record.size() + key.size() + value.size() + 2 > kMaxRecordLength) {
    ThrowOverflow("record would pass 32767 characters at key " +
                  std::string(key));
  }
  record.append(key).append("=");
  for (char c : value) record.push_back(c == '|' ? '/' : c);
  record.push_back('|');
}

std::string LaneIdentity(std::string_view record) {
  return KeyValue(kSwimlaneDDID, record) + " " + KeyValue(kPoolDDID, record);
}

void SplitNumberPair(std::string_view text, int16_t& first, int16_t& second) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return;
  first = TextTo16(text.substr(0, blank), "first number of a pair");
  second = TextTo16(text.substr(blank + 1), "second number of a pair");
}

int16_t GetPositionY(std::string_view text) {
  int16_t x = 0;
  int16_t y = 0;
  SplitNumberPair(text, x, y);
  return y;
}

int16_t GetSizeHeight(std::string_view text) {
  int16_t width = 0;
  int16_t height = 0;
  SplitNumberPair(text, width, height);
  return height;
}

void SplitThreeFields(std::string_view text, std::string& head,
                      std::string& middle, std::string& tail) {
  size_t a = text.find('|');
  size_t b = a == std::string_view::npos ? a : text.find('|', a + 1);
  if (b == std::string_view::npos) {
    ThrowInvalidArgument("connection record \"" + std::string(text) +
                         "\" holds fewer than two bars");
  }
  head.assign(text.substr(0, a));
  middle.assign(text.substr(a + 1, b - a - 1));
  tail.assign(text.substr(b + 1));
}

}  // namespace kovdgm
