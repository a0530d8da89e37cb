#include "kv_steer.h"

#include <cstdlib>
#include <set>

#include "actors/kv_actor.h"
#include "actors/kv_sight.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_sqrt.h"
#include "play/kv_playr.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_setup.h"

steerstats_t steerstats;

namespace
{
constexpr uint8_t steerkeys[] = {sc_UpArrow, sc_DownArrow, sc_LeftArrow, sc_RightArrow, sc_Control,
                                 sc_Space,   sc_Comma,     sc_Period,    sc_RShift};
// Enemies farther than this, in tiles, are left alone.
constexpr int32_t SHOOTRANGE = 10 << 16;
// An enemy shot at this long without dying is out of reach (behind glass, say) and is ignored.
constexpr int32_t GIVEUPFRAMES = 350;
// Frames without a new tile before the player backs off and sidesteps.
constexpr int32_t STUCKFRAMES = 105;
constexpr int32_t UNSTICKFRAMES = 14;
// How far off the facing may be for a walk, a shot, a use.
constexpr int32_t WALKSLACK = 256;
constexpr int32_t AIMSLACK = 24;
constexpr int32_t TURNSLACK = 12;
// Tiles around the player watched for drops, the tics of glide looked ahead, and the speed
// (16.16 per tic) the player keeps to beside one.
constexpr int32_t DROPWATCH = 2;
constexpr int32_t GLIDETICS = 12;
constexpr int32_t DROPSPEED = 0xA00;
// Frames the path is kept while the player stays on one tile.
constexpr int32_t REPLANFRAMES = 16;

std::vector<routetile_t> waypoints;
size_t nextwaypoint = 0;
bool usedlastframe = false;
const actor_t *target = nullptr;
int32_t targetframes = 0;
std::set<const actor_t *> ignored;
int32_t lasttile = -1;
int32_t sametileframes = 0;
int32_t unstickframes = 0;
std::vector<routetile_t> path;
int32_t pathtile = -1;
int32_t pathkeys = 0;
int32_t pathframes = 0;
// The level the state above belongs to.
int32_t steerlevel = -1;

// What the last level taught is of no use on the next: its actors and tiles are gone.
void ForgetTheLevel()
{
    usedlastframe = false;
    target = nullptr;
    targetframes = 0;
    ignored.clear();
    lasttile = -1;
    sametileframes = 0;
    unstickframes = 0;
    path.clear();
    pathtile = -1;
    pathkeys = 0;
    pathframes = 0;
    steerlevel = gamestate.level;
}

void Hold(uint8_t scancode)
{
    keystate[scancode] = eventkeystate[scancode] = 1;
}

int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// The turn from the facing to the angle, -1024..1023.
int32_t TurnTo(const actor_t *me, int32_t angle)
{
    return ((angle - me->angle + 1024) & FINEANGLEMASK) - 1024;
}

int32_t AngleToPoint(const actor_t *me, int32_t x, int32_t y)
{
    return ApproxAngle(x - me->x, me->y - y) & FINEANGLEMASK;
}

// Turns toward the angle; true once it is faced within the slack.
bool Face(const actor_t *me, int32_t angle, int32_t slack)
{
    const int32_t turn = TurnTo(me, angle);
    if (turn > TURNSLACK)
    {
        Hold(sc_LeftArrow);
    }
    else if (turn < -TURNSLACK)
    {
        Hold(sc_RightArrow);
    }
    return std::abs(turn) <= slack;
}

// Use takes one press a time: down one frame, up the next.
void PressUse()
{
    if (!usedlastframe)
    {
        Hold(sc_Space);
        usedlastframe = true;
    }
    else
    {
        usedlastframe = false;
    }
}

bool IsEnemy(const actor_t *a)
{
    return a->obclass > player && a->obclass != inerttype && (a->flags & FL_SHOOTABLE) &&
           !(a->flags & FL_DYING) && a->hitpoints > 0;
}

const actor_t *NearestEnemyInSight(const actor_t *me)
{
    const actor_t *best = nullptr;
    int32_t bestdistance = SHOOTRANGE;
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a == me || !IsEnemy(a) || ignored.count(a) != 0)
        {
            continue;
        }
        const int32_t distance = ApproxDistance(a->x - me->x, a->y - me->y);
        if (distance < bestdistance && HasLineOfSight(me, a, SIGHT_GLASS))
        {
            best = a;
            bestdistance = distance;
        }
    }
    return best;
}

