/*
 * Builds a level's doors from the wall plane and runs them through closed, opening, open and
 * closing. PlaceDoors makes the records through SpawnDoor; FixDoors must follow, because it
 * replaces the door values in the plane with an area code that later sound checks read. Open and
 * close calls mostly just set a door's action, and RunDoors then moves it step by step, connecting
 * the areas on either side when it leaves the closed position and disconnecting them when it
 * returns. Doors side by side form a group that acts as one. Saving stores only the changing
 * state, matched to the rebuilt doors by index.
 */
#include "world/kv_door.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "core/kv_bytes.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_msg.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_census.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

// The position in this array is the door's identity: wall grid words carry it, and the saved block
// lists doors in this order.
door_t *doors[MAXDOORS];
int32_t doornum = 0;

namespace
{

// A full movement takes 16 steps: 16 * 4096 is 65536, just past DOORFULLOPEN, and the excess is
// cut off.
constexpr int32_t DOORSTEP = 4096;
constexpr int32_t DOORFULLOPEN = 0xFFFF;
// In 16.16 fixed point, where a tile is 0x10000 wide: 22528 / 65536, about a third of a tile.
constexpr int32_t ACTORRADIUS = 0x5800;
// SetDoorTexture yields offsets 0 to 8 from the first frame, hence nine lumps to pre-cache.
constexpr int32_t DOORFRAMES = 9;
// A static on a tile where a gas trap may shut its doors.
constexpr uint16_t GASDOORSPRITE = 192;

struct doorpics_t
{
    const char *frames;
    const char *side;
    const char *above;
};

// By door type; types 4..7 do not exist.
constexpr doorpics_t doorpics[21] = {
    {"RAMDOOR1", "SIDE8", "ABOVEW3"},  {"DOOR2", "SIDE8", "ABOVEW3"},
    {"VXLDOOR1", "SIDE8", "ABOVEW3"},  {"VXLDOOR1", "SIDE8", "ABOVEW3"},
    {nullptr, nullptr, nullptr},       {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},       {nullptr, nullptr, nullptr},
    {"RAMDOOR1", "SIDE8", "ABOVEW3"},  {"DOOR2", "SIDE8", "ABOVEW3"},
    {"SDOOR4", "SIDE8", "ABOVEW3"},    {"SDOOR4", "SIDE8", "ABOVEW3"},
    {"EDOOR", "SIDE8", "ABOVEW3"},     {"VXLDOOR1", "SIDE8", "ABOVEW3"},
    {"SDOOR4", "SIDE8", "ABOVEW3"},    {"SNDOOR", "SIDE16", "ABOVEW16"},
    {"SNADOOR", "SIDE16", "ABOVEW16"}, {"SNKDOOR", "SIDE16", "ABOVEW16"},
    {"TNDOOR", "SIDE17", "ABOVEW17"},  {"TNADOOR", "SIDE17", "ABOVEW17"},
    {"TNKDOOR", "SIDE17", "ABOVEW17"},
};

bool InRange(int32_t v, int32_t low, int32_t high)
{
    return v >= low && v <= high;
}

// The door type of a wall-plane value, -1 for a value that is no door.
int32_t DoorTypeForValue(uint16_t v)
{
    if (InRange(v, 90, 104))
    {
        return v - 90;
    }
    if (InRange(v, 33, 35))
    {
        return v - 18;
    }
    if (InRange(v, 154, 156))
    {
        return v - 136;
    }
    return -1;
}

// 2 a door, 1 a wall, 0 open.
int32_t NeighbourKind(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return 0;
    }
    if (IsDoorTile(x, y))
    {
        return 2;
    }
    return IsWallValue(MapWord(PLANE_WALLS, x, y)) ? 1 : 0;
}

