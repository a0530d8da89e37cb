// Actor records, their lists, the occupancy map and the per-tic step.
#include "actors/kv_actor.h"

#include <cinttypes>

#include "actors/kv_actorindex.h"
#include "actors/kv_boss.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_missile.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "core/kv_zone.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"

#include <cstring>

// Takes actor records from creation to removal and steps them each tic. GetNewActor hands out a
// zeroed record on the all-actors list; its caller gives it a state and joins it to the active and
// area lists. TickActiveActors walks the active list, and ActorTick lets each actor fall, wait at
// a door, think, advance its state and enter its tile in actorat. A null state marks an actor for
// removal: RemoveObj unlinks it, clears pointers to it and recycles the record. ResetActorLists
// has to run before a level's first actor is made.
const char *const classnames[NUMCLASSNAMES] = {
    "inerttype",   "player",     "lowguard",       "highguard",   "overpatrol",
    "strikeguard", "blitzguard", "vexilenforcer",  "deathmonk",   "dfiremonk",
    "roboguard",   "b_corvel",   "b_dravos",       "b_darkmonk",  "b_roboboss",
    "b_darksnake", "patrolgun",  "wallop",         "pillar",      "firejet",
    "blade",       "crushcol",   "boulder",        "spear",       "gasgrate",
    "spring",      "shuriken",   "wallfire",       "net",         "h_mine",
    "grenade",     "fireball",   "dmfball",        "bigshuriken", "missile",
    "ZEKsaucer",   "dm_weapon",  "dm_heatseek",    "dm_spit",     "p_bazooka",
    "p_firebomb",  "p_heatseek", "p_drunkmissile", "p_firewall",  "p_splitmissile",
    "p_kes",       "p_godball",  "collectorobj",
};

void *actorat[MAPSIZE][MAPSIZE];

static actorvars_t actorvarsrecord;
actorvars_t *actorvars = &actorvarsrecord;

actor_t *actorlisthead, *actorlisttail;
actor_t *freeactorhead, *freeactortail;
actor_t *activehead, *activetail;
actor_t *areahead[NUMAREAS], *areatail[NUMAREAS];
actor_t *newactor;
int32_t actorcount;

// The next actor of the running TickActiveActors loop; an unlink from the active list moves it
// on so the loop never reaches a removed record.
static actor_t *ticknext;

// The three large explosions and the small one that replaces them in low-memory mode.
static constexpr int16_t largeexplosions[3] = {S_EXPLOSION, S_MINEEXPLOSION, S_BIGEXPLOSION};

// The table ends at collectorobj, index 47, so diskobj, 48, is answered separately and anything
// else gets a fixed text. Fatal messages can thus print a damaged obclass.
const char *ClassName(int32_t obclass)
{
    if (obclass >= 0 && obclass < NUMCLASSNAMES)
    {
        return classnames[obclass];
    }
    if (obclass == diskobj)
    {
        return "diskobj";
    }
    return "unknown class";
}

actor_t *OccupantActor(void *occupant)
{
    if (occupant == nullptr || OccupantKind(occupant) != WHICH_ACTOR)
    {
        return nullptr;
    }
    return static_cast<actor_t *>(occupant);
}

static bool OnMap(int32_t tilex, int32_t tiley)
{
    return tilex >= 0 && tilex < MAPSIZE && tiley >= 0 && tiley < MAPSIZE;
}

bool IsValidArea(int32_t area)
{
    return area >= 0 && area < NUMAREAS;
}

int32_t RandomSign()
{
    int32_t byte = GameRandomByte();
    return byte >= 128 ? 1 : -1;
}

void SetParticleSpeed(int32_t speed)
{
    actorvars->particlespeed = speed;
}

void ResetParticleSpeed()
{
    actorvars->particlespeed = DEFAULTPARTICLESPEED;
}

static void LinkToAllActors(actor_t *actor)
{
    actor->next = nullptr;
    actor->prev = actorlisttail;
    if (actorlisttail != nullptr)
    {
        actorlisttail->next = actor;
    }
    else
    {
        actorlisthead = actor;
    }
    actorlisttail = actor;
}

