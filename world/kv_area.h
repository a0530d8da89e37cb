#pragma once
// Areas: the numbered floor regions of a map, their open connections and which are active.
#include <cstdint>

#include "world/kv_setup.h"

// Areas 1..46 are carried in the wall plane as codes 108..153; index 0 means no area.
constexpr int32_t MAXAREA = 46;
constexpr int32_t AREASLOTS = MAXAREA + 1;
constexpr uint16_t FIRSTAREACODE = 108;
constexpr uint16_t LASTAREACODE = 153;

extern uint8_t activeareas[AREASLOTS];
extern uint8_t areaconnections[AREASLOTS][AREASLOTS];
extern int32_t areatilecount[MAXAREA + 2];

inline bool IsAreaCode(uint16_t value)
{
    return value >= FIRSTAREACODE && value <= LASTAREACODE;
}
// Anything that is not an area code, door type 154 included, is no area (0).
inline int32_t AreaFromCode(uint16_t value)
{
    return IsAreaCode(value) ? value - (FIRSTAREACODE - 1) : 0;
}
inline int32_t AreaAtTile(int32_t tilex, int32_t tiley)
{
    return IsInsideMap(tilex, tiley) ? AreaFromCode(MapWord(PLANE_WALLS, tilex, tiley)) : 0;
}

// The area an actor standing on the tile belongs to: the tile's own, else the last of the
// neighbours x+1, x-1, y+1, y-1 that has one. With none anywhere it is the tile's wall-plane
// value - 107 (255 when that is no byte), which the area list refuses outside 0..47.
int32_t ActorAreaAtTile(int32_t tilex, int32_t tiley);

void RecomputeActiveAreas();
void ResetAreas();
void CountAreaTiles();
void FloodActiveAreas(int32_t area);
// One passage between two areas opens or closes; both directions move together. An area
// outside 1..46 changes nothing, and a count never wraps.
void ConnectAreas(int32_t area1, int32_t area2);
void DisconnectAreas(int32_t area1, int32_t area2);

bool IsSpawnableTile(int32_t tilex, int32_t tiley);
int32_t CountFreeTilesInArea(int32_t tilex, int32_t tiley);
// False, with the tile left as it was, when the start tile's area holds no spawnable tile.
bool FindFreeTileNear(int32_t *tilex, int32_t *tiley);
