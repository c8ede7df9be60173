// Keys of the keyed records and the fixed texts the steps write into them.
// Each key text is written once, here. Records are read only through
// GetKeyValue.
#pragma once

#include <string_view>

namespace kovdgm {

// PoolList
inline constexpr std::string_view kPoolName = "PoolName";
inline constexpr std::string_view kPoolDDID = "PoolDDID";
inline constexpr std::string_view kPoolOrigPosY = "PoolOrigPosY";
inline constexpr std::string_view kPoolHeight = "PoolHeight";
inline constexpr std::string_view kPoolNumber = "PoolNumber";

// SwimlaneList (PoolDDID as above)
inline constexpr std::string_view kSwimlaneName = "SwimlaneName";
inline constexpr std::string_view kSwimlaneDDID = "SwimlaneDDID";
inline constexpr std::string_view kSwimlaneOrigPosY = "SwimlaneOrigPosY";
inline constexpr std::string_view kSwimlaneOrigHeight = "SwimlaneOrigHeight";
inline constexpr std::string_view kSwimlaneNumber = "SwimlaneNumber";

// SwimlaneSymbolList, PoolSymbolList, UnaffiliatedSymbolList
inline constexpr std::string_view kSymbolName = "SymbolName";
inline constexpr std::string_view kSymbolDDID = "SymbolDDID";

// Synthetic lanes
inline constexpr std::string_view kDummyLanePrefix = "DummyFor";
inline constexpr std::string_view kUnaffiliatedLaneName = "DummyForUnaffiliateds";
inline constexpr std::string_view kUnaffiliatedLanePosY = "9999";
// SwimlaneDDID of every synthetic lane, and PoolDDID of the catch-all lane:
// no symbol and no pool has the id 0.
inline constexpr std::string_view kSyntheticLaneDDID = "0";
inline constexpr std::string_view kUnaffiliatedLanePoolDDID = "0";

// GroupBoxList
inline constexpr std::string_view kGroupBoxName = "GroupBoxName";
inline constexpr std::string_view kGroupBoxDDID = "GroupBoxDDID";
inline constexpr std::string_view kGroupBoxSizeXY = "GroupBoxSizeXY";

// EmbeddedSymbolList
inline constexpr std::string_view kParentSymbolDDID = "ParentSymbolDDID";
inline constexpr std::string_view kParentSymbolPosXY = "ParentSymbolPosXY";
inline constexpr std::string_view kEmbeddedSymbolName = "EmbeddedSymbolName";
inline constexpr std::string_view kEmbeddedSymbolDDID = "EmbeddedSymbolDDID";
inline constexpr std::string_view kEmbeddedSymbolPosXY = "EmbeddedSymbolPosXY";
inline constexpr std::string_view kEmbeddedSymbolSizeXY = "EmbeddedSymbolSizeXY";

// GroupBoxSpanList (GroupBoxDDID as above)
inline constexpr std::string_view kGroupBoxStraddleCnt = "GroupBoxStraddleCnt";
inline constexpr std::string_view kGroupBoxWidth = "GroupBoxWidth";

// Grid cell texts
inline constexpr std::string_view kFillerCell = "X";
inline constexpr std::string_view kGroupBoxMarkPrefix = "GB";

// The interface name under which the launcher hands out the model.
inline constexpr std::string_view kModelInterfaceName = "IKovImf";

}  // namespace kovdgm