// Head and tail move only if they really point at this actor. The free list uses the same next and
// prev, so a record can be on just one of the two lists at a time.
static void UnlinkFromAllActors(actor_t *actor)
{
    if (actor->prev != nullptr)
    {
        actor->prev->next = actor->next;
    }
    else if (actorlisthead == actor)
    {
        actorlisthead = actor->next;
    }
    if (actor->next != nullptr)
    {
        actor->next->prev = actor->prev;
    }
    else if (actorlisttail == actor)
    {
        actorlisttail = actor->prev;
    }
    actor->next = actor->prev = nullptr;
}

// Appends at the tail, the end GetNewActor takes from, so the record freed last is the first
// reused.
void AddToFreeActors(actor_t *actor)
{
    actor->next = nullptr;
    actor->prev = freeactortail;
    if (freeactortail != nullptr)
    {
        freeactortail->next = actor;
    }
    else
    {
        freeactorhead = actor;
    }
    freeactortail = actor;
}

void TakeFromFreeActors(actor_t *actor)
{
    if (actor->prev != nullptr)
    {
        actor->prev->next = actor->next;
    }
    else if (freeactorhead == actor)
    {
        freeactorhead = actor->next;
    }
    if (actor->next != nullptr)
    {
        actor->next->prev = actor->prev;
    }
    else if (freeactortail == actor)
    {
        freeactortail = actor->prev;
    }
    actor->next = actor->prev = nullptr;
}

// Clears reused and fresh records alike, so nothing of a previous actor survives. The caller still
// has to fill in which, left at 0 (WHICH_STATIC), and the state, as ActorTick removes an actor
// without one.
actor_t *GetNewActor()
{
    actor_t *actor = freeactortail;
    if (actor != nullptr)
    {
        TakeFromFreeActors(actor);
    }
    else
    {
        actor = static_cast<actor_t *>(Z_LevelMalloc(sizeof(actor_t), PU_LEVEL, nullptr));
        if (actor == nullptr)
        {
            FatalError("Z_LevelMalloc failed in GetNewActor");
        }
    }
    memset(actor, 0, sizeof(*actor));
    LinkToAllActors(actor);
    // Zero is a valid door index, so "no door" has to be written as -1 after the memset.
    actor->waitdoor = -1;
    actor->voicehandle = -1;
    actorcount++;
    newactor = actor;
    return actor;
}

// Mirrors the swap in SetActorState: in low-memory mode the large explosions are never stored
// there, so the small one is the state to test for.
bool IsExplosionState(const state_t *state)
{
    if (state == nullptr)
    {
        return false;
    }
    if (InLowMemoryMode())
    {
        return state == &states[S_EXPLOSIONSMALL];
    }
    for (int16_t slot : largeexplosions)
    {
        if (state == &states[slot])
        {
            return true;
        }
    }
    return false;
}

void SetActorState(actor_t *actor, const state_t *state)
{
    if (state == nullptr)
    {
        actor->state = nullptr;
        return;
    }
    if (InLowMemoryMode())
    {
        for (int16_t slot : largeexplosions)
        {
            if (state == &states[slot])
            {
                state = &states[S_EXPLOSIONSMALL];
            }
        }
    }
    actor->state = state;
    actor->drawx = actor->x;
    actor->drawy = actor->y;
    // ActorTick changes state only when it finds ticcount at 0, so a state lasts one tic more than
    // the count. A tictime of 6 gives 3, which runs 3, 2, 1, 0 and moves on in the fourth tic.
    actor->ticcount = static_cast<int16_t>(state->tictime >> 1);
    actor->shapenum = state->shapenum + actor->shapedelta;
}

void AddToActiveList(actor_t *actor)
{
    // Already in the list: the head, or linked to a neighbour.
    if (activehead == actor || actor->activeprev != nullptr || actor->activenext != nullptr)
    {
        return;
    }
    actor->activenext = nullptr;
    actor->activeprev = activetail;
    if (activetail != nullptr)
    {
        activetail->activenext = actor;
    }
    else
    {
        activehead = actor;
    }
    activetail = actor;
}

