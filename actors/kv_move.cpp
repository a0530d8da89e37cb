// Movement and collision of actors.
#include "actors/kv_move.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_actorindex.h"
#include "actors/kv_damage.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "actors/kv_thinks.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_mwall.h"
#include "world/kv_pushwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// Moves actors and settles what they run into. MoveActor limits the momentum, asks TryMoveActor
// about the new place, commits the step, carries riders along and applies friction. TryMoveActor
// runs a table of contact checks, each answering clear, blocked or stop, and these checks also
// act: they hurt, push, open doors, break walls and correct z. CommitActorMove keeps the position,
// tile, occupant grid, area list and actor index in step. Smaller z is higher, and an actor rests
// on a surface when its z is ACTORHEIGHT less than the surface's.
constexpr int32_t ACTORREACH = 0x9000;
// One more than 0xF000, because the tests use a strict less-than.
constexpr int32_t PUSHWALLREACH = 0xF001;
// The last unit of tile 127; one more would index past a 128-tile map.
constexpr int32_t MAPLIMIT = 0x7FFFFF;
constexpr int32_t ENEMYSPEEDCAP = 0x2000;

using movecheckfn_t = int32_t (*)(actor_t *, int32_t, int32_t, int32_t);

// Order matters, since a stop ends the run and the later checks then have no effect on the actor.
// TryMoveActor holds the lengths of both tables as plain numbers, so a new entry needs its count
// changed there.
constexpr movecheckfn_t complete_movement_check[] = {
    CheckActorContacts,      CheckOccupantCells, CheckStaticContacts,
    CheckMaskedWallContacts, CheckDoorContacts,
};
constexpr movecheckfn_t reduced_movement_check[] = {
    CheckOccupantCells,
    CheckMaskedWallContacts,
    CheckDoorContacts,
};

int32_t FineCos(int32_t angle)
{
    return costable[angle & (FINEANGLES - 1)];
}

int32_t FineSin(int32_t angle)
{
    return sintable[angle & (FINEANGLES - 1)];
}

// Classes 0 and 2 to 9, leaving out one in the stagger state. The player is not a walker, which is
// why IsLander adds it.
bool IsWalker(const actor_t *a)
{
    return (a->obclass == 0 || (a->obclass >= 2 && a->obclass <= 9)) &&
           !(a->state != nullptr && a->state->think == TH_Stagger);
}

// A walker, or a player, for the landing of one on the head of another.
bool IsLander(const actor_t *a)
{
    return IsWalker(a) || a->obclass == player;
}

bool InStagger(const actor_t *a)
{
    return a->state != nullptr && a->state->think == TH_Stagger;
}

bool IsDying(const actor_t *a)
{
    return (a->flags & FL_DYING) != 0;
}

bool IsPlatformTile(int32_t tx, int32_t ty)
{
    return IsInsideMap(tx, ty) && IsPlatformCode(MapWord(PLANE_INFO, tx, ty));
}

// The 0 or 1 of a contact that blocks: 0 stops at once unless the mover moves vertically.
int32_t BlockedAnswer(const actor_t *actor)
{
    return actor->momz == 0 ? MOVE_STOP : MOVE_BLOCKED;
}

// Relies on FL_DYING, so it has to come after the Collision call that may start the death.
void ReportPlayerDeath(const actor_t *victim)
{
    if (victim->obclass == player && IsDying(victim))
    {
        ReportBattleEvent(BE_DIED, victim->counter);
    }
}

// Standing on a disk or a platform static whose top is at `top`.
bool StandOn(actor_t *actor, int32_t top, int32_t newz, int32_t *d1)
{
    // w is how far the actor is from its resting height: positive when it is too low. Within 24
    // units either way it is set on top, so one 10 units too low is lifted by 10; beyond that the
    // platform counts as an obstacle.
    const int32_t w = actor->z - top + ACTORHEIGHT;
    if (std::abs(top - newz) > ACTORHEIGHT || w < -24 || w > 24)
    {
        return false;
    }
    actor->z = top - ACTORHEIGHT;
    if (actor->obclass == player)
    {
        playerstate_t *ps = PlayerStateOf(actor);
        if (actor->temp2 == 0)
        {
            // The jump in z is added to the old view offset, so the view can ease to the new
            // height. A nonzero temp2 means a height change is already running and is left alone.
            ps->oldheightoffset = ps->heightoffset + w;
            actor->temp2 = w < 0 ? 10 : 9;
        }
    }
    *d1 = ACTORHEIGHT;
    return true;
}

// Here top is already the actor's own resting z, not the surface, so no ACTORHEIGHT is taken off.
void SetOnTop(actor_t *actor, int32_t top)
{
    actor->z = top;
    actor->momz = 0;
    if (actor->obclass == player)
    {
        playerstate_t *ps = PlayerStateOf(actor);
        if (actor->temp2 == 0)
        {
            ps->oldheightoffset = ps->heightoffset;
        }
    }
}

// A contact that hurts and pushes without blocking.
bool IsRammer(int32_t obclass)
{
    return obclass == wallop || obclass == pillar || obclass == roboguard ||
           obclass == collectorobj || obclass == boulder || obclass == diskobj;
}

// Half the width used to find the tiles, and so the areas, that a body touches. Too small a value
// would miss actors just across an area border.
int32_t ScanHalfSize(const actor_t *actor)
{
    switch (actor->obclass)
    {
    case boulder:
        return 0x6E00;
    case b_darksnake:
        return 0x4090;
    case inerttype:
        return 0x3800;
    default:
        return 0x5800;
    }
}

// The snake passing a hot floor glows, and while it glows it can be hurt.
void SnakeGlow(actor_t *actor)
{
    const bool head = actor->state != nullptr && actor->state->think == TH_SnakeHeadFight;
    const state_t *glow = &states[head ? S_SNAKEHEAD_GLOW : S_SNAKESEGMENT_GLOW];
    // Setting the state only on a change keeps the glow from restarting at each contact, and makes
    // temp3 count glows rather than moves.
    if (actor->state != glow)
    {
        SetActorState(actor, glow);
        actor->temp3++;
    }
}

// A resting spring throws what stands on it up to height 10.
void LaunchFromSpring(actor_t *actor, actor_t *spring)
{
    if (spring->state == nullptr || !(spring->state->condition & 0x04) || spring->temp1 == 3 ||
        levelfloors <= 1 || std::abs(spring->z - actor->z) > 5 || actor->momz != 0)
    {
        return;
    }
    const int32_t rise = actor->z > 10 ? actor->z - 10 : 0;
    // The launch speed is the square root of twice gravity times the rise, the speed that gravity
    // uses up over that height. From z 74 the rise is 64. Upward is negative.
    actor->momz = -FixedSqrtPrecise(2 * FixedMulRound(gravity, rise << 16));
    SD_PlayAtSpot(SND_SPRING, spring->x, spring->y);
    SetActorState(spring, &states[S_SPRING_LAUNCH]);
}

