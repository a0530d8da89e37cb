#pragma once
// Sprite-plane placement: actors, statics, players and spawn points from the map.
#include <cstdint>

extern int32_t spawnpointcount;