void RemoveFromActiveList(actor_t *actor)
{
    // A sole member has no neighbours, so only the comparison with the head tells it from an actor
    // that is not in the list.
    if (activehead != actor && actor->activeprev == nullptr && actor->activenext == nullptr)
    {
        return;
    }
    // Has to come before the links are cleared below, while activenext still names the successor.
    if (ticknext == actor)
    {
        ticknext = actor->activenext;
    }
    if (actor->activeprev != nullptr)
    {
        actor->activeprev->activenext = actor->activenext;
    }
    else
    {
        activehead = actor->activenext;
    }
    if (actor->activenext != nullptr)
    {
        actor->activenext->activeprev = actor->activeprev;
    }
    else
    {
        activetail = actor->activeprev;
    }
    actor->activenext = actor->activeprev = nullptr;
}

// Joins the list of the actor's current areanumber and the tile index with it. A second call for a
// member does nothing, so its place in the order is kept.
void AddToAreaList(actor_t *actor)
{
    int32_t area = actor->areanumber;
    if (!IsValidArea(area))
    {
        FatalError("\n ob type %s at %d,%d has illegal areanumber of %" PRId32,
                   ClassName(actor->obclass), actor->tilex, actor->tiley, area);
    }
    if (areahead[area] == actor || actor->areaprev != nullptr || actor->areanext != nullptr)
    {
        return;
    }
    actor->areanext = nullptr;
    actor->areaprev = areatail[area];
    if (areatail[area] != nullptr)
    {
        areatail[area]->areanext = actor;
    }
    else
    {
        areahead[area] = actor;
    }
    areatail[area] = actor;
    IndexActor(actor);
}

// Looks in the list of the present areanumber, so the number may change only while the actor is
// unlinked. If the sole member of area 5 were renumbered to 7 first, areahead[7] would not match,
// both links would be null, and it would stay at the head of area 5.
void RemoveFromAreaList(actor_t *actor)
{
    int32_t area = actor->areanumber;
    // AddToAreaList never links an actor under an area outside the table.
    if (!IsValidArea(area))
    {
        return;
    }
    if (areahead[area] != actor && actor->areaprev == nullptr && actor->areanext == nullptr)
    {
        return;
    }
    if (actor->areaprev != nullptr)
    {
        actor->areaprev->areanext = actor->areanext;
    }
    else
    {
        areahead[area] = actor->areanext;
    }
    if (actor->areanext != nullptr)
    {
        actor->areanext->areaprev = actor->areaprev;
    }
    else
    {
        areatail[area] = actor->areaprev;
    }
    actor->areanext = actor->areaprev = nullptr;
    UnindexActor(actor);
}

// Records are reused last-in first-out, so a pointer left at a removed actor would silently
// name whatever actor takes the record next.
static void ForgetRemovedActor(const actor_t *actor)
{
    // RemoveObj has already unlinked the actor, so the walk meets only the others. It covers the
    // full list at each removal, because inactive actors can hold a link or target too.
    for (actor_t *other = actorlisthead; other != nullptr; other = other->next)
    {
        if (other->link == actor)
        {
            other->link = nullptr;
        }
        if (other->target == actor)
        {
            other->target = nullptr;
        }
    }
    if (snakedeatheffect == actor)
    {
        snakedeatheffect = nullptr;
    }
    if (snakehead == actor)
    {
        snakehead = nullptr;
    }
    if (snaketail == actor)
    {
        snaketail = nullptr;
    }
    if (dravosfountain == actor)
    {
        dravosfountain = nullptr;
    }
    if (lastplayermissile == actor)
    {
        lastplayermissile = nullptr;
    }
    if (missilecam == actor)
    {
        missilecam = nullptr;
    }
}

// The caller must not use the record afterwards, except to see that its state is null, which is
// how FallActor reports a removal to ActorTick.
void RemoveObj(actor_t *actor)
{
    if (actor == playerobjects[0])
    {
        FatalError("RemoveObj: Tried to remove the player!");
    }
    actor->state = nullptr;
    RemoveFromActiveList(actor);
    if (actor->obclass != inerttype)
    {
        if (!IsValidArea(actor->areanumber))
        {
            FatalError("tried to remove an instance of %s with invalid areanumber %d",
                       ClassName(actor->obclass), actor->areanumber);
        }
        RemoveFromAreaList(actor);
    }
    UnlinkFromAllActors(actor);
    ForgetRemovedActor(actor);
    // Another occupant may have taken the tile since, so the cell is cleared only if it still
    // holds this actor.
    if (OnMap(actor->tilex, actor->tiley) && actorat[actor->tilex][actor->tiley] == actor)
    {
        actorat[actor->tilex][actor->tiley] = nullptr;
    }
    actor->flags |= FL_NOTINMAP;
    // Not only under its flag: the flag's bit has other meanings, and another player's guide
    // may have cleared it.
    ClearPlayerTargets(actor);
    // Comes last because it reuses next and prev, which the unlinking above still needed.
    AddToFreeActors(actor);
    actorcount--;
}

