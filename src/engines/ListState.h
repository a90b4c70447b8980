#pragma once

// The state one list window keeps for its whole life.

#include "engines/StopTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fund::engines {

enum class RebuildMode : std::uint8_t {
    None = 0,
    FromPosition = 1,
    FromPage = 2,
    FromTop = 3,
    FromBottom = 4,
    PageStarted = 5
};
enum class SeekMode : std::uint8_t { None = 0, OnPosition = 1, OnKeyValue = 2, OnEdited = 3 };
enum class FillDirection : std::uint8_t { Backward = 1, Forward = 2 };

struct ListState {
    int request = 0;
    int receivedRequest = 0;
    int response = 2;
    int recordCount = 0;
    int currentChoice = 0;
    int scrollEvent = 0;
    FillDirection fillDirection = FillDirection::Forward;
    int itemsToFill = 0;
    bool skipFirst = false;
    bool addToPage = true;
    SeekMode seekMode = SeekMode::None;
    RebuildMode rebuildMode = RebuildMode::None;
    int sortOrder = 0; // 1-based; 0 before the first refresh
    int lastSortOrder = 0;
    bool changed = false;
    bool forceRefresh = false;
    int thumbPosition = 0;
    std::vector<StopTable> stopTable; // one per sort order
    std::string lowValue;             // key text, or the number's units in decimal
    std::string highValue;
    std::string highlightedPosition;
    bool selectionPosted = false;
    std::string popupText; // UTF-8
    std::string rememberedRangeValue;
};

} // namespace fund::engines