// Shoots the nearest enemy in sight; false when there is none.
bool Fight(const actor_t *me)
{
    const actor_t *enemy = NearestEnemyInSight(me);
    if (enemy != target)
    {
        target = enemy;
        targetframes = 0;
    }
    if (enemy == nullptr)
    {
        return false;
    }
    if (++targetframes > GIVEUPFRAMES)
    {
        ignored.insert(enemy);
        return false;
    }
    steerstats.shootingframes++;
    if (Face(me, AngleToPoint(me, enemy->x, enemy->y), AIMSLACK))
    {
        Hold(sc_Control);
    }
    return true;
}

bool IsDrop(int32_t x, int32_t y)
{
    return IsInsideMap(x, y) && MapWord(PLANE_INFO, x, y) == INFO_SEETHROUGH;
}

bool NearADrop(const actor_t *me)
{
    for (int32_t x = me->tilex - DROPWATCH; x <= me->tilex + DROPWATCH; x++)
    {
        for (int32_t y = me->tiley - DROPWATCH; y <= me->tiley + DROPWATCH; y++)
        {
            if (IsDrop(x, y))
            {
                return true;
            }
        }
    }
    return false;
}

// Near a drop the player keeps its speed down and brakes when its glide would end in the drop:
// the thrust against the motion comes from whichever of forward and back faces away from it.
bool BrakeBeforeADrop(const actor_t *me)
{
    const int32_t gx = (me->x + me->momx * GLIDETICS) >> 16;
    const int32_t gy = (me->y + me->momy * GLIDETICS) >> 16;
    if (!IsDrop(gx, gy) || (me->momx == 0 && me->momy == 0))
    {
        return false;
    }
    const int32_t motion = ApproxAngle(me->momx, -me->momy) & FINEANGLEMASK;
    Hold(std::abs(TurnTo(me, motion)) < 512 ? sc_DownArrow : sc_UpArrow);
    return true;
}

const door_t *ClosedDoorAt(int32_t x, int32_t y)
{
    const uint16_t word = tilegrid[x][y];
    if (!(word & TILE_DOOR) || (word & TILE_MASKED) || (word & TILE_INDEXMASK) >= doornum)
    {
        return nullptr;
    }
    const door_t *door = doors[word & TILE_INDEXMASK];
    return door != nullptr && (door->action == DOOR_CLOSED || door->action == DOOR_CLOSING)
               ? door
               : nullptr;
}

// A switch or exit switch beside the tile that a goal there is for.
bool SwitchBeside(int32_t x, int32_t y, routetile_t *sw)
{
    static constexpr int32_t dx[4] = {1, 0, -1, 0};
    static constexpr int32_t dy[4] = {0, -1, 0, 1};
    for (int32_t d = 0; d < 4; d++)
    {
        const int32_t nx = x + dx[d];
        const int32_t ny = y + dy[d];
        if (!IsInsideMap(nx, ny))
        {
            continue;
        }
        const switch_t *s = SwitchAt(nx, ny);
        const bool exitswitch = (tilegrid[nx][ny] & ~TILE_ABOVE) == firstelevatorlump + 1;
        if (exitswitch || (s != nullptr && !(s->flags & SWF_USED)))
        {
            *sw = {nx, ny};
            return true;
        }
    }
    return false;
}

// The elevator whose car the player stands in, and the switch inside that car; null when it
// stands in none.
const elevator_t *CarUnder(int32_t x, int32_t y, routetile_t *sw)
{
    for (int32_t i = 0; i < elevatorcount && i < MAXELEVATORS; i++)
    {
        const elevator_t &e = elevators[i];
        if (e.sx == x && e.sy == y)
        {
            *sw = {e.esx, e.esy};
            return &e;
        }
        if (e.dx == x && e.dy == y)
        {
            *sw = {e.edx, e.edy};
            return &e;
        }
    }
    return nullptr;
}

// Faces a tile and presses Use on it; true on the frames the press goes down.
bool UseTile(const actor_t *me, routetile_t t)
{
    if (!Face(me, AngleToPoint(me, Centre(t.x), Centre(t.y)), AIMSLACK))
    {
        return false;
    }
    PressUse();
    return usedlastframe;
}

