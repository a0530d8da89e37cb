#pragma once
// The game's sound layer: sounds by number, placed in the world or flat.
#include <cstdint>

// Returns a voice handle, or 0 when nothing plays.
int32_t SD_PlayAtAngle(int32_t sound, int32_t direction, int32_t distance);
int32_t SD_PlayAtSpot(int32_t sound, int32_t x, int32_t y);
int32_t SD_PlayAtVolumePitch(int32_t sound, int32_t volume, int32_t pitch);
