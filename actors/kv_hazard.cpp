// Hazards, traps and guns: the spawners the level set-up calls, the touchplate actions that arm
// and disarm them, and the thinks of spears, springs, columns, gas, boulders, pillars, wall fire
// and wall guns.
#include "actors/kv_hazard.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_bullet.h"
#include "actors/kv_damage.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "world/kv_area.h"
#include "world/kv_cache.h"
#include "world/kv_door.h"
#include "world/kv_setup.h"
#include "world/kv_touch.h"

namespace
{
// State condition bits as the hazard thinks read them.
constexpr uint8_t HC_DAMAGE = 0x02;
// T_RisingColumn adds 4 to temp1 on each think of a frame with this bit, while T_Spring reads the
// same bit as the frame on which it throws.
constexpr uint8_t HC_RISE = 0x04;
// On the rising column this shortens it by 4 a think. In T_Hazard the same bit means the trap is
// out of the way and may be walked through.
constexpr uint8_t HC_LOWER = 0x08;
constexpr uint8_t HC_SOUND = 0x10;
constexpr uint8_t HC_SOLID = 0x20;

// Level statistics by slot (byte offset 16 + 4 x slot of the game state).
constexpr int32_t STAT_SECRETWALLS = 0;
constexpr int32_t STAT_ENEMIESPLACED = 2;

constexpr uint16_t INFO_BOUNCINGSPRING = 3;
constexpr uint16_t INFO_HIGHSPRING = 2;
constexpr uint16_t GASDOORSPRITE = 192;
constexpr uint16_t SINKINGFLOOR = 395;
constexpr uint16_t FIRSTARROW = 72;
constexpr uint16_t LASTARROW = 79;

constexpr int32_t TRAPSPEED = 0x0C00;
constexpr int32_t PILLARSPEED = 0x800;
constexpr int32_t PILLARPUSH = 0x20000; // how far one push carries a pillar
constexpr int32_t BOULDERSPEED = 0x4000;
constexpr int32_t WALLFIRESPEED = 0x2000;
constexpr int32_t FLAMESPEED = 0x4000;
constexpr int32_t FLAMEOFFSET = 0xA000;

// The grate's counter starts here and loses one per think, so GASRISETICS is measured from the top
// of the count and GASFALLTICS from the bottom.
constexpr int16_t GASTICS = 1050;
constexpr int32_t GASRISETICS = 70;
constexpr int32_t GASFALLTICS = 35;
constexpr int32_t GASFULL = 16;
constexpr int32_t GASINTERVAL = 105;

constexpr int32_t GUNRANGE = 0x40000; // four tiles
constexpr int32_t GUNHEIGHT = 20;
constexpr int32_t GUNLINE = 0x8000; // half a tile either side of the gun's row
constexpr int32_t GUNDAMAGE = 10;
constexpr int32_t GUNSPREAD = 20;
constexpr int32_t BOULDERCRUSH = 200;

bool IsDying(const actor_t *actor)
{
    return (actor->flags & FL_DYING) != 0;
}

// An area number outside the table counts as inactive, so actors filed under no area stay silent
// instead of indexing past the array.
bool AreaIsActive(int32_t area)
{
    return area >= 0 && area < AREASLOTS && activeareas[area] != 0;
}

bool EndOfFrame(const actor_t *actor)
{
    return actor->ticcount == 0;
}

// An actor without a state yields no bits, so the thinks can test the result without a null check
// of their own.
uint8_t Condition(const actor_t *actor)
{
    return actor->state != nullptr ? actor->state->condition : 0;
}

int32_t Difficulty()
{
    int32_t d = gamestate.difficulty;
    return d < 0 ? 0 : (d >= NUMDIFFICULTIES ? NUMDIFFICULTIES - 1 : d);
}

int32_t StartHitPoints(int32_t obclass)
{
    return obclass >= 0 && obclass < HITPOINTCLASSES ? starthitpoints[Difficulty()][obclass] : 0;
}

// Only the upper end is clamped. It matters for the four-way gun, whose tripled class value could
// otherwise wrap when narrowed to 16 bits.
int16_t ClampHitPoints(int32_t hitpoints)
{
    return static_cast<int16_t>(hitpoints > INT16_MAX ? INT16_MAX : hitpoints);
}

int32_t ClipTile(int32_t t)
{
    return t < 0 ? 0 : (t >= MAPSIZE ? MAPSIZE - 1 : t);
}

// The test is strict: a distance equal to the reach is already outside.
int32_t Within(int32_t a, int32_t b, int32_t reach)
{
    return std::abs(a - b) < reach;
}

// A direction of none gives no momentum: its table angle would point east.
void MomentumAlong(actor_t *actor, int32_t dir)
{
    if (dir >= 0 && dir < NODIR8)
    {
        AddMomentumAtAngle(actor, dirangle8[dir]);
    }
}

void PlayClassSound(const actor_t *actor)
{
    const int32_t sound = ClassSound(actor->obclass, CSND_AMBIENT);
    if (sound != 0 && AreaIsActive(actor->areanumber))
    {
        SD_PlayAtSpot(sound, actor->x, actor->y);
    }
}

// The flag guards the list against a second insertion. Both the spawners and ActivateTrap come
// through here, often for the same actor.
void MakeActive(actor_t *actor)
{
    if (!(actor->flags & FL_ACTIVE))
    {
        actor->flags |= FL_ACTIVE;
        AddToActiveList(actor);
    }
}

// The frame `count` steps along a chain from its first.
const state_t *FrameAfter(const state_t *first, int32_t count)
{
    const state_t *state = first;
    for (int32_t i = 0; i < count; i++)
    {
        const state_t *next = NextState(state);
        // A chain that ends early leaves the walk on its last frame rather than handing a null
        // state to SetActorState.
        if (next == nullptr)
        {
            break;
        }
        state = next;
    }
    return state;
}

// Starts a hazard on a frame of its cycle drawn from the game random numbers.
void StartAtRandomFrame(actor_t *actor, const state_t *first, int32_t frames)
{
    // One draw settles the phase, so traps placed side by side need not move in step. A draw of
    // 200 over 16 frames starts on frame 200 % 16 = 8.
    const int32_t pick = GameRandomByte();
    SetActorState(actor, FrameAfter(first, pick % frames));
}

// Clamped to 1..MAXPLAYERS so that loops over playerobjects stay inside the array. A slot can
// still be null, and the loops test for that.
int32_t PlayerCount()
{
    return numplayers < 1 ? 1 : (numplayers > MAXPLAYERS ? MAXPLAYERS : numplayers);
}

// Call this after ApplyDamage and Collision, because it looks at the dying flag they leave on the
// victim. Actors other than players are ignored.
void ReportIfKilled(const actor_t *victim)
{
    if (victim->obclass == player && IsDying(victim))
    {
        ReportBattleEvent(BE_DIED, victim->counter);
    }
}

// A crushing hit on a player: the gib death at no hit points, and its battle report.
void CrushPlayer(actor_t *pl, actor_t *hazard)
{
    ApplyDamage(pl, HazardDamage(hazard));
    if (pl->hitpoints <= 0)
    {
        pl->flags |= FL_GIBDEATH;
    }
    Collision(pl, hazard, 0, 0);
    ReportIfKilled(pl);
}

void SetSolid(actor_t *actor, bool solid)
{
    if (solid)
    {
        actor->flags |= FL_SOLID;
    }
    else
    {
        actor->flags &= ~FL_SOLID;
    }
}

// The tile one step along an 8-direction, kept on the map.
void StepTile(int32_t tilex, int32_t tiley, int32_t dir, int32_t *outx, int32_t *outy)
{
    // Directions run in eighths, with 0 toward larger x and 2 toward smaller y, since y grows down
    // the map. Direction 7, for example, steps by (1, 1).
    static constexpr int8_t dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int8_t dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    // A direction of none leaves the tile itself as the answer.
    const bool along = dir >= 0 && dir < 8;
    *outx = ClipTile(tilex + (along ? dx[dir] : 0));
    *outy = ClipTile(tiley + (along ? dy[dir] : 0));
}

// A live target: still an actor in play, shootable and not dying.
bool IsLiveTarget(const actor_t *target)
{
    return target != nullptr && target->state != nullptr && (target->flags & FL_SHOOTABLE) &&
           !IsDying(target);
}

// Each axis is tested on its own, so the reach is a box and not a circle: a target just under four
// tiles off in both x and y still counts.
bool InGunReach(const actor_t *gun, const actor_t *other)
{
    return Within(other->x, gun->x, GUNRANGE) && Within(other->y, gun->y, GUNRANGE) &&
           Within(other->z, gun->z, GUNHEIGHT);
}

// In the row or column the gun faces, ahead of it.
bool InFacingLine(const actor_t *gun, const actor_t *other)
{
    // Only the four straight directions have a line. A gun whose movedir is diagonal or none finds
    // nothing ahead of it and so does not open fire.
    switch (gun->movedir)
    {
    case 0:
        return other->x > gun->x && Within(other->y, gun->y, GUNLINE);
    case 2:
        return other->y < gun->y && Within(other->x, gun->x, GUNLINE);
    case 4:
        return other->x < gun->x && Within(other->y, gun->y, GUNLINE);
    case 6:
        return other->y > gun->y && Within(other->x, gun->x, GUNLINE);
    default:
        return false;
    }
}

// The first actor of the gun's area it would fire at.
actor_t *FindGunTarget(actor_t *gun, bool facing)
{
    if (!IsValidArea(gun->areanumber))
    {
        return nullptr;
    }
    // The list order decides, not the distance: the first actor that passes wins even if a nearer
    // one follows it. Actors in other areas are not considered.
    for (actor_t *a = areahead[gun->areanumber]; a != nullptr; a = a->areanext)
    {
        // Guns of the same class do not pick each other. The sight test stands last so that it is
        // only run for candidates that have passed the cheaper ones.
        if (a->obclass == gun->obclass || !IsLiveTarget(a) || !InGunReach(gun, a) ||
            (facing && !InFacingLine(gun, a)) || !HasLineOfSight(gun, a, SIGHT_SHOT))
        {
            continue;
        }
        return a;
    }
    return nullptr;
}

// A protected player takes half a gun's damage and turns on the gun.
int32_t GunDamageTo(actor_t *gun, actor_t *target)
{
    if (target->obclass != player)
    {
        return GUNDAMAGE;
    }
    // This is a side effect of asking for the damage, so call the function only when a shot is
    // really being fired.
    target->target = gun;
    return (target->flags & FL_BPV) ? GUNDAMAGE / 2 : GUNDAMAGE;
}

// The shot is traced along the gun's own angle, so that field is borrowed for the call and then
// put back. The spread drawn is 0 to 19.
void GunBullet(actor_t *gun, int32_t angle, int32_t damage)
{
    const int16_t saved = gun->angle;
    gun->angle = static_cast<int16_t>(angle & FINEANGLEMASK);
    const int32_t spread = GameRandomByte() % GUNSPREAD;
    TraceBullet(gun, damage, spread);
    gun->angle = saved;
}

// The first actor under a dropper: a boss, a wallop, a pillar or a boulder there keeps it from
// dropping. Pillars and boulders are not shootable, so they are looked for on their own.
bool DropBlocked(actor_t *dropper, actor_t **first)
{
    *first = nullptr;
    if (!IsValidArea(dropper->areanumber))
    {
        return false;
    }
    // Only actors within 0x9000 on both axes matter, a little more than half a tile (0x8000) from
    // the dropper's centre.
    for (actor_t *a = areahead[dropper->areanumber]; a != nullptr; a = a->areanext)
    {
        if (a == dropper || !Within(a->x, dropper->x, 0x9000) || !Within(a->y, dropper->y, 0x9000))
        {
            continue;
        }
        if (a->obclass == pillar || a->obclass == boulder)
        {
            return true;
        }
        if (!(a->flags & FL_SHOOTABLE))
        {
            continue;
        }
        *first = a;
        // Bosses are recognised by their place in the class enumeration, so reordering the classes
        // between b_corvel and b_roboboss changes what blocks a drop. Any other shootable actor is
        // handed back through first and the drop goes ahead.
        return (a->obclass >= b_corvel && a->obclass <= b_roboboss) || a->obclass == wallop;
    }
    return false;
}

// A player takes ordinary damage and may survive it. Anything else is killed outright by setting
// the flag and hit points here, without going through ApplyDamage.
void CrushUnderBoulder(actor_t *boulderactor, actor_t *victim)
{
    if (victim->obclass == player)
    {
        ApplyDamage(victim, BOULDERCRUSH);
        Collision(victim, boulderactor, 0, 0);
        ReportIfKilled(victim);
    }
    else
    {
        victim->momx = victim->momy = victim->momz = 0;
        victim->flags |= FL_DYING;
        victim->hitpoints = 0;
        const state_t *crushed = ClassState(SK_CRUSHED, victim->obclass);
        // The flattened state serves both the high violence settings and classes that have no
        // crushed state of their own, so the state set below is not null.
        if (gamestate.violence >= 2 || crushed == nullptr)
        {
            victim->shapedelta = 0;
            SetActorState(victim, &states[S_FLATTENED]);
        }
        else
        {
            SetActorState(victim, crushed);
        }
    }
    SD_PlayAtSpot(SND_SQUISH, victim->x, victim->y);
}

void GasActor(actor_t *grate, actor_t *victim)
{
    if (victim->obclass == player)
    {
        if (victim->flags & FL_GASMASK)
        {
            return;
        }
        ApplyDamage(victim, HazardDamage(grate));
        Collision(victim, grate, 0, 0);
        // Non-player victims are chosen by class range below, so this branch also depends on the
        // order of the enumeration. Classes outside lowguard to dfiremonk are unharmed by gas.
        ReportIfKilled(victim);
    }
    else if (victim->obclass >= lowguard && victim->obclass <= dfiremonk)
    {
        // The gas leaves no gore.
        const int32_t violence = gamestate.violence;
        gamestate.violence = 0;
        ApplyDamage(victim, HazardDamage(grate));
        Collision(victim, grate, -victim->momx, -victim->momy);
        // The violence setting is shared by the whole game, so it must be put back before leaving.
        // An early return added between the two assignments would leave it at 0.
        gamestate.violence = violence;
    }
}

// The grate's plate is made as it was before it fired, its traps disarmed, so that stepping on
// it again lets the gas out again.
void ResetGasPlate(const actor_t *grate)
{
    // The grate's temp1 and temp2 hold the tile of its plate.
    if (!IsInsideMap(grate->temp1, grate->temp2))
    {
        return;
    }
    // The map stores the plate number plus one, with 0 for no plate. Subtracting one turns an
    // empty tile into -1, which the range check rejects.
    const int32_t plate = touchplateat[grate->temp1][grate->temp2] - 1;
    if (plate < 0 || plate >= MAXTOUCHPLATES)
    {
        return;
    }
    touchtriggered[plate] = 0;
    const touchfunc_t activate = touchactiontable[TA_ACTIVATETRAP];
    touchaction_t *head = touchactionheads[plate];
    for (touchaction_t *a = head; a != nullptr; a = a->next)
    {
        // A spent activation is found with its function moved to alternate and action empty.
        // Moving it back makes the plate able to arm the trap again.
        if (a->action == nullptr && a->alternate == activate)
        {
            a->action = activate;
            a->alternate = nullptr;
        }
        if (a->action == activate)
        {
            // The object is an actor only for trap activation, so the cast has to stay behind this
            // test of the action.
            reinterpret_cast<actor_t *>(a->object)->flags &= ~FL_ARMED;
        }
        a->fired = 0;
        // The delay is wound up again too, so the second release waits as long as the first.
        a->ticcount = a->delay;
    }
    if (head != nullptr)
    {
        // These two marks are cleared on the first action of the list only, as they are kept for
        // the plate as a whole.
        head->done = 0;
        head->complete = 0;
    }
}

// Undoes what ActivateTrap set up for the gas: the idle state, gas level, music and plate. Every
// player present loses the gas mask here, whether or not he stood in the gas.
void EndGas(actor_t *grate)
{
    const int32_t players = PlayerCount();
    for (int32_t p = 0; p < players; p++)
    {
        actor_t *pl = playerobjects[p];
        if (pl != nullptr)
        {
            pl->flags &= ~FL_GASMASK;
            PlayerStateOf(pl)->protectiontime = 1;
        }
    }
    SetActorState(grate, &states[S_GASGRATE_IDLE]);
    SD_PlayAtSpot(SND_GASEND, grate->x, grate->y);
    grate->flags &= ~FL_ARMED;
    actorvars->gaslevel = 0;
    // The level song has to be running before its position is restored. The position is the one
    // ActivateTrap remembered when the trap song took over.
    MU_StartSongOfType(SONG_LEVEL);
    MU_ReturnToPosition();
    actorvars->gasactive = 0;
    ResetGasPlate(grate);
}
} // namespace

