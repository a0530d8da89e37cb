#pragma once
// Level set-up: a playable level from the three map planes, the wall grid and its wall cells,
// the meaning of wall-plane and info-plane values, and the map statistics reports.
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
// A plain wall word holds its lump number in these bits.
constexpr int32_t MAXWALLLUMP = 1024;

constexpr int32_t NUMWALLCELLS = 105;
// The upper-part code the set-up gives exit, elevator and hazard walls that have none.
constexpr uint16_t INFO_UPPERWALL = 21;
constexpr uint16_t INFO_SEETHROUGH = 13;
constexpr uint16_t INFO_HIDINGSPOT = 0xEEEE;
// Rows of the pre-cache list made for wall pictures.
constexpr int32_t PRECACHE_WALLTAG = 155;

// The occupant of every plain wall tile; all tiles of one wall number share one cell.
struct wallcell_t
{
    int32_t which; // 1
    uint8_t flags; // WALLCELL_HURTS
    uint16_t wallnumber;
};
constexpr uint8_t WALLCELL_HURTS = 8;

extern uint8_t levelloading;
extern int32_t specialmapkind;
// What the final boss's serpent does on a level: 1 flees to its path, 2 flees while watched
// (the chase), 3 fights; 0 on every other level.
int32_t SpecialMapKindForLevel(int32_t level);
extern int32_t levelfloors;
extern int32_t levelmaxz;
extern int32_t groundz;
extern int32_t firstshapelump, lastshapelump, firstgunlump, firstelevatorlump;
// Run-time grid, [x][y]: its flat index is x * 128 + y, unlike the planes.
extern uint16_t tilegrid[MAPSIZE][MAPSIZE];
extern wallcell_t wallcells[NUMWALLCELLS];
// [x][y]; the ray caster marks what it sees: tilevisible for a frame, mapseen for the level.
extern uint8_t tilevisible[MAPSIZE][MAPSIZE];
extern uint8_t mapseen[MAPSIZE][MAPSIZE];
// Set while a saved game is being restored.
extern uint8_t restoringgame;
// The level's sky, 0 for none (set with the planes by the view).
extern int32_t skynum;

// The one accessor of the map planes, which are stored row by row (y * 128 + x).
inline uint16_t &MapWord(int32_t plane, int32_t x, int32_t y)
{
    return levelplanes[plane][y * MAPSIZE + x];
}
inline bool IsInsideMap(int32_t x, int32_t y)
{
    return x >= 0 && x < MAPSIZE && y >= 0 && y < MAPSIZE;
}
// The first words of row 0 are level settings, not tiles.
constexpr int32_t HEADERWALLWORDS = 4;
// Of the sprite plane, five: header icons for the static and actor steps.
constexpr int32_t HEADERSPRITEWORDS = 5;
inline bool IsHeaderWord(int32_t x, int32_t y, int32_t words)
{
    return y == 0 && x < words;
}

// What the level set-up asks of the view above it, filled at start-up by InstallViewCalls;
// until then the set-up builds the level alone.
struct levelviewcalls_t
{
    // The shade range, fog and light map from the header icons.
    void (*setuplightlevels)();
    // Floor, ceiling and sky.
    void (*setuplevelplanes)();
    void (*cachehudpics)();
    void (*drawplayscreen)(uint8_t render);
    // A battle's light level.
    void (*setlightingmode)(int32_t mode);
};
extern levelviewcalls_t levelviewcalls;

void BuildLevel();
// The game state's episode of a level number.
void SetEpisodeFromLevel(int32_t level);
void ResetPlayersForLevel();
bool InLowMemoryMode();
void ConvertForLowMemory();
void ConvertForEdition();
void ReadHeightIcon();
void PlaceWalls();
// Every lump a wall value names must fit a wall word; fatal, naming the lump and its file, when
// the files read before the game's push one past it. Called once the lump files are read.
void CheckWallLumps();
void ResolveInfoCode13();
void FlagHazardTiles();
uint16_t AreaCodeNear(int32_t tilex, int32_t tiley);
int32_t WallLumpForValue(int32_t value);
int32_t WallValueFromLump(int32_t wallword);

// Map value predicates.
bool IsPlatformCode(uint16_t info);
bool IsWallValue(uint16_t value);
// 1 (runs north-south) or 0 from the kinds of the four neighbours (0 open, 1 wall, 2 an object
// of the same sort): a wall pair wins, then any pair, then anything north or south.
uint8_t OrientationFromNeighbours(int32_t n, int32_t s, int32_t w, int32_t e);
bool IsDoorTile(int32_t tilex, int32_t tiley);
// The ceiling icon of the level's header names a sky.
bool LevelHasSky();
bool IsMaskedWallTile(int32_t tilex, int32_t tiley);

void LogTileStats();
void LogMapStats();
