// The bosses b_corvel and b_dravos. Corvel works through his plans: the summoning pads, then
// the hiding spots (sinking there, rising at another), then the chase. Dravos walks, turns in
// place, fires from both sides, charges or lays mines when hurt, and spins apart when he dies.
#include "actors/kv_boss.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_actorindex.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_missile.h"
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
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// The fountain T_DravosDeath spawns for the last laps, null while there is none. RemoveFountain
// takes it away and clears this.
actor_t *dravosfountain = nullptr;
// The pad chosen by CorvelChoosePad. Read it through LivePad, which checks that it still stands.
static_t *corvelpad = nullptr;
// Mines laid so far in the current volley. It must outlive a call, since DravosMines lays one mine
// per call and the count picks the angle of the next; the third mine sets it back to 0.
int32_t dravosmines = 0;

namespace
{
// The loops below index the arrays in actorvars by these two counts, so the asserts stop the build
// if a size changes on one side alone.
constexpr int32_t NUMCORVELPADS = 10;
constexpr int32_t NUMCORVELSPOTS = 32;
static_assert(sizeof(actorvars_t::corvelpads) / sizeof(actorvars_t::corvelpads[0]) ==
              NUMCORVELPADS);
static_assert(sizeof(actorvars_t::corvelspots) / sizeof(actorvars_t::corvelspots[0]) ==
              NUMCORVELSPOTS);

// Corvel's plans, kept in `corvelplan`.
enum corvelplan_t : int32_t
{
    PLAN_NONE,
    PLAN_SINK,        // walk to the spot and sink
    PLAN_THROUGHDOOR, // walk through a door and on, then sink
    PLAN_PAD,         // walk to a summoning pad
    PLAN_CHASE,       // chase the player
};
// What the spot choice asks of CorvelMove.
constexpr int32_t SPOT_STOP = -1;
// No spot is left to use: CorvelMove sets corvelspotsdone and he chases from then on.
constexpr int32_t SPOT_NONE = 0;
// The nearest spot is out of sight, so CorvelMove looks for a door with CorvelSeekDoor.
constexpr int32_t SPOT_DOOR = 1;
// The destination is already the spot itself and CorvelMove just steps towards it.
constexpr int32_t SPOT_SEEN = 2;

// Shared by CorvelStep, which stops steering along an axis at this distance, and AtPad, which
// accepts the same distance. With a smaller reach in AtPad he could line up and still not summon.
constexpr int32_t PADREACH = 0x4FFF;
constexpr int32_t DOORSTEPS = 4;
// Tile distances from the player between which a hiding spot is a good place to rise.
constexpr int32_t RISEFAR = 81;
constexpr int32_t RISENEAR = 36;
constexpr int32_t RISEWAITBASE = 17;
constexpr int32_t RISEWAITRANGE = 35;
// Above the highest value of a random byte, so a roll against it succeeds whatever comes up.
constexpr int32_t SUREATTACK = 300;
// Divided by the tile span to the player: a span of 2 gives 200 chances in 256, a span of 4 gives
// 100.
constexpr int32_t CORVELATTACK = 400;
// Divided by the tile span: at 9 tiles the chance is 266, above any byte roll, at 10 it is 240 and
// at 24 it is 100.
constexpr int32_t DRAVOSVOLLEY = 2400;

constexpr int32_t SQUASHREACH = 0x9000;
constexpr int32_t SQUASHHEIGHT = 10;
constexpr int32_t SQUASHDAMAGE = 30;
constexpr int32_t SQUASHDROP = 18;
constexpr int32_t AXISLEAD = 0x5800;
// A fixed-point share, 0x6000 / 0x10000 = 0.375, shifted right by the difficulty: at difficulty 1
// he keeps 0.1875 of his momentum.
constexpr int32_t MOMENTUMKEPT = 0x6000;
constexpr int32_t MISSILESPEED = 0x4000;
constexpr int32_t MISSILEOFFSET = 0x8000;
constexpr int32_t CANNONOFFSET = 0x4000;
constexpr int32_t VOLLEYCHECKREACH = 0x4000;
constexpr int32_t MINESPEED = 0x2000;
constexpr int32_t MINEOFFSET = 0xA000;
constexpr int16_t MINEFUSE = 140;
constexpr int32_t MINESPREAD = 56;
constexpr int32_t MINESPERVOLLEY = 3;
constexpr int16_t MINEWAIT = 5;
constexpr int32_t DEATHBLASTS = 25;
constexpr int32_t DEATHBURST = 120;
constexpr int32_t DEATHBURSTSPEED = 0x4000;
constexpr int16_t DEATHPAUSE = 70;
// Laps at full speed once the fountain and the blasts have started.
constexpr int32_t FASTLAPS = 7;

// The volley's fourth frame fires the left cannon; the ninth, the right.
constexpr int32_t S_DRAVOS_LEFTCANNON = S_DRAVOS_VOLLEY - 3;
// The largest coordinate whose tile number is still on the map; one more would shift to tile
// MAPSIZE.
constexpr int32_t MAPLIMIT = (MAPSIZE << 16) - 1;

// Bosses exist only outside battle games: every node fights the same player 0.
actor_t *ThePlayer()
{
    return playerobjects[0];
}

bool IsDying(const actor_t *actor)
{
    return (actor->flags & FL_DYING) != 0;
}

bool HasMomentum(const actor_t *actor)
{
    return actor->momx != 0 || actor->momy != 0;
}

void StopMomentum(actor_t *actor)
{
    actor->momx = 0;
    actor->momy = 0;
}

void Enter(actor_t *actor, int32_t slot)
{
    SetActorState(actor, &states[slot]);
}

int32_t DirAngle(int32_t dir)
{
    // A direction outside the table reads the NODIR8 entry instead of memory beyond it.
    return dirangle8[dir < 0 || dir > NODIR8 ? NODIR8 : dir];
}

int32_t TileDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    return ApproxDistance(bx - ax, by - ay);
}