// Drops the lists without visiting their records, the free list included, so GetNewActor has to
// allocate afresh. An actor made before this call is lost to the lists.
void ResetActorLists()
{
    memset(corpses, 0, sizeof(corpses));
    corpseindex = 0;
    // The statics and actors these name go with the level.
    memset(bulletholes, 0, sizeof(bulletholes));
    for (playerstate_t &ps : playerstates)
    {
        ps.guidedtarget = nullptr;
    }
    missilecam = nullptr;
    actorlisthead = actorlisttail = nullptr;
    freeactorhead = freeactortail = nullptr;
    activehead = activetail = nullptr;
    for (int32_t area = 0; area < NUMAREAS; area++)
    {
        areahead[area] = areatail[area] = nullptr;
    }
    ResetActorIndex();
    spawnpointcount = 0;
    dravosfountain = nullptr;
    dravosmines = 0;
    corvelpad = nullptr;
    snakehead = snaketail = snakedeatheffect = nullptr;
    screensplat = nullptr;
    lastplayermissile = nullptr;
    newactor = nullptr;
    ticknext = nullptr;
    actorcount = 0;
    memset(actorvars, 0, sizeof(*actorvars));
    actorvars->particlegravity = -1;
    actorvars->particlespeed = DEFAULTPARTICLESPEED;
    memset(levelclasscount, 0, sizeof(levelclasscount));
    launchsounds = 1;
    diskspawning = 0;
}

// Depends on the order of obclass_t: lowguard to roboguard are 2 to 10. The player, 1, stays
// outside, which matters because FL_REMOVEONLAND shares its bit with FL_HURT.
static bool FallingClass(int32_t obclass)
{
    return (obclass >= lowguard && obclass <= roboguard) || obclass == b_dravos ||
           obclass == collectorobj;
}

// Heights grow downwards, so z below groundz means still in the air. z is in whole units, while
// momz carries 16 fraction bits.
void FallActor(actor_t *actor)
{
    if (actor->state == nullptr || !FallingClass(actor->obclass) || actor->state->think == TH_Stand)
    {
        return;
    }
    if (actor->momz == 0 && actor->z == groundz)
    {
        return;
    }
    // Taken before gravity is added, so a landing is judged by the speed of this step. From rest,
    // with gravity G, the steps use 0, G, 2G and 3G, so a landing in the fourth tic is the first
    // to exceed 2G and be heard.
    int32_t impact = actor->momz;
    actor->z += actor->momz >> 16;
    actor->momz += gravity;
    if (actor->z < groundz)
    {
        return;
    }
    actor->z = groundz;
    actor->momz = 0;
    if (impact > 2 * gravity)
    {
        if (actor->flags & FL_DYING)
        {
            SD_PlayAtSpot(SND_BODYLAND, actor->x, actor->y);
        }
        else
        {
            SD_PlayAtSpot(SND_PLAYERLAND, actor->x, actor->y);
            // A hard landing hurts without gore.
            int32_t violence = gamestate.violence;
            gamestate.violence = 0;
            StartActorPain(actor);
            gamestate.violence = violence;
        }
    }
    if (actor->flags & FL_REMOVEONLAND)
    {
        RemoveObj(actor);
    }
}

// Holds the actor while the door it waits for is not open; false ends its step.
static bool WaitForDoor(actor_t *actor)
{
    if (actor->waitdoor == -1)
    {
        return true;
    }
    if (actor->obclass > shuriken && actor->obclass != collectorobj)
    {
        FatalError("you got it !!!");
    }
    int32_t door = actor->waitdoor;
    // A door that does not exist can never open, so the wait is dropped instead of holding the
    // actor for good.
    if (door < 0 || door >= MAXDOORS || doors[door] == nullptr)
    {
        actor->waitdoor = -1;
        return true;
    }
    // A door an elevator holds opens only when the car arrives: keep calling it.
    if (doors[door]->flags & DOORF_ELEVATOR)
    {
        UseElevatorDoor(door);
        return false;
    }
    OpenDoorGroup(door);
    // The door is asked to open in each tic of the wait, and waitdoor stays set until its action
    // is DOOR_OPEN.
    if (doors[door]->action != DOOR_OPEN)
    {
        return false;
    }
    actor->waitdoor = -1;
    return true;
}

