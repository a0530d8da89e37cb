/*
 * Works out which numbered floor regions the players can reach through open passages, and wakes or
 * rests the level's objects to match. ConnectAreas and DisconnectAreas only change passage counts,
 * so a caller that wants the change to take effect follows them with RecomputeActiveAreas. That
 * rebuilds the active marks by flooding out from the players' areas, then brings the active lists
 * of actors, statics and masked walls into step. The tile searches at the end walk square rings
 * outward from a start tile, and CountFreeTilesInArea depends on totals that CountAreaTiles must
 * have taken from the same wall plane.
 */
#include "world/kv_area.h"

#include <cstring>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_spawn.h"
#include "core/kv_gamestate.h"
#include "play/kv_playr.h"
#include "world/kv_mwall.h"
#include "world/kv_static.h"

uint8_t activeareas[AREASLOTS];
// Holds the number of open passages between two areas, not a yes or no: with two open doors
// between areas 3 and 7 the count is 2, and closing one still leaves them connected. The table is
// kept symmetric.
uint8_t areaconnections[AREASLOTS][AREASLOTS];
int32_t areatilecount[MAXAREA + 2];

namespace
{
bool IsArea(int32_t area)
{
    return area >= 1 && area < AREASLOTS;
}

// Area numbers of actors can lie outside the table, since ActorAreaAtTile may answer 255, so the
// range test has to come before the index.
bool IsActiveArea(int32_t area)
{
    return area >= 0 && area < AREASLOTS && activeareas[area] != 0;
}

// Visits the square ring r around (cx, cy) from its corner (cx - r, cy - r): along the top
// row, down the right column, back along the bottom row, up the left column. Tiles off the
// map are skipped. visit returns true to stop; so does RingWalk.
template <typename Visit> bool RingWalk(int32_t cx, int32_t cy, int32_t r, Visit visit)
{
    auto step = [&](int32_t x, int32_t y) { return IsInsideMap(x, y) && visit(x, y); };
    for (int32_t x = cx - r; x <= cx + r; x++)
    {
        if (step(x, cy - r))
        {
            return true;
        }
    }
    // Each side starts one tile past the corner the previous side ended on, so no corner is
    // visited twice. For r = 1 the four loops cover 3, 2, 2 and 1 tiles, the 8 neighbours.
    for (int32_t y = cy - r + 1; y <= cy + r; y++)
    {
        if (step(cx + r, y))
        {
            return true;
        }
    }
    for (int32_t x = cx + r - 1; x >= cx - r; x--)
    {
        if (step(x, cy + r))
        {
            return true;
        }
    }
    for (int32_t y = cy + r - 1; y >= cy - r + 1; y--)
    {
        if (step(cx - r, y))
        {
            return true;
        }
    }
    return false;
}

// The rings that still touch the map around a tile.
int32_t LastRing(int32_t x, int32_t y)
{
    int32_t r = x;
    for (int32_t d : {MAPSIZE - 1 - x, y, MAPSIZE - 1 - y})
    {
        // Keeps the largest of the four edge distances. From the corner tile (0, 0) that is
        // MAPSIZE - 1, whose ring still covers the far row and column.
        r = d > r ? d : r;
    }
    return r;
}

// SF_ACTIVE mirrors membership of the active list, so a static is added or removed only when its
// area's state differs from its flag, and repeated calls change nothing.
void UpdateActiveStatics()
{
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        bool active = IsActiveArea(stat->areanumber);
        if (active && (stat->flags & SF_ACTIVE) == 0)
        {
            stat->flags |= SF_ACTIVE;
            AddToActiveStatics(stat);
        }
        else if (!active && (stat->flags & SF_ACTIVE) != 0)
        {
            RemoveFromActiveStatics(stat);
            stat->flags &= ~SF_ACTIVE;
        }
    }
}

