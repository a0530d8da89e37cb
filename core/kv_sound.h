#pragma once
// The game's sound layer: sounds by number, placed in the world or flat.
#include <cstdint>

// Returns a voice handle, or 0 when nothing plays.
int32_t SD_PlayAtSpot(int32_t sound, int32_t x, int32_t y);