// The dark monk's link is its link part, the snake's the segment behind it, the hovering
// machine's the trap it sets off: they stand on a platform without taking it for their ride.
bool LinkIsItsOwn(const actor_t *actor)
{
    return actor->obclass == b_darkmonk || actor->obclass == b_darksnake ||
           actor->obclass == b_roboboss;
}

// Dravos crushes what he stands on; pillars, wallops, boulders, disks, blades and the other
// rammers push what they run into, as long as they move.
bool HoldsWhatItMeets(const actor_t *other)
{
    if (other->obclass == b_dravos)
    {
        return !IsDying(other);
    }
    return (IsRammer(other->obclass) || other->obclass == blade) &&
           (other->momx != 0 || other->momy != 0);
}

// Squares of distances within a reach pass the 32 bits.
bool ComesNearer(const actor_t *actor, const actor_t *other, int32_t x, int32_t y)
{
    const int64_t dx = actor->x - other->x;
    const int64_t dy = actor->y - other->y;
    const int64_t nx = x - other->x;
    const int64_t ny = y - other->y;
    // A strict comparison: a move that keeps the distance equal is not nearer, so two overlapping
    // actors can slide past each other.
    return nx * nx + ny * ny < dx * dx + dy * dy;
}

// Applies one other actor's contact; returns true when it blocks.
bool ContactActor(actor_t *actor, actor_t *other, int32_t x, int32_t y, int32_t z, int32_t *answer)
{
    int32_t reach = ACTORREACH;
    // Walkers meet blades and firejets from 0xC000 away rather than 0x9000, and even when those
    // are not solid.
    const bool bladereach =
        IsWalker(actor) && (other->obclass == blade || other->obclass == firejet);
    if (bladereach)
    {
        reach += 0x3000;
    }
    if (std::abs(other->x - x) >= reach || std::abs(other->y - y) >= reach)
    {
        return false;
    }
    // Comes before the solid test, so a spring works whether or not it is solid.
    if (other->obclass == spring)
    {
        LaunchFromSpring(actor, other);
    }
    if (!(other->flags & FL_SOLID) && !bladereach)
    {
        return false;
    }
    const int32_t otherz = other->obclass == crushcol ? other->temp2 : other->z;
    // d1 is the height gap now and d2 the gap after the move. Both under ACTORHEIGHT means the
    // bodies overlap sideways; a gap that only closes with this move means one is landing on, or
    // bumping into, the other from below.
    int32_t d1 = std::abs(otherz - actor->z);
    int32_t d2 = std::abs(otherz - z);
    if (other->obclass == diskobj && d2 <= ACTORHEIGHT && !IsDying(actor) &&
        actor->obclass != b_dravos)
    {
        if (StandOn(actor, otherz, z, &d1))
        {
            d2 = ACTORHEIGHT;
        }
    }
    // Two walkers more than 33 units apart in height are treated as stacked: the higher one is put
    // exactly on the lower. Setting both gaps to ACTORHEIGHT skips the blocking branch and leads
    // to the landing below.
    if (actor->obclass < 10 && other->obclass < 10 && IsWalker(actor) && IsWalker(other) &&
        d1 > 33 && d1 < ACTORHEIGHT && d2 < ACTORHEIGHT)
    {
        if (other->z > actor->z)
        {
            actor->z = other->z - ACTORHEIGHT;
        }
        else
        {
            other->z = actor->z - ACTORHEIGHT;
        }
        d1 = d2 = ACTORHEIGHT;
    }
    if (d1 < ACTORHEIGHT && d2 < ACTORHEIGHT)
    {
        // The crusher is never held up by what it meets, so this branch returns false after the
        // harm. A player loses 5 and the view offset grows by 4 up to 30: 28 becomes 30, not 32.
        // Others die at once.
        if (actor->obclass == b_dravos)
        {
            if (other->obclass == player)
            {
                ApplyDamage(other, 5);
                other->link = actor;
                other->temp2 = 4;
                playerstate_t *ps = PlayerStateOf(other);
                ps->heightoffset =
                    static_cast<int16_t>(ps->heightoffset + 4 > 30 ? 30 : ps->heightoffset + 4);
                if (other->hitpoints <= 0)
                {
                    other->flags |= FL_GIBDEATH;
                }
            }
            else
            {
                other->momx = other->momy = other->momz = 0;
                other->hitpoints = 0;
                other->flags |= FL_GIBDEATH;
            }
            Collision(other, actor, 0, 0);
            return false;
        }
        if (actor->obclass == b_darksnake && other->obclass == player)
        {
            ApplyDamage(other, 1);
            Collision(other, actor, 0, 0);
            ReportPlayerDeath(other);
            return false;
        }
        // Must come before the rammer branch, which also takes boulders but only hurts and pushes.
        if (actor->obclass == boulder && other->obclass >= 2 && other->obclass <= 9)
        {
            other->momx = other->momy = other->momz = 0;
            other->hitpoints = 0;
            other->flags |= FL_GIBDEATH;
            Collision(other, actor, 0, 0);
            SD_PlayAtSpot(SND_SQUISH, other->x, other->y);
            return false;
        }
        if (IsRammer(actor->obclass) && other->obclass < 10 && other->obclass != actor->obclass &&
            !IsDying(other))
        {
            // Contact may last for many moves, so the damage falls only on the move where the
            // rammer's ticcount is 0; the push is given each time.
            if (actor->ticcount == 0 && actor->obclass != collectorobj && actor->obclass != diskobj)
            {
                ApplyDamage(other, 5);
            }
            if (other->obclass == player)
            {
                other->flags |= FL_PUSHED;
            }
            // Passes the difference of the momenta: a rammer at 0x1800 meeting a victim at -0x800
            // gives 0x2000.
            Collision(other, actor, actor->momx - other->momx, actor->momy - other->momy);
            ReportPlayerDeath(other);
            return false;
        }
        if (actor->obclass == player && (actor->flags & FL_ELASTO))
        {
            actor->momx = -actor->momx;
            return false;
        }
        // Two already inside each other (one was made or came down on the other) would hold
        // each other for good: a move that takes them no nearer is let through, unless the
        // other is crushing or pushing what it holds.
        if (std::abs(other->x - actor->x) < reach && std::abs(other->y - actor->y) < reach &&
            !ComesNearer(actor, other, x, y) && !HoldsWhatItMeets(other))
        {
            return false;
        }
        // A level move is over at the first obstacle. With vertical momentum the walk goes on, so
        // that the remaining contacts can still offer a landing.
        if (actor->momz == 0)
        {
            *answer = MOVE_STOP;
            return true;
        }
        *answer = MOVE_BLOCKED;
        return true;
    }
    // Reached when the actor was a full height away and the move closes the gap. From above it is
    // set on top and stops falling; from below it is sent down again with twice gravity.
    if (d1 > ACTORHEIGHT - 1 && d2 <= ACTORHEIGHT && !IsDying(actor))
    {
        if (actor->z < otherz)
        {
            actor->z = otherz - ACTORHEIGHT;
            actor->momz = 0;
        }
        else
        {
            actor->momz = 2 * gravity;
        }
        if (actor->obclass < 10 && other->obclass < 10 && IsLander(other) && !IsDying(other) &&
            IsLander(actor))
        {
            ApplyDamage(other, 5);
            if (actor->obclass == player && other->obclass == player &&
                PlayerStateOf(other)->health < 1)
            {
                ScoreBattleKill(KILL_CRUSH, actor->counter, other->counter);
            }
            Collision(other, actor, other->momx, other->momy);
        }
        if ((other->obclass == blade || other->obclass == diskobj) && !LinkIsItsOwn(actor))
        {
            // The link is made in both directions, and CommitActorMove has to undo both when the
            // rider leaves. Only a platform with FL_ARMED sets FL_RIDING, which is what makes
            // MoveActor carry the actor along.
            actor->link = other;
            other->link = actor;
            if (other->flags & FL_ARMED)
            {
                actor->flags |= FL_RIDING;
            }
        }
    }
    return false;
}
} // namespace