void UpdateActiveMaskedWalls()
{
    int32_t count = maskednum < MAXMASKEDWALLS ? maskednum : MAXMASKEDWALLS;
    for (int32_t i = 0; i < count; i++)
    {
        maskedwall_t *wall = maskedwalls[i];
        if (wall == nullptr)
        {
            continue;
        }
        bool active = IsActiveArea(wall->areanumber);
        if (active && (wall->flags & MW_ACTIVE) == 0)
        {
            wall->flags |= MW_ACTIVE;
            AddToActiveMaskedWalls(wall);
        }
        else if (!active && (wall->flags & MW_ACTIVE) != 0)
        {
            RemoveFromActiveMaskedWalls(wall);
            wall->flags &= ~MW_ACTIVE;
        }
    }
}
} // namespace

int32_t ActorAreaAtTile(int32_t tilex, int32_t tiley)
{
    if (!IsInsideMap(tilex, tiley))
    {
        return 255;
    }
    const uint16_t own = MapWord(PLANE_WALLS, tilex, tiley);
    if (IsAreaCode(own))
    {
        return AreaFromCode(own);
    }
    // A value of 154 gives 47 and 200 gives 93, while 90 gives -17 and so becomes 255.
    int32_t area = own - (FIRSTAREACODE - 1);
    area = area >= 0 && area <= 255 ? area : 255;
    const int32_t dx[4] = {1, -1, 0, 0};
    const int32_t dy[4] = {0, 0, 1, -1};
    // The loop does not stop at the first hit: with area 5 at x+1 and area 9 at y-1 the answer is
    // 9.
    for (int32_t i = 0; i < 4; i++)
    {
        const int32_t neighbour = AreaAtTile(tilex + dx[i], tiley + dy[i]);
        if (neighbour != 0)
        {
            area = neighbour;
        }
    }
    return area;
}

void ResetAreas()
{
    memset(activeareas, 0, sizeof(activeareas));
    memset(areaconnections, 0, sizeof(areaconnections));
}

// The totals must match the plane as it stands when CountFreeTilesInArea runs. FixDoors turns door
// tiles into area tiles, so a count taken before it would be too small and end that search early.
void CountAreaTiles()
{
    memset(areatilecount, 0, sizeof(areatilecount));
    for (int32_t i = 0; i < PLANEWORDS; i++)
    {
        uint16_t v = levelplanes[PLANE_WALLS][i];
        if (IsAreaCode(v))
        {
            areatilecount[AreaFromCode(v)]++;
        }
    }
}

// Does not mark the start area itself, which is why RecomputeActiveAreas sets that mark before
// calling.
void FloodActiveAreas(int32_t area)
{
    if (area < 0 || area >= AREASLOTS)
    {
        return;
    }
    // Every level of the recursion activates one more area: at most 47 deep.
    for (int32_t i = 0; i < AREASLOTS; i++)
    {
        if (areaconnections[area][i] != 0 && activeareas[i] == 0)
        {
            // Marked before the recursion, so that two areas connected to each other do not call
            // back and forth without end.
            activeareas[i] = 1;
            FloodActiveAreas(i);
        }
    }
}

void ConnectAreas(int32_t area1, int32_t area2)
{
    // Both directions hold the same count, so testing one of them for the limit covers the other.
    if (!IsArea(area1) || !IsArea(area2) || areaconnections[area1][area2] == UINT8_MAX)
    {
        return;
    }
    areaconnections[area1][area2]++;
    // For a door with the same area on both sides the two cells are one, and a second increment
    // would count the passage twice.
    if (area1 != area2)
    {
        areaconnections[area2][area1]++;
    }
}

void DisconnectAreas(int32_t area1, int32_t area2)
{
    if (!IsArea(area1) || !IsArea(area2) || areaconnections[area1][area2] == 0)
    {
        return;
    }
    areaconnections[area1][area2]--;
    if (area1 != area2)
    {
        areaconnections[area2][area1]--;
    }
}