// Nonzero means that the group runs along y and the passage leads along x; zero is the other way
// round. WalkGroup, PassageAreas and FixDoors all depend on this reading.
uint8_t DoorOrientation(int32_t x, int32_t y)
{
    return OrientationFromNeighbours(NeighbourKind(x, y - 1), NeighbourKind(x, y + 1),
                                     NeighbourKind(x - 1, y), NeighbourKind(x + 1, y));
}

// Gives the middle of a tile in 16.16 fixed point: tile 5 becomes 0x58000.
int32_t DoorCentre(uint8_t tile)
{
    return (static_cast<int32_t>(tile) << 16) + 0x8000;
}

// The door whose record a wall grid word names, or -1.
int32_t DoorOfWord(uint16_t w)
{
    // Both bits are tested together, because a word with the masked bit set is not a plain door
    // even if the door bit is set too.
    if ((w & (TILE_DOOR | TILE_MASKED)) != TILE_DOOR)
    {
        return -1;
    }
    int32_t index = w & TILE_INDEXMASK;
    return index < doornum && doors[index] != nullptr ? index : -1;
}

// The next door of a group along the axis, or -1 where the group ends.
int32_t LinkedDoorAt(int32_t x, int32_t y)
{
    if (!IsInsideMap(x, y))
    {
        return -1;
    }
    int32_t index = DoorOfWord(tilegrid[x][y]);
    return index >= 0 && (doors[index]->flags & DOORF_LINKED) != 0 ? index : -1;
}

// Calls visit for each door of the group beside the door (not the door itself); stops early
// when visit returns false, and says so.
template <typename Visit> bool WalkGroup(int32_t index, Visit visit)
{
    const door_t *door = doors[index];
    for (int32_t step : {1, -1})
    {
        int32_t x = door->tilex;
        int32_t y = door->tiley;
        // A group never holds more doors than the level: a bound against a corrupt grid.
        for (int32_t k = 0; k < MAXDOORS; k++)
        {
            if (door->vertical)
            {
                y += step;
            }
            else
            {
                x += step;
            }
            int32_t next = LinkedDoorAt(x, y);
            if (next < 0)
            {
                break;
            }
            // A refusal ends the walk in both directions, not just the current one.
            if (!visit(next))
            {
                return false;
            }
        }
    }
    return true;
}

// The two areas across the passage of a door, first the one the opening sound checks.
void PassageAreas(const door_t *door, int32_t *area1, int32_t *area2)
{
    if (door->vertical)
    {
        *area1 = AreaAtTile(door->tilex + 1, door->tiley);
        *area2 = AreaAtTile(door->tilex - 1, door->tiley);
    }
    else
    {
        *area1 = AreaAtTile(door->tilex, door->tiley - 1);
        *area2 = AreaAtTile(door->tilex, door->tiley + 1);
    }
}

bool AreaActive(int32_t area)
{
    return area > 0 && area < AREASLOTS && activeareas[area] != 0;
}

void SetDoorTexture(door_t *door)
{
    // Every 8192 units of position advance one frame. The added 1 lets the fully open 0xFFFF reach
    // frame 8, where 0xFFFF >> 13 alone would stop at 7; position 0 gives frame 0.
    door->texture = static_cast<int16_t>(door->basetexture + ((door->position + 1) >> 13));
}

void OpeningStep(door_t *door)
{
    // True only for the step that leaves the closed position, so the passage is counted once. A
    // door reversed halfway is still connected and must not be counted again.
    if (door->position == 0)
    {
        int32_t area1, area2;
        PassageAreas(door, &area1, &area2);
        ConnectAreas(area1, area2);
        // While a level is being loaded or restored only the connection is recorded, without
        // refreshing activity for each door.
        if (levelloading == 0 && restoringgame == 0)
        {
            RecomputeActiveAreas();
        }
        // Tested after the refresh, so an area that this very door has just made reachable counts
        // as active.
        if (AreaActive(area1))
        {
            door->soundhandle =
                SD_PlayAtSpot(SND_DOOROPEN, DoorCentre(door->tilex), DoorCentre(door->tiley));
        }
    }
    door->position += DOORSTEP;
    if (door->position >= DOORFULLOPEN)
    {
        door->position = DOORFULLOPEN;
        door->ticcount = 0;
        door->action = DOOR_OPEN;
        // The door blocks its tile until it is fully open. Something else may be registered there
        // by now, so the entry is cleared only if it is still this door.
        if (actorat[door->tilex][door->tiley] == door)
        {
            actorat[door->tilex][door->tiley] = nullptr;
        }
    }
}

