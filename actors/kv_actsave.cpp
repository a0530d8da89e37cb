#include "actors/kv_actsave.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_boss.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_effect.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_bytes.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_util.h"
#include "core/kv_wad.h"
#include "core/kv_zone.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_cache.h"
#include "world/kv_door.h"
#include "world/kv_static.h"

actor_t **loadedactors = nullptr;
int32_t loadedactorcount = 0;

namespace
{
void Put32(uint8_t *out, int32_t offset, int32_t value)
{
    WriteLE32(out + offset, static_cast<uint32_t>(value));
}

int32_t Get32(const uint8_t *in, int32_t offset)
{
    return ReadLES32(in + offset);
}

// The record's words by their stored offsets; the bytes and padding are handled around them.
void WriteActorVars(const actorvars_t *v, uint8_t *out)
{
    memset(out, 0, ACTORVARSBYTES);
    const int32_t head[] = {
        v->corvelhidden,     v->corvelrising,    v->corvelpadsdone,  v->corvelspotsdone,
        v->corvelpadcount,   v->corvelspotcount, v->corvelspotsleft, v->ambiencecount,
        v->shakeamount,      v->shaketics,       v->corvelplan,      v->corvelsteps,
        v->dravosfire,       v->dravosmine,      v->darkmonkaimstep, v->darkmonkfanstep,
        v->darkmonkfancount, v->robobossheight,  v->flamewallcount,  v->specialmaprow,
        v->mustkillcount,    v->gasactive,       v->gaslevel};
    for (int32_t i = 0; i < 23; i++)
    {
        Put32(out, 4 * i, head[i]);
    }
    out[92] = v->netthrown;
    out[93] = v->weaponnoise;
    for (int32_t i = 0; i < 10; i++)
    {
        Put32(out, 96 + 8 * i, v->corvelpads[i][0]);
        Put32(out, 100 + 8 * i, v->corvelpads[i][1]);
    }
    for (int32_t i = 0; i < 32; i++)
    {
        Put32(out, 176 + 8 * i, v->corvelspots[i][0]);
        Put32(out, 180 + 8 * i, v->corvelspots[i][1]);
    }
    Put32(out, 432, v->triggerlinks[0]);
    Put32(out, 436, v->triggerlinks[1]);
    Put32(out, 440, v->countedweapons);
    Put32(out, 444, v->playerword);
    Put32(out, 448, v->playdeadused);
    out[452] = v->gibflying;
    out[453] = v->gibstoplayer;
    Put32(out, 456, v->particlegravity);
    Put32(out, 460, v->particlespeed);
    out[464] = v->explosionkill;
    out[465] = v->gibburst;
    Put32(out, 468, v->particlecount);
    memcpy(out + 472, v->elevatorstate, sizeof(v->elevatorstate));
}

void ReadActorVars(const uint8_t *in, actorvars_t *v)
{
    memset(v, 0, sizeof(*v));
    int32_t *head[] = {
        &v->corvelhidden,     &v->corvelrising,    &v->corvelpadsdone,  &v->corvelspotsdone,
        &v->corvelpadcount,   &v->corvelspotcount, &v->corvelspotsleft, &v->ambiencecount,
        &v->shakeamount,      &v->shaketics,       &v->corvelplan,      &v->corvelsteps,
        &v->dravosfire,       &v->dravosmine,      &v->darkmonkaimstep, &v->darkmonkfanstep,
        &v->darkmonkfancount, &v->robobossheight,  &v->flamewallcount,  &v->specialmaprow,
        &v->mustkillcount,    &v->gasactive,       &v->gaslevel};
    for (int32_t i = 0; i < 23; i++)
    {
        *head[i] = Get32(in, 4 * i);
    }
    v->netthrown = in[92];
    v->weaponnoise = in[93];
    for (int32_t i = 0; i < 10; i++)
    {
        v->corvelpads[i][0] = Get32(in, 96 + 8 * i);
        v->corvelpads[i][1] = Get32(in, 100 + 8 * i);
    }
    for (int32_t i = 0; i < 32; i++)
    {
        v->corvelspots[i][0] = Get32(in, 176 + 8 * i);
        v->corvelspots[i][1] = Get32(in, 180 + 8 * i);
    }
    v->triggerlinks[0] = Get32(in, 432);
    v->triggerlinks[1] = Get32(in, 436);
    v->countedweapons = Get32(in, 440);
    v->playerword = Get32(in, 444);
    v->playdeadused = Get32(in, 448);
    v->gibflying = in[452];
    v->gibstoplayer = in[453];
    v->particlegravity = Get32(in, 456);
    v->particlespeed = Get32(in, 460);
    v->explosionkill = in[464];
    v->gibburst = in[465];
    v->particlecount = Get32(in, 468);
    memcpy(v->elevatorstate, in + 472, sizeof(v->elevatorstate));
}

// The records a link may name, each with its number, sorted by address: a link is coded only
// when what it points at is still in its list, so a removed actor or a deleted static is
// never dereferenced and is saved as none.
struct numbered_t
{
    uintptr_t address;
    int32_t number;
};

struct linknumbers_t
{
    std::vector<numbered_t> actors;
    std::vector<numbered_t> statics;
};

void SortByAddress(std::vector<numbered_t> *list)
{
    std::sort(list->begin(), list->end(),
              [](const numbered_t &a, const numbered_t &b) { return a.address < b.address; });
}

int32_t FindNumber(const std::vector<numbered_t> &list, const void *record)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(record);
    auto it = std::lower_bound(list.begin(), list.end(), address,
                               [](const numbered_t &a, uintptr_t b) { return a.address < b; });
    return it != list.end() && it->address == address ? it->number : -1;
}