// Gives the damage of one hit. A battle option other than -1 replaces the class values altogether,
// and it returns before the difficulty halving and before wall fire's random draw.
int32_t HazardDamage(actor_t *actor)
{
    if (battleactive && gamestate.battleoptions[BO_DANGERDAMAGE] != -1)
    {
        return gamestate.battleoptions[BO_DANGERDAMAGE];
    }
    int32_t damage;
    switch (actor->obclass)
    {
    case firejet:
    case blade:
        damage = 6;
        break;
    case crushcol:
        damage = 10;
        break;
    case boulder:
        damage = 50;
        break;
    case spear:
        damage = 7;
        break;
    case gasgrate:
        damage = 20;
        break;
    case wallfire:
    {
        const int32_t r = GameRandomByte();
        // The shift leaves 0 to 31, so wall fire does 10 to 41. A draw of 200 gives 10 + 25 = 35.
        damage = 10 + (r >> 3);
        break;
    }
    default:
        damage = 1;
        break;
    }
    // The lower difficulties halve the damage and round down: a spear's 7 becomes 3, and a wall
    // fire hit of 35 becomes 17.
    if (gamestate.difficulty < 3)
    {
        damage >>= 1;
    }
    return damage;
}

void SpawnSpearTrap(int32_t tilex, int32_t tiley, int32_t floor)
{
    const state_t *first = &states[floor ? S_SPEAR_FLOOR : S_SPEAR_CEILING];
    actor_t *actor = SpawnActorAtTile(tilex, tiley, first, spear);
    CacheActorClass(spear, floor ? 1 : 0);
    if (!floor)
    {
        // Height grows downward, from 0 at the top of the level to groundz at the floor, so 0
        // hangs the trap from the ceiling.
        actor->z = 0;
    }
    StartAtRandomFrame(actor, first, 16);
    MakeActive(actor);
}