// Adds to the present momentum, so on an actor already moving it changes the course rather than
// setting it. SetMomentum3D replaces it instead.
void AddMomentumAtAngle(actor_t *actor, int32_t angle)
{
    actor->momx += FixedMulRound(actor->speed, FineCos(angle));
    actor->momy -= FixedMulRound(actor->speed, FineSin(angle));
}

// The pitch first splits speed into climb and level part, then angle splits the level part into x
// and y. At pitch 0 the level part is the full speed and momz is 0.
void SetMomentum3D(actor_t *actor, int32_t speed, int32_t angle, int32_t yzangle)
{
    actor->momz = -FixedMulRound(speed, FineSin(yzangle));
    const int32_t h = FixedMulRound(speed, FineCos(yzangle));
    actor->momx = FixedMulRound(h, FineCos(angle));
    actor->momy = -FixedMulRound(h, FineSin(angle));
}

// The heading from actor to other; y is subtracted the other way round because map y grows
// downward.
int32_t AngleToTarget(const actor_t *actor, const actor_t *other)
{
    return ApproxAngle(other->x - actor->x, actor->y - other->y);
}

// The push points from b toward a. Heights are shifted by 10 to match map units: with a one tile
// east of b and 64 higher, both legs are 0x10000, so the pitch is 45 degrees and the push is half
// sideways, half up.
void ComputePushMomentum(const actor_t *a, const actor_t *b, int32_t *momx, int32_t *momy,
                         int32_t *momz, int32_t speed)
{
    const int32_t dx = a->x - b->x;
    const int32_t dy = b->y - a->y;
    const int32_t angle = ApproxAngle(dx, dy);
    const int32_t pitch = ApproxAngle(ApproxDistance(dx, dy), (b->z - a->z) << 10);
    *momz = -FixedMulRound(speed, FineSin(pitch));
    const int32_t h = FixedMulRound(speed, FineCos(pitch));
    *momx = FixedMulRound(h, FineCos(angle));
    *momy = -FixedMulRound(h, FineSin(angle));
}

namespace
{
// The widest reach of one actor into another: the walker's extra reach against blades and
// firejets included.
constexpr int32_t MAXCONTACTREACH = ACTORREACH + 0x3000;
// Size of the buffer MeetArea gathers into. A negative count from the gather makes it walk the
// whole area list instead, so no contact is lost.
constexpr int32_t MAXNEARBY = 64;

// One other actor of a list met by a move; false when its contact stops the move at once.
bool MeetActor(actor_t *actor, actor_t *other, int32_t x, int32_t y, int32_t z, int32_t *answer)
{
    if (other == actor)
    {
        return true;
    }
    // Only the snake's head meets others, and never its own segments.
    if ((other->obclass == b_darksnake && other != snakehead) ||
        (actor->obclass == b_darksnake && other->obclass == b_darksnake))
    {
        return true;
    }
    // An actor higher than the jet's origin passes over it.
    if (other->obclass == firejet && actor->z < other->z)
    {
        return true;
    }
    // A blocked answer is noted and the walk goes on, and a later clear contact does not erase it.
    // Only a stop ends the walk.
    int32_t contact = MOVE_CLEAR;
    if (ContactActor(actor, other, x, y, z, &contact))
    {
        if (contact == MOVE_STOP)
        {
            *answer = MOVE_STOP;
            return false;
        }
        *answer = MOVE_BLOCKED;
    }
    return true;
}

bool MeetListFrom(actor_t *actor, actor_t *first, int32_t x, int32_t y, int32_t z, int32_t *answer)
{
    for (actor_t *other = first; other != nullptr; other = other->areanext)
    {
        if (!MeetActor(actor, other, x, y, z, answer))
        {
            return false;
        }
    }
    return true;
}

#ifndef NDEBUG
// Every member of the list within reach must have been gathered: a position written in the
// actor step without ReindexActor would hide an actor from the moves near it.
void CheckGathered(int32_t area, int32_t x, int32_t y, actor_t *const *nearby, int32_t count)
{
    for (const actor_t *other = areahead[area]; other != nullptr; other = other->areanext)
    {
        if (std::abs(other->x - x) >= MAXCONTACTREACH || std::abs(other->y - y) >= MAXCONTACTREACH)
        {
            continue;
        }
        int32_t i = 0;
        while (i < count && nearby[i] != other)
        {
            i++;
        }
        if (i == count)
        {
            FatalError("CheckActorContacts: %s at %d,%d is missing from the actor index",
                       ClassName(other->obclass), other->tilex, other->tiley);
        }
    }
}
#endif

// The walk of one area list. Only actors within reach act on a move, so the index's gather,
// in list order, meets what the whole walk would; once a contact changes the lists or a
// position, the walk goes on along the list itself.
bool MeetArea(actor_t *actor, int32_t area, int32_t x, int32_t y, int32_t z, int32_t *answer)
{
    // Without a live index the area list is the only source that can be relied on, so it is walked
    // in full.
    if (!actorindexlive)
    {
        return MeetListFrom(actor, areahead[area], x, y, z, answer);
    }
    actor_t *nearby[MAXNEARBY];
    const int32_t count = GatherNearbyActors(area, x, y, MAXCONTACTREACH, nearby, MAXNEARBY);
    if (count < 0)
    {
        return MeetListFrom(actor, areahead[area], x, y, z, answer);
    }
#ifndef NDEBUG
    CheckGathered(area, x, y, nearby, count);
#endif
    // A contact can kill, move or relist actors, which makes the gathered array stale. The walk
    // then resumes behind the current actor rather than from the head, so those already met are
    // not hurt or pushed a second time.
    const uint32_t changes = actorindexchanges;
    for (int32_t i = 0; i < count; i++)
    {
        if (!MeetActor(actor, nearby[i], x, y, z, answer))
        {
            return false;
        }
        if (actorindexchanges != changes)
        {
            return MeetListFrom(actor, nearby[i]->areanext, x, y, z, answer);
        }
    }
    return true;
}
} // namespace