int32_t LinkCode(const linknumbers_t &numbers, const void *record)
{
    if (record == nullptr)
    {
        return LINK_NONE;
    }
    int32_t number = FindNumber(numbers.actors, record);
    if (number >= 0 && number < LINK_STATIC)
    {
        return number;
    }
    number = FindNumber(numbers.statics, record);
    if (number >= 0 && number < LINK_STATIC)
    {
        return number | LINK_STATIC;
    }
    return LINK_NONE;
}

// Statics are numbered by their place in the list, as the STATIC block stores them.
std::vector<static_t *> StaticsByNumber()
{
    std::vector<static_t *> list;
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        list.push_back(stat);
    }
    return list;
}

// A coded link as a static or, through `deferred`, as actor number + 1; anything the code
// does not name is none.
void *DecodeLink(int32_t code, const std::vector<static_t *> &statics, int32_t actors,
                 int32_t *deferred)
{
    *deferred = 0;
    if (code >= 0 && (code & LINK_STATIC) != 0)
    {
        int32_t number = code & ~LINK_STATIC;
        return number < static_cast<int32_t>(statics.size()) ? statics[number] : nullptr;
    }
    if (code >= 0 && code < actors)
    {
        *deferred = code + 1;
    }
    return nullptr;
}

// Doors are numbered up to 149, above what a signed byte holds: the byte is unsigned and its
// top value stands for none.
constexpr uint8_t NOWAITDOOR = 0xFF;
static_assert(MAXDOORS <= NOWAITDOOR);

uint8_t StoredWaitDoor(int32_t door)
{
    return door >= 0 && door < MAXDOORS ? static_cast<uint8_t>(door) : NOWAITDOOR;
}

int32_t WaitDoorOfRecord(uint8_t stored)
{
    return stored == NOWAITDOOR ? -1 : stored;
}

// The angle is stored as an int32 but always lies inside the circle, so the upper half of its
// word is free: it holds the actor's place in the active list, 1 up, 0 for none. The active
// list is the order actors think in, and two of them may race for one shot. A block with no
// places (saved before they were kept) wakes its active actors in list order.
constexpr int32_t ACTIVEPLACEAT = 30;
constexpr int32_t MOSTPLACES = 0xFFFF;

int32_t ActivePlaceOfRecord(const uint8_t *record)
{
    return ReadLE16(record + ACTIVEPLACEAT);
}

// Null when the places are none or each of 1 .. the number of placed actors exactly once.
const char *CheckActivePlaces(const uint8_t *records, int32_t count)
{
    std::vector<uint8_t> taken(count + 1);
    int32_t placed = 0;
    int32_t highest = 0;
    for (int32_t i = 0; i < count; i++)
    {
        int32_t place = ActivePlaceOfRecord(records + i * ACTORRECORDBYTES);
        if (place == 0)
        {
            continue;
        }
        if (place > count || taken[place] != 0)
        {
            return "the order of the awake actors is damaged";
        }
        taken[place] = 1;
        placed++;
        highest = std::max(highest, place);
    }
    return highest == placed ? nullptr : "the order of the awake actors is damaged";
}

// A projectile in flight hums its class's flight sound; the handle is not saved.
void RestartFlightSound(actor_t *actor)
{
    if (actor->state == nullptr || actor->state->think != TH_FlyProjectile)
    {
        return;
    }
    int32_t sound = ClassSound(actor->obclass, CSND_AMBIENT);
    if (sound > 0)
    {
        actor->voicehandle = SD_PlayAtSpot(static_cast<soundid_t>(sound), actor->x, actor->y);
    }
}