void SpawnSpringPad(int32_t tilex, int32_t tiley)
{
    const uint16_t info = MapWord(PLANE_INFO, ClipTile(tilex), ClipTile(tiley));
    actor_t *actor;
    if (info == INFO_BOUNCINGSPRING)
    {
        actor = SpawnActorAtTile(tilex, tiley, &states[S_SPRING_BOUNCE], spring);
        const int32_t wait = GameRandomByte();
        const int32_t tics = actor->ticcount > 0 ? actor->ticcount : 1;
        // Puts the first bounce at a random point of the frame, from 1 to tics. With 35 tics and a
        // draw of 100 the count starts at 100 % 35 + 1 = 31. The line above keeps the divisor from
        // being 0.
        actor->ticcount = static_cast<int16_t>(wait % tics + 1);
        actor->temp1 = 3;
    }
    else
    {
        actor = SpawnActorAtTile(tilex, tiley, &states[S_SPRING_REST], spring);
        if (info == INFO_HIGHSPRING)
        {
            actor->temp1 = 2;
        }
    }
    CacheActorClass(spring, 0);
    actor->flags &= ~(FL_SOLID | FL_SHOOTABLE);
    MakeActive(actor);
}

void SpawnBladeTrap(int32_t tilex, int32_t tiley, int32_t direction, int32_t floor, int32_t variant)
{
    const bool spinning = variant != 0;
    statenum_t chain;
    if (floor)
    {
        chain = spinning ? S_SPINBLADE_FLOOR : S_BLADE_FLOOR;
    }
    else
    {
        chain = spinning ? S_SPINBLADE_CEILING : S_BLADE_CEILING;
    }
    const state_t *first = &states[chain];
    actor_t *actor = SpawnActorAtTile(tilex, tiley, first, blade);
    // The look number is built from two bits, 2 for spinning and 1 for the floor, so a spinning
    // floor blade is 3.
    CacheActorClass(blade, (spinning ? 2 : 0) | (floor ? 1 : 0));
    if (!floor)
    {
        actor->z = 0;
    }
    StartAtRandomFrame(actor, first, 16);
    actor->flags |= FL_SOLID;
    actor->flags &= ~FL_SHOOTABLE;
    // Blades take their direction in eighths as it stands. Fire jets, boulders and guns take
    // quarters and double them.
    actor->movedir = direction >= 0 && direction < NODIR8 ? direction : NODIR8;
    if (actor->movedir != NODIR8)
    {
        actor->flags |= FL_KEEPMOMENTUM;
        actor->speed = TRAPSPEED;
    }
    // A blade with no info word has nothing to wait for and starts moving now. With one, it keeps
    // its direction and speed but stands still until ActivateTrap gives it momentum.
    if (MapWord(PLANE_INFO, actor->tilex, actor->tiley) == 0)
    {
        actor->flags |= FL_ARMED;
        MomentumAlong(actor, actor->movedir);
        MakeActive(actor);
    }
}