// The larger of the tile differences on x and y.
int32_t TileSpan(const actor_t *a, const actor_t *b)
{
    const int32_t dx = std::abs(b->tilex - a->tilex);
    const int32_t dy = std::abs(b->tiley - a->tiley);
    return dx > dy ? dx : dy;
}

// The tics an actor needs to cross a tile.
int16_t CrossTics(const actor_t *actor)
{
    // A tile is 0x10000 wide: a speed of 0x2000 gives 8 tics. A speed of 0 gives 1 instead of a
    // division by zero.
    return static_cast<int16_t>(actor->speed > 0 ? 0x10000 / actor->speed : 1);
}

bool IsOpenTile(int32_t tilex, int32_t tiley)
{
    if (!IsInsideMap(tilex, tiley))
    {
        return false;
    }
    // A door tile counts as open whether or not the door is shut; the caller has to get through
    // it.
    const uint16_t word = tilegrid[tilex][tiley];
    return word == 0 || (word & TILE_DOOR) != 0;
}

// A stand-in actor at a point, for sight lines that start or end where nobody stands.
actor_t PointActor(int32_t x, int32_t y, int32_t z)
{
    // Fields not set here are zero, so the point carries no flags, class or state. It is a local
    // copy that stands in no list and on no map tile.
    actor_t point{};
    point.which = WHICH_ACTOR;
    point.x = x;
    point.y = y;
    point.z = z;
    point.tilex = static_cast<uint8_t>(x >> 16);
    point.tiley = static_cast<uint8_t>(y >> 16);
    return point;
}

// The player in the line of fire from a point `reach` from the actor along `angle`; a point off
// the map or inside a wall sees nothing.
bool ClearFromPoint(const actor_t *actor, const actor_t *pl, int32_t angle, int32_t reach)
{
    angle &= FINEANGLEMASK;
    const int32_t x = actor->x + FixedMulRound(reach, costable[angle]);
    // Map y grows downwards while angles turn the other way, hence the minus.
    const int32_t y = actor->y - FixedMulRound(reach, sintable[angle]);
    // The range is tested before the shift, so that IsOpenTile gets a tile number that is on the
    // map.
    if (x < 0 || x > MAPLIMIT || y < 0 || y > MAPLIMIT || !IsOpenTile(x >> 16, y >> 16))
    {
        return false;
    }
    actor_t point = PointActor(x, y, actor->z);
    // Statics in the line block a shot only inside its cone, taken along the line itself.
    point.angle = static_cast<int16_t>(AngleToTarget(&point, pl) & FINEANGLEMASK);
    return HasLineOfSight(&point, pl, SIGHT_SHOT);
}

// Puts an actor on a point it did not walk to, keeping its tile, cell and area in step.
void PlaceActorAt(actor_t *actor, int32_t x, int32_t y)
{
    // Another actor may hold the tile by now; the entry is cleared just when it is this actor's
    // own.
    if (IsInsideMap(actor->tilex, actor->tiley) && actorat[actor->tilex][actor->tiley] == actor)
    {
        actorat[actor->tilex][actor->tiley] = nullptr;
    }
    actor->x = actor->drawx = x;
    actor->y = actor->drawy = y;
    actor->tilex = static_cast<uint8_t>(x >> 16);
    actor->tiley = static_cast<uint8_t>(y >> 16);
    // Called once the new coordinates and tile are in place, so the index is built from where he
    // now stands.
    ReindexActor(actor);
    const int32_t area = AreaAtTile(actor->tilex, actor->tiley);
    // A tile without a valid area, such as a door's may be, leaves him in the area he came from.
    // Otherwise he leaves the old list while areanumber still names it, and joins the new one
    // after the change.
    if (IsValidArea(area) && area != actor->areanumber)
    {
        RemoveFromAreaList(actor);
        actor->areanumber = static_cast<uint8_t>(area);
        AddToAreaList(actor);
    }
}

// An invisible effect on the actor's tile at its height, thinking from now on.
actor_t *SpawnEffectAt(const actor_t *actor, int32_t slot)
{
    actor_t *effect = SpawnActorAtTile(actor->tilex, actor->tiley, &states[slot], inerttype);
    effect->z = actor->z;
    // The flag and the list go together: the effect is marked active and then put on the active
    // list.
    effect->flags |= FL_NOTINMAP | FL_ACTIVE;
    AddToActiveList(effect);
    return effect;
}

// ---------------------------------------------------------------------------------------------
// Corvel

bool HasDestination(const actor_t *actor)
{
    // The pair 0, 0 stands for no destination, so tile 0, 0 cannot be one. For Corvel destx and
    // desty are tile numbers; Dravos keeps map coordinates in the same fields.
    return actor->destx != 0 || actor->desty != 0;
}

bool IsEmptyPair(const int32_t *pair)
{
    // The same convention as for destinations: a used or unset entry is 0, 0.
    return pair[0] == 0 && pair[1] == 0;
}

// The pad standing on the tile of this pair, null for an empty pair, a tile off the map, or a tile
// that holds nothing or some other static.
static_t *PadStatic(const int32_t *pad)
{
    if (IsEmptyPair(pad) || !IsInsideMap(pad[0], pad[1]))
    {
        return nullptr;
    }
    static_t *stat = staticat[pad[0]][pad[1]];
    return stat != nullptr && stat->itemnumber == STAT_BOSSPAD ? stat : nullptr;
}

// The pad he walks to while it still stands on its tile: a destroyed pad fades out and its
// record goes back to be reused, so the pointer alone proves nothing.
static_t *LivePad()
{
    if (corvelpad == nullptr)
    {
        return nullptr;
    }
    // The stored pointer is compared and not followed, so a record that has gone back costs
    // nothing: it is returned when one of the listed tiles still holds a pad at that very address.
    for (const auto &pad : actorvars->corvelpads)
    {
        if (PadStatic(pad) == corvelpad)
        {
            return corvelpad;
        }
    }
    return nullptr;
}

