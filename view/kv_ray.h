#pragma once
// The ray caster and what it has seen.
#include <cstdint>

#include "world/kv_mapfile.h"

// Tiles the player has seen, [x][y]; the automap draws them.
extern uint8_t mapseen[MAPSIZE][MAPSIZE];