bool Within(int32_t value, int32_t bound)
{
    return value >= -bound && value <= bound;
}

// The second and third work words as the classes that use them write them: a position, a
// height, a momentum, a count or an item, none a map's width in 16.16; where a tic adds one to
// another word or multiplies it, what its writer puts there.
const char *CheckActorWorkWords(const uint8_t *p)
{
    constexpr const char *damaged = "an actor's work words are damaged";
    const int32_t temp1 = Get32(p, 52);
    const int32_t temp2 = Get32(p, 56);
    const int32_t temp3 = Get32(p, 60);
    if (!Within(temp2, (MAPSIZE << 16) - 1) || !Within(temp3, (MAPSIZE << 16) - 1))
    {
        return damaged;
    }
    const state_t *state = StateAtIndex(ReadLES16(p + 76));
    const int32_t think = state != nullptr ? int32_t{state->think} : int32_t{TH_NONE};
    // A particle's gravity is added to its rise every tic in the air.
    if (think == TH_Particle && (temp3 < 0 || temp3 > MAXGRAVITY))
    {
        return damaged;
    }
    // A wall gib slides down by a random step a tic until it reaches the floor; one that
    // does not slide stays where it is.
    if (think == TH_WallGibSlide && (temp2 < 0 || temp2 > 0xC000 + 255 * 512))
    {
        return damaged;
    }
    // A thrown part's bounces left, each multiplied into its rise.
    if (think == TH_DarkmonkPartBounce && (temp2 < 0 || temp2 > DARKMONKPARTBOUNCES))
    {
        return damaged;
    }
    // A stopped snake keeps its segments' momentum in the first two words until it goes on.
    if (p[81] == b_darksnake && temp3 == -1 &&
        (!Within(temp1, MAXACTORMOVE) || !Within(temp2, MAXACTORMOVE)))
    {
        return damaged;
    }
    return nullptr;
}

// The words that tics add to: what the game writes, and room for 300 tics of additions.
const char *CheckActorMotion(const uint8_t *p)
{
    if (!Within(Get32(p, 8), MAXACTORHEIGHT))
    {
        return "an actor stands at a height outside every level";
    }
    // Hits and blasts throw players and enemies, whose moves cap what the pushes piled up;
    // everything else moves by its momentum as it stands.
    const bool thrown = p[81] >= player && p[81] <= dfiremonk;
    const int32_t move = thrown ? MAXPUSHEDMOVE : MAXACTORMOVE;
    if (!Within(Get32(p, 40), move) || !Within(Get32(p, 44), move) ||
        !Within(Get32(p, 48), MAXACTORRISE))
    {
        return "an actor has a momentum no class moves with";
    }
    // A player's speed is the length of his momentum.
    if (!Within(Get32(p, 36), 2 * (p[81] == player ? MAXPUSHEDMOVE : MAXACTORMOVE)))
    {
        return "an actor has a speed no class moves with";
    }
    // A destination is a tile, a point of the map or a direction.
    if (!Within(Get32(p, 20), MAPSIZE << 16) || !Within(Get32(p, 24), MAPSIZE << 16))
    {
        return "an actor heads outside the map";
    }
    // A counter, a height or an angle, never near the end of the range.
    if (!Within(Get32(p, 52), INT32_MAX / 2))
    {
        return "an actor's work words are damaged";
    }
    return CheckActorWorkWords(p);
}