int32_t CheckActorContacts(actor_t *actor, int32_t x, int32_t y, int32_t z)
{
    int32_t answer = MOVE_CLEAR;
    // Marks areas already walked. Several tiles under the body often share one area, and walking
    // it again would repeat the damage and pushes of its contacts.
    uint8_t areatried[AREASLOTS] = {};
    const int32_t half = ScanHalfSize(actor);
    auto scanarea = [&](int32_t area) -> bool
    {
        // Area 0 and numbers beyond the table have no list here and count as clear.
        if (area <= 0 || area >= AREASLOTS || areatried[area])
        {
            return true;
        }
        areatried[area] = 1;
        return MeetArea(actor, area, x, y, z, &answer);
    };
    // The actor's own area goes first, so its contacts are met before those across a border.
    if (!scanarea(actor->areanumber))
    {
        return MOVE_STOP;
    }
    // The square under the body chooses the tiles. With half 0x5800, x at 0x5A000 touches only
    // tile 5, while 0x5C000 reaches to 0x61800 and so adds tile 6.
    const int32_t x0 = (x - half) >> 16;
    const int32_t x1 = (x + half) >> 16;
    const int32_t y0 = (y - half) >> 16;
    const int32_t y1 = (y + half) >> 16;
    for (int32_t tx = x0; tx <= x1; tx++)
    {
        for (int32_t ty = y0; ty <= y1; ty++)
        {
            if (!scanarea(AreaAtTile(tx, ty)))
            {
                return MOVE_STOP;
            }
        }
    }
    return answer;
}

// Tests the cells under the body for walls and push walls. Height plays no part, so a wall blocks
// at any z. The method returns at the first wall, which limits wall damage to one dose per call.
int32_t CheckOccupantCells(actor_t *actor, int32_t x, int32_t y, int32_t z)
{
    (void)z;
    int32_t half = 0x4800;
    switch (actor->obclass)
    {
    case player:
        half = 0x5700;
        break;
    case boulder:
        half = 0x5E00;
        break;
    case b_darksnake:
        half = 0x3090;
        break;
    case inerttype:
        half = 0x2800;
        break;
    default:
        break;
    }
    const int32_t x0 = (x - half) >> 16;
    const int32_t x1 = (x + half) >> 16;
    const int32_t y0 = (y - half) >> 16;
    const int32_t y1 = (y + half) >> 16;
    for (int32_t tx = x0; tx <= x1; tx++)
    {
        for (int32_t ty = y0; ty <= y1; ty++)
        {
            if (!IsInsideMap(tx, ty) || actorat[tx][ty] == nullptr)
            {
                continue;
            }
            void *cell = actorat[tx][ty];
            const int32_t kind = OccupantKind(cell);
            if (kind == WHICH_WALL)
            {
                const wallcell_t *wall = static_cast<const wallcell_t *>(cell);
                if (actor->obclass == boulder)
                {
                    // The boulder breaks on the wall but is still blocked by it, as the shared
                    // return below applies to it too.
                    SetActorState(actor, &states[S_BOULDER_CRUMBLE]);
                    SD_PlayAtSpot(SND_BOULDERCRUMBLE, actor->x, actor->y);
                }
                // 0x40: the protection against hurting walls.
                else if (actor->obclass == player && !IsDying(actor) && !(actor->flags & 0x40) &&
                         (wall->flags & WALLCELL_HURTS))
                {
                    ApplyDamage(actor, 5);
                    Collision(actor, cell, 0, 0);
                    SD_PlayAtSpot(SND_WALLBURN, actor->x, actor->y);
                    ReportPlayerDeath(actor);
                }
                // A flying gib sticks to the wall beside its tile, below the ceiling.
                else if (actor->obclass == inerttype && actor->counter == -3 && actor->z >= -27 &&
                         std::abs(tx - actor->tilex) + std::abs(ty - actor->tiley) == 1)
                {
                    StickToWall(actor, tx, ty);
                    // StickToWall has already placed the gib. A stop makes MoveActor return before
                    // CommitActorMove, so the momentum is not added on top of that place.
                    return MOVE_STOP;
                }
                return BlockedAnswer(actor);
            }
            if (kind == WHICH_PUSHWALL)
            {
                const int32_t cx = (tx << 16) + 0x8000;
                const int32_t cy = (ty << 16) + 0x8000;
                // Touching the cell is not enough; the point must also lie within 0xF000 of the
                // cell's centre on both axes. A push wall stops the mover even when it is rising
                // or falling.
                if (std::abs(cx - x) < PUSHWALLREACH && std::abs(cy - y) < PUSHWALLREACH)
                {
                    return MOVE_STOP;
                }
            }
        }
    }
    return MOVE_CLEAR;
}

int32_t CheckStaticContacts(actor_t *actor, int32_t x, int32_t y, int32_t z)
{
    const int32_t half = actor->obclass == player ? 0x14800 : 0x4800;
    int32_t x0 = (x - half) >> 16;
    int32_t x1 = (x + half) >> 16;
    int32_t y0 = (y - half) >> 16;
    int32_t y1 = (y + half) >> 16;
    // Clamped so that staticat can be indexed without a map test in the loop.
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 >= MAPSIZE ? MAPSIZE - 1 : x1;
    y1 = y1 >= MAPSIZE ? MAPSIZE - 1 : y1;
    int32_t answer = MOVE_CLEAR;
    for (int32_t tx = x0; tx <= x1; tx++)
    {
        for (int32_t ty = y0; ty <= y1; ty++)
        {
            static_t *stat = staticat[tx][ty];
            if (stat == nullptr)
            {
                continue;
            }
            const int32_t kind = stat->itemnumber;
            const bool pole = kind == 68 || kind == 70;
            // Poles are kept in although they need not be solid, because they can still make the
            // snake glow; they never block.
            if (!(stat->flags & SF_SOLID) && !pole)
            {
                continue;
            }
            const bool platform = (kind >= 60 && kind <= 62) || kind == 89;
            // Reach grows by kind: 0x4500 for plain ones, 0x8000 for platforms, 0x9500 for kinds
            // 39 and 67, and 0x9500 for poles met by anyone but a player or a staggering actor.
            int32_t reach = 0x4500;
            if (pole && actor->obclass != player && !InStagger(actor))
            {
                reach = 0x9500;
            }
            if (platform)
            {
                reach += 0x3B00;
            }
            if (kind == 39 || kind == 67)
            {
                reach += 0x5000;
            }
            if (std::abs(stat->x - x) >= reach || std::abs(stat->y - y) >= reach)
            {
                continue;
            }
            if (kind == 68 && actor->obclass == b_darksnake && SnakeFights())
            {
                SnakeGlow(actor);
            }
            int32_t d1 = std::abs(stat->z - actor->z);
            int32_t d2 = std::abs(stat->z - z);
            if (platform && !IsDying(actor) && actor->obclass != b_dravos)
            {
                // On success both gaps become ACTORHEIGHT, so the static no longer blocks and the
                // landing branch settles z and momz.
                if (StandOn(actor, stat->z, z, &d1))
                {
                    d2 = ACTORHEIGHT;
                }
            }
            if (pole)
            {
                continue;
            }
            if (d1 < ACTORHEIGHT && d2 < ACTORHEIGHT)
            {
                // A boulder destroys an ordinary solid static by dealing it its full hit points
                // and rolls on; a platform breaks the boulder instead and blocks it.
                if (actor->obclass == boulder && !platform)
                {
                    stat->flags |= 0x1;
                    ApplyDamage(stat, stat->hitpoints);
                    continue;
                }
                if (actor->obclass == boulder)
                {
                    SetActorState(actor, &states[S_BOULDER_CRUMBLE]);
                }
                if (actor->momz == 0)
                {
                    return MOVE_STOP;
                }
                answer = MOVE_BLOCKED;
            }
            else if (d1 > ACTORHEIGHT - 1 && d2 <= ACTORHEIGHT && !IsDying(actor))
            {
                if (actor->z < stat->z)
                {
                    actor->z = stat->z - ACTORHEIGHT;
                    actor->momz = 0;
                }
                else
                {
                    actor->momz = 2 * gravity;
                }
            }
        }
    }
    return answer;
}

