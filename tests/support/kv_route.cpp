/*
 * Works out which tiles a player can cross on a built level and how far it gets from the start. A
 * breadth-first flood is the core: it puts neighbouring tiles to the crossing test, which weighs
 * the game's global tables against the keys, opened doors and moved push walls in a routeworld_t.
 * The path and goal searches run one flood over a given world. The level check alternates flood
 * and update, adding what it uncovers to its own world until an exit turns up or nothing changes.
 * The level must be built first, because tiles, doors, statics and occupants are read straight
 * from the globals.
 */
#include "kv_route.h"

#include <utility>

#include "actors/kv_actor.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
// Pictures after the first elevator lump that the use code tells apart.
constexpr int32_t EXITSWITCHPICTURE = 1;
constexpr int32_t CALLSWITCHPICTURE = 5;
constexpr int32_t USEDSWITCHPICTURE = 6;

// Direction d is east, north, west, south for 0 to 3. The flood tries them in this order, which
// settles ties between equally short ways.
constexpr int32_t stepx[4] = {1, 0, -1, 0};
constexpr int32_t stepy[4] = {0, -1, 0, 1};

int32_t Index(int32_t x, int32_t y)
{
    // Undone by / MAPSIZE and % MAPSIZE, so y must lie in 0..MAPSIZE-1: a y of MAPSIZE would name
    // tile (x + 1, 0). Callers check the bounds first.
    return x * MAPSIZE + y;
}

int32_t WallPicture(int32_t x, int32_t y)
{
    // The TILE_ABOVE bit is masked off so that it can't spoil a comparison with a picture number.
    // The 0 outside the map lets callers probe past the edge.
    return IsInsideMap(x, y) ? (tilegrid[x][y] & ~TILE_ABOVE) : 0;
}

bool IsExitSwitch(int32_t x, int32_t y)
{
    return WallPicture(x, y) == firstelevatorlump + EXITSWITCHPICTURE;
}

bool IsCallSwitch(int32_t x, int32_t y)
{
    return WallPicture(x, y) == firstelevatorlump + CALLSWITCHPICTURE;
}

// A switch the use code acts on; one showing the used exit switch's picture is left alone.
switch_t *UsableSwitch(int32_t x, int32_t y)
{
    // Call and exit switches are left out because ElevatorRide and IsExitSwitch deal with them.
    if (!IsInsideMap(x, y) || WallPicture(x, y) == firstelevatorlump + USEDSWITCHPICTURE ||
        IsCallSwitch(x, y) || IsExitSwitch(x, y))
    {
        return nullptr;
    }
    return SwitchAt(x, y);
}

bool IsExitTile(int32_t x, int32_t y)
{
    // Either plane can mark an exit. In the info plane only the high byte counts, so 0xE400 and
    // 0xE4FF both do.
    const uint16_t sprite = MapWord(PLANE_SPRITES, x, y);
    return sprite == SPRITE_EXIT || sprite == SPRITE_SECRETEXIT ||
           (MapWord(PLANE_INFO, x, y) >> 8) == 0xE4;
}

const door_t *DoorAt(int32_t x, int32_t y)
{
    const uint16_t word = tilegrid[x][y];
    // TILE_DOOR alone means a door; together with TILE_MASKED it means a masked wall, whose index
    // belongs to another table.
    if (!(word & TILE_DOOR) || (word & TILE_MASKED))
    {
        return nullptr;
    }
    const int32_t index = word & TILE_INDEXMASK;
    return index < doornum ? doors[index] : nullptr;
}

int32_t DoorIndexAt(int32_t x, int32_t y)
{
    // Means something only where DoorAt found a door; on other tiles the same bits are part of
    // something else.
    return tilegrid[x][y] & TILE_INDEXMASK;
}