// The states the game gives a player and those that follow them: in any other he thinks as an
// enemy or an effect does, and the tic that ends it removes him.
bool IsPlayerStateSlot(int32_t slot)
{
    static bool players[NUMSTATES];
    static bool built = false;
    if (!built)
    {
        constexpr statenum_t entries[] = {
            S_PLAYER_WALK,        S_PLAYER_BULLETHOLD, S_PLAYER_BULLETFIRE, S_PLAYER_MISSILEHOLD,
            S_PLAYER_MISSILEFIRE, S_PLAYER_BATBLAST,   S_PLAYER_TAG,        S_PLAYER_DEATHFALL,
            S_PLAYER_STAND,       S_PLAYER_KNIFE,      S_PLAYER_GIBDEATH,   S_PLAYER_DEADINVISIBLE,
            S_PLAYER_DEADBURNT,   S_PLAYER_DEADGIBBED, S_PLAYER_DEADFALLEN, S_PLAYER_MATERIALISE,
            S_DOG_STAND,          S_DOG_REST,          S_DOG_LICK,          S_DOG_SCRATCH,
            S_DOG_ATTACK,         S_BURNDEATH,         S_DISINTEGRATE};
        for (statenum_t entry : entries)
        {
            for (const state_t *state = &states[entry];
                 state != nullptr && !players[state - states]; state = NextState(state))
            {
                players[state - states] = true;
            }
        }
        built = true;
    }
    return slot >= 0 && slot < NUMSTATES && players[slot];
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// A think that passes its actor on to its next frame without looking for a target.
bool PassesOn(int32_t think)
{
    return think == TH_NONE || think == TH_MoveActor || think == TH_BurstRepeat ||
           think == TH_MoveOnly || think == TH_RollEnd;
}

// A state of an attack or a roll whose frames run on to a shot without a think that looks for
// a target.
bool LeadsToShot(const state_t *state)
{
    std::vector<bool> seen(NUMSTATES);
    for (; state != nullptr && !seen[state - states]; state = NextState(state))
    {
        seen[state - states] = true;
        if (state->think == TH_Shoot)
        {
            return true;
        }
        if (!PassesOn(state->think))
        {
            return false;
        }
    }
    return false;
}

// The frames of the dark monk's body: their thinks take its link and target for its two
// parts, which they turn and move, and in its death throw and remove.
constexpr statenum_t DARKMONKBODYSTATES[] = {
    S_DARKMONK_STAND,     S_DARKMONK_CHASE, S_DARKMONK_AIM,   S_DARKMONK_MISSILES,
    S_DARKMONK_FIREBALLS, S_DARKMONK_RAM,   S_DARKMONK_DEATH, S_DARKMONK_DYING};

bool IsDarkmonkBody(const uint8_t *record)
{
    const int32_t slot = ReadLES16(record + 76);
    return record[81] == b_darkmonk &&
           std::find(std::begin(DARKMONKBODYSTATES), std::end(DARKMONKBODYSTATES), slot) !=
               std::end(DARKMONKBODYSTATES);
}

// Each word of a body names none or a dark monk out of the body's frames, a part no other word
// names. A number the block has no actor for loads as none and is let be.
const char *CheckDarkmonkParts(const uint8_t *records, int32_t count)
{
    std::vector<uint8_t> named(count);
    for (int32_t i = 0; i < count; i++)
    {
        const uint8_t *p = records + i * ACTORRECORDBYTES;
        if (!IsDarkmonkBody(p))
        {
            continue;
        }
        for (int32_t offset : {64, 68})
        {
            const int32_t code = Get32(p, offset);
            const bool isstatic = code >= 0 && (code & LINK_STATIC) != 0;
            if (code < 0 || (code >= count && !isstatic))
            {
                continue;
            }
            const char *notpart = "a dark monk's link or target is not one of its own parts";
            if (isstatic)
            {
                return notpart;
            }
            const uint8_t *part = records + code * ACTORRECORDBYTES;
            if (part[81] != b_darkmonk || IsDarkmonkBody(part) || named[code] != 0)
            {
                return notpart;
            }
            named[code] = 1;
        }
    }
    return nullptr;
}

// The states of a chain from `state` on, added to `reach`.
void AddChain(const state_t *state, std::vector<bool> *reach)
{
    for (; state != nullptr && !(*reach)[state - states]; state = NextState(state))
    {
        (*reach)[state - states] = true;
    }
}

// The frames an enemy's code sets it in beside its class's table; the game sets no other actor
// in them.
struct ownedchains_t
{
    int32_t obclass;
    int16_t first, last; // the class's own block of slots
    statenum_t entries[9];
};

constexpr ownedchains_t OWNEDCHAINS[] = {
    {lowguard, 0, 26, {S_LOWGUARD_HIDDEN, S_LOWGUARD_RISE}},
    {highguard, 27, 49, {}},
    {strikeguard, 50, 86, {S_STRIKEGUARD_WAIT, S_STRIKEGUARD_ROLLLEFT, S_STRIKEGUARD_ROLLRIGHT}},
    {blitzguard,
     87,
     135,
     {S_BLITZGUARD_RISE, S_BLITZGUARD_THEFT, S_BLITZGUARD_BEG, S_BLITZGUARD_BEGLOOP,
      S_BLITZGUARD_BEGDIE, S_BLITZGUARD_FAKEDEAD, S_BLITZGUARD_COLLAPSE, S_BLITZGUARD_GROUNDDIE,
      S_BLITZGUARD_GROUNDLIE}},
    {vexilenforcer, 136, 184, {S_VEXIL_GRENADE}},
    {roboguard, 185, 209, {S_ROBOGUARD_TURNTOFIRE, S_ROBOGUARD_TURNTOPATH, S_ROBOGUARD_WAIT}},
    {overpatrol, 638, 669, {S_OVERPATROL_NET}},
    {deathmonk, 670, 693, {S_DEATHMONK_DRAIN, S_DEATHMONK_DRAINEND}},
    {dfiremonk, 694, 731, {}},
    {wallop, 732, 738, {S_WALLOP_TURNTOFIRE, S_WALLOP_TURNTOPATH, S_WALLOP_WAIT}},
    {b_darkmonk,
     1019,
     1060,
     {S_DARKMONK_STAND, S_DARKMONK_AIM, S_DARKMONK_MISSILES, S_DARKMONK_FIREBALLS, S_DARKMONK_RAM,
      S_DARKMONK_DEATH, S_DARKMONK_DYING}},
    {patrolgun, 1192, 1206, {S_FOURWAYGUN_LOOK, S_FOURWAYGUN_FIRE, S_FOURWAYGUN_DIE}},
};

// The states a class's table and code can put it in, its own: from its start states and its
// own frames, inside its block of slots, as far as the chains run.
const std::vector<bool> &OwnedStates(int32_t obclass)
{
    static std::vector<bool> owned[NUMCLASSES];
    static bool built = false;
    if (!built)
    {
        for (const ownedchains_t &c : OWNEDCHAINS)
        {
            std::vector<bool> reach(NUMSTATES);
            for (int32_t kind = 0; kind < NUMSTATEKINDS; kind++)
            {
                AddChain(ClassState(kind, c.obclass), &reach);
            }
            for (statenum_t entry : c.entries)
            {
                AddChain(entry != 0 ? &states[entry] : nullptr, &reach);
            }
            owned[c.obclass].assign(NUMSTATES, false);
            for (int32_t slot = c.first; slot <= c.last; slot++)
            {
                owned[c.obclass][slot] = reach[slot];
            }
        }
        built = true;
    }
    return owned[obclass];
}

// The lowest and the highest picture of every state an actor can come to, with the most the
// view adds to each. False when none is drawn.
bool ReachedShapes(const state_t *state, int32_t obclass, int32_t *low, int32_t *high)
{
    const std::vector<bool> reach = ReachedStates(state, obclass);
    bool drawn = false;
    for (int32_t slot = 0; slot < NUMSTATES; slot++)
    {
        const state_t *s = &states[slot];
        if (!reach[slot] || s->shapenum == -1 || s->think == TH_ScreenSplat)
        {
            continue;
        }
        *low = drawn ? std::min(*low, int32_t{s->shapenum}) : s->shapenum;
        *high = std::max(drawn ? *high : 0, s->shapenum + ShapeSpread(s, obclass));
        drawn = true;
    }
    return drawn;
}

// The pad Corvel walks to is the pad static on his destination, which is a tile, not a point.
void RestoreCorvelPad()
{
    corvelpad = nullptr;
    if (actorvars->corvelplan != 3)
    {
        return;
    }
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass != b_corvel)
        {
            continue;
        }
        for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
        {
            if (stat->itemnumber == STAT_BOSSPAD && stat->tilex == a->destx &&
                stat->tiley == a->desty)
            {
                corvelpad = stat;
                return;
            }
        }
        return;
    }
}
} // namespace