// Looks only at the tile under the target point, not at the width of the body. The wall's flags
// choose which heights pass: some rules let an actor over the top, some under, and several also
// correct z or momz, so even a clear answer may change the actor.
int32_t CheckMaskedWallContacts(actor_t *actor, int32_t x, int32_t y, int32_t z)
{
    const int32_t tx = x >> 16;
    const int32_t ty = y >> 16;
    if (!IsInsideMap(tx, ty))
    {
        return MOVE_CLEAR;
    }
    const uint16_t word = tilegrid[tx][ty];
    // Both bits together mark a masked wall; the door bit alone marks a door, which
    // CheckDoorContacts handles.
    if ((word & (TILE_DOOR | TILE_MASKED)) != (TILE_DOOR | TILE_MASKED))
    {
        return MOVE_CLEAR;
    }
    const int32_t index = word & TILE_INDEXMASK;
    if (index >= MAXMASKEDWALLS || maskedwalls[index] == nullptr)
    {
        return MOVE_CLEAR;
    }
    const maskedwall_t *wall = maskedwalls[index];
    const uint16_t f = wall->flags;
    if (actor->obclass == inerttype)
    {
        // Away from the centre line on the wall's axis.
        const int32_t centre = wall->vertical ? (tx << 16) + 0x8000 : (ty << 16) + 0x8000;
        const int32_t from = wall->vertical ? actor->x : actor->y;
        const int32_t to = wall->vertical ? x : y;
        // A gib moving away from the centre line is let go, so one already inside the tile cannot
        // be trapped there. Moving toward the line, it falls under the rules below.
        if (std::abs(to - centre) > std::abs(from - centre))
        {
            return MOVE_CLEAR;
        }
    }
    if (f & 0x02)
    {
        // Breaking through needs both flags, an actor at ground height or lower that is not dying,
        // and a speed above 0x2800. The move then passes, and a player pays 10 points of damage.
        if ((f & 0x01) && (f & 0x08) && actor->z >= groundz && !IsDying(actor) &&
            ApproxDistance(actor->momx, actor->momy) > 0x2800)
        {
            BreakMaskedWall(index);
            if (actor->obclass == player)
            {
                ApplyDamage(actor, 10);
                Collision(actor, maskedwalls[index], 0, 0);
            }
            // Cancels a rise during the passage, so the actor stays within the opening's height.
            if (z < groundz)
            {
                actor->momz = 0;
            }
            return MOVE_CLEAR;
        }
        return BlockedAnswer(actor);
    }
    if (f & 0x20)
    {
        if (actor->obclass == player && (actor->flags & FL_DOGMODE) && actor->z >= groundz)
        {
            return MOVE_CLEAR;
        }
        return BlockedAnswer(actor);
    }
    const int32_t m = levelmaxz;
    const int32_t g = groundz;
    const int32_t cz = actor->z;
    auto ontop = [&](int32_t top) { SetOnTop(actor, top); };
    if ((f & 0x10) && (f & 0x100))
    {
        // Passage over the top only. If levelmaxz were 256, an actor below 184 is blocked, one
        // about to sink to 170 is put back to 160, and one passing at 150 is not touched. The 24
        // units between allow a small step up.
        if (cz > m - 72)
        {
            return MOVE_BLOCKED;
        }
        if (z >= m - 96)
        {
            ontop(m - 96);
        }
        return MOVE_CLEAR;
    }
    if ((f & 0x10) && (f & 0x80))
    {
        // Open above and below with a solid middle. An actor at 19 or higher up crosses the top
        // and is held at -5; one at ground height passes under and may not rise; those between are
        // blocked.
        if (cz > 19 && cz < g)
        {
            return MOVE_BLOCKED;
        }
        if (cz <= 19)
        {
            if (z >= -5)
            {
                ontop(-5);
            }
        }
        else if (z <= g)
        {
            actor->momz = 0;
        }
        return MOVE_CLEAR;
    }
    if (f & 0x10)
    {
        if (cz > 19)
        {
            return MOVE_BLOCKED;
        }
        if (z >= -5)
        {
            ontop(-5);
        }
        return MOVE_CLEAR;
    }
    // Passage below height 64 only. An actor above that line is blocked unless the move brings it
    // under; one already under passes but loses any rise that would carry it back over.
    auto lowrule = [&]() -> int32_t
    {
        if (cz < 64)
        {
            return z <= 64 ? MOVE_BLOCKED : MOVE_CLEAR;
        }
        if (z <= 64)
        {
            actor->momz = 0;
        }
        return MOVE_CLEAR;
    };
    if ((f & 0x100) && (f & 0x80))
    {
        return lowrule();
    }
    // Over the top or through the low gap: the top is tried first, and what does not land there
    // falls to the low rule.
    if (f & 0x100)
    {
        if (cz > m - 72)
        {
            return MOVE_BLOCKED;
        }
        if (z >= m - 96)
        {
            ontop(m - 96);
            return MOVE_CLEAR;
        }
        return lowrule();
    }
    // The remaining walls are open at ground level only: an actor in the air is blocked, and one
    // on the ground cannot rise while passing.
    if (cz < g)
    {
        return MOVE_BLOCKED;
    }
    if (z < g)
    {
        actor->momz = 0;
    }
    return MOVE_CLEAR;
}

