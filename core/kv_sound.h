#pragma once
// The game's sound layer: sounds by number, placed in the world or flat.
#include <cstdint>

// Returns a voice handle, or 0 when nothing plays.
int32_t SD_PlayAtSpot(int32_t sound, int32_t x, int32_t y);
int32_t SD_PlayAtVolumePitch(int32_t sound, int32_t volume, int32_t pitch);
// Adds a sound's lump to the level pre-cache.
void SD_CacheSound(int32_t sound);
void SD_CacheSoundRange(int32_t first, int32_t last);