int32_t GetIndexForState(const state_t *state)
{
    if (state == nullptr)
    {
        return -1;
    }
    if (state < states || state >= states + NUMSTATES)
    {
        FatalError("Cannot find the state in 'GetIndexForState', state->shapenum = %d\n",
                   state->shapenum);
    }
    return static_cast<int32_t>(state - states);
}

const state_t *StateAtIndex(int32_t slot)
{
    return slot >= 0 && slot < NUMSTATES ? &states[slot] : nullptr;
}

// The most the view adds to a state's shape for the side it shows (16 views, or a disk's
// height band) must still land inside the sprite range.
int32_t ShapeSpread(const state_t *state, int32_t obclass)
{
    int32_t spread = state->rotate == 16 ? 15 : (state->rotate != 0 ? 7 : 0);
    if (obclass == diskobj)
    {
        spread += 4;
    }
    else if (obclass == pillar)
    {
        spread += 1;
    }
    return spread;
}

std::vector<bool> ReachedStates(const state_t *state, int32_t obclass)
{
    std::vector<bool> reach(NUMSTATES);
    AddChain(state, &reach);
    const std::vector<bool> &owned = OwnedStates(obclass);
    for (int32_t slot = 0; slot < NUMSTATES && !owned.empty(); slot++)
    {
        reach[slot] = reach[slot] || owned[slot];
    }
    return reach;
}