// The nearest pad that still stands becomes the destination.
bool CorvelChoosePad(actor_t *actor)
{
    int32_t best = -1;
    int32_t bestdistance = 0;
    for (int32_t i = 0; i < NUMCORVELPADS; i++)
    {
        const int32_t *pad = actorvars->corvelpads[i];
        // A pair left behind by a pad that is gone would hold him at an empty tile for good.
        if (PadStatic(pad) == nullptr)
        {
            continue;
        }
        const int32_t d = TileDistance(actor->tilex, actor->tiley, pad[0], pad[1]);
        // With equal distances the earlier pad in the array stays chosen.
        if (best < 0 || d < bestdistance)
        {
            best = i;
            bestdistance = d;
        }
    }
    if (best < 0)
    {
        return false;
    }
    const int32_t *pad = actorvars->corvelpads[best];
    actor->destx = pad[0];
    actor->desty = pad[1];
    // The tile and the pointer are set together: CorvelStep and AtPad go by the pad, and the
    // destination is its tile.
    corvelpad = PadStatic(pad);
    actorvars->corvelplan = PLAN_PAD;
    return true;
}

// Takes a spot out of use. One that is already empty returns early, so corvelspotsleft drops once
// per spot even when two pillars lie on the same tile.
void EmptySpot(int32_t index)
{
    int32_t *spot = actorvars->corvelspots[index];
    if (IsEmptyPair(spot))
    {
        return;
    }
    spot[0] = spot[1] = 0;
    if (actorvars->corvelspotsleft > 0)
    {
        actorvars->corvelspotsleft--;
    }
}

// A spot where a pillar came to rest can no longer be sunk into.
void EmptySpotsUnderPillars()
{
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass != pillar)
        {
            continue;
        }
        for (int32_t i = 0; i < NUMCORVELSPOTS; i++)
        {
            const int32_t *spot = actorvars->corvelspots[i];
            if (spot[0] == a->tilex && spot[1] == a->tiley)
            {
                EmptySpot(i);
            }
        }
    }
}

// Serves two questions. Hidden, he needs a place to rise: another spot in his area, preferably at
// a middling distance from the player. Above ground, he needs the nearest spot to sink into. The
// answer is left in destx, desty and temp3, and for the second question in corvelplan as well.
int32_t CorvelChooseSpot(actor_t *actor)
{
    actorvars_t *v = actorvars;
    EmptySpotsUnderPillars();
    const actor_t *pl = ThePlayer();
    const bool hidden = v->corvelhidden != 0;
    if (hidden)
    {
        // Rising where he sank is what having no destination means.
        actor->destx = actor->desty = 0;
    }
    // The spot he sank into, read before the loop overwrites temp3 with candidates.
    const int32_t own = actor->temp3;
    bool taken = false;
    // One spot is not enough, as he sinks at one and rises at another. With one left he chases, or
    // if hidden comes up where he is.
    if (v->corvelspotsleft > 1 && pl != nullptr)
    {
        int32_t nearest = -1;
        int32_t nearestdistance = 0;
        for (int32_t i = 0; i < NUMCORVELSPOTS; i++)
        {
            const int32_t *spot = v->corvelspots[i];
            // Spots in the player's own column or row are passed over, both for sinking and for
            // rising.
            if (IsEmptyPair(spot) || spot[0] == pl->tilex || spot[1] == pl->tiley)
            {
                continue;
            }
            if (hidden)
            {
                if (i == own || AreaAtTile(spot[0], spot[1]) != actor->areanumber)
                {
                    continue;
                }
                // Each candidate is taken at once, so if none lies within the distance band the
                // last one found is used rather than none.
                actor->destx = spot[0];
                actor->desty = spot[1];
                actor->temp3 = i;
                taken = true;
                const int32_t d = TileDistance(spot[0], spot[1], pl->tilex, pl->tiley);
                // Both bounds are exclusive here: 37 to 80 ends the search.
                if (d > RISENEAR && d < RISEFAR)
                {
                    return SPOT_STOP;
                }
            }
            else if (v->corvelrising == 0)
            {
                const int32_t d = TileDistance(actor->tilex, actor->tiley, spot[0], spot[1]);
                if (nearest < 0 || d < nearestdistance)
                {
                    nearest = i;
                    nearestdistance = d;
                }
            }
        }
        if (nearest >= 0)
        {
            const int32_t *spot = v->corvelspots[nearest];
            actor->destx = spot[0];
            actor->desty = spot[1];
            // The spot he sinks into is the one he must not rise at.
            actor->temp3 = nearest;
            taken = true;
            actor_t point =
                PointActor((spot[0] << 16) + 0x8000, (spot[1] << 16) + 0x8000, actor->z);
            const bool seen = HasLineOfSight(actor, &point, SIGHT_SHOT);
            // PLAN_SINK sticks: once he is making for a spot, losing sight of it on the way does
            // not send him looking for a door. The sight line runs to the middle of the spot's
            // tile at his own height.
            v->corvelplan = seen || v->corvelplan == PLAN_SINK ? PLAN_SINK : PLAN_THROUGHDOOR;
        }
    }
    if (hidden)
    {
        // Nothing is stepped while he is under the floor. T_CorvelHidden reads the destination and
        // moves him; 0, 0 means he rises where he sank.
        return SPOT_STOP;
    }
    if (!taken)
    {
        v->corvelplan = PLAN_CHASE;
        return SPOT_NONE;
    }
    return v->corvelplan == PLAN_THROUGHDOOR ? SPOT_DOOR : SPOT_SEEN;
}

