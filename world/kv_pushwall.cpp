/*
 * Builds, moves, saves and restores the walls that slide across the map, both those a push or
 * trigger starts and those that keep moving. PlacePushWalls turns sprite-plane values into records
 * through SpawnPushWall, and LinkPushWalls must follow while the linked walls still stand on their
 * spawn tiles. RunPushWalls then advances the walls by one tic, with SlideStep for a pushed wall
 * and MoveStep for a move wall. The records share the occupancy map, the tile grid and the wall
 * plane's area codes with the rest of the level, so each step has to keep these matched to the
 * wall's position.
 */
#include "world/kv_pushwall.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_move.h"
#include "core/kv_bytes.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_msg.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_census.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

// Entries 0 to pwallnum - 1 are in use, in placement order. Touchplate links and saved records
// name a wall by this index, so placing the same map must give the same order.
pushwall_t *pushwalls[MAXPUSHWALLS];
int32_t pwallnum = 0;

namespace
{

// Half the wall's side, a little under half a tile (0x8000) so that a centred wall overlaps one
// tile only: in tile 10, centred at 0xA8000, it reaches from 0xA1001 to 0xAEFFF.
constexpr int32_t HALFSIZE = 0x6FFF;
// Level statistics in the game state: secret walls on the level, and found.
constexpr int32_t STAT_SECRETTOTAL = 0;
constexpr int32_t STAT_SECRETSFOUND = 3;

// Unit momentum of each direction, north being decreasing y.
constexpr int32_t dirsteps[8][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                    {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

bool InRange(int32_t v, int32_t low, int32_t high)
{
    return v >= low && v <= high;
}

int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

int32_t Sign(int32_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

void CheckPushWallIndex(int32_t index)
{
    if (index < 0 || index >= pwallnum || pushwalls[index] == nullptr)
    {
        FatalError("No push wall %" PRId32 " on this level\n", index);
    }
}

uint16_t AreaCode(int32_t area)
{
    return static_cast<uint16_t>(area + FIRSTAREACODE - 1);
}

bool AreaActive(int32_t area)
{
    return area > 0 && area < AREASLOTS && activeareas[area] != 0;
}

const char *PushWallKindName(int32_t kind)
{
    if (kind == 1 || kind == 3)
    {
        return "move wall";
    }
    return kind == 2 || kind == 4 ? "turbo move wall" : "push wall";
}

// Takes the area of the tile ahead, then of the tile behind, then the first one found north,
// south, west or east. A diagonal direction or PW_ANYDIR leaves both preferences 0 and goes
// straight to that last order. A wall heading east with area 3 to its west and 5 to its east gets
// 5.
int32_t FindPushWallArea(int32_t x, int32_t y, int32_t dir, int32_t kind)
{
    const int32_t n = AreaAtTile(x, y - 1);
    const int32_t s = AreaAtTile(x, y + 1);
    const int32_t w = AreaAtTile(x - 1, y);
    const int32_t e = AreaAtTile(x + 1, y);
    int32_t preferred[2] = {0, 0};
    switch (dir)
    {
    case 0:
        preferred[0] = e;
        preferred[1] = w;
        break;
    case 2:
        preferred[0] = n;
        preferred[1] = s;
        break;
    case 4:
        preferred[0] = w;
        preferred[1] = e;
        break;
    case 6:
        preferred[0] = s;
        preferred[1] = n;
        break;
    default:
        break;
    }
    for (int32_t area : {preferred[0], preferred[1], n, s, w, e})
    {
        if (area != 0)
        {
            return area;
        }
    }
    // A map maker reads this: the line says which of his objects, where, on which map.
    FatalError("Cannot find an area number for tile at x=%" PRId32 " y=%" PRId32 "\nIt is the %s "
               "on that tile of map %" PRId32 " (%s): no tile beside it is floor of an area\n",
               x, y, PushWallKindName(kind), gamestate.level, levelname);
}

// Calls visit(tilex, tiley) for every tile the wall's square overlaps.
template <typename Visit> void ForEachCell(const pushwall_t *pw, Visit visit)
{
    // A wall halfway between tiles 10 and 11 has x = 0xB0000; the bounds 0xA9001 and 0xB6FFF then
    // give both columns.
    for (int32_t tx = (pw->x - HALFSIZE) >> 16; tx <= (pw->x + HALFSIZE) >> 16; tx++)
    {
        for (int32_t ty = (pw->y - HALFSIZE) >> 16; ty <= (pw->y + HALFSIZE) >> 16; ty++)
        {
            if (IsInsideMap(tx, ty))
            {
                visit(tx, ty);
            }
        }
    }
}

// Overwrites whatever occupant the tiles had. The tiles are worked out from x and y, not
// remembered, so LeaveCells must run before the position changes.
void EnterCells(pushwall_t *pw)
{
    ForEachCell(pw, [pw](int32_t tx, int32_t ty) { actorat[tx][ty] = pw; });
}

void LeaveCells(pushwall_t *pw)
{
    ForEachCell(pw,
                [pw](int32_t tx, int32_t ty)
                {
                    if (actorat[tx][ty] == pw)
                    {
                        actorat[tx][ty] = nullptr;
                    }
                });
}

// Joins the areas of two tiles when both have one. During play the active areas are recomputed at
// once; while a new level is built, BuildLevel does that once near its end.
void ConnectIfAreas(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t a1 = AreaAtTile(x1, y1);
    int32_t a2 = AreaAtTile(x2, y2);
    if (a1 == 0 || a2 == 0)
    {
        return;
    }
    ConnectAreas(a1, a2);
    if (levelloading == 0 && restoringgame == 0)
    {
        RecomputeActiveAreas();
    }
}

// Frees the tile the wall stands on and joins the areas across it, north with south and west with
// east, whichever way the wall will go. It reads tilex and tiley, so it must run before the wall
// leaves the tile.
void OpenPassage(pushwall_t *pw)
{
    int32_t x = pw->tilex;
    int32_t y = pw->tiley;
    tilegrid[x][y] = 0;
    ConnectIfAreas(x, y - 1, x, y + 1);
    ConnectIfAreas(x - 1, y, x + 1, y);
}

// Derives momentum and tics from direction, speed and state. Speed 2 moves 2048 units a tic, so a
// tile of 0x10000 takes 32 tics; speed 4 takes 16. A diagonal wall gets the full unit on both
// axes. Resting states leave ticsleft alone.
void SetMomentum(pushwall_t *pw)
{
    const int32_t unit = pw->speed * 1024;
    // PW_ANYDIR is 8, one past the end of dirsteps, so such a wall keeps the momentum it has.
    if (pw->dir < PW_ANYDIR)
    {
        pw->momentumx = dirsteps[pw->dir][0] * unit;
        pw->momentumy = dirsteps[pw->dir][1] * unit;
    }
    if (pw->state == PW_PUSHED)
    {
        // A restored wall resumes without starting a new sound.
        if (restoringgame == 0)
        {
            pw->soundhandle = SD_PlayAtSpot(SND_PUSHWALLSLIDE, pw->x, pw->y);
        }
        pw->ticsleft = PushWallStepTics(PW_PUSHED, pw->speed);
    }
    else if (pw->state == PW_MOVING)
    {
        pw->ticsleft = PushWallStepTics(PW_MOVING, pw->speed);
    }
}

// Starts a resting wall sliding in its direction.
void StartSlide(pushwall_t *pw)
{
    pw->state = PW_PUSHED;
    OpenPassage(pw);
    SetMomentum(pw);
}

// Turns the tile into ordinary wall, normally with the shared wallcells record as its occupant.
// The pushwall_t stays in pushwalls as PW_FINISHED, so the indices of the other walls and the
// record count of a saved game do not change.
void BecomePlainWall(pushwall_t *pw)
{
    pw->state = PW_FINISHED;
    int32_t number = WallValueFromLump(pw->texture);
    if (InRange(number, 0, NUMWALLCELLS - 1))
    {
        wallcell_t *cell = &wallcells[number];
        cell->which = WHICH_WALL;
        cell->wallnumber = static_cast<uint16_t>(number);
        actorat[pw->tilex][pw->tiley] = cell;
    }
    else
    {
        // A texture no wall value gives: the wall record itself keeps the tile solid.
        actorat[pw->tilex][pw->tiley] = pw;
    }
    tilegrid[pw->tilex][pw->tiley] = static_cast<uint16_t>(pw->texture);
}

void RestPushable(pushwall_t *pw)
{
    EnterCells(pw);
    tilegrid[pw->tilex][pw->tiley] = static_cast<uint16_t>(pw->texture | TILE_PUSHWALL);
}

// Values 72 to 79 are directions 0 to 7, so 74 is 2, north; -1 means no arrow.
int32_t ArrowAt(int32_t x, int32_t y)
{
    uint16_t v = MapWord(PLANE_SPRITES, x, y);
    return InRange(v, 72, 79) ? v - 72 : -1;
}

// Steps 1 and 2 of both kinds of movement; true when the wall entered a new tile, whose
// area bookkeeping is done here.
bool AdvanceWall(pushwall_t *pw, int32_t *oldx, int32_t *oldy)
{
    LeaveCells(pw);
    PushActorsByPushWall(pw);
    pw->x += pw->momentumx;
    pw->y += pw->momentumy;
    pw->ticsleft--;
    *oldx = pw->tilex;
    *oldy = pw->tiley;
    pw->tilex = static_cast<uint8_t>(pw->x >> 16);
    pw->tiley = static_cast<uint8_t>(pw->y >> 16);
    if (pw->tilex == *oldx && pw->tiley == *oldy)
    {
        return false;
    }
    // A tile that has an area passes it on to the wall; any other tile is stamped with the wall's
    // area, so that lookups by tile find one there.
    uint16_t &word = MapWord(PLANE_WALLS, pw->tilex, pw->tiley);
    if (!IsAreaCode(word))
    {
        word = AreaCode(pw->areanumber);
    }
    else
    {
        pw->areanumber = static_cast<uint8_t>(AreaFromCode(word));
    }
    mapseen[*oldx][*oldy] = 0;
    return true;
}

// Removes the overshoot of a stop that misses the centre. Heading west at speed 2, a wall changes
// tile on the 17th tic, at offset 0xF800. If SlideStep then grants 16 more tics it ends at 0x7800,
// one step past the centre, and is put back to 0x8000.
void CentreWall(pushwall_t *pw)
{
    pw->x = Centre(pw->tilex);
    pw->y = Centre(pw->tiley);
}

// The map's outer ring of tiles closes every level: no wall moves onto it.
bool IsInterior(int32_t x, int32_t y)
{
    return InRange(x, 1, MAPSIZE - 2) && InRange(y, 1, MAPSIZE - 2);
}

bool WouldLeaveInterior(const pushwall_t *pw)
{
    return !IsInterior((pw->x + pw->momentumx) >> 16, (pw->y + pw->momentumy) >> 16);
}

// A move wall set going where a level file's arrows or its placement aim it: it never enters
// a tile that has a wall grid word or lies on the map's edge.
bool IsMoveBlocked(const pushwall_t *pw)
{
    // The tile ahead is tested only from a tile centre, where a move wall starts and turns. The
    // exact comparison works because both step sizes, 0x800 and 0x1000, divide the half tile
    // 0x8000.
    const bool centred = (pw->x & 0xFFFF) == 0x8000 && (pw->y & 0xFFFF) == 0x8000;
    const int32_t ax = pw->tilex + Sign(pw->momentumx);
    const int32_t ay = pw->tiley + Sign(pw->momentumy);
    return (centred && (!IsInterior(ax, ay) || tilegrid[ax][ay] != 0)) || WouldLeaveInterior(pw);
}

// One tic of a pushed wall. The full trip is two tiles, but on entering a tile the wall looks at
// the one beyond and may end its trip early. At rest it becomes plain wall or, on an arrow,
// pushable again in the arrow's direction.
void SlideStep(pushwall_t *pw)
{
    int32_t oldx, oldy;
    if (WouldLeaveInterior(pw))
    {
        LeaveCells(pw);
        pw->ticsleft = 0;
    }
    else if (AdvanceWall(pw, &oldx, &oldy))
    {
        int32_t ax = pw->tilex + Sign(pw->momentumx);
        int32_t ay = pw->tiley + Sign(pw->momentumy);
        if (IsInsideMap(ax, ay))
        {
            // Heading east at speed 2, a wall enters the first tile with 48 tics left; a blocked
            // tile beyond cuts that to 16, the half tile from edge to centre.
            if (tilegrid[ax][ay] != 0)
            {
                // Stops at the centre of the tile it has just entered.
                pw->ticsleft = 0x8000 / (pw->speed * 1024);
            }
            if (actorat[ax][ay] != nullptr)
            {
                DestroyStaticsOnTile(ax, ay);
            }
        }
    }
    if (pw->ticsleft > 0)
    {
        EnterCells(pw);
        return;
    }
    CentreWall(pw);
    int32_t arrow = ArrowAt(pw->tilex, pw->tiley);
    if (arrow < 0)
    {
        BecomePlainWall(pw);
        return;
    }
    pw->state = PW_IDLE;
    pw->dir = static_cast<uint8_t>(arrow);
    RestPushable(pw);
    // A locked wall starts its next leg by itself, so one trigger sends it along a chain of
    // arrows. An unlocked one waits for another push, which counts as another secret found, so the
    // total grows too.
    if (pw->locked)
    {
        StartSlide(pw);
    }
    else
    {
        gamestate.levelstats[STAT_SECRETTOTAL]++;
    }
}

// One tic of a move wall. After each tile it snaps to the centre, takes the direction of any arrow
// there and refills its tics through SetMomentum, so it goes on until IsMoveBlocked ends it. That
// test comes first so that a direction taken at the end of the last tic is checked before the wall
// follows it.
void MoveStep(pushwall_t *pw)
{
    if (IsMoveBlocked(pw))
    {
        // It stops on its tile and stays there, a wall like a pushed one that has come to rest.
        LeaveCells(pw);
        CentreWall(pw);
        BecomePlainWall(pw);
        return;
    }
    int32_t oldx, oldy;
    if (AdvanceWall(pw, &oldx, &oldy))
    {
        if (AreaActive(pw->areanumber))
        {
            SD_PlayAtSpot(pw->speed == 2 ? SND_PUSHWALLSTEP : SND_PUSHWALLTURBOSTEP, pw->x, pw->y);
        }
        if (actorat[pw->tilex][pw->tiley] != nullptr)
        {
            DestroyStaticsOnTile(pw->tilex, pw->tiley);
        }
    }
    if (pw->ticsleft <= 0)
    {
        CentreWall(pw);
        int32_t arrow = ArrowAt(pw->tilex, pw->tiley);
        if (arrow >= 0)
        {
            // The opposite of a direction is four steps round: a wall going east (0) reverses on a
            // west arrow (4).
            if (arrow == (pw->dir + 4) % 8 && AreaActive(pw->areanumber))
            {
                SD_PlayAtSpot(SND_PUSHWALLREVERSE, pw->x, pw->y);
            }
            pw->dir = static_cast<uint8_t>(arrow);
        }
        SetMomentum(pw);
    }
    EnterCells(pw);
}

// A move-wall value of the sprite plane: its direction and whether it is a turbo wall.
bool MoveWallValue(uint16_t v, int32_t *dir, bool *turbo)
{
    // Doubling and keeping the low byte turns 257 into 514 and then 2, north; the four values give
    // 0, 2, 4 and 6.
    if (InRange(v, 256, 259))
    {
        *dir = (v * 2) & 0xFF;
        *turbo = true;
        return true;
    }
    // The same four directions in steps of 18: 336 - 300 is 36, and 36 / 9 is 4, west. Any other
    // value leaves the outputs untouched.
    if (v == 300 || v == 318 || v == 336 || v == 354)
    {
        *dir = (v - 300) / 9;
        *turbo = false;
        return true;
    }
    return false;
}

bool IsWallCellOccupant(int32_t x, int32_t y)
{
    return actorat[x][y] != nullptr && OccupantKind(actorat[x][y]) == WHICH_WALL;
}

} // namespace

void SpawnPushWall(int32_t x, int32_t y, int32_t locked, int32_t texture, int32_t dir, int32_t kind)
{
    if (pwallnum >= MAXPUSHWALLS)
    {
        FatalError("MAXPWALLS on level!");
    }
    auto *pw = static_cast<pushwall_t *>(Z_LevelMalloc(sizeof(pushwall_t), PU_LEVEL, nullptr));
    memset(pw, 0, sizeof(*pw));
    pushwalls[pwallnum] = pw;
    pw->x = Centre(x);
    pw->y = Centre(y);
    pw->tilex = static_cast<uint8_t>(x);
    pw->tiley = static_cast<uint8_t>(y);
    pw->locked = static_cast<uint8_t>(locked);
    pw->state = PW_IDLE;
    pw->which = WHICH_PUSHWALL;
    pw->dir = static_cast<uint8_t>(dir);
    pw->num = static_cast<uint8_t>(pwallnum);
    actorat[x][y] = pw;
    uint16_t &word = MapWord(PLANE_WALLS, x, y);
    // Has to be read before the word is replaced by the area code below.
    pw->damaging = word == 44 || word == 233 ? 1 : 0;
    pw->texture = static_cast<int16_t>(texture);
    pw->areanumber = static_cast<uint8_t>(FindPushWallArea(x, y, dir, kind));
    word = AreaCode(pw->areanumber);
    if (!InRange(kind, 0, 4))
    {
        FatalError("Illegal PushWall type passed into SpawnPushWall\n");
    }
    pw->speed = kind == 2 || kind == 4 ? 4 : 2;
    // ActivateMoveWall checks the index against pwallnum, so the count must go up before that
    // call.
    int32_t index = pwallnum;
    pwallnum++;
    if (kind <= 2)
    {
        tilegrid[x][y] = static_cast<uint16_t>(texture | TILE_PUSHWALL);
        if (kind == 0 && restoringgame == 0)
        {
            gamestate.levelstats[STAT_SECRETTOTAL]++;
        }
    }
    else
    {
        tilegrid[x][y] = 0;
        ActivateMoveWall(index);
    }
    SD_CacheSoundRange(SND_PUSHWALLSLIDE, SND_PUSHWALLTURBOSTEP);
}

// As PlacePushWalls finds the grids the placements before it leave: a wall, an animated wall,
// a masked wall or any door but the first has a non-zero tile; plain walls, switches and
// animated walls stand in the occupancy map as wall cells.
// Each tile of the map as the placements find it: a push wall's, a wall, door or masked wall's
// that no push wall leaves, or open. Returns the number of push walls.
int32_t MarkMapPushWallTiles(uint8_t ground[MAPSIZE][MAPSIZE])
{
    // The first door in row order is found beforehand because it is left out of the count:
    // PlacePushWalls skips tiles whose grid word is 0.
    int32_t firstdoorx = -1;
    int32_t firstdoory = -1;
    for (int32_t y = 0; y < MAPSIZE && firstdoorx < 0; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (!IsHeaderWord(x, y, HEADERWALLWORDS) && IsDoorValue(MapWord(PLANE_WALLS, x, y)))
            {
                firstdoorx = x;
                firstdoory = y;
                break;
            }
        }
    }
    int32_t count = 0;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            uint16_t wall = MapWord(PLANE_WALLS, x, y);
            bool header = IsHeaderWord(x, y, HEADERWALLWORDS);
            bool wallcell = !header && (PlacesWall(wall) || IsAnimatedWallValue(wall));
            bool anydoor = !header && IsDoorValue(wall);
            bool door = anydoor && (x != firstdoorx || y != firstdoory);
            bool masked =
                !header && (IsMaskedWallValue(wall) || IsPlatformValue(MapWord(PLANE_INFO, x, y)));
            if (ground != nullptr)
            {
                ground[x][y] = wallcell || anydoor || masked ? GROUND_FIXED : GROUND_OPEN;
            }
            if (!(wallcell || door || masked) || IsHeaderWord(x, y, HEADERSPRITEWORDS))
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_SPRITES, x, y);
            int32_t dir = 0;
            bool turbo = false;
            // An arrow needs a wall cell under it, while 80 and the move-wall values accept doors
            // and masked walls too. These conditions must stay the same as those of
            // PlacePushWalls.
            if ((InRange(v, 72, 79) && wallcell) || v == 80 || MoveWallValue(v, &dir, &turbo))
            {
                count++;
                if (ground != nullptr)
                {
                    ground[x][y] = GROUND_PUSHWALL;
                }
            }
        }
    }
    return count;
}