void SpawnCrushColumn(int32_t tilex, int32_t tiley, int32_t rising)
{
    const state_t *first = &states[rising ? S_RISINGCOLUMN : S_FLOORCOLUMN];
    actor_t *actor = SpawnActorAtTile(tilex, tiley, first, crushcol);
    // The precache names the look: 0 the rising frames, else the floor column's.
    CacheActorClass(crushcol, rising ? 0 : 1);
    const int32_t pick = GameRandomByte();
    const int32_t skip = pick % 8;
    const state_t *state = first;
    for (int32_t i = 0; i < skip; i++)
    {
        if (rising && (state->condition & HC_RISE))
        {
            // Makes up the growth of a skipped rising frame: 4 for each of its (tictime >> 1) + 1
            // thinks, as T_RisingColumn would have added. A tictime of 12 gives 6 * 4 + 4 = 28.
            actor->temp1 += (state->tictime >> 1) * 4 + 4;
        }
        state = FrameAfter(state, 1);
    }
    SetActorState(actor, state);
    if (rising)
    {
        actor->z = 0;
        // temp1 is how far the column has grown and temp2 the height that players are compared
        // with. As height grows downward, more growth means a smaller temp2.
        actor->temp2 = levelmaxz - actor->temp1 + 32;
    }
    else
    {
        actor->temp2 = actor->z;
    }
    actor->flags |= FL_SOLID;
    actor->flags &= ~FL_SHOOTABLE;
    MakeActive(actor);
}

void SpawnFirejetTrap(int32_t tilex, int32_t tiley, int32_t direction, int32_t floor)
{
    const state_t *first = &states[floor ? S_FIREJET_FLOOR : S_FIREJET_CEILING];
    actor_t *actor = SpawnActorAtTile(tilex, tiley, first, firejet);
    CacheActorClass(firejet, floor ? 1 : 0);
    if (!floor)
    {
        actor->z = 0;
    }
    StartAtRandomFrame(actor, first, 22);
    actor->flags &= ~FL_SHOOTABLE;
    // A fixed jet keeps direction none, which the path think leaves standing.
    actor->movedir = direction >= 0 && direction < 4 ? direction * 2 : NODIR8;
    if (actor->movedir != NODIR8)
    {
        actor->flags |= FL_KEEPMOMENTUM;
        actor->speed = TRAPSPEED;
        MomentumAlong(actor, actor->movedir);
    }
}