// Out of his area through a door: the far side becomes the destination and temp1 the way on.
void CorvelSeekDoor(actor_t *actor)
{
    bool found = false;
    for (int32_t i = 0; i < doornum && i < MAXDOORS; i++)
    {
        const door_t *door = doors[i];
        if (door == nullptr)
        {
            continue;
        }
        const int32_t x = door->tilex;
        const int32_t y = door->tiley;
        // The two sides of the door: left and right of a vertical one, above and below the others.
        // Side a has the smaller coordinate.
        const int32_t ax = door->vertical ? x - 1 : x;
        const int32_t ay = door->vertical ? y : y - 1;
        const int32_t bx = door->vertical ? x + 1 : x;
        const int32_t by = door->vertical ? y : y + 1;
        const bool ina = IsInsideMap(ax, ay) && AreaAtTile(ax, ay) == actor->areanumber;
        const bool inb = IsInsideMap(bx, by) && AreaAtTile(bx, by) == actor->areanumber;
        if (!ina && !inb)
        {
            continue;
        }
        // He starts from the side in his own area; if both sides are in it, from the nearer one.
        bool froma = ina;
        if (ina && inb)
        {
            froma = TileDistance(actor->tilex, actor->tiley, ax, ay) <=
                    TileDistance(actor->tilex, actor->tiley, bx, by);
        }
        actor->destx = froma ? bx : ax;
        actor->desty = froma ? by : ay;
        // The way through as a direction: 0 is x rising, 4 x falling, 2 y falling, 6 y rising. A
        // vertical door at 20, 9 entered from 19, 9 gives the destination 21, 9 and direction 0.
        actor->temp1 = door->vertical ? (froma ? 0 : 4) : (froma ? 6 : 2);
        found = true;
    }
    if (found)
    {
        // Zero tells WalkOnThroughDoor that the walk has just begun.
        actorvars->corvelsteps = 0;
    }
    else
    {
        // No door leads out: he walks to the unseen spot itself and sinks there.
        actorvars->corvelplan = PLAN_SINK;
    }
}

// One try of a step: true when he moved.
bool CorvelTry(actor_t *actor, int32_t dir)
{
    if (dir < 0 || dir >= NODIR8)
    {
        return false;
    }
    // Set even if the step then fails, so CorvelStep saves the old direction before its first try.
    actor->movedir = dir;
    AddMomentumAtAngle(actor, dirangle8[dir]);
    MoveActor(actor);
    // Whether the step worked is read from the momentum MoveActor leaves, so none may be left over
    // from earlier when the tries begin; CorvelStep clears it first.
    return HasMomentum(actor);
}

// Picks a direction by trying to walk in it. First come the two axis directions towards the goal
// in random order, then directions 2 to 4, then turning back, then the old direction. The first
// that moves him wins, and movedir is left on it; with none he has NODIR8.
void CorvelStep(actor_t *actor)
{
    const int32_t old = actor->movedir;
    // An axis on which he already stands level gives NODIR8, which CorvelTry refuses.
    int32_t first = actor->destx > actor->tilex ? 0 : actor->destx < actor->tilex ? 4 : NODIR8;
    int32_t second = actor->desty < actor->tiley ? 2 : actor->desty > actor->tiley ? 6 : NODIR8;
    const static_t *pad = actorvars->corvelplan == PLAN_PAD ? LivePad() : nullptr;
    if (pad != nullptr)
    {
        // The pad's own tile cannot be stood on: he lines up with it until he is within its
        // reach on both axes, or he could pass beside it for ever.
        const int32_t dx = pad->x - actor->x;
        // Taken the other way round from dx, so that a positive value means upwards, direction 2.
        const int32_t dy = actor->y - pad->y;
        first = dx > PADREACH ? 0 : dx < -PADREACH ? 4 : NODIR8;
        second = dy > PADREACH ? 2 : dy < -PADREACH ? 6 : NODIR8;
    }
    const int32_t swap = GameRandomByte();
    if (swap < 128)
    {
        const int32_t t = first;
        first = second;
        second = t;
    }
    StopMomentum(actor);
    if (CorvelTry(actor, first) || CorvelTry(actor, second))
    {
        return;
    }
    // NODIR8 has its own entry in the table, and a direction out of range is read as that.
    const int32_t reverse = opposite[old < 0 || old > NODIR8 ? NODIR8 : old];
    const int32_t sense = GameRandomByte();
    for (int32_t i = 0; i < 3; i++)
    {
        // Runs 4, 3, 2 or 2, 3, 4 depending on the roll; the way back is left for later so he does
        // not swing to and fro.
        const int32_t dir = sense <= 128 ? 4 - i : 2 + i;
        if (dir != reverse && CorvelTry(actor, dir))
        {
            return;
        }
    }
    if (CorvelTry(actor, reverse))
    {
        return;
    }
    if (old != NODIR8 && CorvelTry(actor, old))
    {
        return;
    }
    actor->movedir = NODIR8;
}

// Plans in order: pads while one stands, then hiding spots, then the chase. corvelpadsdone and
// corvelspotsdone are set here and not cleared here, so a finished phase is not entered again.
// While hidden it returns with a destination and takes no step.
void CorvelMove(actor_t *actor)
{
    actorvars_t *v = actorvars;
    if (v->corvelpadsdone == 0 && !CorvelChoosePad(actor))
    {
        v->corvelpadsdone = 1;
    }
    if (v->corvelpadsdone != 0)
    {
        // A pain's end forgets the destination; a walk through a door then has nowhere to go.
        const bool lost = !HasDestination(actor);
        // During a door walk the destination belongs to CorvelSeekDoor and WalkOnThroughDoor, and
        // choosing a spot here would overwrite it.
        if (v->corvelspotsdone == 0 && (v->corvelplan != PLAN_THROUGHDOOR || lost))
        {
            const int32_t choice = CorvelChooseSpot(actor);
            if (choice == SPOT_STOP)
            {
                return;
            }
            if (choice == SPOT_NONE)
            {
                v->corvelspotsdone = 1;
            }
            else if (choice == SPOT_DOOR)
            {
                CorvelSeekDoor(actor);
            }
        }
        const actor_t *pl = ThePlayer();
        if (v->corvelplan == PLAN_CHASE && pl != nullptr)
        {
            // From here on the player's current tile is the goal, renewed at each call.
            actor->flags |= FL_SHOOTABLE;
            actor->destx = pl->tilex;
            actor->desty = pl->tiley;
        }
    }
    CorvelStep(actor);
}