int32_t OwnerOfState(int32_t slot)
{
    for (const ownedchains_t &c : OWNEDCHAINS)
    {
        const std::vector<bool> &owned = OwnedStates(c.obclass);
        if (slot >= 0 && slot < NUMSTATES && owned[slot])
        {
            return c.obclass;
        }
    }
    return -1;
}

std::vector<ownedblock_t> OwnedStateBlocks()
{
    std::vector<ownedblock_t> blocks;
    for (const ownedchains_t &c : OWNEDCHAINS)
    {
        ownedblock_t block = {c.obclass, c.first, c.last, {}};
        for (statenum_t entry : c.entries)
        {
            if (entry != 0)
            {
                block.entries.push_back(entry);
            }
        }
        blocks.push_back(block);
    }
    return blocks;
}

static_t *GetStaticForIndex(int32_t number)
{
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        if (stat->statindex == number)
        {
            return stat;
        }
    }
    FatalError("Cannot find the static in 'GetStaticForIndex', statindex %" PRId32 "\n", number);
}

void SaveActorBlock(uint8_t **block, int32_t *size)
{
    linknumbers_t numbers;
    int32_t count = 0;
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        a->actornumber = static_cast<uint16_t>(count);
        numbers.actors.push_back({reinterpret_cast<uintptr_t>(a), count});
        count++;
    }
    int32_t number = 0;
    for (static_t *stat = staticlisthead; stat != nullptr; stat = stat->statnext)
    {
        numbers.statics.push_back({reinterpret_cast<uintptr_t>(stat), number++});
    }
    SortByAddress(&numbers.actors);
    SortByAddress(&numbers.statics);

    *size = ACTORBLOCKHEADER + ACTORRECORDBYTES * count;
    uint8_t *out = static_cast<uint8_t *>(SafeMalloc(*size));
    memset(out, 0, *size);
    WriteActorVars(actorvars, out);
    Put32(out, ACTORVARSBYTES, numplayers);
    Put32(out, ACTORVARSBYTES + 4, consoleplayer);
    std::vector<int32_t> places(count);
    int32_t place = 0;
    for (const actor_t *a = activehead; a != nullptr; a = a->activenext)
    {
        places[a->actornumber] = ++place;
    }
    if (place > MOSTPLACES)
    {
        // Too many to number: the list order, as a block without places loads.
        std::fill(places.begin(), places.end(), 0);
    }
    uint8_t *p = out + ACTORBLOCKHEADER;
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next, p += ACTORRECORDBYTES)
    {
        const int32_t words[] = {a->x,
                                 a->y,
                                 a->z,
                                 static_cast<int32_t>(a->flags),
                                 a->hitpoints,
                                 a->destx,
                                 a->desty,
                                 a->angle,
                                 a->yzangle,
                                 a->speed,
                                 a->momx,
                                 a->momy,
                                 a->momz,
                                 a->temp1,
                                 a->temp2,
                                 a->temp3,
                                 LinkCode(numbers, a->link),
                                 LinkCode(numbers, a->target)};
        for (int32_t i = 0; i < 18; i++)
        {
            Put32(p, 4 * i, words[i]);
        }
        WriteLE16(p + ACTIVEPLACEAT, static_cast<uint16_t>(places[a->actornumber]));
        WriteLE16(p + 72, static_cast<uint16_t>(a->ticcount));
        WriteLE16(p + 74, static_cast<uint16_t>(a->shapedelta));
        WriteLE16(p + 76, static_cast<uint16_t>(GetIndexForState(a->state)));
        WriteLE16(p + 78, static_cast<uint16_t>(a->counter));
        p[80] = a->areanumber;
        p[81] = static_cast<uint8_t>(a->obclass);
        p[82] = StoredWaitDoor(a->waitdoor);
        p[83] = static_cast<uint8_t>(a->movedir);
    }
    *block = out;
}

