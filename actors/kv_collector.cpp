/*
 * Places Eluders and runs their two alternating thinks. T_CollectorWander drifts in random
 * directions until counter runs out; T_CollectorSeekDoor then picks a door of the current area,
 * walks to it, pushes through and returns to wandering. Both begin with CollectorStart, and must
 * return at once when it reports a touch, since the Eluder is then being removed. The thinks share
 * the actor's fields: counter times the switch, temp1 counts down to the next decision, temp2
 * holds the direction through the door, and a zero destx and desty mean no door is chosen.
 */
#include "actors/kv_collector.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_effect.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_mapfile.h"
#include "world/kv_mwall.h"
#include "world/kv_place.h"
#include "world/kv_setup.h"

namespace
{
constexpr uint32_t COLLECTORFLAGS = FL_BRIGHT | FL_SOLID | FL_KEEPMOMENTUM | FL_SHOOTABLE;
constexpr int16_t PLACEDCOUNT = 175;
constexpr int16_t SWITCHCOUNT = 165;
constexpr int32_t COLLECTORSPEED = 0x3000;
constexpr int16_t COLLECTORHITPOINTS = 500;
// Three quarters of a tile, tested on each axis separately, so the reach is a square.
constexpr int32_t TOUCHREACH = 0xC000;
constexpr int32_t TOUCHHEIGHT = 48;
constexpr uint16_t PITINFO = 13;
constexpr int32_t ARRIVEREACH = 0x4000;
// Inclusive, so it is the same quarter tile as ARRIVEREACH, which is compared with a strict
// less-than.
constexpr int32_t GOTOREACH = 0x3FFF;
// 0x5801, so that >= here mirrors the < -0x5800 on the negative side.
constexpr int32_t SIDESTEP = 22529;
constexpr int32_t DOORKEEPCHANCE = 100;

const state_t *WanderState()
{
    return &states[glumfinnmode ? S_COLLECTOR_GLUMWANDER : S_COLLECTOR_WANDER];
}

const state_t *DoorState()
{
    return &states[glumfinnmode ? S_COLLECTOR_GLUMDOOR : S_COLLECTOR_DOOR];
}

// Off the map counts as a pit: the Eluder never steps there either.
bool PitAhead(const actor_t *eluder)
{
    // Looks at the tile the present momentum leads to, so the momentum must be set before the
    // call. A negative position shifts to a negative tile and is caught by the map test.
    int32_t tx = (eluder->x + eluder->momx) >> 16;
    int32_t ty = (eluder->y + eluder->momy) >> 16;
    return !IsInsideMap(tx, ty) || MapWord(PLANE_INFO, tx, ty) == PITINFO;
}

// MoveActor, and whether the Eluder changed place.
bool MoveAndSee(actor_t *eluder)
{
    int32_t x = eluder->x;
    int32_t y = eluder->y;
    MoveActor(eluder);
    return eluder->x != x || eluder->y != y;
}

void SpawnCollector(int32_t tilex, int32_t tiley)
{
    actor_t *eluder = SpawnActorAtTile(tilex, tiley, WanderState(), collectorobj);
    eluder->flags |= COLLECTORFLAGS;
    eluder->hitpoints = COLLECTORHITPOINTS;
    eluder->speed = COLLECTORSPEED;
    eluder->movedir = 2;
    eluder->counter = PLACEDCOUNT;
    int32_t height = PlatformHeight(tilex, tiley);
    // -10 is the answer for a tile without a platform height; the Eluder then starts at z 0.
    eluder->z = height == -10 ? 0 : height;
    // The area number is checked before it is used as an index. In an inactive area the Eluder is
    // not put on the active list here.
    if (eluder->areanumber < AREASLOTS && activeareas[eluder->areanumber])
    {
        eluder->flags |= FL_ACTIVE;
        AddToActiveList(eluder);
    }
}

bool CollectorTouch(actor_t *eluder)
{
    for (int32_t p = 0; p < MAXPLAYERS; p++)
    {
        actor_t *dog = playerobjects[p];
        // Only a player in the scratching state can touch. If several are in reach, the lowest
        // player index gets the credit.
        if (dog == nullptr || dog->state != &states[S_DOG_SCRATCH])
        {
            continue;
        }
        if (std::abs(dog->x - eluder->x) > TOUCHREACH ||
            std::abs(dog->y - eluder->y) > TOUCHREACH || std::abs(dog->z - eluder->z) > TOUCHHEIGHT)
        {
            continue;
        }
        ReportBattleEvent(BE_ELUDER_TOUCHED, dog->counter);
        actor_t *effect = SpawnInertAtPoint(eluder->x, eluder->y, eluder->z);
        if (effect != nullptr)
        {
            SetActorState(effect, &states[S_COLLECTOR_TOUCH]);
        }
        SD_PlayAtSpot(SND_TREASURE, eluder->x, eluder->y);
        SetActorState(eluder, &states[S_REMOVE]);
        return true;
    }
    return false;
}

// The start both thinks share; true when the Eluder was touched and goes.
bool CollectorStart(actor_t *eluder, int32_t chirpevery)
{
    if (CollectorTouch(eluder))
    {
        return true;
    }
    // Off the ground and not over a platform tile, the Eluder loses its sideways momentum. The map
    // test must precede the MapWord lookup.
    if (eluder->z != groundz &&
        !(IsInsideMap(eluder->tilex, eluder->tiley) &&
          IsPlatformCode(MapWord(PLANE_INFO, eluder->tilex, eluder->tiley))))
    {
        eluder->momx = 0;
        eluder->momy = 0;
    }
    if (gamestate.leveltime % chirpevery == 0)
    {
        SD_PlayAtSpot(SND_DEATHMONKDRAIN, eluder->x, eluder->y);
    }
    return false;
}

void ArriveAtDoor(actor_t *eluder, int32_t wait)
{
    // One move of exactly the distance keeps the grid, the area lists and the index in step.
    eluder->momx = eluder->destx - eluder->x;
    // The difference to the destination is the momentum, so a single commit lands exactly on the
    // tile centre.
    eluder->momy = eluder->desty - eluder->y;
    CommitActorMove(eluder);
    eluder->drawx = eluder->x;
    eluder->drawy = eluder->y;
    eluder->momx = 0;
    eluder->momy = 0;
    // temp2 must still hold the way through here; it is cleared only after the push.
    AddMomentumAtAngle(eluder, dirangle8[eluder->temp2 & 7]);
    MoveActor(eluder);
    eluder->temp2 = 0;
    // Wandering keeps this heading until temp1 runs out or the way is blocked, which carries the
    // Eluder on through the door.
    eluder->temp1 = wait;
    SetActorState(eluder, WanderState());
    eluder->destx = 0;
    eluder->desty = 0;
    eluder->counter = SWITCHCOUNT;
}

bool TryDirection(actor_t *eluder, int32_t dir)
{
    // Direction and momentum stay set even when the move fails. CollectorGoToDoor puts the old
    // direction back after its last try.
    eluder->movedir = dir;
    eluder->momx = 0;
    eluder->momy = 0;
    AddMomentumAtAngle(eluder, dirangle8[dir]);
    return MoveAndSee(eluder);
}

void CollectorGoToDoor(actor_t *eluder)
{
    int32_t dx = eluder->destx - eluder->x;
    // y is turned round because map y grows against the angle's sine.
    int32_t dy = eluder->y - eluder->desty;
    if (std::abs(dx) <= GOTOREACH && std::abs(dy) <= GOTOREACH)
    {
        ArriveAtDoor(eluder, 20);
        return;
    }
    eluder->momx = 0;
    eluder->momy = 0;
    AddMomentumAtAngle(eluder, ApproxAngle(dx, dy) & FINEANGLEMASK);
    if (MoveAndSee(eluder))
    {
        return;
    }
    // Offsets within 0x5800 give no direction on that axis.
    int32_t a = dx >= SIDESTEP ? 0 : dx < -0x5800 ? 4 : NODIR8;
    int32_t b = dy >= SIDESTEP ? 2 : dy < -0x5800 ? 6 : NODIR8;
    // The longer axis goes first: dx 0x8000 and dy -0x10000 give 0 and 6, tried as 6, then 0.
    if (std::abs(dx) < std::abs(dy))
    {
        int32_t t = a;
        a = b;
        b = t;
    }
    const int32_t old = eluder->movedir;
    // After the two direct ways come their entries in nextdirs. NODIR8 must not be used as an
    // index.
    const int32_t first[4] = {a, b, a == NODIR8 ? NODIR8 : nextdirs[a][1],
                              b == NODIR8 ? NODIR8 : nextdirs[b][1]};
    for (int32_t dir : first)
    {
        if (dir != NODIR8 && TryDirection(eluder, dir))
        {
            return;
        }
    }
    const int32_t start = old >= 0 && old < NODIR8 ? old : 0;
    // Last resort: go round from one step past the old direction until something moves.
    for (int32_t step = 1; step < NODIR8; step++)
    {
        if (TryDirection(eluder, (start + step) & 7))
        {
            return;
        }
    }
    eluder->movedir = old;
}

// The near side of a door of the Eluder's area, and the way through; false for another door.
bool DoorApproach(const actor_t *eluder, const door_t *door, int32_t *x, int32_t *y,
                  int32_t *through)
{
    const int32_t area = eluder->areanumber;
    const int32_t tx = door->tilex;
    const int32_t ty = door->tiley;
    struct side_t
    {
        int32_t dx, dy, through;
    };
    // Each side pairs its offset from the door with the direction leading back across it: from the
    // tile at x - 1 the way through is 0.
    const side_t vertical[2] = {{-1, 0, 0}, {1, 0, 4}};
    const side_t horizontal[2] = {{0, -1, 6}, {0, 1, 2}};
    const side_t *sides = door->vertical ? vertical : horizontal;
    for (int32_t s = 0; s < 2; s++)
    {
        int32_t nx = tx + sides[s].dx;
        int32_t ny = ty + sides[s].dy;
        // Area 0 never matches. The outputs are written only on success, so the caller must not
        // read them after false.
        if (AreaAtTile(nx, ny) == area && area != 0)
        {
            *x = (nx << 16) + 0x8000;
            *y = (ny << 16) + 0x8000;
            *through = sides[s].through;
            return true;
        }
    }
    return false;
}

void ChooseDoor(actor_t *eluder)
{
    for (int32_t i = 0; i < doornum && i < MAXDOORS; i++)
    {
        const door_t *door = doors[i];
        int32_t x, y, through;
        if (door == nullptr || !DoorApproach(eluder, door, &x, &y, &through))
        {
            continue;
        }
        eluder->destx = x;
        eluder->desty = y;
        eluder->temp2 = through;
        int32_t draw = GameRandomByte();
        // Each fitting door is kept with 100 chances in 256; otherwise the next one overwrites it.
        // The last stays whatever its draw, and with none the destination remains zero.
        if (draw < DOORKEEPCHANCE)
        {
            return;
        }
    }
}
} // namespace