bool AtPad(const actor_t *actor)
{
    const static_t *pad = LivePad();
    return pad != nullptr && std::abs(actor->x - pad->x) <= PADREACH &&
           std::abs(actor->y - pad->y) <= PADREACH;
}

// One more tile along the door walk; a wall ahead ends the walk where he stands.
void WalkOnThroughDoor(actor_t *actor)
{
    actorvars_t *v = actorvars;
    // The first call comes when he reaches the far side of the door; he is put in the middle of
    // that tile before going on.
    if (v->corvelsteps == 0)
    {
        PlaceActorAt(actor, (actor->tilex << 16) + 0x8000, (actor->tiley << 16) + 0x8000);
    }
    v->corvelsteps++;
    // Calls 1 to 3 may push the destination one tile further; call 4 ends the walk. T_CorvelChase
    // then calls CorvelMove, which picks the nearest spot, and PLAN_SINK holds even if he cannot
    // see it.
    if (v->corvelsteps >= DOORSTEPS)
    {
        v->corvelplan = PLAN_SINK;
        return;
    }
    const int32_t dir = actor->temp1;
    const int32_t x = actor->destx + (dir == 0 ? 1 : dir == 4 ? -1 : 0);
    const int32_t y = actor->desty + (dir == 2 ? -1 : dir == 6 ? 1 : 0);
    if (!IsOpenTile(x, y))
    {
        v->corvelplan = PLAN_SINK;
        return;
    }
    actor->destx = x;
    actor->desty = y;
}
} // namespace

// Arrival is handled first, by plan: sink, go on through the door, or summon at a pad. Otherwise
// he walks, choosing a new step when the old one has run its tics or was blocked, and may break
// off to attack.
void T_CorvelChase(actor_t *actor)
{
    actorvars_t *v = actorvars;
    if (HasDestination(actor) && actor->tilex == actor->destx && actor->tiley == actor->desty)
    {
        if (v->corvelplan == PLAN_SINK)
        {
            // Set before he goes down, as it is what makes CorvelChooseSpot look for a place to
            // rise when T_CorvelHidden calls it.
            v->corvelhidden = 1;
            v->corvelrising = 0;
            SD_PlayAtSpot(SND_CORVELSINK, actor->x, actor->y);
            Enter(actor, S_CORVEL_SINK);
            // Gone under the floor he is nothing a missile or a player could run into.
            actor->flags &= ~(FL_SHOOTABLE | FL_SOLID);
            return;
        }
        if (v->corvelplan == PLAN_THROUGHDOOR)
        {
            WalkOnThroughDoor(actor);
            CorvelMove(actor);
            return;
        }
    }
    if (AtPad(actor))
    {
        SD_PlayAtSpot(SND_CORVELSUMMON, actor->x, actor->y);
        Enter(actor, S_CORVEL_SUMMON);
        return;
    }
    if (actor->counter > 0)
    {
        actor->counter--;
    }
    // Momentum gone before the counter has run out means he hit something, so he picks a new way
    // at once.
    if (actor->counter > 0 && HasMomentum(actor))
    {
        MoveActor(actor);
    }
    else
    {
        CorvelMove(actor);
        actor->counter = CrossTics(actor);
    }
    actor_t *pl = ThePlayer();
    bool attacks = false;
    // The roll is made in the last tic of a state, not in each tic, so the odds hold per frame of
    // his walk.
    if (actor->ticcount == 0 && pl != nullptr && HasLineOfSight(actor, pl, SIGHT_GLASS))
    {
        // The same tile counts as near, however far apart the two stand in it.
        const int32_t span = TileSpan(actor, pl);
        const int32_t chance =
            IsWithinTiles(actor, pl, 1) || span == 0 ? SUREATTACK : CORVELATTACK / span;
        const int32_t roll = GameRandomByte();
        if (roll < chance)
        {
            StopMomentum(actor);
            actor->counter = 0;
            Enter(actor, S_CORVEL_ATTACK);
            attacks = true;
        }
    }
    if (attacks || v->corvelrising != 0)
    {
        // Brings the drawn position to the real one when he stops to attack or has just come up.
        actor->drawx = actor->x;
        actor->drawy = actor->y;
    }
}

// Up again, he chooses his attack by distance. Outside 36 to 81 he needs the player in sight and
// attacks with S_CORVEL_ATTACK; inside it he uses S_CORVEL_ATTACK2 once the wait has run out, and
// sets a new wait.
void T_CorvelEmerge(actor_t *actor)
{
    actor_t *pl = ThePlayer();
    actorvars->corvelrising = 0;
    if (actor->counter > 0)
    {
        actor->counter--;
    }
    if (pl == nullptr)
    {
        return;
    }
    const int32_t d = TileDistance(actor->tilex, actor->tiley, pl->tilex, pl->tiley);
    if (d > RISEFAR || d < RISENEAR)
    {
        if (HasLineOfSight(actor, pl, SIGHT_GLASS))
        {
            StopMomentum(actor);
            Enter(actor, S_CORVEL_ATTACK);
        }
        return;
    }
    if (actor->counter == 0 && HasLineOfSight(actor, pl, SIGHT_SHOT))
    {
        Enter(actor, S_CORVEL_ATTACK2);
        const int32_t wait = GameRandomByte();
        // A wait of 17 to 51 tics: a roll of 100 leaves 30 after the division, so 47.
        actor->counter = static_cast<int16_t>(wait % RISEWAITRANGE + RISEWAITBASE);
    }
}