int32_t CheckDoorContacts(actor_t *actor, int32_t x, int32_t y, int32_t z)
{
    const int32_t tx = x >> 16;
    const int32_t ty = y >> 16;
    if (!IsInsideMap(tx, ty))
    {
        return MOVE_CLEAR;
    }
    const uint16_t word = tilegrid[tx][ty];
    if ((word & (TILE_DOOR | TILE_MASKED)) != TILE_DOOR)
    {
        return MOVE_CLEAR;
    }
    const int32_t index = word & TILE_INDEXMASK;
    if (index >= MAXDOORS || doors[index] == nullptr)
    {
        return MOVE_CLEAR;
    }
    door_t *door = doors[index];
    // An open door passes only what is at ground height or lower, and takes away a rise on the way
    // through, so an actor above the doorway is not let in.
    if (door->action == DOOR_OPEN && actor->z >= groundz)
    {
        if (z < groundz)
        {
            actor->momz = 0;
        }
        return MOVE_CLEAR;
    }
    if (actor->obclass == inerttype)
    {
        return MOVE_CLEAR;
    }
    // These never open a door by walking into it; for them a closed door is simply an obstacle.
    if (actor->obclass == player || actor->obclass > 15 || InStagger(actor))
    {
        return MOVE_STOP;
    }
    const bool held = (door->flags & DOORF_ELEVATOR) != 0;
    if ((held || door->lock != 0) && actor->obclass != b_corvel)
    {
        // The car is at the other end: the enemy calls it and waits, never opening the door
        // itself; the car's arrival opens it.
        if (held && door->lock == 0)
        {
            actor->waitdoor = static_cast<int16_t>(index);
            UseElevatorDoor(index);
        }
        return MOVE_STOP;
    }
    // Checked before anything is opened, so while the gas is active such a door stays shut for
    // enemies.
    if (actorvars != nullptr && actorvars->gasactive && MapWord(PLANE_SPRITES, tx, ty) == 192)
    {
        return MOVE_STOP;
    }
    // The enemy is stopped even though the door begins to open. waitdoor remembers which one it
    // waits for, and a later move passes once the door's action is DOOR_OPEN.
    actor->waitdoor = static_cast<int16_t>(index);
    OpenDoorGroup(index);
    if (door->eindex >= 0)
    {
        UseElevatorDoor(index);
    }
    return MOVE_STOP;
}

// Answers whether the actor may go to the point; it does not move it there. The checks have side
// effects, so a call can hurt, push, link or change z and momz even when it returns false. Call it
// only for a move that is really meant.
bool TryMoveActor(actor_t *actor, int32_t x, int32_t y, int32_t z)
{
    // Where there is no sky, rising past -30 hits the ceiling: the actor is set just below it, at
    // -28, and its climb ends.
    if (z < -30 && skynum == 0 && actor->obclass != inerttype)
    {
        actor->z = -28;
        actor->momz = 0;
        return false;
    }
    // Has to come before the map lookup below, which needs a tile inside the map.
    if (x < 0 || x > MAPLIMIT || y < 0 || y > MAPLIMIT)
    {
        return false;
    }
    if (actor->obclass != player && MapWord(PLANE_INFO, x >> 16, y >> 16) == 13)
    {
        return false;
    }
    // These three skip the actor and static checks and are stopped only by cells, masked walls and
    // doors.
    const bool reduced =
        actor->obclass == inerttype || actor->obclass == firejet || actor->obclass == blade;
    const movecheckfn_t *checks = reduced ? reduced_movement_check : complete_movement_check;
    const int32_t count = reduced ? 3 : 5;
    bool blocked = false;
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t answer = checks[i](actor, x, y, z);
        if (answer == MOVE_STOP)
        {
            return false;
        }
        if (answer == MOVE_BLOCKED)
        {
            blocked = true;
        }
    }
    // A blocked answer lets the other checks run first, so a falling actor can still land on
    // something, but the move is refused in the end.
    return !blocked;
}

// Adds momx and momy without testing, so the move must have been allowed beforehand. z is the
// caller's concern. Afterwards tile, index, occupant cell and area list agree with the new
// position; code that writes x or y itself has to keep them in agreement too.
void CommitActorMove(actor_t *actor)
{
    if (actor->obclass != player && actor->link != nullptr && (actor->flags & FL_RIDING))
    {
        const actor_t *platform = static_cast<const actor_t *>(actor->link);
        // Past 0x9000 on either axis the rider has left the platform, and the link is cleared on
        // both sides so that neither points at the other.
        if (std::abs(platform->x - actor->x) > ACTORREACH ||
            std::abs(platform->y - actor->y) > ACTORREACH)
        {
            static_cast<actor_t *>(actor->link)->link = nullptr;
            actor->link = nullptr;
            actor->flags &= ~FL_RIDING;
        }
    }
    const int32_t oldtx = actor->tilex;
    const int32_t oldty = actor->tiley;
    actor->x += actor->momx;
    actor->y += actor->momy;
    actor->tilex = static_cast<uint8_t>(actor->x >> 16);
    actor->tiley = static_cast<uint8_t>(actor->y >> 16);
    ReindexActor(actor);
    // Only these have their drawn position set to the new one here; for the rest drawx and drawy
    // are left as they were.
    if (actor->obclass == player || (actor->flags & FL_ELASTOAIR) || InStagger(actor) ||
        actor->obclass == b_dravos || actor->obclass == h_mine)
    {
        actor->drawx = actor->x;
        actor->drawy = actor->y;
    }
    if (actor->obclass == inerttype)
    {
        return;
    }
    // Every segment behind the head, the tail too, goes where the head leads, walls or not.
    if (actor->obclass == b_darksnake && snakehead != nullptr && actor != snakehead)
    {
        const actor_t *head = snakehead;
        // Segments take their area from the head rather than from the tile they are on, since they
        // may lie inside walls.
        if (head->areanumber != actor->areanumber)
        {
            RemoveFromAreaList(actor);
            actor->areanumber = head->areanumber;
            AddToAreaList(actor);
            ReindexActor(actor);
        }
        return;
    }
    if (!(actor->flags & (FL_MAPIFEMPTY | FL_NOTINMAP)) &&
        (oldtx != actor->tilex || oldty != actor->tiley))
    {
        // Cleared only if the cell still names this actor: another may have entered since and
        // overwritten it, and its entry must stay. A static in the new cell is not overwritten.
        if (IsInsideMap(oldtx, oldty) && actorat[oldtx][oldty] == actor)
        {
            actorat[oldtx][oldty] = nullptr;
        }
        if (IsInsideMap(actor->tilex, actor->tiley))
        {
            void *&cell = actorat[actor->tilex][actor->tiley];
            if (cell == nullptr || OccupantKind(cell) != WHICH_STATIC)
            {
                cell = actor;
            }
        }
    }
    const int32_t area = ActorAreaAtTile(actor->tilex, actor->tiley);
    if (area != actor->areanumber)
    {
        // Removal comes first because the list is found by areanumber; changing the number earlier
        // would look for the actor in the wrong list.
        RemoveFromAreaList(actor);
        actor->areanumber = static_cast<uint8_t>(area);
        AddToAreaList(actor);
        ReindexActor(actor);
    }
}