int32_t CountMapPushWalls()
{
    return MarkMapPushWallTiles(nullptr);
}

// Scans in row order, which fixes the indices that links and saved records use. Walls, doors and
// masked walls must already be in the grid: on an empty tile an arrow or 80 is ignored, and a
// move-wall value ends in FatalError.
void PlacePushWalls()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERSPRITEWORDS))
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_SPRITES, x, y);
            uint16_t info = MapWord(PLANE_INFO, x, y);
            int32_t dir = 0;
            bool turbo = false;
            bool movewall = MoveWallValue(v, &dir, &turbo);
            if (movewall && tilegrid[x][y] == 0)
            {
                FatalError(turbo ? "You have to place a turbomovewall icon on a wall at x=%" PRId32
                                   " y=%" PRId32
                                 : "You have to place a movewall icon on a wall at x=%" PRId32
                                   " y=%" PRId32,
                           x, y);
            }
            if (tilegrid[x][y] == 0)
            {
                continue;
            }
            // Read before the grid word is overwritten. TILE_ABOVE is stripped because
            // WallValueFromLump later expects a bare lump or an animated slot.
            int32_t texture = tilegrid[x][y] & ~TILE_ABOVE;
            // A non-zero info word on an arrow is a touchplate link, so the wall starts out locked
            // and a push cannot move it.
            if (InRange(v, 72, 79) && IsWallCellOccupant(x, y))
            {
                tilegrid[x][y] = static_cast<uint16_t>(pwallnum);
                SpawnPushWall(x, y, info != 0 ? 1 : 0, texture, v - 72, 0);
            }
            else if (v == 80)
            {
                if (info != 0)
                {
                    FatalError("You cannot link a pushwall which has no direction associated\n "
                               "with it at x=%" PRId32 " y=%" PRId32 "\n",
                               x, y);
                }
                tilegrid[x][y] = static_cast<uint16_t>(pwallnum);
                SpawnPushWall(x, y, 0, texture, PW_ANYDIR, 0);
            }
            else if (movewall)
            {
                // With an info word the wall waits for its touchplate (kinds 1 and 2); without one
                // it moves from the start (3 and 4).
                int32_t kind = turbo ? (info != 0 ? 2 : 4) : (info != 0 ? 1 : 3);
                tilegrid[x][y] = static_cast<uint16_t>(pwallnum);
                SpawnPushWall(x, y, 0, texture, dir, kind);
            }
        }
    }
}