// The far end of an elevator whose car stands on the tile and has a call switch inside.
bool ElevatorRide(int32_t x, int32_t y, routetile_t *to)
{
    // Works from both ends, but only when the car at this end has a call switch. Whether the far
    // end can be crossed is left to Reach; without a ride `to` stays untouched.
    for (int32_t i = 0; i < elevatorcount && i < MAXELEVATORS; i++)
    {
        const elevator_t &e = elevators[i];
        if (e.sx == x && e.sy == y && IsCallSwitch(e.esx, e.esy))
        {
            *to = {e.dx, e.dy};
            return true;
        }
        if (e.dx == x && e.dy == y && IsCallSwitch(e.edx, e.edy))
        {
            *to = {e.sx, e.sy};
            return true;
        }
    }
    return false;
}

// Breadth first from a tile: the step each reached tile was entered from, -1 for the start,
// -2 for tiles not reached; the reached tiles in the order met, nearest first, when asked.
std::vector<int32_t> Reach(int32_t fromx, int32_t fromy, const routeworld_t &world,
                           std::vector<int32_t> *order = nullptr)
{
    // Both marks are negative because 0 is a real predecessor, tile (0, 0).
    std::vector<int32_t> from(MAPSIZE * MAPSIZE, -2);
    if (!IsInsideMap(fromx, fromy))
    {
        return from;
    }
    std::vector<int32_t> queue;
    // The start skips the crossing test, so a flood also works from a tile that PlayerCanCross
    // would refuse.
    from[Index(fromx, fromy)] = -1;
    queue.push_back(Index(fromx, fromy));
    // Entries are read by a moving head and not removed, so the finished queue is itself the list
    // of reached tiles, nearest first.
    for (size_t head = 0; head < queue.size(); head++)
    {
        const int32_t here = queue[head];
        const int32_t x = here / MAPSIZE;
        const int32_t y = here % MAPSIZE;
        // Room for four neighbours and one elevator ride, which costs a single step like the
        // others.
        routetile_t next[5];
        int32_t count = 0;
        for (int32_t d = 0; d < 4; d++)
        {
            next[count++] = {x + stepx[d], y + stepy[d]};
        }
        if (ElevatorRide(x, y, &next[count]))
        {
            count++;
        }
        for (int32_t i = 0; i < count; i++)
        {
            const routetile_t t = next[i];
            if (!IsInsideMap(t.x, t.y) || from[Index(t.x, t.y)] != -2 ||
                !PlayerCanCross(t.x, t.y, world))
            {
                continue;
            }
            // Marked when queued, not when visited: a tile enters the queue once and keeps its
            // first, shortest predecessor.
            from[Index(t.x, t.y)] = here;
            queue.push_back(Index(t.x, t.y));
        }
    }
    if (order != nullptr)
    {
        *order = std::move(queue);
    }
    return from;
}

const char *LockName(int32_t lock)
{
    static const char *const names[] = {"", "gold", "silver", "iron", "villain's"};
    return lock >= LOCK_GOLD && lock <= LOCK_MALVANE ? names[lock] : "unknown";
}

std::string TileText(int32_t x, int32_t y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// Why a tile beside the reached ones stays closed, or nothing when it is a plain wall.
std::string Blocker(int32_t x, int32_t y, const routeworld_t &world)
{
    // The tests run in the same order as in PlayerCanCross, so the reason given is the rule that
    // closed the tile.
    if (MapWord(PLANE_INFO, x, y) == INFO_SEETHROUGH)
    {
        return "a drop at " + TileText(x, y) + " (a see-through wall under the sky)";
    }
    const uint16_t word = tilegrid[x][y];
    if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED))
    {
        const int32_t index = word & TILE_INDEXMASK;
        const bool dogonly = index < maskednum && maskedwalls[index] != nullptr &&
                             (maskedwalls[index]->flags & MW_NONDOGBLOCKING);
        return dogonly ? "a masked wall at " + TileText(x, y) + " that only a dog passes" : "";
    }
    if (const door_t *door = DoorAt(x, y))
    {
        if (door->lock >= LOCK_GOLD && door->lock <= LOCK_MALVANE)
        {
            // The caller asks only after a round that changed nothing, so a key within reach would
            // already have opened this door.
            return std::string("a ") + LockName(door->lock) + "-locked door at " + TileText(x, y) +
                   " and no such key within reach";
        }
        if (door->lock == LOCK_TRIGGER && world.openeddoors.count(DoorIndexAt(x, y)) == 0)
        {
            return "a door at " + TileText(x, y) + " that only a trigger opens, none within reach";
        }
    }
    // UsableSwitch refuses three pictures; with the call and exit switches ruled out, the used
    // exit switch is what remains.
    if (SwitchAt(x, y) != nullptr && UsableSwitch(x, y) == nullptr && !IsCallSwitch(x, y) &&
        !IsExitSwitch(x, y))
    {
        return "a switch at " + TileText(x, y) +
               " that shows the used exit switch: using it does "
               "nothing";
    }
    void *occupant = actorat[x][y];
    if (occupant != nullptr && OccupantKind(occupant) == WHICH_PUSHWALL &&
        static_cast<const pushwall_t *>(occupant)->locked)
    {
        return "a push wall at " + TileText(x, y) + " that only a trigger moves";
    }
    return "";
}