void SpawnCollectorAtRandom()
{
    // Test for no spawn points before the division by their count.
    int32_t count = spawnpointcount < MAXSPAWNPOINTS ? spawnpointcount : MAXSPAWNPOINTS;
    if (count <= 0)
    {
        return;
    }
    int32_t draw = GameRandomByte();
    int32_t start = draw % count;
    for (int32_t k = 0; k < count; k++)
    {
        // Wraps round from a random start: with 5 points and a draw of 13 the order is 3, 4, 0, 1,
        // 2.
        const spawnpoint_t &point = spawnpoints[(start + k) % count];
        if (IsInsideMap(point.tilex, point.tiley) && actorat[point.tilex][point.tiley] == nullptr)
        {
            SpawnCollector(point.tilex, point.tiley);
            return;
        }
    }
    int32_t x = spawnpoints[start].tilex;
    int32_t y = spawnpoints[start].tiley;
    // A full area places none.
    if (FindFreeTileNear(&x, &y))
    {
        SpawnCollector(x, y);
    }
}

void T_CollectorWander(actor_t *eluder)
{
    if (CollectorStart(eluder, 16))
    {
        return;
    }
    if (eluder->counter == 0)
    {
        SetActorState(eluder, DoorState());
        // Zero makes the door think decide on its first call.
        eluder->temp1 = 0;
        eluder->counter = SWITCHCOUNT;
        eluder->destx = 0;
        eluder->desty = 0;
        return;
    }
    // On a level without doors an Eluder wanders for ever.
    if (doornum > 0)
    {
        eluder->counter--;
    }
    if (eluder->temp1 != 0)
    {
        eluder->temp1--;
    }
    else
    {
        int32_t draw = GameRandomByte();
        // The byte times 8 gives a fine angle from 0 to 2040, which the table turns into one of
        // eight directions.
        int32_t c = angletodir8[(draw * 8) & FINEANGLEMASK];
        for (int32_t k = 0; k < 7; k++)
        {
            int32_t d = (c + k) & 7;
            // A fresh push each try: without friction an added one would pile up.
            eluder->momx = 0;
            eluder->momy = 0;
            AddMomentumAtAngle(eluder, dirangle8[d]);
            // The pit test comes first, as the move would already have carried it out.
            if (!PitAhead(eluder) && MoveAndSee(eluder))
            {
                int32_t wait = GameRandomByte();
                // Keeps the new heading for 0 to 63 further calls.
                eluder->temp1 = wait >> 2;
                return;
            }
        }
    }
    if (!PitAhead(eluder) && MoveAndSee(eluder))
    {
        return;
    }
    // Blocked, so a new direction is drawn on the next call.
    eluder->temp1 = 0;
}

void T_CollectorSeekDoor(actor_t *eluder)
{
    if (CollectorStart(eluder, 17))
    {
        return;
    }
    if (eluder->counter == 0)
    {
        SetActorState(eluder, WanderState());
        eluder->counter = SWITCHCOUNT;
        eluder->destx = 0;
        eluder->desty = 0;
        return;
    }
    eluder->counter--;
    if (eluder->temp1 == 0)
    {
        // Set before the calls below because ArriveAtDoor may replace it with its own wait. Five
        // moving calls follow each decision.
        eluder->temp1 = 5;
        // Door destinations are tile centres, so a real one is never zero.
        if (eluder->destx != 0 || eluder->desty != 0)
        {
            CollectorGoToDoor(eluder);
        }
        else
        {
            ChooseDoor(eluder);
        }
        return;
    }
    eluder->temp1--;
    MoveActor(eluder);
    if (std::abs(eluder->x - eluder->destx) < ARRIVEREACH &&
        std::abs(eluder->y - eluder->desty) < ARRIVEREACH)
    {
        ArriveAtDoor(eluder, 35);
    }
    else if (eluder->momx == 0 && eluder->momy == 0)
    {
        // Standing still ends the wait early, and the next call decides again.
        eluder->temp1 = 0;
    }
}