// The dropper itself is an inert marker at the ceiling. It caches the boulder's look because
// T_BoulderDropper creates the boulders during play.
void SpawnBoulderDropper(int32_t tilex, int32_t tiley, int32_t direction)
{
    actor_t *actor = SpawnActorAtTile(tilex, tiley, &states[S_BOULDERDROPPER], inerttype);
    CacheActorClass(boulder, 0);
    actor->z = 0;
    actor->movedir = direction >= 0 && direction < 4 ? direction * 2 : NODIR8;
}

void SpawnMovingPillar(int32_t tilex, int32_t tiley, int32_t variant, int32_t direction,
                       int32_t keepmoving)
{
    const int32_t look = variant < 0 ? 0 : (variant > 2 ? 2 : variant);
    // The look is added to the state number, so the three pillar states must stay next to each
    // other and in order.
    actor_t *actor = SpawnActorAtTile(tilex, tiley, &states[S_PILLAR + look], pillar);
    CacheActorClass(pillar, look);
    actor->speed = PILLARSPEED;
    // temp1 is the distance left in the current push and temp2 says whether the pillar goes on by
    // itself at an arrow tile.
    actor->temp1 = PILLARPUSH;
    actor->temp2 = keepmoving;
    actor->flags |= FL_SOLID | FL_KEEPMOMENTUM | FL_MOVINGPILLAR;
    actor->flags &= ~FL_SHOOTABLE;
    actor->movedir = direction >= 0 && direction < NODIR8 ? direction : NODIR8;
    // The momentum is given in advance. The pillar does not move yet, because T_Pillar returns
    // until it is armed.
    MomentumAlong(actor, actor->movedir);
    gamestate.levelstats[STAT_SECRETWALLS]++;
}

// The shooter sits inside a wall tile, which carries no area of its own, so the actor is put
// together here and filed under the area of the tile it faces.
void SpawnWallFireShooter(int32_t tilex, int32_t tiley, int32_t direction)
{
    tilex = ClipTile(tilex);
    tiley = ClipTile(tiley);
    actor_t *actor = GetNewActor();
    actor->which = WHICH_ACTOR;
    actor->obclass = wallfire;
    actor->tilex = static_cast<uint8_t>(tilex);
    actor->tiley = static_cast<uint8_t>(tiley);
    actor->x = (tilex << 16) + 0x8000;
    actor->y = (tiley << 16) + 0x8000;
    actor->z = groundz;
    actor->speed = WALLFIRESPEED;
    // A bad direction falls back to 0 and not to none, since the shooter needs a real angle to
    // fire along.
    actor->movedir = direction >= 0 && direction < 4 ? direction * 2 : 0;
    actor->angle = static_cast<int16_t>(dirangle8[actor->movedir]);
    actor->flags |= FL_SOLID | FL_NOTINMAP;
    // It burns into the room in front of its wall.
    int32_t frontx, fronty;
    StepTile(tilex, tiley, actor->movedir, &frontx, &fronty);
    const int32_t area = MapWord(PLANE_WALLS, frontx, fronty) - 107;
    // The area must be set before the call below files the actor by it. A tile in front that is no
    // area gives 255, for which AreaIsActive and IsValidArea guard the later uses.
    actor->areanumber = static_cast<uint8_t>(IsValidArea(area) ? area : 255);
    AddToAreaList(actor);
    SetActorState(actor, &states[S_WALLFIRESHOOTER]);
    CacheActorClass(wallfire, 0);
}

void SpawnAimedGun(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction)
{
    actor_t *actor = SpawnActorAtTile(tilex, tiley, &states[S_GUN_LOOK], obclass);
    CacheActorClass(obclass, 0);
    CountEnemyPlaced();
    actor->hitpoints = ClampHitPoints(StartHitPoints(obclass));
    actor->movedir = direction >= 0 && direction < 4 ? direction * 2 : NODIR8;
    actor->angle = static_cast<int16_t>(dirangle8[actor->movedir] & FINEANGLEMASK);
    actor->flags |= FL_SOLID | FL_SHOOTABLE;
}

void SpawnFourWayGun(int32_t tilex, int32_t tiley)
{
    actor_t *actor = SpawnActorAtTile(tilex, tiley, &states[S_FOURWAYGUN_LOOK], patrolgun);
    CacheActorClass(patrolgun, 1);
    CountEnemyPlaced();
    actor->temp1 = -1;
    // Three times the class's hit points for the difficulty, clamped to what the field can hold.
    actor->hitpoints = ClampHitPoints(3 * StartHitPoints(patrolgun));
    actor->flags |= FL_SOLID | FL_SHOOTABLE;
}

// Arms any trap and then does what its class needs. Classes without a branch here, such as
// droppers and wall fire, only need the flag, which their thinks test at the end of each frame.
void ActivateTrap(actor_t *actor)
{
    if (actor == nullptr)
    {
        return;
    }
    actor->flags |= FL_ARMED;
    if (actor->obclass == blade && actor->movedir >= 0 && actor->movedir < NODIR8)
    {
        // The momentum from before is kept so that a rider gets just the change. Handing over the
        // blade's whole momentum would count twice what the rider already had from it.
        const int32_t momx = actor->momx;
        const int32_t momy = actor->momy;
        MomentumAlong(actor, actor->movedir);
        actor_t *rider = OccupantActor(actor->link);
        if (rider != nullptr)
        {
            rider->momx += actor->momx - momx;
            rider->momy += actor->momy - momy;
        }
    }
    else if (actor->obclass == gasgrate)
    {
        SetActorState(actor, &states[S_GASGRATE_WORKING]);
        SD_PlayAtSpot(SND_GASSTART, actor->x, actor->y);
        // A positive counter is what sets T_GasGrate to work. It runs for 1050 thinks and then
        // calls EndGas.
        actor->counter = GASTICS;
        for (int32_t door = 0; door < doornum && door < MAXDOORS; door++)
        {
            const door_t *d = doors[door];
            if (d != nullptr && MapWord(PLANE_SPRITES, d->tilex, d->tiley) == GASDOORSPRITE)
            {
                CloseDoorGroup(door);
            }
        }
        // This must come before the trap song starts, or the place in the level song would be lost
        // to EndGas.
        MU_RememberPosition();
        MU_StartSongOfType(SONG_TRAP);
        actorvars->gasactive = 1;
        // The first gas damage comes only after this has run down, which gives players time to
        // find a mask or a way out.
        actor->temp3 = GASINTERVAL;
    }
    else if (actor->obclass == pillar)
    {
        actor->flags |= FL_MOVINGPILLAR;
        gamestate.levelstats[LS_SECRETSFOUND]++;
    }
    MakeActive(actor);
}