// Every action of a fired plate that opens a way.
bool FirePlate(int32_t plate, routeworld_t *world)
{
    bool changed = false;
    for (const touchaction_t *a = touchactionheads[plate]; a != nullptr; a = a->next)
    {
        if (a->action == touchactiontable[TA_OPENDOORGROUP])
        {
            static std::set<int32_t> *opened;
            // The lambda captures nothing and reaches the set through the static, which therefore
            // has to be pointed at this world before the call.
            opened = &world->openeddoors;
            const size_t before = opened->size();
            ForEachLinkedDoor(static_cast<int32_t>(a->object),
                              [](int32_t door) { opened->insert(door); });
            changed = changed || opened->size() != before;
        }
        else if (a->action == touchactiontable[TA_ACTIVATEPUSHWALL] ||
                 a->action == touchactiontable[TA_ACTIVATEMOVEWALL])
        {
            // The insert stands left of the || so that it still runs when changed is already true.
            changed =
                world->movedpushwalls.insert(static_cast<int32_t>(a->object)).second || changed;
        }
    }
    return changed;
}
} // namespace

// The order of the tests matters: a see-through mark overrules whatever else is on the tile, and
// masked walls carry the door bit too, so they must be settled before doors.
bool PlayerCanCross(int32_t x, int32_t y, const routeworld_t &world)
{
    if (!IsInsideMap(x, y))
    {
        return false;
    }
    // A see-through wall of a sky level stands over a drop: whoever walks in falls to death.
    if (MapWord(PLANE_INFO, x, y) == INFO_SEETHROUGH)
    {
        return false;
    }
    const uint16_t word = tilegrid[x][y];
    if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED))
    {
        const int32_t index = word & TILE_INDEXMASK;
        if (index >= maskednum || maskedwalls[index] == nullptr)
        {
            return false;
        }
        const uint16_t flags = maskedwalls[index]->flags;
        // A blocking wall passes only with both flags: shootable alone leaves it closed.
        // MW_NONDOGBLOCKING closes it in either case.
        const bool breaks = (flags & MW_SHOOTABLE) && (flags & MW_BLOCKINGCHANGES);
        return ((flags & MW_BLOCKING) == 0 || breaks) && (flags & MW_NONDOGBLOCKING) == 0;
    }
    if (const door_t *door = DoorAt(x, y))
    {
        if (door->lock >= LOCK_GOLD && door->lock <= LOCK_MALVANE)
        {
            // Lock 4 wants bit 1 << 3 = 8, the villain key of routeworld_t.
            return (world.keys & (1 << (door->lock - 1))) != 0;
        }
        // A door under any other lock, the trigger lock included, passes only once its index is
        // among the opened ones.
        return door->lock == LOCK_NONE || world.openeddoors.count(DoorIndexAt(x, y)) != 0;
    }
    // The door bit without a door behind it, from an index out of range or an empty slot, counts
    // as closed.
    if (word & TILE_DOOR)
    {
        return false;
    }
    const static_t *stat = staticat[x][y];
    if (stat != nullptr && (stat->flags & SF_BLOCKING))
    {
        return false;
    }
    void *occupant = actorat[x][y];
    if (occupant == nullptr)
    {
        return true;
    }
    switch (OccupantKind(occupant))
    {
    case WHICH_WALL:
        return false;
    case WHICH_PUSHWALL:
        // The tile a push wall stands on counts as floor once its number is in the set, even while
        // the live map still shows the wall there.
        return world.movedpushwalls.count(static_cast<const pushwall_t *>(occupant)->num) != 0;
    default:
        return true;
    }
}