int32_t FindPushWall(int32_t x, int32_t y)
{
    for (int32_t i = 0; i < pwallnum; i++)
    {
        if (pushwalls[i]->tilex == x && pushwalls[i]->tiley == y)
        {
            return i;
        }
    }
    FatalError("Could not find a push wall at x=%" PRId32 " y=%" PRId32 "\n", x, y);
}

void LinkPushWalls()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERSPRITEWORDS))
            {
                continue;
            }
            uint16_t v = MapWord(PLANE_SPRITES, x, y);
            uint16_t info = MapWord(PLANE_INFO, x, y);
            int32_t dir;
            bool turbo = false;
            bool movewall = MoveWallValue(v, &dir, &turbo);
            if (info == 0 || (!InRange(v, 72, 79) && !movewall))
            {
                continue;
            }
            int32_t index = -1;
            for (int32_t i = 0; i < pwallnum; i++)
            {
                if (pushwalls[i]->tilex == x && pushwalls[i]->tiley == y)
                {
                    index = i;
                }
            }
            if (index < 0)
            {
                continue;
            }
            // The high byte is the touchplate's x and the low byte its y: 0x2A10 is x=42, y=16.
            int32_t tx = info >> 8;
            int32_t ty = info & 0xFF;
            bool found = IsInsideMap(tx, ty) && touchplateat[tx][ty] != 0;
            if (!found)
            {
                FatalError(!movewall ? "tried to link a pushwall at x=%" PRId32 " y=%" PRId32
                                       " to a non-existent "
                                       "touchplate\n"
                           : turbo ? "tried to link a turbomovewall at x=%" PRId32 " y=%" PRId32
                                     " to a "
                                     "non-existent touchplate\n"
                                   : "tried to link a movewall at x=%" PRId32 " y=%" PRId32
                                     " to a non-existent "
                                     "touchplate\n",
                           x, y);
            }
            Link_To_Touchplate(
                tx, ty, touchactiontable[movewall ? TA_ACTIVATEMOVEWALL : TA_ACTIVATEPUSHWALL],
                nullptr, index, 0);
        }
    }
}