// Only the flag goes. Momentum, state and any running counter are left as they are.
void DeactivateTrap(actor_t *actor)
{
    if (actor != nullptr)
    {
        actor->flags &= ~FL_ARMED;
    }
}

void T_Hazard(actor_t *actor)
{
    const uint8_t condition = Condition(actor);
    const bool endofframe = EndOfFrame(actor);
    const int32_t players = PlayerCount();
    for (int32_t p = 0; p < players; p++)
    {
        actor_t *pl = playerobjects[p];
        if (pl == nullptr || IsDying(pl))
        {
            continue;
        }
        if (endofframe && (condition & HC_SOUND))
        {
            PlayClassSound(actor);
        }
        // The trap reaches 0x5000 to each side, 5/16 of a tile, and less than 20 in height.
        if (!Within(pl->x, actor->x, 0x5000) || !Within(pl->y, actor->y, 0x5000) ||
            !Within(pl->z, actor->z, 20))
        {
            SetSolid(actor, !(condition & HC_LOWER));
            continue;
        }
        // While a player stands inside, the trap is not solid, so he can walk out of it instead of
        // being held.
        SetSolid(actor, false);
        if (endofframe && (condition & HC_DAMAGE))
        {
            ApplyDamage(pl, HazardDamage(actor));
            Collision(pl, actor, 0, 0);
            ReportIfKilled(pl);
            // One hit ends the think, so at most one player is hurt at each frame end.
            return;
        }
    }
}

void T_Spring(actor_t *actor)
{
    if (!EndOfFrame(actor) || !(Condition(actor) & HC_RISE) || !IsValidArea(actor->areanumber))
    {
        return;
    }
    for (actor_t *a = areahead[actor->areanumber]; a != nullptr; a = a->areanext)
    {
        // Anything already moving up or down is left alone, so an actor in flight is not thrown
        // again. The class test shuts out roboguard and all that follow it in the enumeration.
        if (a == actor || a->obclass >= roboguard || a->momz != 0 ||
            !Within(a->x, actor->x, 0x8000) || !Within(a->y, actor->y, 0x8000) ||
            !Within(a->z, actor->z, 40))
        {
            continue;
        }
        // Enough to carry it up to height 5; from there or above there is nothing to throw.
        const int32_t rise = a->z - 5;
        if (rise <= 0)
        {
            continue;
        }
        // In 64 bits: a strong battle gravity on a tall level can pass 32 bits.
        const int64_t lift = 2 * static_cast<int64_t>(FixedMulRound(gravity, rise << 16));
        // The speed needed to climb a height h against gravity g is the square root of 2gh, and
        // the minus sign points it upward. An actor at height 69 has 64 to climb. The product is
        // capped before it is narrowed back to 32 bits.
        a->momz = -FixedSqrtPrecise(static_cast<int32_t>(lift > INT32_MAX ? INT32_MAX : lift));
        SD_PlayAtSpot(SND_SPRING, actor->x, actor->y);
    }
}

void T_RisingColumn(actor_t *actor)
{
    const uint8_t condition = Condition(actor);
    const bool endofframe = EndOfFrame(actor);
    if (endofframe && (condition & HC_SOUND))
    {
        PlayClassSound(actor);
    }
    if (condition & HC_RISE)
    {
        actor->temp1 += 4;
    }
    if (condition & HC_LOWER)
    {
        actor->temp1 -= 4;
    }
    // Worked out afresh from temp1 on each think, before the player tests below that rely on it.
    actor->temp2 = levelmaxz - actor->temp1 + 32;
    const int32_t players = PlayerCount();
    for (int32_t p = 0; p < players; p++)
    {
        actor_t *pl = playerobjects[p];
        if (pl == nullptr || !Within(pl->x, actor->x, 0x7800) || !Within(pl->y, actor->y, 0x7800) ||
            !Within(pl->z, actor->temp2, 65))
        {
            continue;
        }
        actor->flags &= ~FL_SOLID;
        // Crushing is confined to levels with fewer than two floors. On taller ones the column
        // carries the player instead.
        if (endofframe && (condition & HC_DAMAGE) && levelfloors < 2 && !IsDying(pl))
        {
            CrushPlayer(pl, actor);
            return;
        }
        if (condition & HC_RISE)
        {
            // Four height units a think upward, the same rate at which the column grows, so the
            // player stays on top of it. The lowering branch mirrors this, and both clamp the
            // player's height to the level.
            pl->momz = -0x40000;
            if (pl->z < -30)
            {
                pl->z = -30;
            }
        }
        else if (condition & HC_LOWER)
        {
            pl->momz = 0x40000;
            if (pl->z > groundz)
            {
                pl->z = groundz;
            }
        }
        else
        {
            pl->momz = 0;
        }
        // The link is made both ways, so each can find the other. With several players on the
        // column, its own link names the last one found.
        pl->link = actor;
        actor->link = pl;
    }
    // The frame's bit has the last word on solidity. The clearing in the loop outlives this think
    // only when a crush returns early.
    SetSolid(actor, (condition & HC_SOLID) != 0);
}