bool NextGoal(int32_t tx, int32_t ty, const routeworld_t &world, routetile_t *goal)
{
    while (nextwaypoint < waypoints.size() && waypoints[nextwaypoint].x == tx &&
           waypoints[nextwaypoint].y == ty)
    {
        nextwaypoint++;
        steerstats.waypointsreached++;
    }
    if (nextwaypoint < waypoints.size())
    {
        *goal = waypoints[nextwaypoint];
        return true;
    }
    return NextRouteGoal(tx, ty, world, goal);
}

// The path to the goal, found again when the player changes tile, picks up a key or has walked
// the same path for a while (doors and switches change the way too).
const std::vector<routetile_t> &PathToGoal(const actor_t *me, int32_t tx, int32_t ty)
{
    const int32_t keys = PlayerStateOf(me)->keys;
    const int32_t tile = tx * MAPSIZE + ty;
    if (tile != pathtile || keys != pathkeys || ++pathframes >= REPLANFRAMES)
    {
        pathtile = tile;
        pathkeys = keys;
        pathframes = 0;
        path.clear();
        const routeworld_t world = LiveRouteWorld(keys);
        routetile_t goal;
        if (NextGoal(tx, ty, world, &goal))
        {
            path = FindTilePath(tx, ty, goal.x, goal.y, world);
        }
    }
    return path;
}

void Walk(const actor_t *me, int32_t tx, int32_t ty)
{
    routetile_t sw;
    const elevator_t *car = CarUnder(tx, ty, &sw);
    // Riding, or waiting for the doors to close before the car leaves.
    if (car != nullptr && (car->state == EL_TOA || car->state == EL_TOB ||
                           (car->state == EL_WAITING && car->nextaction != -1)))
    {
        return;
    }
    const std::vector<routetile_t> &way = PathToGoal(me, tx, ty);
    if (way.empty())
    {
        steerstats.lostframes++;
        return;
    }
    if (way.size() == 1)
    {
        if (SwitchBeside(tx, ty, &sw) && UseTile(me, sw))
        {
            steerstats.switchesused++;
        }
        return;
    }
    const routetile_t next = way[1];
    if (std::abs(next.x - tx) + std::abs(next.y - ty) != 1)
    {
        if (car != nullptr)
        {
            UseTile(me, sw);
        }
        return;
    }
    if (ClosedDoorAt(next.x, next.y) != nullptr)
    {
        if (UseTile(me, next))
        {
            steerstats.doorsused++;
        }
        return;
    }
    const bool slow = !NearADrop(me) || ApproxDistance(me->momx, me->momy) < DROPSPEED;
    if (Face(me, AngleToPoint(me, Centre(next.x), Centre(next.y)), WALKSLACK) && slow)
    {
        Hold(sc_UpArrow);
        // A pane the way goes through breaks only under a running player.
        if ((tilegrid[next.x][next.y] & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED))
        {
            Hold(sc_RShift);
        }
    }
}
} // namespace

void StartSteering(const std::vector<routetile_t> &points)
{
    steerstats = {};
    waypoints = points;
    nextwaypoint = 0;
    ForgetTheLevel();
}

void SteerPlayer(int32_t)
{
    for (uint8_t key : steerkeys)
    {
        keystate[key] = eventkeystate[key] = 0;
    }
    const actor_t *me = localplayer;
    if (RunState != RUN_PLAYING || me == nullptr || (me->flags & FL_DYING))
    {
        return;
    }
    if (gamestate.level != steerlevel)
    {
        ForgetTheLevel();
    }
    steerstats.frames++;
    const int32_t tx = me->tilex;
    const int32_t ty = me->tiley;
    const int32_t tile = tx * MAPSIZE + ty;
    sametileframes = tile == lasttile ? sametileframes + 1 : 0;
    lasttile = tile;
    if (BrakeBeforeADrop(me))
    {
        return;
    }
    if (Fight(me))
    {
        sametileframes = 0;
        return;
    }
    // Caught on a corner or a body: back off to one side, then walk on.
    if (sametileframes > STUCKFRAMES)
    {
        unstickframes = UNSTICKFRAMES;
        sametileframes = 0;
    }
    if (unstickframes > 0)
    {
        unstickframes--;
        Hold(sc_DownArrow);
        Hold((steerstats.frames / 200) % 2 ? sc_Comma : sc_Period);
        return;
    }
    Walk(me, tx, ty);
}