void ClosingStep(door_t *door)
{
    door->position -= DOORSTEP;
    // From fully open, eight steps give exactly 0x7FFF, which does not count yet; from the ninth
    // on, anything lying in the doorway is destroyed.
    if (door->position < 0x7FFF)
    {
        DestroyStaticsOnTile(door->tilex, door->tiley);
    }
    if (door->position <= 0)
    {
        door->position = 0;
        door->action = DOOR_CLOSED;
        // The tile has an area only because FixDoors gave it one. The test comes before the
        // disconnect below, which may make that area inactive and would then silence the sound.
        if (AreaActive(AreaAtTile(door->tilex, door->tiley)))
        {
            SD_PlayAtSpot(SND_DOORSHUT, DoorCentre(door->tilex), DoorCentre(door->tiley));
        }
        int32_t area1, area2;
        PassageAreas(door, &area1, &area2);
        DisconnectAreas(area1, area2);
        RecomputeActiveAreas();
    }
}

void CheckDoorIndex(int32_t index)
{
    if (index < 0 || index >= doornum || doors[index] == nullptr)
    {
        FatalError("No door %" PRId32 " on this level\n", index);
    }
}

} // namespace

// Only forgets the records; they are level memory and are not freed here.
void ResetLevelObjects()
{
    memset(doors, 0, sizeof(doors));
    doornum = 0;
    memset(pushwalls, 0, sizeof(pushwalls));
    pwallnum = 0;
    ResetMaskedWalls();
    ResetTouchplates();
}

void SpawnDoor(int32_t x, int32_t y, int32_t lock, int32_t type)
{
    // The last slot stays unused, so a level holds at most MAXDOORS - 1 doors.
    if (doornum >= MAXDOORS - 1)
    {
        FatalError("Too many doors on level!");
    }
    if (!InRange(type, 0, 20) || doorpics[type].frames == nullptr)
    {
        FatalError("Illegal door value encountered\n");
    }
    auto *door = static_cast<door_t *>(Z_LevelMalloc(sizeof(door_t), PU_LEVEL, nullptr));
    if (door == nullptr)
    {
        FatalError("SpawnDoor: Failed on allocation of door %" PRId32 " ", doornum);
    }
    memset(door, 0, sizeof(*door));
    int32_t index = doornum;
    doors[index] = door;

    uint16_t sprite = MapWord(PLANE_SPRITES, x, y);
    // A key marker on the door's tile overrides the lock passed in: sprite 30 gives lock 2, the
    // one whose message asks for the silver key.
    if (InRange(sprite, 29, 32))
    {
        lock = sprite - 28;
    }
    door->tilex = static_cast<uint8_t>(x);
    door->tiley = static_cast<uint8_t>(y);
    door->lock = static_cast<uint8_t>(lock);
    door->position = 0;
    door->action = DOOR_CLOSED;
    door->which = WHICH_DOOR;
    door->flags = 0;
    door->eindex = -1;
    // During a restore LoadDoorBlock registers the door itself, once its saved action is known.
    if (restoringgame == 0)
    {
        actorat[x][y] = door;
    }
    door->vertical = DoorOrientation(x, y);

    const doorpics_t &pics = doorpics[type];
    door->basetexture = static_cast<int16_t>(W_GetNumForName(pics.frames));
    SetDoorTexture(door);
    SD_CacheSound(SND_DOOROPEN);
    SD_CacheSound(SND_DOORCLOSE);
    tilegrid[x][y] = static_cast<uint16_t>(TILE_DOOR | index);
    door->sidepic = static_cast<int16_t>(W_GetNumForName(pics.side));
    door->alttexture = static_cast<int16_t>(W_GetNumForName(pics.above));
    if (InRange(door->lock, LOCK_GOLD, LOCK_MALVANE))
    {
        // The lock pictures follow each other from lock1, so lock 3 uses the second lump after it.
        door->sidepic = static_cast<int16_t>(W_GetNumForName("lock1") + door->lock - 1);
    }
    AddPreCacheLump(door->sidepic, PRECACHE_WALLTAG);
    AddPreCacheLump(door->alttexture, PRECACHE_WALLTAG);
    for (int32_t frame = 0; frame < DOORFRAMES; frame++)
    {
        AddPreCacheLump(door->basetexture + frame, PRECACHE_WALLTAG);
    }

    // The two tiles beside the door in its own line, chosen by orientation: x - 1 and x + 1, or y
    // - 1 and y + 1. FixDoors looks along the other axis.
    const int32_t axis[2][2][2] = {{{x - 1, y}, {x + 1, y}}, {{x, y - 1}, {x, y + 1}}};
    for (const auto &tile : axis[door->vertical])
    {
        if (!IsInsideMap(tile[0], tile[1]))
        {
            continue;
        }
        if (IsDoorTile(tile[0], tile[1]))
        {
            // The flag is set on this door only; a neighbour gets its own when it is spawned.
            // LinkedDoorAt needs it on the doors it reaches.
            door->flags |= DOORF_LINKED;
        }
        else if (IsWallValue(MapWord(PLANE_WALLS, tile[0], tile[1])))
        {
            tilegrid[tile[0]][tile[1]] |= TILE_MASKED;
        }
    }
    doornum++;
}