// One move of an actor. Momentum is limited before the test, so the tested point is the one
// CommitActorMove reaches. Riding is handled even when the actor itself stands still, while
// friction applies only to one that was moving.
void MoveActor(actor_t *actor)
{
    if (actor->obclass == strikeguard && !IsDying(actor) && gamestate.difficulty > 1)
    {
        DodgeMissile(actor);
        actor->flags &= ~0x80000000u;
    }
    const bool moving = actor->momx != 0 || actor->momy != 0 || actor->momz != 0;
    if (moving)
    {
        switch (actor->obclass)
        {
        case inerttype:
        case b_darkmonk:
        case b_roboboss:
        case b_darksnake:
        case boulder:
        case collectorobj:
            break;
        case player:
        {
            const int32_t top = PlayerStateOf(actor)->topspeed;
            const int32_t length = ApproxDistance(actor->momx, actor->momy);
            // The player's momentum is scaled as a whole, which keeps its direction: at twice the
            // top speed both parts are halved. Enemies are instead cut on each axis, so 0x3000
            // becomes 0x2000 and the course may bend.
            if (length > top && length > 0)
            {
                // 64-bit: momentum times a top speed passes 31 bits.
                actor->momx = static_cast<int32_t>(int64_t{actor->momx} * top / length);
                actor->momy = static_cast<int32_t>(int64_t{actor->momy} * top / length);
            }
            break;
        }
        default:
            actor->momx = actor->momx > ENEMYSPEEDCAP    ? ENEMYSPEEDCAP
                          : actor->momx < -ENEMYSPEEDCAP ? -ENEMYSPEEDCAP
                                                         : actor->momx;
            actor->momy = actor->momy > ENEMYSPEEDCAP    ? ENEMYSPEEDCAP
                          : actor->momy < -ENEMYSPEEDCAP ? -ENEMYSPEEDCAP
                                                         : actor->momy;
            break;
        }
        // The new height only serves the test; momz is not added to z in this method.
        const int32_t newz = actor->z + (actor->momz >> 16);
        if (actor->obclass != player)
        {
            actor->flags &= ~FL_BLOCKED;
        }
        if (!TryMoveActor(actor, actor->x + actor->momx, actor->y + actor->momy, newz))
        {
            // Others lose their horizontal momentum and keep FL_BLOCKED for their own logic to
            // read. Returning here also skips the commit, the ride and the friction.
            if (actor->obclass != player)
            {
                actor->momx = actor->momy = 0;
                actor->flags |= FL_BLOCKED;
                return;
            }
            if (actor->flags & FL_ELASTO)
            {
                // Bounces by trying the step with y mirrored, then with x mirrored, and flips the
                // part that passed, so the commit below goes exactly where the test allowed. If
                // neither passes, the player stops.
                if (TryMoveActor(actor, actor->x + actor->momx, actor->y - actor->momy, newz))
                {
                    actor->momy = -actor->momy;
                }
                else if (TryMoveActor(actor, actor->x - actor->momx, actor->y + actor->momy, newz))
                {
                    actor->momx = -actor->momx;
                }
                else
                {
                    actor->momx = actor->momy = 0;
                }
            }
            else
            {
                PlayerSlideMove(actor);
            }
        }
        CommitActorMove(actor);
    }
    // The rider takes over the platform's height change first and tests the sideways step at that
    // height. If something is in the way it stays behind, and CommitActorMove breaks the link once
    // the gap is too wide.
    if ((actor->flags & FL_RIDING) && actor->link != nullptr)
    {
        const actor_t *platform = static_cast<const actor_t *>(actor->link);
        actor->z += platform->momz >> 16;
        if ((platform->momx != 0 || platform->momy != 0) &&
            TryMoveActor(actor, actor->x + platform->momx, actor->y + platform->momy, actor->z))
        {
            actor->x += platform->momx;
            actor->y += platform->momy;
            actor->tilex = static_cast<uint8_t>(actor->x >> 16);
            actor->tiley = static_cast<uint8_t>(actor->y >> 16);
            ReindexActor(actor);
        }
    }
    if (!moving)
    {
        return;
    }
    const bool grounded = actor->z == groundz || IsPlatformTile(actor->tilex, actor->tiley) ||
                          FindDiskOnTile(actor->tilex, actor->tiley) != nullptr;
    // Friction needs contact with something: enemies in the air keep their momentum, while a
    // player is slowed there too. FL_ELASTOAIR turns friction off unless the actor is staggering.
    if (!(!(actor->flags & FL_ELASTOAIR) || InStagger(actor)) ||
        !(actor->obclass == player || grounded))
    {
        return;
    }
    // Both parts must be small; a slow x alone is kept while y still moves. Without this cutoff
    // the repeated scaling would leave a long creep.
    if (std::abs(actor->momx) < MINMOMENTUM && std::abs(actor->momy) < MINMOMENTUM)
    {
        actor->momx = actor->momy = 0;
        return;
    }
    // The share of momentum kept per move, in 16.16. At 0x7800 a momentum of 0x2000 drops to
    // 0xF00. A corpse slides at 0xF000 and brakes at 0x6000 once its state leads only to itself.
    int32_t friction = 0xF000;
    if (actor->obclass == player)
    {
        friction = (actor->temp2 == 2 || actor->temp2 == 3) ? PLAYERFRICTION / 16 : PLAYERFRICTION;
    }
    else if (IsDying(actor))
    {
        friction =
            (actor->state != nullptr && NextState(actor->state) == actor->state) ? 0x6000 : 0xF000;
    }
    else
    {
        friction = 0x7800;
    }
    actor->momx = FixedMulRound(actor->momx, friction);
    actor->momy = FixedMulRound(actor->momy, friction);
}

// Tests the tile grid alone, with the player's half width of 0x5700. Tiles outside the map are not
// counted as walls here, unlike in IsPositionClear.
bool IsClearOfWalls(int32_t x, int32_t y)
{
    const int32_t x0 = (x - 0x5700) >> 16;
    const int32_t x1 = (x + 0x5700) >> 16;
    const int32_t y0 = (y - 0x5700) >> 16;
    const int32_t y1 = (y + 0x5700) >> 16;
    for (int32_t tx = x0; tx <= x1; tx++)
    {
        for (int32_t ty = y0; ty <= y1; ty++)
        {
            if (IsInsideMap(tx, ty) && tilegrid[tx][ty] != 0)
            {
                return false;
            }
        }
    }
    return true;
}

// A test without side effects, unlike TryMoveActor. Cells outside the map, non-actor occupants and
// solid statics refuse the place, then the actors of the actor's current area are compared.
// areanumber must therefore already suit the position asked about.
bool IsPositionClear(actor_t *actor, int32_t x, int32_t y)
{
    const int32_t x0 = (x - 0x5800) >> 16;
    const int32_t x1 = (x + 0x5800) >> 16;
    const int32_t y0 = (y - 0x5800) >> 16;
    const int32_t y1 = (y + 0x5800) >> 16;
    for (int32_t tx = x0; tx <= x1; tx++)
    {
        for (int32_t ty = y0; ty <= y1; ty++)
        {
            if (!IsInsideMap(tx, ty))
            {
                return false;
            }
            void *cell = actorat[tx][ty];
            if (cell != nullptr && OccupantKind(cell) != WHICH_ACTOR)
            {
                return false;
            }
            if (staticat[tx][ty] != nullptr && (staticat[tx][ty]->flags & SF_SOLID))
            {
                return false;
            }
        }
    }
    // Without a valid area there is no list to search, so the tiles alone decide.
    if (!IsValidArea(actor->areanumber))
    {
        return true;
    }
    for (const actor_t *other = areahead[actor->areanumber]; other != nullptr;
         other = other->areanext)
    {
        if (other == actor || (other->flags & (FL_MAPIFEMPTY | FL_NOTINMAP)) ||
            other == actor->link || other->link == actor->link)
        {
            continue;
        }
        if (std::abs(other->x - x) < ACTORREACH && std::abs(other->y - y) < ACTORREACH)
        {
            return false;
        }
    }
    return true;
}