// The turn under the floor, done once in the state's last tic: move to the new spot, set the first
// wait and become solid again.
void T_CorvelHidden(actor_t *actor)
{
    if (actor->ticcount != 0)
    {
        return;
    }
    actorvars_t *v = actorvars;
    // Must come while corvelhidden is still set, or it would look for a spot to sink into and walk
    // him there.
    CorvelMove(actor);
    if (HasDestination(actor) && IsInsideMap(actor->destx, actor->desty))
    {
        StopMomentum(actor);
        PlaceActorAt(actor, (actor->destx << 16) + 0x8000, (actor->desty << 16) + 0x8000);
    }
    else if (actor->temp3 >= 0 && actor->temp3 < NUMCORVELSPOTS)
    {
        // No other spot could be used, so the one he sank into is struck off. This uses the spots
        // up and in the end lets the chase begin.
        EmptySpot(actor->temp3);
    }
    const int32_t wait = GameRandomByte();
    actor->counter = static_cast<int16_t>(wait % RISEWAITRANGE + RISEWAITBASE);
    v->corvelhidden = 0;
    v->corvelrising = 1;
    // Gives back the two flags T_CorvelChase took away when he sank.
    actor->flags |= FL_SHOOTABLE | FL_SOLID;
}

void T_CorvelSpears(actor_t *actor)
{
    if (actor->ticcount != 0)
    {
        return;
    }
    static_t *pad = LivePad();
    // The pad may have been destroyed since he began to summon, hence LivePad rather than the
    // stored pointer.
    if (!InLowMemoryMode() && pad != nullptr)
    {
        pad->flags |= SF_ANIMATED;
    }
    const actor_t *pl = ThePlayer();
    // No spear comes up through a tile with a static on it, nor in another area than his own.
    if (pl != nullptr && IsInsideMap(pl->tilex, pl->tiley) &&
        staticat[pl->tilex][pl->tiley] == nullptr && actor->areanumber == pl->areanumber)
    {
        actor_t *spearactor =
            SpawnActorAtTile(pl->tilex, pl->tiley, &states[S_SUMMONEDSPEAR], spear);
        spearactor->z = 0;
        spearactor->flags |= FL_ACTIVE;
        AddToActiveList(spearactor);
    }
    StopMomentum(actor);
    actor->flags |= FL_BLOCKED;
    SD_PlayAtSpot(SND_CORVELSPEARS, actor->x, actor->y);
}

// ---------------------------------------------------------------------------------------------
// Dravos

