#pragma once
// The game's sound layer: sounds by number and songs by type.
#include <cstdint>

// The song type of level music.
constexpr int32_t SONG_LEVEL = 8;

void MU_StartSongOfType(int32_t type);