void T_FloorColumn(actor_t *actor)
{
    const uint8_t condition = Condition(actor);
    const bool endofframe = EndOfFrame(actor);
    if (endofframe && (condition & HC_SOUND))
    {
        PlayClassSound(actor);
    }
    actor->temp2 = actor->z;
    const state_t *rest = &states[S_FLOORCOLUMN];
    // The first two frames of the chain count as settled. On them a lowering bit does not tie the
    // player to the column.
    const bool settling = actor->state == rest || actor->state == NextState(rest);
    const int32_t players = PlayerCount();
    for (int32_t p = 0; p < players; p++)
    {
        actor_t *pl = playerobjects[p];
        if (pl == nullptr || !Within(pl->x, actor->x, 0x5000) || !Within(pl->y, actor->y, 0x5000) ||
            !Within(pl->z, actor->z, 20))
        {
            continue;
        }
        actor->flags &= ~FL_SOLID;
        if (endofframe && (condition & HC_DAMAGE) && !IsDying(pl))
        {
            CrushPlayer(pl, actor);
            return;
        }
        if ((condition & HC_LOWER) && !settling)
        {
            pl->temp2 = 4;
            pl->link = actor;
        }
    }
    SetSolid(actor, (condition & HC_SOLID) != 0);
}

void T_GasGrate(actor_t *actor)
{
    // A counter of 0 is an idle grate, so nothing happens until ActivateTrap winds it up.
    if (actor->counter <= 0)
    {
        return;
    }
    actor->counter--;
    const int32_t counter = actor->counter;
    // 980 itself is the 70th tic, when the gas stands full.
    if (counter >= GASTICS - GASRISETICS)
    {
        // The level climbs from 0 to 16 over the first 70 thinks: at a counter of 1015 it is 35 *
        // 16 / 70 = 8. Between the two ramps it is not touched and stays at 16.
        actorvars->gaslevel = (GASTICS - counter) * GASFULL / GASRISETICS;
    }
    else if (counter < GASFALLTICS)
    {
        // Falls over the last 35 thinks, from 34 * 16 / 35 = 15 down to 0.
        actorvars->gaslevel = counter * GASFULL / GASFALLTICS;
    }
    if (actor->temp3 != 0)
    {
        const int32_t old = actor->temp3;
        actor->temp3--;
        // Hisses on every second think of the countdown. The think that finds temp3 at 0 does the
        // damage instead and winds it up again.
        if ((old & 1) == 0)
        {
            SD_PlayAtSpot(SND_GASHISS, actor->x, actor->y);
        }
    }
    else
    {
        actor->temp3 = GASINTERVAL;
        if (IsValidArea(actor->areanumber))
        {
            actor_t *next = nullptr;
            for (actor_t *a = areahead[actor->areanumber]; a != nullptr; a = next)
            {
                // The next actor is fetched first, because the damage may kill this one and change
                // its place in the list.
                next = a->areanext;
                if (a != actor && (a->flags & FL_SHOOTABLE))
                {
                    GasActor(actor, a);
                }
            }
        }
    }
    if (actor->counter == 0)
    {
        EndGas(actor);
    }
}

void T_BoulderDropper(actor_t *actor)
{
    if (!EndOfFrame(actor) || !(actor->flags & FL_ARMED))
    {
        return;
    }
    actor_t *first = nullptr;
    if (DropBlocked(actor, &first))
    {
        return;
    }
    actor_t *rock = SpawnActorAtTile(actor->tilex, actor->tiley, &states[S_BOULDER_FALL], boulder);
    rock->z = 0;
    rock->movedir = actor->movedir;
    rock->speed = BOULDERSPEED;
    MomentumAlong(rock, rock->movedir);
    rock->flags |= FL_SOLID | FL_KEEPMOMENTUM;
    rock->flags &= ~FL_SHOOTABLE;
    rock->link = actor;
    // The actor found below is remembered as the one to crush. T_BoulderFall checks again that it
    // is still there.
    rock->target = first;
    MakeActive(rock);
}

void T_BoulderFall(actor_t *actor)
{
    // Both values are taken before the landing code can change the state, so the rest of the think
    // still goes by the frame it began with.
    const uint8_t condition = Condition(actor);
    const bool endofframe = EndOfFrame(actor);
    if (actor->state == &states[S_BOULDER_LAND])
    {
        if (actor->z >= groundz)
        {
            actor->z = groundz;
            SetActorState(actor, &states[S_BOULDER_ROLL]);
        }
        else if (actor->momz != 0)
        {
            // The upper 16 bits of momz are whole height units. The fall starts at 64 times
            // gravity and gains twice gravity a think: with a gravity of 0x1000 it would begin at
            // 0x40000, four units a think.
            actor->z += actor->momz >> 16;
            actor->momz += 2 * gravity;
            if (actor->z >= groundz)
            {
                actor->z = groundz;
                actor->momz = 0;
            }
        }
        else
        {
            actor->momz = gravity << 6;
            actor->temp1 = 1;
        }
    }
    if (!endofframe)
    {
        return;
    }
    if (condition & HC_SOUND)
    {
        SD_PlayAtSpot(SND_BOULDERFALL, actor->x, actor->y);
    }
    actor_t *victim = OccupantActor(actor->target);
    // The victim was chosen when the boulder was dropped and may have died or walked away since,
    // so its position is tested again.
    if (victim != nullptr && victim->state != nullptr && !IsDying(victim) &&
        Within(victim->x, actor->x, 0x9000) && Within(victim->y, actor->y, 0x9000) &&
        Within(victim->z, actor->z, 50))
    {
        CrushUnderBoulder(actor, victim);
        // Forgetting the victim keeps later frames from crushing it a second time.
        actor->target = nullptr;
    }
}

void T_BoulderRoll(actor_t *actor)
{
    // Tested before any movement, so a boulder that reaches the sinking floor stops rolling there
    // and does not take another step.
    if (IsInsideMap(actor->tilex, actor->tiley) &&
        MapWord(PLANE_WALLS, actor->tilex, actor->tiley) == SINKINGFLOOR)
    {
        SetActorState(actor, &states[S_BOULDER_SINK]);
        return;
    }
    // A boulder that has lost all its momentum is set going again along its direction. One without
    // a direction gets none.
    if (actor->momx == 0 && actor->momy == 0)
    {
        MomentumAlong(actor, actor->movedir);
    }
    if (EndOfFrame(actor) && (Condition(actor) & HC_SOUND))
    {
        PlayClassSound(actor);
    }
    PathStep(actor);
}

