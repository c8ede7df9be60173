// Keyed records (|Key=value|Key=value|) and the small text formats that
// travel between the steps: position and size pairs, connection records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/canvas.h"

namespace kovdgm {

// Looks up the first "|key=" in `record`. True when found and closed by a
// bar; `value` then holds the text up to that bar (possibly empty).
// Otherwise false and `value` is empty.
bool GetKeyValue(std::string_view key, std::string_view record,
                 std::string& value);

// GetKeyValue's answer as a view into `record`, without a copy: true and
// `value` the text up to the closing bar, or false and `value` empty.
bool FindKeyValue(std::string_view key, std::string_view record,
                  std::string_view& value);

// The value of `key`, or "" when absent (callers that ignore the result).
std::string KeyValue(std::string_view key, std::string_view record);

// The same as a view into `record`, for reads that only compare or parse
// the value: no string is made. Valid while `record` is.
std::string_view KeyView(std::string_view key, std::string_view record);

// Appends "key=value|" to a record that ends with a bar (or starts one when
// `record` is empty). A bar inside `value` is written as a slash: a value
// never holds a bar, so a name such as "x|PoolDDID=7" cannot close its pair
// early and pass for keys of its own. Overflow error when the record would
// pass the canvas's greatest value of characters (32,767 on 16 bits).
void AppendKeyValue(std::string& record, std::string_view key,
                    std::string_view value);

// Splits at the first blank into the rounded numeric values of the text
// before it and of all the text after it. Without a blank, both keep their
// values.
void SplitNumberPair(std::string_view text, Coord& first, Coord& second);

// The second number of a position / size text; 0 without a blank.
Coord GetPositionY(std::string_view text);
Coord GetSizeHeight(std::string_view text);

// Head before the first bar, middle up to the second bar, tail the rest
// (further bars included). Fewer than two bars: invalid-argument error.
// The lane a record is filed under, or that a SwimlaneList record is: its
// SwimlaneDDID and PoolDDID values. A real lane is told apart by its id, a
// pool's synthetic lane (SwimlaneDDID 0) by its pool, and the catch-all lane
// is the one with both 0. Names take no part: lanes may share a name or
// have none.
std::string LaneIdentity(std::string_view record);
// The same into `identity`, reusing its room.
void AssignLaneIdentity(std::string_view record, std::string& identity);

void SplitThreeFields(std::string_view text, std::string& head,
                      std::string& middle, std::string& tail);

// The same as views into `text`, for fields that are only compared.
void SplitThreeFields(std::string_view text, std::string_view& head,
                      std::string_view& middle, std::string_view& tail);

}  // namespace kovdgm