// The countdown lives in actorvars, so all bosses of a level share one wait until the next ambient
// sound.
static void BossAmbience(actor_t *actor)
{
    int32_t obclass = actor->obclass;
    if (obclass >= b_corvel && obclass <= b_darksnake && obclass != b_darkmonk &&
        (actor->flags & FL_ATTACKMODE) && !(actor->flags & FL_DYING))
    {
        if (actorvars->ambiencecount != 0)
        {
            actorvars->ambiencecount--;
        }
        else
        {
            // Counts down to 0 and acts in the tic after that, so tries are 176 calls apart.
            actorvars->ambiencecount = 175;
            int32_t chance = GameRandomByte();
            if (chance < 160)
            {
                int32_t pick = GameRandomByte();
                // The comparisons add 0, 1 or 2 to the class's first ambient sound: a pick of 200
                // plays the first, 100 the second and 40 the third.
                int32_t sound = ClassSound(obclass, CSND_AMBIENT) + (pick < 160) + (pick < 80);
                SD_PlayAtSpot(sound, actor->x, actor->y);
            }
        }
        if (actorvars->shaketics != 0)
        {
            actorvars->shaketics--;
            actorvars->shakeamount = (actorvars->shaketics >> 1) & 15;
        }
    }
    if (obclass >= b_corvel && obclass <= b_roboboss && actorvars->shaketics != 0)
    {
        actorvars->shaketics--;
        actorvars->shakeamount = actorvars->shaketics & 15;
    }
}

// Several steps can end the tic early. A door wait skips thinking, the state clock and the entry
// in actorat, but the fall has already been done by then.
void ActorTick(actor_t *actor)
{
    // Another actor may have left this one without a state; it goes at once.
    if (actor->state == nullptr)
    {
        RemoveObj(actor);
        return;
    }
    FallActor(actor);
    if (actor->state == nullptr)
    {
        return; // removed on landing: the record is on the free list now
    }
    if (!WaitForDoor(actor))
    {
        return;
    }
    BossAmbience(actor);
    if (actor->obclass == player)
    {
        ApplyPlayerCommand(actor);
    }
    uint8_t think = actor->state->think;
    if (think != TH_NONE && think < NUMTHINKS && thinkfunctions[think] != nullptr)
    {
        thinkfunctions[think](actor);
        // A think function can end its actor by clearing the state; going on would hand a null
        // state to NextState.
        if (actor->state == nullptr)
        {
            RemoveObj(actor);
            return;
        }
    }
    if (actor->ticcount != 0)
    {
        actor->ticcount--;
    }
    else
    {
        const state_t *next = NextState(actor->state);
        if (next == nullptr)
        {
            RemoveObj(actor);
            return;
        }
        SetActorState(actor, next);
    }
    if (actor->flags & FL_NOTINMAP)
    {
        return;
    }
    if (!OnMap(actor->tilex, actor->tiley))
    {
        return;
    }
    void **cell = &actorat[actor->tilex][actor->tiley];
    // With FL_MAPIFEMPTY the actor yields to whatever the cell holds; without it the entry is
    // overwritten.
    if ((actor->flags & FL_MAPIFEMPTY) && *cell != nullptr)
    {
        return;
    }
    *cell = actor;
}

void TickActiveActors()
{
    // Positions may have been written between tics without ReindexActor, so the buckets are
    // corrected before the index goes live.
    SyncActorIndex();
    actorindexlive = actorindexenabled;
    // Actors added during the loop join at the tail and still run in this tic, unless they are
    // added while the last actor runs: its null successor has been taken by then.
    for (actor_t *actor = activehead; actor != nullptr; actor = ticknext)
    {
        ticknext = actor->activenext;
        ActorTick(actor);
    }
    actorindexlive = false;
    ticknext = nullptr;
}
