#pragma once
// What a level's map places, counted from its planes before anything is placed: a saved game
// is checked against these before the running game is given up for it.
#include <cstdint>

#include "world/kv_mapfile.h"

struct filechoice_t;

struct levelcensus_t
{
    int32_t doors;
    int32_t pushwalls;
    int32_t maskedwalls;
    int32_t clocks;
    bool switchat[MAPSIZE][MAPSIZE];
    // The area an actor standing on the tile is listed under, as a move would find it.
    uint8_t actorarea[MAPSIZE][MAPSIZE];
    // The area the tile's own map word names, 0 none: an actor spawned on the tile needs one.
    uint8_t ownarea[MAPSIZE][MAPSIZE];
    // Where a push wall may stand: open ground, its map tile, never a wall, door or masked wall.
    uint8_t pushwallground[MAPSIZE][MAPSIZE];
};

enum ground_t : uint8_t
{
    GROUND_OPEN,
    GROUND_FIXED,
    GROUND_PUSHWALL
};

// Reads the map of a level file (the episodes' own for a null choice) into planes of its own
// and counts them; the planes of the running level are left as they were. False when the map
// cannot be read.
bool TakeLevelCensus(const filechoice_t *choice, int mapnumber, levelcensus_t *census);

// The counts of the planes in levelplanes, as the placements would make them. The conversions
// that level set-up makes first must have been made (ConvertMapPlanes).
int32_t CountMapDoors();
int32_t CountMapMaskedWalls();
int32_t CountMapPushWalls();
// The push walls' ground of each tile (ground_t); the number of push walls.
int32_t MarkMapPushWallTiles(uint8_t ground[MAPSIZE][MAPSIZE]);
int32_t CountMapClocks();
bool IsMapSwitchTile(int32_t x, int32_t y);

// Pieces of placement the counts share with it.
void ConvertMapPlanes();
bool PlacesWall(int32_t v);
bool IsDoorValue(uint16_t v);
bool IsMaskedWallValue(uint16_t v);
bool IsPlatformValue(uint16_t info);
bool IsAnimatedWallValue(uint16_t v);