bool IsDoorValue(uint16_t v)
{
    return DoorTypeForValue(v) >= 0;
}

// Has to skip the same header words and accept the same values as PlaceDoors, or the count would
// differ from the doors made. It is useful only before FixDoors, which removes the door values
// from the plane.
int32_t CountMapDoors()
{
    int32_t count = 0;
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            count +=
                !IsHeaderWord(x, y, HEADERWALLWORDS) && IsDoorValue(MapWord(PLANE_WALLS, x, y));
        }
    }
    return count;
}

void PlaceDoors()
{
    for (int32_t y = 0; y < MAPSIZE; y++)
    {
        for (int32_t x = 0; x < MAPSIZE; x++)
        {
            if (IsHeaderWord(x, y, HEADERWALLWORDS))
            {
                continue;
            }
            int32_t type = DoorTypeForValue(MapWord(PLANE_WALLS, x, y));
            if (type < 0)
            {
                continue;
            }
            // A provisional word without the door bit; SpawnDoor replaces it with the final one.
            tilegrid[x][y] = static_cast<uint16_t>(doornum);
            // Any nonzero info word makes the door wait for a trigger, unless a key marker
            // replaces that lock in SpawnDoor.
            int32_t lock = MapWord(PLANE_INFO, x, y) != 0 ? LOCK_TRIGGER : LOCK_NONE;
            SpawnDoor(x, y, lock, type);
        }
    }
}

void FixDoors()
{
    for (int32_t i = 0; i < doornum; i++)
    {
        door_t *door = doors[i];
        int32_t x = door->tilex;
        int32_t y = door->tiley;
        const int32_t across[2][2][2] = {{{x, y + 1}, {x, y - 1}}, {{x + 1, y}, {x - 1, y}}};
        bool fixed = false;
        // The first side with an area wins, y + 1 or x + 1 before the opposite one, and the door
        // tile then belongs to that area.
        for (const auto &tile : across[door->vertical])
        {
            if (IsInsideMap(tile[0], tile[1]) && IsAreaCode(MapWord(PLANE_WALLS, tile[0], tile[1])))
            {
                MapWord(PLANE_WALLS, x, y) = MapWord(PLANE_WALLS, tile[0], tile[1]);
                fixed = true;
                break;
            }
        }
        // A door without an area on either side is a map error that cannot be played around.
        if (!fixed)
        {
            FatalError("FixDoors: Couldn't fix up area at x=%" PRId32 " y=%" PRId32 "\n", x, y);
        }
        // One triggered door locks its whole group, while doors with a key lock keep it because
        // LockDoorForTrigger changes only unlocked ones.
        if (door->lock == LOCK_TRIGGER)
        {
            ForEachLinkedDoor(i, LockDoorForTrigger);
        }
    }
}