const char *CheckActorBlock(const uint8_t *block, int32_t size, int32_t players, int32_t doors)
{
    if (block == nullptr || size < ACTORBLOCKHEADER ||
        (size - ACTORBLOCKHEADER) % ACTORRECORDBYTES != 0)
    {
        return "the actor block has a bad size";
    }
    int32_t count = (size - ACTORBLOCKHEADER) / ACTORRECORDBYTES;
    // Shapes are drawn as lumps between the two markers, exclusive.
    const int32_t shapes = W_GetNumForName("SHAPSTOP") - W_GetNumForName("SHAPSTRT");
    // New particles fall by it: the world's gravity, halved by some deaths, or none set.
    const int32_t gravity = Get32(block, 456);
    if (gravity < -1 || gravity > MAXGRAVITY)
    {
        return "the particles' gravity is no gravity the game has";
    }
    int32_t saved = Get32(block, ACTORVARSBYTES);
    int32_t console = Get32(block, ACTORVARSBYTES + 4);
    if (saved != players || saved < 1 || saved > MAXPLAYERS)
    {
        return "the game was saved with another number of players";
    }
    if (console < 0 || console >= saved || count < saved)
    {
        return "the players are missing from the actor block";
    }
    for (int32_t i = 0; i < count; i++)
    {
        const uint8_t *p = block + ACTORBLOCKHEADER + i * ACTORRECORDBYTES;
        int32_t x = Get32(p, 0);
        int32_t y = Get32(p, 4);
        int32_t slot = ReadLES16(p + 76);
        int32_t obclass = p[81];
        int32_t waitdoor = WaitDoorOfRecord(p[82]);
        if (x < 0 || y < 0 || (x >> 16) >= MAPSIZE || (y >> 16) >= MAPSIZE)
        {
            return "an actor stands outside the map";
        }
        if (slot < -1 || slot >= NUMSTATES)
        {
            return "an actor is in a state the game does not have";
        }
        // An effect takes whatever its spawn tile's map word gives and is listed in no area.
        if (obclass >= NUMCLASSES || (obclass != inerttype && p[80] >= NUMAREAS))
        {
            return "an actor has an unknown class or area";
        }
        if (waitdoor < -1 || waitdoor >= doors)
        {
            return "an actor waits for a door the level does not have";
        }
        // The view looks its facing up in the sine table as it stands.
        int32_t angle = ReadLE16(p + 28);
        if (angle >= FINEANGLES)
        {
            return "an actor faces an angle outside the circle";
        }
        const state_t *state = StateAtIndex(slot);
        // The marker lump itself is never drawn; the screen splat is not drawn as a sprite. The
        // delta stays with the actor through every state it comes to.
        const int32_t delta = ReadLES16(p + 74);
        int32_t low = 0;
        int32_t high = 0;
        if (state != nullptr && ReachedShapes(state, obclass, &low, &high) &&
            (low + delta <= 0 || high + delta >= shapes))
        {
            return "an actor shows a shape the game does not have";
        }
        // The player records lead the list, each with its player number.
        if (i < saved && (obclass != player || ReadLES16(p + 78) != i))
        {
            return "the actor block does not begin with the players";
        }
        // A player always runs a state: the tic removes an actor without one.
        if (i < saved && state == nullptr)
        {
            return "a player has no state";
        }
        if (i < saved && !IsPlayerStateSlot(slot))
        {
            return "a player is in a state no player takes";
        }
        // The gun forgets its target before it looks about again.
        if (state != nullptr && state->think == TH_FourWayGunLook && Get32(p, 68) != LINK_NONE)
        {
            return "a four-way gun looks about with a target";
        }
        // An attack is begun at a target and its shot is taken at it.
        if (LeadsToShot(state) && !InRange(Get32(p, 68), 0, count - 1))
        {
            return "an actor about to shoot has no target";
        }
        // The code that puts an enemy in its own frames puts no other actor there.
        const int32_t owner = OwnerOfState(slot);
        if (owner != -1 && owner != obclass)
        {
            return "an actor is in a state of another class";
        }
        const char *motion = CheckActorMotion(p);
        if (motion != nullptr)
        {
            return motion;
        }
    }
    const char *parts = CheckDarkmonkParts(block + ACTORBLOCKHEADER, count);
    if (parts != nullptr)
    {
        return parts;
    }
    return CheckActivePlaces(block + ACTORBLOCKHEADER, count);
}