// Starts a wall by a push. The wall must be idle, unlocked and pushed its own way, or any way if
// it is PW_ANYDIR. `report` controls the messages and the refusal sound; the starting sounds play
// regardless.
int32_t UsePushWall(int32_t index, int32_t direction, int32_t report)
{
    CheckPushWallIndex(index);
    pushwall_t *pw = pushwalls[index];
    if (pw->locked)
    {
        if (report)
        {
            AddMessage("This push wall appears to be locked...", 6);
            PlayNoWaySound();
        }
        return 0;
    }
    // Direction 8 would equal PW_ANYDIR and pass the comparison, so the range is tested as well.
    if (pw->state != PW_IDLE || (direction != pw->dir && pw->dir != PW_ANYDIR) ||
        !InRange(direction, 0, 7))
    {
        if (report)
        {
            PlayNoWaySound();
        }
        return 0;
    }
    if (report && gamestate.difficulty == 0)
    {
        AddMessage("Push Wall Activated.", 69);
    }
    pw->state = PW_PUSHED;
    pw->dir = static_cast<uint8_t>(direction);
    SD_PlayAtSpot(SND_TRIGGERDOWN, pw->x, pw->y);
    OpenPassage(pw);
    SetMomentum(pw);
    return ++gamestate.levelstats[STAT_SECRETSFOUND];
}