int32_t FindDoor(int32_t x, int32_t y)
{
    for (int32_t i = 0; i < doornum; i++)
    {
        if (doors[i]->tilex == x && doors[i]->tiley == y)
        {
            return i;
        }
    }
    FatalError("Could not find a door at x=%" PRId32 " y=%" PRId32 "\n", x, y);
}

// Calls the function for the given door first, then for those in the positive direction and last
// for those in the negative one.
void ForEachLinkedDoor(int32_t index, void (*function)(int32_t door))
{
    CheckDoorIndex(index);
    function(index);
    WalkGroup(index,
              [&](int32_t next)
              {
                  function(next);
                  return true;
              });
}

void LockDoorForTrigger(int32_t index)
{
    CheckDoorIndex(index);
    if (doors[index]->lock == LOCK_NONE)
    {
        doors[index]->lock = LOCK_TRIGGER;
    }
}

bool IsTriggerLockedDoor(int32_t index)
{
    CheckDoorIndex(index);
    return doors[index]->lock == LOCK_TRIGGER;
}

void SetDoorGroupVisible(int32_t index)
{
    // An invalid index is ignored here, where most functions that take one treat it as fatal.
    if (index < 0 || index >= doornum || doors[index] == nullptr)
    {
        return;
    }
    tilevisible[doors[index]->tilex][doors[index]->tiley] = 1;
    WalkGroup(index,
              [](int32_t next)
              {
                  tilevisible[doors[next]->tilex][doors[next]->tiley] = 1;
                  return true;
              });
}

bool CheckDoorClear(int32_t index)
{
    CheckDoorIndex(index);
    const door_t *door = doors[index];
    int32_t x = door->tilex;
    int32_t y = door->tiley;
    if (OccupantActor(actorat[x][y]) != nullptr)
    {
        return false;
    }
    // A neighbour across the passage blocks when its radius reaches into the door tile.
    const int32_t before[2] = {door->vertical ? x - 1 : x, door->vertical ? y : y - 1};
    const int32_t after[2] = {door->vertical ? x + 1 : x, door->vertical ? y : y + 1};
    const int32_t tile = door->vertical ? x : y;
    if (IsInsideMap(before[0], before[1]))
    {
        actor_t *actor = OccupantActor(actorat[before[0]][before[1]]);
        // For a door on tile 10, an actor at 9.75 reaches 0x9C000 + 0x5800 = 0xA1800, which is
        // tile 10, and blocks. At 9.5 it reaches only 0x9D800, still tile 9, and does not.
        if (actor != nullptr &&
            ((door->vertical ? actor->x : actor->y) + ACTORRADIUS) >> 16 >= tile)
        {
            return false;
        }
    }
    if (IsInsideMap(after[0], after[1]))
    {
        actor_t *actor = OccupantActor(actorat[after[0]][after[1]]);
        // The mirror case: at 11.25 the near edge is 0xB4000 - 0x5800 = 0xAE800, inside tile 10,
        // so the door is blocked.
        if (actor != nullptr &&
            ((door->vertical ? actor->x : actor->y) - ACTORRADIUS) >> 16 <= tile)
        {
            return false;
        }
    }
    return true;
}

