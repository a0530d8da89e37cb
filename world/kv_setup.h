#pragma once
// Level set-up: the level's heights, the wall grid and the low-memory question.
#include <cstdint>

#include "world/kv_mapfile.h"

// Wall grid bits. A door word is TILE_DOOR | index, a masked wall TILE_DOOR | TILE_MASKED | index.
constexpr uint16_t TILE_DOOR = 0x8000;
constexpr uint16_t TILE_MASKED = 0x4000;
constexpr uint16_t TILE_ABOVE = 0x2000;
constexpr uint16_t TILE_ANIMATED = 0x1000;
constexpr uint16_t TILE_PUSHWALL = 0x800;
// The index of a door, masked wall or animated-wall slot in a wall word.
constexpr uint16_t TILE_INDEXMASK = 0x3FF;

extern int32_t levelfloors;
extern int32_t levelmaxz;
// The z of an object standing on the ground (z grows downward).
extern int32_t groundz;
extern int32_t firstshapelump, lastshapelump, firstgunlump;
// Run-time grid, [x][y]: its flat index is x * 128 + y, unlike the planes.
extern uint16_t tilegrid[MAPSIZE][MAPSIZE];

bool InLowMemoryMode();