void LoadActorBlock(const uint8_t *block, int32_t size)
{
    const char *problem = CheckActorBlock(block, size, numplayers, doornum);
    if (problem != nullptr)
    {
        FatalError("LoadActorBlock: %s\n", problem);
    }
    ResetActorLists();
    ReadActorVars(block, actorvars);
    numplayers = Get32(block, ACTORVARSBYTES);
    int32_t console = Get32(block, ACTORVARSBYTES + 4);
    int32_t count = (size - ACTORBLOCKHEADER) / ACTORRECORDBYTES;

    if (loadedactors != nullptr)
    {
        SafeFree(loadedactors);
    }
    loadedactors = static_cast<actor_t **>(
        SafeMalloc(static_cast<int32_t>(sizeof(actor_t *)) * (count > 0 ? count : 1)));
    loadedactorcount = count;
    std::vector<int32_t> deferredlinks(count), deferredtargets(count);
    std::vector<static_t *> statics = StaticsByNumber();
    localplayer = nullptr;
    memset(playerobjects, 0, sizeof(playerobjects));

    std::vector<actor_t *> byplace(count + 1);
    bool placed = false;
    const uint8_t *p = block + ACTORBLOCKHEADER;
    for (int32_t i = 0; i < count; i++, p += ACTORRECORDBYTES)
    {
        actor_t *a = GetNewActor();
        loadedactors[i] = a;
        if (i < numplayers)
        {
            playerobjects[i] = a;
            if (i == console)
            {
                localplayer = a;
            }
        }
        a->x = a->drawx = Get32(p, 0);
        a->y = a->drawy = Get32(p, 4);
        a->z = Get32(p, 8);
        a->tilex = static_cast<uint8_t>(a->x >> 16);
        a->tiley = static_cast<uint8_t>(a->y >> 16);
        a->flags = ReadLE32(p + 12);
        a->hitpoints = static_cast<int16_t>(Get32(p, 16));
        a->destx = Get32(p, 20);
        a->desty = Get32(p, 24);
        a->angle = static_cast<int16_t>(ReadLE16(p + 28));
        a->yzangle = static_cast<int16_t>(Get32(p, 32));
        a->speed = Get32(p, 36);
        a->momx = Get32(p, 40);
        a->momy = Get32(p, 44);
        a->momz = Get32(p, 48);
        a->temp1 = Get32(p, 52);
        a->temp2 = Get32(p, 56);
        a->temp3 = Get32(p, 60);
        a->link = DecodeLink(Get32(p, 64), statics, count, &deferredlinks[i]);
        a->target = DecodeLink(Get32(p, 68), statics, count, &deferredtargets[i]);
        a->ticcount = ReadLES16(p + 72);
        a->shapedelta = ReadLES16(p + 74);
        a->state = StateAtIndex(ReadLES16(p + 76));
        a->counter = ReadLES16(p + 78);
        a->areanumber = p[80];
        a->obclass = p[81];
        a->waitdoor = static_cast<int16_t>(WaitDoorOfRecord(p[82]));
        a->movedir = static_cast<int8_t>(p[83]);
        a->which = WHICH_ACTOR;
        a->shapenum = a->state != nullptr ? a->state->shapenum + a->shapedelta : -1;
        if (a->state != nullptr && a->state->think == TH_GibFountain)
        {
            dravosfountain = a;
        }
        if (a->state != nullptr && a->state->think == TH_ScreenSplat)
        {
            screensplat = a;
        }
        byplace[ActivePlaceOfRecord(p)] = a;
        placed = placed || ActivePlaceOfRecord(p) != 0;
        if (a->obclass != inerttype)
        {
            AddToAreaList(a);
        }
        // As the tic step enters it: an actor kept out of occupied cells waits for an empty one.
        void **cell = &actorat[a->tilex][a->tiley];
        if (!(a->flags & FL_NOTINMAP) && !((a->flags & FL_MAPIFEMPTY) && *cell != nullptr))
        {
            *cell = a;
        }
        CacheActorClass(a->obclass, -1);
    }

    // Places, when kept, are the whole list: an actor the saved game had not woken stays out.
    for (int32_t i = 0; i < count; i++)
    {
        actor_t *a = placed ? byplace[i + 1] : loadedactors[i];
        if (a != nullptr && (placed || (a->flags & FL_ACTIVE) != 0))
        {
            AddToActiveList(a);
        }
    }

    for (int32_t i = 0; i < count; i++)
    {
        if (deferredlinks[i] != 0)
        {
            loadedactors[i]->link = loadedactors[deferredlinks[i] - 1];
        }
        if (deferredtargets[i] != 0)
        {
            loadedactors[i]->target = loadedactors[deferredtargets[i] - 1];
        }
        RestartFlightSound(loadedactors[i]);
    }

    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass != b_darksnake)
        {
            continue;
        }
        if (snakehead == nullptr)
        {
            snakehead = a;
        }
        if (a->link == nullptr)
        {
            snaketail = a;
        }
    }
    if (snakehead != nullptr)
    {
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->state == &states[S_BLASTGENERATOR])
            {
                snakedeatheffect = a;
            }
        }
    }
    RestoreCorvelPad();
}