std::vector<routetile_t> FindTilePath(int32_t fromx, int32_t fromy, int32_t tox, int32_t toy,
                                      const routeworld_t &world)
{
    std::vector<routetile_t> path;
    if (!IsInsideMap(tox, toy))
    {
        return path;
    }
    const std::vector<int32_t> from = Reach(fromx, fromy, world);
    if (from[Index(tox, toy)] == -2)
    {
        return path;
    }
    // Runs back from the goal to the start, whose -1 ends the loop; inserting at the front turns
    // C, B, A into A, B, C. When start and goal are the same, the path is that one tile.
    for (int32_t at = Index(tox, toy); at != -1; at = from[at])
    {
        path.insert(path.begin(), {at / MAPSIZE, at % MAPSIZE});
    }
    return path;
}

bool NextRouteGoal(int32_t fromx, int32_t fromy, const routeworld_t &world, routetile_t *goal)
{
    std::vector<int32_t> order;
    Reach(fromx, fromy, world, &order);
    // Met nearest first: the first exit wins at once, else the first key, else the first switch.
    int32_t key = -1;
    int32_t sw = -1;
    for (int32_t i : order)
    {
        const int32_t x = i / MAPSIZE;
        const int32_t y = i % MAPSIZE;
        bool exitswitch = false;
        bool freshswitch = false;
        for (int32_t d = 0; d < 4; d++)
        {
            const int32_t nx = x + stepx[d];
            const int32_t ny = y + stepy[d];
            const switch_t *s = UsableSwitch(nx, ny);
            exitswitch = exitswitch || IsExitSwitch(nx, ny);
            freshswitch = freshswitch || (s != nullptr && !(s->flags & SWF_USED));
        }
        // The goal is the tile to stand on, beside the exit switch, not the switch's own tile.
        if (IsExitTile(x, y) || exitswitch)
        {
            *goal = {x, y};
            return true;
        }
        const static_t *stat = staticat[x][y];
        // The first key item is bit 1, the third bit 4, matching the lock bits in PlayerCanCross.
        // Finding one doesn't end the loop, since an exit farther off still goes first.
        if (key < 0 && stat != nullptr && (stat->flags & SF_PICKUP) &&
            stat->itemnumber >= STAT_FIRSTKEY && stat->itemnumber <= STAT_LASTKEY &&
            (world.keys & (1 << (stat->itemnumber - STAT_FIRSTKEY))) == 0)
        {
            key = i;
        }
        if (sw < 0 && freshswitch)
        {
            sw = i;
        }
    }
    const int32_t best = key >= 0 ? key : sw;
    if (best < 0)
    {
        return false;
    }
    *goal = {best / MAPSIZE, best % MAPSIZE};
    return true;
}

routeworld_t LiveRouteWorld(int32_t keys)
{
    routeworld_t world;
    world.keys = keys;
    for (int32_t i = 0; i < doornum && i < MAXDOORS; i++)
    {
        // Doors at rest stay out of the set; those without a lock pass by the lock test anyway.
        if (doors[i] != nullptr && doors[i]->action != DOOR_CLOSED)
        {
            world.openeddoors.insert(i);
        }
    }
    for (int32_t i = 0; i < pwallnum && i < MAXPUSHWALLS; i++)
    {
        if (pushwalls[i] != nullptr && pushwalls[i]->state != 0)
        {
            // Stored by slot, while PlayerCanCross looks up the wall's num, so the two must agree.
            world.movedpushwalls.insert(i);
        }
    }
    return world;
}