void RecomputeActiveAreas()
{
    // The flood passes over areas already marked, so marks left from the last run would keep it
    // from spreading beyond them.
    memset(activeareas, 0, sizeof(activeareas));
    int32_t players = numplayers < MAXPLAYERS ? numplayers : MAXPLAYERS;
    for (int32_t p = 0; p < players; p++)
    {
        const actor_t *actor = playerobjects[p];
        if (actor == nullptr || !IsArea(actor->areanumber))
        {
            continue;
        }
        activeareas[actor->areanumber] = 1;
        FloodActiveAreas(actor->areanumber);
    }
    // Woken actors stay in the active list when their area goes quiet again.
    for (actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->obclass == diskobj && (actor->flags & FL_MASTERDISK) != 0)
        {
            continue;
        }
        if (IsActiveArea(actor->areanumber) && (actor->flags & FL_ACTIVE) == 0)
        {
            actor->flags |= FL_ACTIVE;
            AddToActiveList(actor);
        }
    }
    UpdateActiveStatics();
    UpdateActiveMaskedWalls();
}

bool IsSpawnableTile(int32_t x, int32_t y)
{
    if (x < 2 || x > MAPSIZE - 1 || y < 2 || y > MAPSIZE - 1)
    {
        return false;
    }
    const void *occupant = actorat[x][y];
    if (occupant != nullptr)
    {
        // Once the level runs, items may drop where a player stands.
        const actor_t *actor = static_cast<const actor_t *>(occupant);
        // The occupant may be something other than an actor, such as a door. Its leading which
        // word is checked first, and obclass is read only when that says actor.
        bool standingplayer = *static_cast<const int32_t *>(occupant) == WHICH_ACTOR &&
                              actor->obclass == player && levelloading == 0;
        if (!standingplayer)
        {
            return false;
        }
    }
    if (FindDiskOnTile(x, y) != nullptr || staticat[x][y] != nullptr)
    {
        return false;
    }
    // A nonzero grid word normally rules the tile out, but a platform code in the info plane lets
    // it through.
    if (tilegrid[x][y] != 0 && !IsPlatformCode(MapWord(PLANE_INFO, x, y)))
    {
        return false;
    }
    return IsAreaCode(MapWord(PLANE_WALLS, x, y)) && MapWord(PLANE_INFO, x, y) != INFO_SEETHROUGH;
}

int32_t CountFreeTilesInArea(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return 0;
    }
    uint16_t code = MapWord(PLANE_WALLS, x, y);
    // The start tile is left out because the rings begin at 1: an area of 5 tiles is finished
    // after 4 matches. A code that names no area reads slot 0, so the index is valid even before
    // the test below.
    int32_t wanted = areatilecount[AreaFromCode(code)] - 1;
    int32_t seen = 0;
    int32_t free = 0;
    if (!IsAreaCode(code) || wanted <= 0)
    {
        return 0;
    }
    int32_t last = LastRing(x, y);
    for (int32_t r = 1; r <= last; r++)
    {
        bool done = RingWalk(x, y, r,
                             [&](int32_t tx, int32_t ty)
                             {
                                 if (MapWord(PLANE_WALLS, tx, ty) != code)
                                 {
                                     return false;
                                 }
                                 seen++;
                                 free += IsSpawnableTile(tx, ty) ? 1 : 0;
                                 return seen >= wanted;
                             });
        if (done)
        {
            break;
        }
    }
    return free;
}

bool FindFreeTileNear(int32_t *tilex, int32_t *tiley)
{
    // The rings are centred on these copies, and the caller's tile is written only on a hit. If
    // the start tile carries no area code the whole map is walked in vain, because IsSpawnableTile
    // demands one.
    int32_t x = *tilex;
    int32_t y = *tiley;
    if (!IsInsideMap(x, y))
    {
        return false;
    }
    if (IsSpawnableTile(x, y))
    {
        return true;
    }
    uint16_t code = MapWord(PLANE_WALLS, x, y);
    int32_t last = LastRing(x, y);
    for (int32_t r = 1; r <= last; r++)
    {
        bool found =
            RingWalk(x, y, r,
                     [&](int32_t tx, int32_t ty)
                     {
                         if (MapWord(PLANE_WALLS, tx, ty) != code || !IsSpawnableTile(tx, ty))
                         {
                             return false;
                         }
                         *tilex = tx;
                         *tiley = ty;
                         return true;
                     });
        if (found)
        {
            return true;
        }
    }
    return false;
}
