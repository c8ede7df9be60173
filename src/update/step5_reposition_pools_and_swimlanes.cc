// Step 5 of the pass: restacking and resizing pools, then their lanes.
#include "update/step5_reposition_pools_and_swimlanes.h"

#include <optional>
#include <string>

#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "core/symbol_writes.h"

namespace kovdgm {
namespace {

// The band at the left of every pool that holds no lane.
inline constexpr int16_t kPoolHeaderWidth = 100;

int16_t LaneHeight(const std::vector<int16_t>& lane_heights, size_t lane) {
  if (lane >= lane_heights.size()) {
    ThrowIndexOutOfRange("lane heights hold no entry for lane " +
                         std::to_string(lane) + " of SwimlaneList");
  }
  return lane_heights[lane];
}

// Opens, sets position and size, closes and saves; false when the item
// cannot be opened (nothing is written then).
bool WriteFrame(HostModel& model, int32_t diagram_id, std::string_view id_text,
                const std::string& position, const std::string& size) {
  int32_t reference = 0;
  if (!OpenSymbolWithId(model, diagram_id, TextTo32(id_text, "symbol id"),
                        reference)) {
    return false;
  }
  SetPropertyQuietly(model, diagram_id, reference, kPropertyPosition, position);
  SetPropertyQuietly(model, diagram_id, reference, kPropertySize, size);
  CloseQuietly(model, diagram_id, reference);
  SaveDiagramQuietly(model, diagram_id);
  return true;
}

// Pass 1. The top of each pool that was written, by PoolList position from
// 0 (nullopt for a pool that could not be opened).
std::vector<std::optional<int16_t>> PlacePools(
    HostModel& model, int32_t diagram_id, const TextList& PoolList,
    const TextList& SwimlaneList, int16_t frame_width,
    const std::vector<int16_t>& lane_heights) {
  std::vector<std::optional<int16_t>> tops(PoolList.size());
  int16_t running_top = 0;
  for (size_t i = 0; i < PoolList.size(); ++i) {
    const std::string pool_id = KeyValue(kPoolDDID, PoolList[i]);
    int16_t height = 0;
    int16_t bottom = running_top;
    for (size_t j = 0; j < SwimlaneList.size(); ++j) {
      if (KeyValue(kPoolDDID, SwimlaneList[j]) != pool_id) continue;
      int16_t lane_height = LaneHeight(lane_heights, j + 1);
      height = Add16(height, lane_height, "pool height");
      bottom = Add16(bottom, lane_height, "pool bottom");
    }
    if (!WriteFrame(model, diagram_id, pool_id, PairText(frame_width, bottom),
                    PairText(frame_width, height))) {
      continue;
    }
    tops[i] = running_top;
    running_top = bottom;
  }
  return tops;
}

// Pass 2. Lanes of a pool that was not written stay where they are: stacked
// from y = 0 they would lie over the first pool.
void PlaceLanes(HostModel& model, int32_t diagram_id, const TextList& PoolList,
                const TextList& SwimlaneList, int16_t total_width,
                int16_t frame_width,
                const std::vector<std::optional<int16_t>>& pool_tops,
                const std::vector<int16_t>& lane_heights) {
  for (size_t i = 0; i < PoolList.size(); ++i) {
    if (!pool_tops[i]) continue;
    const std::string pool_id = KeyValue(kPoolDDID, PoolList[i]);
    int16_t lane_top = *pool_tops[i];
    for (size_t j = 0; j < SwimlaneList.size(); ++j) {
      if (KeyValue(kPoolDDID, SwimlaneList[j]) != pool_id) continue;
      int16_t lane_height = LaneHeight(lane_heights, j + 1);
      int16_t lane_bottom = Add16(lane_top, lane_height, "lane bottom");
      if (WriteFrame(model, diagram_id,
                     KeyValue(kSwimlaneDDID, SwimlaneList[j]),
                     PairText(frame_width, lane_bottom),
                     PairText(total_width, lane_height))) {
        lane_top = lane_bottom;
      }
    }
  }
}

}  // namespace

void RepositionPoolsAndSwimlanes(HostModel& model, int32_t diagram_id,
                                 const TextList& PoolList,
                                 const TextList& SwimlaneList,
                                 int16_t total_width,
                                 const std::vector<int16_t>& lane_heights) {
  int16_t frame_width = Add16(total_width, kPoolHeaderWidth, "pool width");
  std::vector<std::optional<int16_t>> pool_tops = PlacePools(
      model, diagram_id, PoolList, SwimlaneList, frame_width, lane_heights);
  PlaceLanes(model, diagram_id, PoolList, SwimlaneList, total_width,
             frame_width, pool_tops, lane_heights);
}

}  // namespace kovdgm