routecheck_t CheckLevelRoute()
{
    routecheck_t check;
    routeworld_t world;
    // Kept across the rounds, so a plate acts once however often its tile is reached again.
    std::set<int32_t> fired;
    for (int32_t round = 0; round < MAPSIZE; round++)
    {
        const std::vector<int32_t> from = Reach(playerstartx, playerstarty, world);
        bool changed = false;
        check.tilesreached = 0;
        auto fire = [&](int32_t x, int32_t y)
        {
            // The map holds the plate number plus one: 3 means plate 2, and 0 gives -1, no plate.
            const int32_t plate = touchplateat[x][y] - 1;
            if (plate >= 0 && plate < MAXTOUCHPLATES && fired.insert(plate).second)
            {
                changed = FirePlate(plate, &world) || changed;
            }
        };
        for (int32_t i = 0; i < MAPSIZE * MAPSIZE; i++)
        {
            if (from[i] == -2)
            {
                continue;
            }
            // Counted afresh each round. When an exit ends the scan early, the count covers only
            // the tiles scanned so far.
            check.tilesreached++;
            const int32_t x = i / MAPSIZE;
            const int32_t y = i % MAPSIZE;
            if (IsExitTile(x, y))
            {
                check.exitreached = true;
                check.exit = {x, y};
                return check;
            }
            const static_t *stat = staticat[x][y];
            if (stat != nullptr && (stat->flags & SF_PICKUP) && stat->itemnumber >= STAT_FIRSTKEY &&
                stat->itemnumber <= STAT_LASTKEY)
            {
                const int32_t bit = 1 << (stat->itemnumber - STAT_FIRSTKEY);
                // Compared before the bit is set; afterwards the key would always look owned.
                changed = changed || (world.keys & bit) == 0;
                world.keys |= bit;
            }
            fire(x, y);
            for (int32_t d = 0; d < 4; d++)
            {
                const int32_t nx = x + stepx[d];
                const int32_t ny = y + stepy[d];
                if (!IsInsideMap(nx, ny))
                {
                    continue;
                }
                if (IsExitSwitch(nx, ny))
                {
                    check.exitreached = true;
                    // Here the exit is the switch's own tile, unlike the exit tile above, which
                    // the player stands on.
                    check.exit = {nx, ny};
                    return check;
                }
                if (UsableSwitch(nx, ny) != nullptr)
                {
                    // A switch fires through the same plate map as the floor, looked up at the
                    // switch's tile.
                    fire(nx, ny);
                }
                void *occupant = actorat[nx][ny];
                if (occupant != nullptr && OccupantKind(occupant) == WHICH_PUSHWALL)
                {
                    const pushwall_t *wall = static_cast<const pushwall_t *>(occupant);
                    if (!wall->locked)
                    {
                        changed = world.movedpushwalls.insert(wall->num).second || changed;
                    }
                }
            }
        }
        // The flood is out of date once the world has grown, so blockers are gathered only after a
        // round without change.
        if (changed)
        {
            continue;
        }
        // A tile beside several reached ones yields the same text each time; the set keeps one
        // copy and sorts them.
        std::set<std::string> blockers;
        for (int32_t i = 0; i < MAPSIZE * MAPSIZE; i++)
        {
            if (from[i] == -2)
            {
                continue;
            }
            for (int32_t d = 0; d < 4; d++)
            {
                const int32_t nx = i / MAPSIZE + stepx[d];
                const int32_t ny = i % MAPSIZE + stepy[d];
                if (IsInsideMap(nx, ny) && from[Index(nx, ny)] == -2)
                {
                    std::string blocker = Blocker(nx, ny, world);
                    if (!blocker.empty())
                    {
                        blockers.insert(blocker);
                    }
                }
            }
        }
        check.reason = "no exit within reach of the start " + TileText(playerstartx, playerstarty) +
                       " (" + std::to_string(check.tilesreached) + " tiles reached)";
        for (const std::string &blocker : blockers)
        {
            check.reason += "; " + blocker;
        }
        return check;
    }
    // Reached only when all MAPSIZE rounds still changed something.
    check.reason = "the search did not settle";
    return check;
}
