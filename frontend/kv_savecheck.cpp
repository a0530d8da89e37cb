#include "frontend/kv_savecheck.h"

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_states.h"
#include "core/kv_bytes.h"
#include "core/kv_wad.h"
#include "play/kv_playr.h"
#include "view/kv_scale.h"
#include "world/kv_census.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_light.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world/kv_touch.h"

namespace
{
int32_t Records(const sizedblock_t &block, int32_t fixed, int32_t record)
{
    return (block.size - fixed) / record;
}

const uint8_t *Record(const sizedblock_t &block, int32_t fixed, int32_t record, int32_t i)
{
    return block.data + fixed + i * record;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

const char *CheckElevators(const sizedblock_t &block)
{
    for (int32_t i = 0; i < Records(block, 0, ELEVATORRECORDBYTES); i++)
    {
        const uint8_t *p = Record(block, 0, ELEVATORRECORDBYTES, i);
        // The car tiles; the reader refuses the rest of the map no other way.
        if (!IsInsideMap(ReadLES16(p), ReadLES16(p + 2)) ||
            !IsInsideMap(ReadLES16(p + 4), ReadLES16(p + 6)))
        {
            return "an elevator's car stands outside the map";
        }
    }
    return nullptr;
}

const char *CheckPushWalls(const sizedblock_t &block, const levelcensus_t &census)
{
    for (int32_t i = 0; i < Records(block, 0, PWALLRECORDBYTES); i++)
    {
        const uint8_t *p = Record(block, 0, PWALLRECORDBYTES, i);
        int32_t tx = ReadLES32(p + 4) >> 16;
        int32_t ty = ReadLES32(p + 8) >> 16;
        int32_t speed = p[13];
        int32_t state = ReadLES32(p + 14);
        if (!InRange(tx, 1, MAPSIZE - 2) || !InRange(ty, 1, MAPSIZE - 2) || p[12] > PW_ANYDIR ||
            (speed != 2 && speed != 4) || !InRange(state, PW_IDLE, PW_MOVING) ||
            !InRange(ReadLES32(p), 0, PushWallStepTics(state, speed)))
        {
            return "a push wall's record is damaged";
        }
        // A wall moves only over open ground: a wall, a door or a masked wall stays where it is.
        if (census.pushwallground[tx][ty] == GROUND_FIXED)
        {
            return "a push wall stands on a wall, a door or a masked wall";
        }
    }
    return nullptr;
}

const char *CheckSwitches(const sizedblock_t &block, const levelcensus_t &census)
{
    for (int32_t i = 0; i < Records(block, 0, SWITCHRECORDBYTES); i++)
    {
        const uint8_t *p = Record(block, 0, SWITCHRECORDBYTES, i);
        // A switch stands in the occupancy map, where its kind tells what it is.
        if (ReadLES32(p) != WHICH_WALL || p[8] >= MAPSIZE || p[9] >= MAPSIZE)
        {
            return "a switch's record is damaged";
        }
        // Its tile's wall is turned on and off by it.
        if (!census.switchat[p[8]][p[9]])
        {
            return "a switch stands where the level has none";
        }
    }
    return nullptr;
}

// These walls and doors are placed again from the map before their records are read back.
const char *CheckMapCounts(const sizedblock_t blocks[NUMOWNERS], const levelcensus_t &census)
{
    if (Records(blocks[OWNER_DOOR], 0, DOORRECORDBYTES) != census.doors)
    {
        return "its doors are not the level's";
    }
    if (Records(blocks[OWNER_PWALL], 0, PWALLRECORDBYTES) != census.pushwalls)
    {
        return "its push walls are not the level's";
    }
    if (Records(blocks[OWNER_MWALL], 0, 2) != census.maskedwalls)
    {
        return "its masked walls are not the level's";
    }
    return nullptr;
}

bool IsTriggerKind(int32_t kind)
{
    return kind >= STAT_FIRSTTRIGGER && kind <= STAT_LASTTRIGGER;
}

const char *CheckStatics(const sizedblock_t &block, int32_t *triggers)
{
    *triggers = 0;
    // From the archive: before the first level of a run nothing else has looked it up.
    const int32_t shapebase = W_GetNumForName("SHAPSTRT");
    // The drawer takes only the lumps strictly between the two markers.
    const int32_t shapes = W_GetNumForName("SHAPSTOP") - shapebase;
    for (int32_t i = 0; i < Records(block, 0, STATICRECORDBYTES); i++)
    {
        const uint8_t *p = Record(block, 0, STATICRECORDBYTES, i);
        int32_t x = ReadLES32(p);
        int32_t y = ReadLES32(p + 4);
        int32_t shape = ReadLES16(p + 24);
        int32_t kind = StoredStaticKind(p[28]);
        int32_t area = ReadLES16(p + 30);
        int32_t linked = ReadLES32(p + 36);
        uint32_t flags = ReadLE32(p + 12);
        if (x < 0 || y < 0 || !IsInsideMap(x >> 16, y >> 16))
        {
            return "a static stands outside the map";
        }
        if ((kind != STAT_BODY && kind >= NUMSTATICKINDS) || !InRange(area, 1, NUMAREAS - 1))
        {
            return "a static has an unknown kind or area";
        }
        // An animation shows the kind's pictures from its first one on; a body does not move.
        int32_t frames = kind == STAT_BODY ? 0 : statictypes[kind].numframes;
        if ((shape != -1 && !InRange(shape, FIRSTSPRITESHAPE, shapes - 1)) || p[34] > frames)
        {
            return "a static shows a picture its kind does not have";
        }
        // The drawer takes the picture in the form its flags name, from each side it shows.
        int32_t views = (flags & SF_ROTATING) != 0 ? 8 : 1;
        for (int32_t view = 0; shape != -1 && view < views; view++)
        {
            if (shape + view >= shapes ||
                !IsSoundShapeLump(shapebase + shape + view, (flags & SF_TRANSLUCENT) != 0))
            {
                return "a static shows a picture its kind does not have";
            }
        }
        if (kind == STAT_BULLETHOLE && shape != -1 && !InRange(linked, 0, NUMBULLETHOLES - 1))
        {
            return "a bullet hole has no place in the ring";
        }
        *triggers += IsTriggerKind(kind) ? 1 : 0;
    }
    return nullptr;
}

// A move lists an actor under the area of the tile it stands on; the snake's segments take
// their head's, walls or not. A boulder dropper spawns its boulders on its own tile, whose map
// word must name their area.
const char *CheckActorTiles(const sizedblock_t &block, const levelcensus_t &census)
{
    for (int32_t i = 0; i < Records(block, ACTORBLOCKHEADER, ACTORRECORDBYTES); i++)
    {
        const uint8_t *p = Record(block, ACTORBLOCKHEADER, ACTORRECORDBYTES, i);
        int32_t obclass = p[81];
        int32_t tx = ReadLES32(p) >> 16;
        int32_t ty = ReadLES32(p + 4) >> 16;
        const state_t *state = StateAtIndex(ReadLES16(p + 76));
        if (state != nullptr && state->think == TH_BoulderDropper &&
            (!IsInsideMap(tx, ty) || census.ownarea[tx][ty] == 0))
        {
            return "a boulder dropper stands off the floor";
        }
        if (obclass == inerttype || obclass == b_darksnake)
        {
            continue;
        }
        if (!IsInsideMap(tx, ty) || !IsValidArea(census.actorarea[tx][ty]))
        {
            return "an actor stands where the level has no room";
        }
    }
    return nullptr;
}

// Every picture an actor can come to, each side of it, is drawn as a sprite: its delta moves
// them all, and a lump of another form between the markers would end the game when drawn.
const char *CheckActorPictures(const sizedblock_t &block)
{
    const int32_t shapebase = W_GetNumForName("SHAPSTRT");
    const int32_t shapestop = W_GetNumForName("SHAPSTOP");
    for (int32_t i = 0; i < Records(block, ACTORBLOCKHEADER, ACTORRECORDBYTES); i++)
    {
        const uint8_t *p = Record(block, ACTORBLOCKHEADER, ACTORRECORDBYTES, i);
        const state_t *state = StateAtIndex(ReadLES16(p + 76));
        if (state == nullptr || p[81] >= NUMCLASSES)
        {
            continue;
        }
        const int32_t delta = ReadLES16(p + 74);
        const std::vector<bool> reach = ReachedStates(state, p[81]);
        for (int32_t slot = 0; slot < NUMSTATES; slot++)
        {
            const state_t *s = &states[slot];
            if (!reach[slot] || s->shapenum == -1 || s->think == TH_ScreenSplat)
            {
                continue;
            }
            for (int32_t view = 0; view <= ShapeSpread(s, p[81]); view++)
            {
                const int32_t lump = shapebase + s->shapenum + delta + view;
                if (lump <= shapebase || lump >= shapestop || !IsSoundShapeLump(lump, false))
                {
                    return "an actor shows a picture that is no sprite";
                }
            }
        }
    }
    return nullptr;
}

bool IsLight(uint8_t index)
{
    return index == TA_SWITCHABLELIGHTON || index == TA_SWITCHABLELIGHTOFF;
}

bool IsTrap(uint8_t index)
{
    return index == TA_ACTIVATETRAP || index == TA_DEACTIVATETRAP;
}

bool IsDoorAction(uint8_t index)
{
    return index == TA_OPENDOORGROUP || index == TA_CLOSEDOORGROUP;
}

bool IsWallAction(uint8_t index)
{
    return index == TA_ACTIVATEPUSHWALL || index == TA_ACTIVATEMOVEWALL;
}

// The object of an action as the touchplate writer codes it: a static for a light, an actor for
// a trap, else a door or push-wall index. Both actions of a record share it, so each must find
// it of its own kind: a door action given a static's or an actor's code would take it as an
// index.
const char *CheckTouchObject(const uint8_t *p, int32_t doors, int32_t pwalls, int32_t statics,
                             int32_t actors)
{
    const uint8_t kinds[2] = {p[0], p[1]};
    uint32_t object = ReadLE32(p + 4);
    bool isstatic = (object & 0x8000) != 0;
    bool isactor = !isstatic && (object & 0x4000) != 0;
    bool light = false;
    bool trap = false;
    bool indexed = false;
    for (uint8_t kind : kinds)
    {
        if (kind != TA_NONE && kind >= NUMTOUCHACTIONS)
        {
            return "a touchplate action is unknown";
        }
        light = light || IsLight(kind);
        trap = trap || IsTrap(kind);
        indexed = indexed || IsDoorAction(kind) || IsWallAction(kind);
    }
    if (light && !(isstatic && static_cast<int32_t>(object & 0x7FFF) < statics))
    {
        return "a touchplate light names no static";
    }
    if (trap && !(isactor && static_cast<int32_t>(object & 0x3FFF) < actors))
    {
        return "a touchplate trap names no actor";
    }
    // The loader looks the object up by its code whatever the actions: a static or an actor
    // that no action takes may not be there.
    if ((isstatic && !light) || (isactor && !trap))
    {
        return "a touchplate action names an object no action of its takes";
    }
    if (static_cast<int32_t>(light) + static_cast<int32_t>(trap) + static_cast<int32_t>(indexed) >
        1)
    {
        return "a touchplate pairs actions of different objects";
    }
    for (uint8_t kind : kinds)
    {
        if ((IsDoorAction(kind) && object >= static_cast<uint32_t>(doors)) ||
            (IsWallAction(kind) && object >= static_cast<uint32_t>(pwalls)))
        {
            return "a touchplate names a door or wall the level does not have";
        }
    }
    return nullptr;
}

const char *CheckTouchplates(const sizedblock_t &block, int32_t doors, int32_t pwalls,
                             int32_t statics, int32_t actors)
{
    int32_t room = 0;
    for (int32_t plate = 0; plate < MAXTOUCHPLATES; plate++)
    {
        room += block.data[MAXTOUCHPLATES + plate];
    }
    int32_t records = Records(block, TOUCHBLOCKHEADER, TOUCHACTIONBYTES);
    if (records > room)
    {
        return "a touchplate action belongs to no touchplate";
    }
    for (int32_t i = 0; i < records; i++)
    {
        const char *problem = CheckTouchObject(Record(block, TOUCHBLOCKHEADER, TOUCHACTIONBYTES, i),
                                               doors, pwalls, statics, actors);
        if (problem != nullptr)
        {
            return problem;
        }
    }
    return nullptr;
}
} // namespace

const char *CheckWorldBlocks(const sizedblock_t blocks[NUMOWNERS], const levelcensus_t &census)
{
    int32_t triggers = 0;
    const char *problem = CheckMapCounts(blocks, census);
    problem = problem != nullptr ? problem : CheckElevators(blocks[OWNER_ELEVATORS]);
    problem = problem != nullptr ? problem : CheckPushWalls(blocks[OWNER_PWALL], census);
    problem = problem != nullptr ? problem : CheckSwitches(blocks[OWNER_SWITCH], census);
    problem = problem != nullptr ? problem : CheckStatics(blocks[OWNER_STATIC], &triggers);
    problem = problem != nullptr ? problem : CheckActorTiles(blocks[OWNER_ACTOR], census);
    problem = problem != nullptr ? problem : CheckActorPictures(blocks[OWNER_ACTOR]);
    if (problem != nullptr)
    {
        return problem;
    }
    // Clocks, floor plates and switches are numbered from one count.
    if (census.clocks + triggers + Records(blocks[OWNER_SWITCH], 0, SWITCHRECORDBYTES) >
        MAXTOUCHPLATES)
    {
        return "the level has more touchplates than the game keeps";
    }
    return CheckTouchplates(blocks[OWNER_TOUCH], Records(blocks[OWNER_DOOR], 0, DOORRECORDBYTES),
                            Records(blocks[OWNER_PWALL], 0, PWALLRECORDBYTES),
                            Records(blocks[OWNER_STATIC], 0, STATICRECORDBYTES),
                            Records(blocks[OWNER_ACTOR], ACTORBLOCKHEADER, ACTORRECORDBYTES));
}