// Starts a wall without a push. It ignores `locked`, which is how a linked wall gets going, and it
// chooses no direction: a PW_ANYDIR wall would keep zero momentum, so StartAllPushWalls leaves
// those out.
void ActivatePushWall(int32_t index)
{
    CheckPushWallIndex(index);
    pushwall_t *pw = pushwalls[index];
    if (pw->state != PW_IDLE)
    {
        SD_PlayFlat(SND_TRIGGERUP);
        return;
    }
    StartSlide(pw);
    gamestate.levelstats[STAT_SECRETSFOUND]++;
}

void ActivateMoveWall(int32_t index)
{
    CheckPushWallIndex(index);
    pushwall_t *pw = pushwalls[index];
    if (pw->state != PW_IDLE)
    {
        SD_PlayFlat(SND_TRIGGERUP);
        return;
    }
    pw->state = PW_MOVING;
    SetMomentum(pw);
}

void StartAllPushWalls()
{
    for (int32_t i = 0; i < pwallnum; i++)
    {
        if (pushwalls[i]->dir != PW_ANYDIR)
        {
            ActivatePushWall(i);
        }
    }
}

// Steps the walls in index order, once each per call: SlideStep does not set PW_MOVING, so the
// second test cannot catch a wall that has just slid.
void RunPushWalls()
{
    for (int32_t i = 0; i < pwallnum; i++)
    {
        pushwall_t *pw = pushwalls[i];
        if (pw->state == PW_PUSHED)
        {
            SlideStep(pw);
            SD_RepanAtSpot(pw->soundhandle, pw->x, pw->y);
        }
        if (pw->state == PW_MOVING)
        {
            MoveStep(pw);
            SD_RepanAtSpot(pw->soundhandle, pw->x, pw->y);
        }
    }
}

