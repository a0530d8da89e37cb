#pragma once
// Masked walls and platforms.
#include <cstdint>

// The z at which an object stands on a tile, by its platform code.
int32_t PlatformHeight(int32_t tilex, int32_t tiley);