namespace
{
// Whether the actor stands ahead of a push wall moving in its direction, beside its path.
bool InFrontOfPushWall(int32_t dir, const actor_t *actor, int32_t x, int32_t y)
{
    // Directions count from 0 for east in steps of 45 degrees, north being smaller y. A diagonal
    // wall accepts an actor ahead on either of its two axes, and being beside the path means
    // within 0xC000 of it.
    const bool beside_x = std::abs(actor->x - x) < 0xC000;
    const bool beside_y = std::abs(actor->y - y) < 0xC000;
    const bool east = actor->x > x && beside_y;
    const bool west = actor->x < x && beside_y;
    const bool north = actor->y < y && beside_x;
    const bool south = actor->y > y && beside_x;
    switch (dir)
    {
    case 0:
        return east;
    case 1:
        return east || north;
    case 2:
        return north;
    case 3:
        return west || north;
    case 4:
        return west;
    case 5:
        return west || south;
    case 6:
        return south;
    case 7:
        return east || south;
    default:
        return false;
    }
}

// The coordinate moved to the wall face, kept inside the tile it was in.
int32_t AlongPath(int32_t from, int32_t slope, int32_t distance)
{
    const int32_t tile = from & ~0xFFFF;
    const int32_t to = from + FixedMulRound(slope, distance);
    // Keeps the result in the starting tile: from 0x5F000 with slope 0x10000 over 0x2000 it would
    // be 0x61000, in tile 6, and is cut to 0x5FFFF.
    return to < tile ? tile : to > tile + 0xFFFF ? tile + 0xFFFF : to;
}
} // namespace

void PushActorsByPushWall(pushwall_t *pushwall)
{
    // Works with the place the wall is about to take, so actors are pushed before it reaches them.
    // If that tile has no area, the wall's own area is searched.
    const int32_t x = pushwall->x + pushwall->momentumx;
    const int32_t y = pushwall->y + pushwall->momentumy;
    int32_t area = AreaAtTile(x >> 16, y >> 16);
    area = area != 0 ? area : pushwall->areanumber;
    if (area <= 0 || area >= AREASLOTS)
    {
        return;
    }
    actor_t *next = nullptr;
    for (actor_t *actor = areahead[area]; actor != nullptr; actor = next)
    {
        // Read before the actor is touched, since a collision or death may change its links.
        next = actor->areanext;
        if (!(actor->flags & FL_SHOOTABLE) || IsDying(actor) || (actor->flags & FL_BOSSPART) ||
            actor->obclass >= b_dravos || std::abs(actor->x - x) >= PUSHWALLREACH ||
            std::abs(actor->y - y) >= PUSHWALLREACH)
        {
            continue;
        }
        if (pushwall->damaging && !(actor->obclass == player && (actor->flags & FL_AV)))
        {
            ApplyDamage(actor, 5);
            Collision(actor, pushwall, 0, 0);
            ReportPlayerDeath(actor);
            if (IsDying(actor))
            {
                return;
            }
        }
        if (actor->obclass == player)
        {
            actor->flags |= FL_PUSHED;
        }
        // An actor beside or behind the wall is not carried along; it is only given a push
        // opposite to its own momentum.
        if (!InFrontOfPushWall(pushwall->dir, actor, x, y))
        {
            Collision(actor, pushwall, -actor->momx, -actor->momy);
            continue;
        }
        // Guards in front of the wall are crushed outright; FL_GIBDEATH is added only from
        // violence level 2 up.
        if (actor->obclass >= lowguard && actor->obclass <= dfiremonk)
        {
            actor->momx = actor->momy = actor->momz = 0;
            actor->hitpoints = 0;
            if (gamestate.violence >= 2)
            {
                actor->flags |= FL_GIBDEATH;
            }
            Collision(actor, pushwall, 0, 0);
            SD_PlayAtSpot(SND_SQUISH, actor->x, actor->y);
            continue;
        }
        // An actor that has no room to move is caught between the wall and something else and
        // loses 30. For a player killed this way, target records the wall.
        if (!TryMoveActor(actor, actor->x + actor->momx, actor->y + actor->momy, actor->z))
        {
            ApplyDamage(actor, 30);
            if (actor->obclass == player && PlayerStateOf(actor)->health < 1)
            {
                actor->target = pushwall;
            }
        }
        // The difference of wall and actor momentum is passed, so an actor already moving with the
        // wall gets no further push.
        Collision(actor, pushwall, pushwall->momentumx - actor->momx,
                  pushwall->momentumy - actor->momy);
        ReportPlayerDeath(actor);
    }
}

// Puts a flying gib on the wall face where its path meets it. The wall tile must differ from the
// gib's on one axis only, which CheckOccupantCells ensures; x is tested first and the other axis
// follows the slope.
void StickToWall(actor_t *actor, int32_t tilex, int32_t tiley)
{
    // The face on the gib's side of the wall, the last unit of the gib's own tile.
    if (tilex != actor->tilex)
    {
        // For a gib in tile 5 the face of a wall in tile 6 is 0x5FFFF, and that of a wall in tile
        // 4 is 0x50000, so the gib's tile stays 5 either way.
        const int32_t face = tilex > actor->tilex ? (tilex << 16) - 1 : (tilex << 16) + 0x10000;
        // A zero momentum on the crossing axis would divide by zero; slope 0 then leaves the other
        // coordinate as it is.
        const int32_t slope = actor->momx != 0 ? FixedDivide(actor->momy, actor->momx) : 0;
        actor->y = AlongPath(actor->y, slope, face - actor->x);
        actor->x = face;
    }
    else
    {
        const int32_t face = tiley > actor->tiley ? (tiley << 16) - 1 : (tiley << 16) + 0x10000;
        const int32_t slope = actor->momy != 0 ? FixedDivide(actor->momx, actor->momy) : 0;
        actor->x = AlongPath(actor->x, slope, face - actor->y);
        actor->y = face;
    }
    actor->tilex = static_cast<uint8_t>(actor->x >> 16);
    actor->tiley = static_cast<uint8_t>(actor->y >> 16);
    ReindexActor(actor);
    const int32_t slide = GameRandomByte();
    // A random byte gives each gib its own value between 0xC000 and 0x2BE00.
    actor->temp2 = slide * 512 + 0xC000;
    // The height is kept with 16 fraction bits, so later changes can be smaller than one height
    // unit.
    actor->temp1 = actor->z << 16;
    actor->shapedelta = 0;
    SetActorState(actor, &states[S_WALLGIB]);
}