// Tile, momentum and area are not written, as loading works them out again. Finished walls are
// written too, because the loader matches records by index.
void SavePushWallBlock(uint8_t **block, int32_t *size)
{
    *size = pwallnum * PWALLRECORDBYTES;
    *block = static_cast<uint8_t *>(SafeMalloc(*size > 0 ? *size : 16));
    for (int32_t i = 0; i < pwallnum; i++)
    {
        const pushwall_t *pw = pushwalls[i];
        uint8_t *out = *block + i * PWALLRECORDBYTES;
        WriteLE32(out, static_cast<uint32_t>(pw->ticsleft));
        WriteLE32(out + 4, static_cast<uint32_t>(pw->x));
        WriteLE32(out + 8, static_cast<uint32_t>(pw->y));
        out[12] = pw->dir;
        out[13] = pw->speed;
        WriteLE32(out + 14, static_cast<uint32_t>(pw->state));
    }
}

// Rebuilds the walls from the map, then moves each to its saved place. Record i belongs to
// pushwalls[i], so the block must come from the same map. restoringgame has to be set, or spawning
// would count secrets and SetMomentum would start sounds.
void LoadPushWallBlock(const uint8_t *block, int32_t size)
{
    // Placed even for an empty block: a level with push walls refuses it below.
    PlacePushWalls();
    int32_t num = size / PWALLRECORDBYTES;
    if (size < 0 || size % PWALLRECORDBYTES != 0 || num != pwallnum)
    {
        FatalError("Different number of Push Walls when trying to load a game\npwallnum=%" PRId32
                   " num=%" PRId32,
                   pwallnum, num);
    }
    for (int32_t i = 0; i < pwallnum; i++)
    {
        pushwall_t *pw = pushwalls[i];
        const uint8_t *in = block + i * PWALLRECORDBYTES;
        int32_t ticsleft = ReadLES32(in);
        int32_t x = ReadLES32(in + 4);
        int32_t y = ReadLES32(in + 8);
        uint8_t dir = in[12];
        uint8_t speed = in[13];
        int32_t state = ReadLES32(in + 14);
        int32_t tx = x >> 16;
        int32_t ty = y >> 16;
        // A corrupt record must not move a wall off the map or divide by a zero speed.
        if (!InRange(tx, 1, MAPSIZE - 2) || !InRange(ty, 1, MAPSIZE - 2) || dir > PW_ANYDIR ||
            (speed != 2 && speed != 4) || !InRange(state, PW_IDLE, PW_MOVING) ||
            !InRange(ticsleft, 0, PushWallStepTics(state, speed)))
        {
            FatalError("Push wall %" PRId32 " of the saved game is damaged\n", i);
        }
        actorat[pw->tilex][pw->tiley] = nullptr;
        mapseen[pw->tilex][pw->tiley] = 0;
        if (tx != pw->tilex || ty != pw->tiley)
        {
            LeaveCells(pw);
            tilegrid[pw->tilex][pw->tiley] = 0;
            // The state is still the one from spawning here, so this singles out kinds 3 and 4,
            // for which ActivateMoveWall opens no passage either.
            if (pw->state != PW_MOVING)
            {
                OpenPassage(pw);
            }
            uint16_t &word = MapWord(PLANE_WALLS, tx, ty);
            if (!IsAreaCode(word))
            {
                word = AreaCode(pw->areanumber);
            }
        }
        pw->tilex = static_cast<uint8_t>(tx);
        pw->tiley = static_cast<uint8_t>(ty);
        pw->x = x;
        pw->y = y;
        pw->state = state;
        pw->dir = dir;
        pw->speed = speed;
        // Rebuilds the momentum from the direction and speed just set. It also fills in a full tic
        // count for a wall in motion, so the saved count has to be stored after it.
        SetMomentum(pw);
        pw->ticsleft = ticsleft;
        pw->areanumber = static_cast<uint8_t>(AreaAtTile(tx, ty));
        // The saved state decides what the tile holds: plain wall, a pushable wall, or just an
        // occupant while in motion.
        if (state == PW_FINISHED)
        {
            BecomePlainWall(pw);
        }
        else if (state == PW_IDLE)
        {
            RestPushable(pw);
        }
        else
        {
            EnterCells(pw);
        }
    }
}
