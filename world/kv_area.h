#pragma once
// Areas: the numbered floor regions of a map.
#include <cstdint>

constexpr int32_t AREATILECOUNTS = 48;

// Tiles of each area 1..46 (index 0: no area).
extern int32_t areatilecount[AREATILECOUNTS];