// One blocked door keeps the whole group open, so a group never closes in part through this check.
bool CanCloseDoorGroup(int32_t index)
{
    CheckDoorIndex(index);
    if (doors[index]->action == DOOR_CLOSED)
    {
        return true;
    }
    if (!CheckDoorClear(index))
    {
        return false;
    }
    return WalkGroup(index, [](int32_t next) { return CheckDoorClear(next); });
}

void OpenDoor(int32_t index)
{
    CheckDoorIndex(index);
    door_t *door = doors[index];
    if (door->action == DOOR_OPEN)
    {
        // Opening a door that is already open restarts its wait before it closes by itself.
        door->ticcount = 0;
    }
    else
    {
        // A closing door turns round from where it is, since its position is left alone.
        door->action = DOOR_OPENING;
    }
}

void CloseDoor(int32_t index)
{
    CheckDoorIndex(index);
    door_t *door = doors[index];
    if (door->action == DOOR_CLOSED)
    {
        return;
    }
    if (AreaActive(AreaAtTile(door->tilex, door->tiley)))
    {
        door->soundhandle =
            SD_PlayAtSpot(SND_DOORCLOSE, DoorCentre(door->tilex), DoorCentre(door->tiley));
    }
    door->action = DOOR_CLOSING;
    // The tile is blocked at once, before the door has moved, so nothing is let in under it. This
    // overwrites any occupant, which is why callers check CanCloseDoorGroup first.
    actorat[door->tilex][door->tiley] = door;
}

void OpenDoorGroup(int32_t index)
{
    ForEachLinkedDoor(index, OpenDoor);
}

void CloseDoorGroup(int32_t index)
{
    if (CanCloseDoorGroup(index))
    {
        ForEachLinkedDoor(index, CloseDoor);
    }
}

void ToggleDoor(int32_t index)
{
    CheckDoorIndex(index);
    door_t *door = doors[index];
    switch (door->action)
    {
    case DOOR_OPENING:
        SD_HaltSound(door->soundhandle);
        [[fallthrough]];
    case DOOR_OPEN:
        CloseDoorGroup(index);
        break;
    case DOOR_CLOSING:
        SD_HaltSound(door->soundhandle);
        [[fallthrough]];
    // Reached by a closed door, and by a closing one after its sound has been stopped.
    default:
        OpenDoorGroup(index);
        break;
    }
}

void TryDoorWithKeys(int32_t keys, int32_t index, int32_t report)
{
    CheckDoorIndex(index);
    const door_t *door = doors[index];
    // While the gas trap is active, doors on marked tiles refuse every key, as elevator doors
    // always do here.
    bool gasdoor = actorvars != nullptr && actorvars->gasactive != 0 &&
                   MapWord(PLANE_SPRITES, door->tilex, door->tiley) == GASDOORSPRITE;
    if ((door->flags & DOORF_ELEVATOR) != 0 || gasdoor)
    {
        if (report)
        {
            SD_PlayFlat(SND_NOWAY);
        }
        return;
    }
    // Key n is bit n - 1 of the mask: lock 2 needs the bit of value 2. The limit of 31 keeps the
    // shift within the width of the integer.
    if (door->lock == LOCK_NONE || (door->lock <= 31 && (keys & (1 << (door->lock - 1))) != 0))
    {
        ToggleDoor(index);
        return;
    }
    if (!report)
    {
        return;
    }
    static const char *const needs[5] = {
        nullptr,
        "You need the \\EGOLD key",
        "You need the \\FSILVER key",
        "You need the \\8IRON key",
        "You need the \\AMALVANE key",
    };
    // Locks above the last key have no text of their own and get the general message; the
    // comparison also keeps the index inside the table.
    const char *text = door->lock <= LOCK_MALVANE ? needs[door->lock] : nullptr;
    AddMessage(text != nullptr ? text : "This door appears to be locked", 6);
    SD_PlayFlat(SND_NOWAY);
}