void T_Pillar(actor_t *actor)
{
    if (!(actor->flags & FL_ARMED))
    {
        return;
    }
    MoveActor(actor);
    if (IsInsideMap(actor->tilex, actor->tiley))
    {
        const int32_t plate = touchplateat[actor->tilex][actor->tiley];
        if (plate > 0 && plate <= MAXTOUCHPLATES)
        {
            // A pillar sets off the plates it slides over. The map's number is one too high here
            // as well, hence the subtraction.
            touchtriggered[plate - 1] = 1;
        }
    }
    // Each moving think uses up 0x800 of the 0x20000 push, so an unhindered push lasts 64 thinks
    // and covers two tiles. A pillar that is blocked ends its push early.
    actor->temp1 -= PILLARSPEED;
    const bool moving = (actor->momx != 0 || actor->momy != 0) && !(actor->flags & FL_BLOCKED);
    if (actor->temp1 > 0 && moving)
    {
        return;
    }
    actor->momx = actor->momy = 0;
    actor->temp1 = PILLARPUSH;
    actor->flags &= ~FL_ARMED;
    const int32_t value = IsInsideMap(actor->tilex, actor->tiley)
                              ? MapWord(PLANE_SPRITES, actor->tilex, actor->tiley)
                              : 0;
    if (value >= FIRSTARROW && value <= LASTARROW)
    {
        // The eight arrow values map onto the eight directions in order, so 74 gives direction 2.
        actor->movedir = value - FIRSTARROW;
        MomentumAlong(actor, actor->movedir);
        if (actor->temp2)
        {
            actor->flags |= FL_ARMED;
        }
        else
        {
            // The pillar now waits for another push, which ActivateTrap will count as a secret
            // found, so the total is raised to match.
            gamestate.levelstats[STAT_SECRETWALLS]++;
        }
    }
    else
    {
        actor->flags |= FL_PILLARSTAYS;
    }
}

void T_WallFireShoot(actor_t *actor)
{
    if (!EndOfFrame(actor) || !(actor->flags & FL_ARMED))
    {
        return;
    }
    actor_t *flame = LaunchProjectile(actor, wallfire, FLAMESPEED, actor->angle,
                                      &states[S_WALLFIRE_FLIGHT], FLAMEOFFSET);
    if (AreaIsActive(actor->areanumber))
    {
        SD_PlayAtSpot(SND_WALLFIRELAUNCH, actor->x, actor->y);
    }
    // The launch can yield no projectile, so the flame is only adjusted when there is one.
    if (flame != nullptr)
    {
        flame->movedir = angletodir8[flame->angle & FINEANGLEMASK];
        flame->z = groundz;
    }
}

void T_GunLook(actor_t *actor)
{
    if (!EndOfFrame(actor))
    {
        return;
    }
    // The aimed gun looks only along the row or column it faces. T_GunShoot applies the same
    // limits again before each shot.
    actor_t *target = FindGunTarget(actor, true);
    if (target != nullptr)
    {
        actor->target = target;
        SetActorState(actor, &states[S_GUN_OPEN]);
    }
}

void T_GunShoot(actor_t *actor)
{
    if (!EndOfFrame(actor))
    {
        return;
    }
    // A removed target is forgotten (RemoveObj), so a gun can lose its target mid-burst.
    actor_t *target = OccupantActor(actor->target);
    if (IsLiveTarget(target) && InGunReach(actor, target) && InFacingLine(actor, target) &&
        HasLineOfSight(actor, target, SIGHT_SHOT))
    {
        const int32_t damage = GunDamageTo(actor, target);
        GunBullet(actor, AngleToTarget(actor, target), damage);
        SD_PlayAtSpot(SND_PATROLGUNSHOT, actor->x, actor->y);
        return;
    }
    // Losing the target closes the gun. The target is cleared as well so that no stale one is
    // carried into the next search.
    SetActorState(actor, &states[S_GUN_CLOSE]);
    actor->target = nullptr;
}

void T_FourWayGunLook(actor_t *actor)
{
    // The look state requires an empty target. T_FourWayGunShoot clears it before switching back,
    // and any new path into this state has to do the same.
    if (actor->target != nullptr)
    {
        FatalError("gun reset with non-null target");
    }
    if (!EndOfFrame(actor))
    {
        return;
    }
    actor_t *target = FindGunTarget(actor, false);
    if (target != nullptr)
    {
        actor->target = target;
        SetActorState(actor, &states[S_FOURWAYGUN_FIRE]);
    }
}

void T_FourWayGunShoot(actor_t *actor)
{
    // Fires once per frame, halfway through it. With a tictime of 20 the count starts at 10 and
    // the shot falls where it reaches 5.
    if (actor->state == nullptr || actor->ticcount != (actor->state->tictime >> 1) / 2)
    {
        return;
    }
    actor_t *target = OccupantActor(actor->target);
    if (IsLiveTarget(target) && InGunReach(actor, target) &&
        HasLineOfSight(actor, target, SIGHT_SHOT))
    {
        const int32_t sound = ClassSound(actor->obclass, CSND_FIRE);
        if (sound != 0)
        {
            SD_PlayAtSpot(sound, actor->x, actor->y);
        }
        // Worked out once from the chosen target and used for all four bullets, whoever they hit.
        const int32_t damage = GunDamageTo(actor, target);
        for (int32_t quarter = 0; quarter < 4; quarter++)
        {
            // The bullets leave at the fixed angles 0, 512, 1024 and 1536 and not toward the
            // target, which merely sets off the volley.
            GunBullet(actor, quarter * 512, damage);
        }
        return;
    }
    // The target must go before the state changes, because the look think stops the game if it
    // finds one.
    actor->target = nullptr;
    SetActorState(actor, &states[S_FOURWAYGUN_LOOK]);
}