namespace
{
void DravosTouch(actor_t *actor)
{
    actor_t *pl = ThePlayer();
    // A box around him: 0x9000, a little over half a tile, on x and y, and 10 in height. A player
    // already dying is left alone.
    if (pl == nullptr || IsDying(pl) || std::abs(pl->x - actor->x) > SQUASHREACH ||
        std::abs(pl->y - actor->y) > SQUASHREACH || std::abs(pl->z - actor->z) > SQUASHHEIGHT)
    {
        return;
    }
    playerstate_t *ps = PlayerStateOf(pl);
    ps->heightoffset = static_cast<int16_t>(ps->height + SQUASHDROP);
    ps->oldheightoffset = ps->heightoffset;
    pl->temp2 = HM_RETURN;
    ApplyDamage(pl, SQUASHDAMAGE);
    Collision(pl, actor, 0, 0);
    // The player was not dying on entry, so this reports a death once, and just one caused by this
    // hit.
    if (IsDying(pl))
    {
        ReportBattleEvent(BE_DIED, pl->counter);
    }
}

// A direction is tried at most once per choice; `tried` is shared by the calls of one
// DravosSelectDir. Unlike CorvelTry it leaves movedir alone, since he must first turn to the new
// way.
bool DravosTry(actor_t *actor, int32_t dir, uint8_t *tried)
{
    if (dir < 0 || dir >= NODIR8 || tried[dir])
    {
        return false;
    }
    tried[dir] = 1;
    AddMomentumAtAngle(actor, dirangle8[dir]);
    MoveActor(actor);
    return HasMomentum(actor);
}

// The first direction he can move in, tried by moving; facing another way he turns to it.
void DravosSelectDir(actor_t *actor)
{
    const actor_t *pl = ThePlayer();
    // Map coordinates of the last place he saw the player, kept by T_DravosChase. With none, or
    // within two tiles of it, he makes for the player himself.
    int32_t goalx = actor->destx;
    int32_t goaly = actor->desty;
    const bool remembered = actor->destx != 0 || actor->desty != 0;
    if (!remembered || ApproxDistance(actor->destx - actor->x, actor->desty - actor->y) <= 2 << 16)
    {
        if (pl == nullptr)
        {
            return;
        }
        goalx = pl->x;
        goaly = pl->y;
    }
    const int32_t dx = goalx - actor->x;
    const int32_t dy = actor->y - goaly;
    const int32_t wanted = angletodir8[ApproxAngle(dx, dy) & FINEANGLEMASK];
    int32_t first = dx > AXISLEAD ? 0 : dx < -AXISLEAD ? 4 : NODIR8;
    int32_t second = dy > AXISLEAD ? 2 : dy < -AXISLEAD ? 6 : NODIR8;
    // The axis with the longer way to go is tried before the other.
    if (std::abs(dx) < std::abs(dy))
    {
        const int32_t t = first;
        first = second;
        second = t;
    }
    const int32_t kept = MOMENTUMKEPT >> gamestate.difficulty;
    actor->momx = FixedMulRound(actor->momx, kept);
    actor->momy = FixedMulRound(actor->momy, kept);
    const int32_t facing = actor->movedir;
    // Already facing the goal, he starts the try from rest, so that its push is not added to what
    // is left of the last one.
    if (facing == wanted)
    {
        StopMomentum(actor);
    }
    uint8_t tried[NODIR8] = {};
    int32_t chosen = NODIR8;
    // The list may hold a direction twice or NODIR8; DravosTry refuses both. A `first` of NODIR8
    // also indexes nextdirs, so that table needs a row for it.
    const int32_t order[5] = {wanted, first, second, nextdirs[first][0], nextdirs[first][1]};
    for (int32_t dir : order)
    {
        if (DravosTry(actor, dir, tried))
        {
            chosen = dir;
            break;
        }
    }
    // When none of the five works, all eight are gone through from the one he faces, skipping
    // those already tried.
    const int32_t start = facing >= 0 && facing < NODIR8 ? facing : 0;
    for (int32_t i = 0; i < NODIR8 && chosen == NODIR8; i++)
    {
        const int32_t dir = (start + i) & 7;
        if (DravosTry(actor, dir, tried))
        {
            chosen = dir;
        }
    }
    if (chosen == NODIR8 || chosen == facing)
    {
        return;
    }
    if (facing < 0 || facing >= NODIR8)
    {
        actor->movedir = chosen;
        return;
    }
    // The goal of the turn, which DravosTurn compares with movedir at the end of each frame.
    actor->temp1 = chosen;
    // Compares the neighbours one step up and one step down with the chosen direction and turns to
    // the closer side. Facing 0 with 6 chosen, 7 is closer than 1, so he turns right; when both
    // are equal he turns right too.
    const int32_t left = dirdiff[(facing + 1) & 7][chosen];
    const int32_t right = dirdiff[(facing + 7) & 7][chosen];
    Enter(actor, left < right ? S_DRAVOS_TURNLEFT : S_DRAVOS_TURNRIGHT);
}

// One step of 1 or -1 per frame, while he keeps moving on the momentum he has. The check comes
// before the step, so from 0 to 6 he passes 7, reaches 6, and a frame later goes back to the
// chase.
void DravosTurn(actor_t *actor, int32_t step)
{
    DravosTouch(actor);
    MoveActor(actor);
    if (actor->ticcount != 0)
    {
        return;
    }
    SD_PlayAtSpot(SND_DRAVOSTURN, actor->x, actor->y);
    if (actor->movedir == actor->temp1 || actor->movedir < 0 || actor->movedir >= NODIR8 ||
        actor->temp1 < 0 || actor->temp1 >= NODIR8)
    {
        actor->temp1 = 0;
        Enter(actor, S_DRAVOS_CHASE);
        return;
    }
    // The mask wraps both ways: 0 with a step of -1 becomes 7.
    actor->movedir = (actor->movedir + step) & 7;
}

// Turns his back on the player one step at a time, then lays the three mines of a volley.
void DravosMines(actor_t *actor)
{
    actor_t *pl = ThePlayer();
    if (pl == nullptr || !HasLineOfSight(actor, pl, SIGHT_MAP))
    {
        // With no sight of the player the volley is dropped; clearing dravosmine tells T_DravosHit
        // not to call again.
        Enter(actor, S_DRAVOS_CHASE);
        actorvars->dravosmine = 0;
        return;
    }
    const int32_t toward = AngleToTarget(actor, pl) & FINEANGLEMASK;
    const int32_t away = opposite[angletodir8[toward]];
    if (actor->movedir < 0 || actor->movedir >= NODIR8)
    {
        actor->movedir = away;
        return;
    }
    if (actor->movedir != away)
    {
        const int32_t a = nextdirs[actor->movedir][0];
        const int32_t b = nextdirs[actor->movedir][1];
        // dravosmine stays set, so T_DravosHit waits MINEWAIT tics and calls again for the next
        // step or the first mine.
        actor->movedir = dirdiff[a][away] < dirdiff[b][away] ? a : b;
        return;
    }
    dravosmines++;
    int32_t angle = toward;
    // The first mine goes straight at the player's angle, the second 56 fine angles below it, the
    // third 56 above.
    if (dravosmines == 2)
    {
        angle -= MINESPREAD;
    }
    else if (dravosmines >= MINESPERVOLLEY)
    {
        angle += MINESPREAD;
    }
    actor_t *mine = LaunchProjectile(actor, h_mine, MINESPEED, angle & FINEANGLEMASK,
                                     &states[S_MINE], MINEOFFSET);
    if (mine != nullptr)
    {
        mine->counter = MINEFUSE;
    }
    SD_PlayAtSpot(SND_DRAVOSMINEDROP, actor->x, actor->y);
    if (dravosmines >= MINESPERVOLLEY)
    {
        actorvars->dravosmine = 0;
        dravosmines = 0;
    }
}

void RemoveFountain()
{
    if (dravosfountain != nullptr)
    {
        // RemoveObj moves the world tic's walk past it, should it come next.
        actor_t *fountain = dravosfountain;
        dravosfountain = nullptr;
        RemoveObj(fountain);
    }
}
} // namespace

// Runs over the player, remembers where he last saw him, and may start a volley. If not, he goes
// on the same way until he is blocked, his counter runs out or he comes to a doorway line, and
// then chooses again.
void T_DravosChase(actor_t *actor)
{
    DravosTouch(actor);
    actor_t *pl = ThePlayer();
    if (pl != nullptr && HasLineOfSight(actor, pl, SIGHT_MAP))
    {
        actor->destx = pl->x;
        actor->desty = pl->y;
    }
    if (actor->ticcount == 0 && pl != nullptr && HasLineOfSight(actor, pl, SIGHT_SHOT))
    {
        const int32_t span = TileSpan(actor, pl);
        const int32_t chance = span <= 1 ? SUREATTACK : DRAVOSVOLLEY / span;
        const int32_t roll = GameRandomByte();
        if (roll < chance && !IsWithinTiles(actor, pl, 2) &&
            ClearFromPoint(actor, pl, AngleToTarget(actor, pl) + 512, 0x10000))
        {
            actor->target = pl;
            Enter(actor, S_DRAVOS_VOLLEY);
            actor->counter = 0;
            return;
        }
    }
    if (actor->counter > 0)
    {
        actor->counter--;
    }
    if ((actor->flags & FL_BLOCKED) || actor->counter == 0 || AtDoorwayLine(actor))
    {
        SD_PlayAtSpot(SND_DRAVOSNEWDIRECTION, actor->x, actor->y);
        DravosSelectDir(actor);
        // Four tiles' worth of tics before the next choice: at a speed of 0x2000 that is 32.
        actor->counter = static_cast<int16_t>(CrossTics(actor) * 4);
        return;
    }
    if (!HasMomentum(actor))
    {
        // A blow or a turn may have left him standing, so he is set going again the way he faces.
        AddMomentumAtAngle(actor, DirAngle(actor->movedir));
    }
    MoveActor(actor);
}