void RunDoors()
{
    for (int32_t i = 0; i < doornum; i++)
    {
        door_t *door = doors[i];
        switch (door->action)
        {
        case DOOR_OPEN:
            door->ticcount++;
            // The count is not reset when something stands in the way, so closing is tried again
            // on each following call until the group is clear.
            if (door->ticcount > DOORWAITTICS && (door->flags & DOORF_NOAUTOCLOSE) == 0 &&
                CanCloseDoorGroup(i))
            {
                ForEachLinkedDoor(i, CloseDoor);
            }
            continue;
        case DOOR_OPENING:
            OpeningStep(door);
            break;
        case DOOR_CLOSING:
            ClosingStep(door);
            break;
        default:
            continue;
        }
        // Reached only by doors that moved in this call; resting ones have left through continue.
        SD_RepanAtSpot(door->soundhandle, DoorCentre(door->tilex), DoorCentre(door->tiley));
        SetDoorTexture(door);
    }
}

void SaveDoorBlock(uint8_t **block, int32_t *size)
{
    *size = doornum * DOORRECORDBYTES;
    *block = static_cast<uint8_t *>(SafeMalloc(*size > 0 ? *size : 16));
    for (int32_t i = 0; i < doornum; i++)
    {
        const door_t *door = doors[i];
        uint8_t *out = *block + i * DOORRECORDBYTES;
        // The action takes the place of the two lowest position bits: 0xEFFF is stored as 0xEFFC
        // plus the action. The loss of up to 3 units is far below one step.
        WriteLE32(out, static_cast<uint32_t>((door->position & ~3) | door->action));
        out[4] = door->flags;
        out[5] = door->lock;
        WriteLE16(out + 6, static_cast<uint16_t>(door->ticcount));
        out[8] = static_cast<uint8_t>(door->eindex);
    }
}

// Rebuilds the doors from the map first and then lays the saved state over them by index, so the
// wall plane must still hold its door values when this is called.
void LoadDoorBlock(const uint8_t *block, int32_t size)
{
    PlaceDoors();
    FixDoors();
    int32_t num = size / DOORRECORDBYTES;
    // A differing count means the block belongs to another map, and matching by index would give
    // doors the wrong state.
    if (size < 0 || size % DOORRECORDBYTES != 0 || num != doornum)
    {
        FatalError("Different number of Doors when trying to load a game\ndoornum=%" PRId32
                   " num=%" PRId32,
                   doornum, num);
    }
    for (int32_t i = 0; i < doornum; i++)
    {
        door_t *door = doors[i];
        const uint8_t *in = block + i * DOORRECORDBYTES;
        int32_t word = static_cast<int32_t>(ReadLE32(in));
        int32_t action = word & 3;
        // A freshly placed door is at position 0, so the step takes its first-step branch. The
        // action and position it sets are replaced below.
        if (action != DOOR_CLOSED)
        {
            // Connects the door's areas as its first opening step did.
            OpeningStep(door);
        }
        door->action = action;
        // A corrupt block must not point the texture past the door's frames.
        door->position = word < 0 ? 0 : (word > DOORFULLOPEN ? DOORFULLOPEN : word);
        door->flags = in[4];
        door->lock = in[5];
        door->ticcount = static_cast<int16_t>(ReadLE16(in + 6));
        door->eindex = static_cast<int8_t>(in[8]);
        // The end positions are restored exactly. An open door was stored as 0xFFFC plus its
        // action, which can fall short of the last frame, and a closed one must be at 0 for
        // OpeningStep to connect its areas again.
        if (action == DOOR_OPEN)
        {
            door->position = DOORFULLOPEN;
        }
        else if (action == DOOR_CLOSED)
        {
            door->position = 0;
        }
        // SpawnDoor left the tile alone during the restore, so doors that block their way are
        // registered here.
        if (action == DOOR_CLOSED || action == DOOR_CLOSING)
        {
            actorat[door->tilex][door->tiley] = door;
        }
        SetDoorTexture(door);
    }
}