// What he does when hurt: dravosfire makes him charge, dravosmine makes him lay mines. Once
// neither holds him he returns to the chase.
void T_DravosHit(actor_t *actor)
{
    DravosTouch(actor);
    actorvars_t *v = actorvars;
    if (actor->counter > 0)
    {
        actor->counter--;
    }
    if (v->dravosfire != 0 && !HasMomentum(actor))
    {
        AddMomentumAtAngle(actor, DirAngle(actor->movedir));
    }
    if ((actor->flags & FL_BLOCKED) || actor->counter == 0)
    {
        const actor_t *pl = ThePlayer();
        if (v->dravosfire != 0 && pl != nullptr && IsWithinTiles(actor, pl, 3))
        {
            DravosSelectDir(actor);
            // A counter of 0 makes him choose again in the next tic, for as long as the player
            // stays within three tiles and no turn takes over.
            actor->counter = 0;
            return;
        }
        if (v->dravosmine != 0)
        {
            DravosMines(actor);
            // Asked again because DravosMines clears it after the last mine or when the player is
            // out of sight; then there is nothing more to wait for.
            if (v->dravosmine != 0)
            {
                actor->counter = MINEWAIT;
            }
            return;
        }
        Enter(actor, S_DRAVOS_CHASE);
        return;
    }
    MoveActor(actor);
}

void T_DravosTurnLeft(actor_t *actor)
{
    DravosTurn(actor, 1);
}

void T_DravosTurnRight(actor_t *actor)
{
    DravosTurn(actor, -1);
}

void T_DravosVolleyCheck(actor_t *actor)
{
    if (actor->ticcount != 0)
    {
        return;
    }
    const actor_t *pl = ThePlayer();
    // Looks again from a point a quarter of a tile towards the player, as he may have reached
    // cover since the volley began.
    if (pl == nullptr || !ClearFromPoint(actor, pl, AngleToTarget(actor, pl), VOLLEYCHECKREACH))
    {
        Enter(actor, S_DRAVOS_CHASE);
    }
}

void T_DravosMissile(actor_t *actor)
{
    if (actor->ticcount != 0)
    {
        return;
    }
    const actor_t *pl = ThePlayer();
    if (pl == nullptr)
    {
        return;
    }
    const int32_t angle = AngleToTarget(actor, pl) & FINEANGLEMASK;
    actor_t *shot =
        LaunchProjectile(actor, missile, MISSILESPEED, angle, &states[S_MISSILE], MISSILEOFFSET);
    // Sound and noise come before the null check, so they happen even if no missile could be
    // launched.
    SD_PlayAtSpot(ClassSound(b_dravos, CSND_FIRE), actor->x, actor->y);
    actorvars->weaponnoise = 1;
    if (shot == nullptr)
    {
        return;
    }
    const bool left = actor->state == &states[S_DRAVOS_LEFTCANNON];
    const int32_t side = (angle + (left ? 512 : -512)) & FINEANGLEMASK;
    // The missile starts in front of his middle and is shifted a quarter of a tile to the side of
    // the cannon that fires.
    int32_t x = shot->x + FixedMulRound(CANNONOFFSET, costable[side]);
    int32_t y = shot->y - FixedMulRound(CANNONOFFSET, sintable[side]);
    // Near the map's edge the shift could leave the map; the clamp keeps both tile numbers valid
    // before they are cut to a byte.
    x = x < 0 ? 0 : (x > MAPLIMIT ? MAPLIMIT : x);
    y = y < 0 ? 0 : (y > MAPLIMIT ? MAPLIMIT : y);
    shot->x = shot->drawx = x;
    shot->y = shot->drawy = y;
    shot->tilex = static_cast<uint8_t>(x >> 16);
    shot->tiley = static_cast<uint8_t>(y >> 16);
    ReindexActor(shot);
}

// Spins him round faster and faster. temp1 is the tics per step, temp2 the direction that ends a
// lap, temp3 the laps left at full speed; whoever starts the state must set them. With temp1 at 3
// a lap of eight steps takes 24 tics, the next 16, then 8 each.
void T_DravosDeath(actor_t *actor)
{
    if (actor->counter > 0)
    {
        actor->counter--;
        if (actor->counter > 0)
        {
            return;
        }
    }
    // Reached when the pause at the end has run out: temp1 was brought to 0 then.
    if (actor->temp1 == 0)
    {
        SetParticleSpeed(DEATHBURSTSPEED);
        ScatterParticles(actor, PARTICLE_HALFGIBS, DEATHBURST);
        ResetParticleSpeed();
        Enter(actor, S_DRAVOS_EXPLODE);
        SD_PlayAtSpot(SND_EXPLOSION, actor->x, actor->y);
        return;
    }
    actor->movedir = (actor->movedir + 1) & 7;
    actor->angle = static_cast<int16_t>(dirangle8[actor->movedir]);
    if (actor->movedir == actor->temp2)
    {
        if (actor->temp1 >= 2)
        {
            actor->temp1--;
        }
        else
        {
            // temp3 equals FASTLAPS at the end of the first lap at one tic per step, so the
            // effects start once. Seven more laps bring temp3 to 0, and the last of them ends the
            // spin.
            if (actor->temp3 == FASTLAPS)
            {
                actor_t *blasts = SpawnEffectAt(actor, S_BLASTGENERATOR);
                blasts->temp1 = DEATHBLASTS;
                // The pointer holds one fountain, so an earlier one is removed before it is
                // overwritten.
                RemoveFountain();
                dravosfountain = SpawnEffectAt(actor, S_GIBFOUNTAIN);
            }
            if (actor->temp3 > 0)
            {
                actor->temp3--;
            }
            else
            {
                actor->temp1--;
            }
        }
    }
    actor->counter = static_cast<int16_t>(actor->temp1);
    if (actor->temp1 == 0)
    {
        // Replaces the 0 just stored, so he stands still for 70 tics before he bursts.
        actor->counter = DEATHPAUSE;
        RemoveFountain();
    }
}
