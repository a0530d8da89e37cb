// The thinks of the standard enemies: watch, patrol, chase, shoot, launch, steal and drain,
// and the turn-and-fire patrol of the roboguard and the wallop.
#include "actors/kv_enemy.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_bullet.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_hazard.h"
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
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"

// Runs the thinks that enemies carry out each tic, plus the path walking and contact damage of
// blades and firejets. An enemy stands or walks its path until it notices the player; T_Pursue
// then steers it and, when `ticcount` is 0, may switch it to an attack state whose own think
// shoots, launches, steals or drains. Roboguards and wallops patrol instead, turn step by step
// towards the player, launch, and turn back, drawing the rest of their group along. What must
// survive between thinks sits in general actor fields whose meaning depends on the class: `temp3`
// holds burst rounds, a stolen item or the volleys left, and `destx` a place or a direction.
const uint8_t nextdirs16[17][2] = {
    {15, 1}, {0, 2},  {1, 3},   {2, 4},   {3, 5},   {4, 6},   {5, 7},  {6, 8},  {7, 9},
    {8, 10}, {9, 11}, {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 0}, {15, 1},
};

// T_StealWeapon tests `protectiontimer` and `weapondisplay` for null before calling them, so a
// theft also works with no view attached.
enemyviewcalls_t enemyviewcalls = {};

// Set by the first report in ShotTarget, so the message is not printed again while this stays 1.
uint8_t shotwithouttargetsaid = 0;

namespace
{
// Reach of the deathmonk's drain and the blitzguard's theft.
constexpr int32_t GRABREACH = 0xB000;
constexpr int32_t GRABHEIGHT = 44;
// A stolen missile weapon is fired only at targets farther than this on some axis.
constexpr int32_t STOLENWEAPONRANGE = 0xC000;
// An eighth of a tile to either side of the tile's centre line.
constexpr int32_t DOORWAYLINE = 0x2000;
// Items a blitzguard keeps for a stolen protection; any other non-zero kind is a weapon.
constexpr int32_t ITEM_GASMASK = 76;
constexpr int32_t ITEM_BPV = 77;
constexpr int32_t ITEM_AV = 78;
// Together with STEALABLEWEAPONS this bounds the theft in T_Pursue: weapons 3 to 7 qualify, 8 does
// not.
constexpr int32_t FIRSTMISSILEWEAPON = 3;
// Missile weapons a blitzguard goes for.
constexpr int32_t STEALABLEWEAPONS = 8;

// Enemies exist only outside battle games, where player 0 is the one player; every node of a
// game chases the same actor.
actor_t *ThePlayer()
{
    return playerobjects[0];
}

bool IsDying(const actor_t *actor)
{
    return (actor->flags & FL_DYING) != 0;
}

// The range test comes first, so an actor with an area number outside the table counts as inactive
// instead of reading past it.
bool AreaIsActive(int32_t area)
{
    return area >= 0 && area < AREASLOTS && activeareas[area] != 0;
}

// A direction outside 0..NODIR8 takes the NODIR8 entry, which keeps the table read in bounds.
int32_t DirAngle8(int32_t dir)
{
    return dirangle8[dir < 0 || dir > NODIR8 ? NODIR8 : dir];
}

int32_t DirTo(const actor_t *actor, const actor_t *other)
{
    return angletodir8[AngleToTarget(actor, other) & FINEANGLEMASK];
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

// A class with no state of this kind stays in its current state, so callers cannot count on the
// change having happened.
void EnterState(actor_t *actor, int32_t kind)
{
    const state_t *state = ClassState(kind, actor->obclass);
    if (state != nullptr)
    {
        SetActorState(actor, state);
    }
}

// The reach is a box, not a circle: each axis is tested alone, about 0.69 of a tile (0xB000 of
// 0x10000) in x and y, and 44 in height.
bool WithinGrab(const actor_t *actor, const actor_t *other)
{
    return std::abs(other->x - actor->x) <= GRABREACH &&
           std::abs(other->y - actor->y) <= GRABREACH &&
           std::abs(other->z - actor->z) <= GRABHEIGHT;
}

// The longer of the two axis distances, so a diagonal step counts as one tile: 3 across and 5 down
// gives 5.
int32_t TileDistance(const actor_t *actor, const actor_t *other)
{
    const int32_t dx = std::abs(other->tilex - actor->tilex);
    const int32_t dy = std::abs(other->tiley - actor->tiley);
    return dx > dy ? dx : dy;
}

// Difficulty is clamped to the table's rows, and a class outside its columns gives 0. T_DrainLife
// uses the result as the ceiling for healing.
int32_t StartHitPoints(int32_t obclass)
{
    int32_t d = gamestate.difficulty;
    d = d < 0 ? 0 : (d >= NUMDIFFICULTIES ? NUMDIFFICULTIES - 1 : d);
    return obclass >= 0 && obclass < HITPOINTCLASSES ? starthitpoints[d][obclass] : 0;
}

// The door bit must be set and the masked bit clear, so a masked tile is no door here. Tiles off
// the map give false, which lets AtDoorwayLine probe the neighbours of an edge tile.
bool IsDoorWord(int32_t tilex, int32_t tiley)
{
    return IsInsideMap(tilex, tiley) &&
           (tilegrid[tilex][tiley] & (TILE_DOOR | TILE_MASKED)) == TILE_DOOR;
}

void ReportDeathOf(const actor_t *victim)
{
    if (victim->obclass == player && IsDying(victim))
    {
        ReportBattleEvent(BE_DIED, victim->counter);
    }
}

bool IsActorOfClass(void *record, int32_t obclass)
{
    const actor_t *a = OccupantActor(record);
    return a != nullptr && a->obclass == obclass;
}

// What one frame of a blade or firejet does to the walkers of its area.
void HazardContact(actor_t *hazard)
{
    const uint8_t condition = hazard->state->condition;
    bool hurts = true;
    // The current state's condition bits drive the hazard: 0x08 makes a blade passable, 0x04 makes
    // it solid and harmless for this frame, and 0x10 plays the ambient sound. With both 0x08 and
    // 0x04 set the blade ends up solid, as that test runs second.
    if (hazard->obclass == blade && (condition & 0x08))
    {
        hazard->flags &= ~FL_SOLID;
    }
    if (hazard->obclass == blade && (condition & 0x04))
    {
        hazard->flags |= FL_SOLID;
        hurts = false;
    }
    if ((condition & 0x10) && AreaIsActive(hazard->areanumber))
    {
        SD_PlayAtSpot(ClassSound(hazard->obclass, CSND_AMBIENT), hazard->x, hazard->y);
    }
    if (!hurts || !IsValidArea(hazard->areanumber))
    {
        return;
    }
    const bool firejetting = hazard->obclass == firejet;
    actor_t *next = nullptr;
    for (actor_t *victim = areahead[hazard->areanumber]; victim != nullptr; victim = next)
    {
        // The successor is read before the victim is damaged, so the walk does not depend on the
        // victim's links afterwards.
        next = victim->areanext;
        // Classes from roboguard upwards are exempt, as is an actor whose `link` or `target` is a
        // b_darkmonk. Skipping dying victims also keeps one death from being reported on every
        // later contact.
        if (victim->obclass >= roboguard || !(victim->flags & FL_SHOOTABLE) || IsDying(victim) ||
            IsActorOfClass(victim->link, b_darkmonk) || IsActorOfClass(victim->target, b_darkmonk))
        {
            continue;
        }
        if (victim->obclass == player && ((victim->flags & (FL_GODMODE | FL_DOGMODE)) ||
                                          (firejetting && (victim->flags & FL_AV))))
        {
            continue;
        }
        // Contact is a box of 0xA000, five eighths of a tile, on x and y and 32 in height.
        if (std::abs(victim->x - hazard->x) > 0xA000 || std::abs(victim->y - hazard->y) > 0xA000 ||
            std::abs(victim->z - hazard->z) > 32)
        {
            continue;
        }
        ApplyDamage(victim, HazardDamage(hazard));
        if (firejetting)
        {
            SD_PlayAtSpot(SND_WALLBURN, victim->x, victim->y);
        }
        if (gamestate.violence == 3)
        {
            if (hazard->obclass == blade)
            {
                ScatterParticles(victim, PARTICLE_GIBS, 1);
                if (victim->hitpoints <= 0)
                {
                    victim->flags |= FL_GIBDEATH;
                }
            }
            else if (victim->hitpoints <= 0 && victim->z == groundz)
            {
                victim->hitpoints = 0;
                victim->flags |= FL_BURNING;
                if (victim->obclass == player)
                {
                    victim->flags &= ~FL_MATERIALISED;
                    playerstate_t *ps = PlayerStateOf(victim);
                    ps->health = 0;
                    ps->weapon = WEAPON_NONE;
                }
            }
        }
        // The victim's own momentum is passed reversed, against the way it was walking. The death
        // test follows because FL_DYING has to be read after both the damage and the collision.
        Collision(victim, hazard, -victim->momx, -victim->momy);
        ReportDeathOf(victim);
    }
}

// Adds the momentum of the actor's direction when it has none, so it keeps walking next tic.
void KeepWalking(actor_t *actor)
{
    if (!HasMomentum(actor))
    {
        AddMomentumAtAngle(actor, DirAngle8(actor->movedir));
    }
}

// One net at a time: the target must not be netted already, and `netthrown`, which DecideAttack
// sets, blocks further throws while it stays set.
bool ThrowsNet(const actor_t *actor, actor_t *pl, int32_t distance)
{
    return actor->obclass == overpatrol && distance > 3 && PlayerStateOf(pl)->netstate == 0 &&
           !actorvars->netthrown;
}

// The attack a chase starts at this distance; null for a class that has none (the deathmonk
// drains instead), which then goes on chasing.
const state_t *AttackState(const actor_t *actor, actor_t *pl, int32_t distance)
{
    if (ThrowsNet(actor, pl, distance))
    {
        return &states[S_OVERPATROL_NET];
    }
    if (actor->obclass == vexilenforcer && distance > 3)
    {
        return &states[S_VEXIL_GRENADE];
    }
    return ClassState(SK_ATTACK, actor->obclass);
}

// The attack decision of a chase frame's end; true when an attack started.
bool DecideAttack(actor_t *actor, actor_t *pl)
{
    if (actor->obclass != roboguard && HasLineOfSight(actor, pl, 1))
    {
        // The last place where the player was seen is stored even when no attack follows.
        // Roboguards are left out; TurnToFire keeps a direction in their `destx`.
        actor->destx = pl->x;
        actor->desty = pl->y;
    }
    if (!HasLineOfSight(actor, pl, 0) || IsDying(pl))
    {
        return false;
    }
    const int32_t d = TileDistance(actor, pl);
    // A random byte below `chance` starts the attack. At 0 or 1 tile 300 exceeds any byte, so the
    // draw always passes; at 4 tiles classes up to roboguard need a byte below 75 (300 / 4), and
    // later classes one below 100 (400 / 4).
    int32_t chance = 300;
    if (d > 1)
    {
        chance = (actor->obclass <= roboguard ? 300 : 400) / d;
    }
    int32_t byte = GameRandomByte();
    // A b_dravos within 4 tiles never attacks, whatever the draw.
    if (byte >= chance || (actor->obclass == b_dravos && IsWithinTiles(actor, pl, 4)))
    {
        return false;
    }
    const state_t *attack = AttackState(actor, pl, d);
    if (attack == nullptr)
    {
        return false;
    }
    actor->movedir = DirTo(actor, pl);
    StopMomentum(actor);
    // With the counter at 0, T_Pursue picks a fresh direction when the chase resumes instead of
    // finishing the old tile.
    actor->counter = 0;
    if (attack == &states[S_OVERPATROL_NET])
    {
        actorvars->netthrown = 1;
    }
    SetActorState(actor, attack);
    // Only the plain attack needs a burst length and a target; the net and the grenade go through
    // T_LaunchAttack, which aims at the player directly. A burst is 3 to 7 rounds: byte 13 gives
    // 13 % 5 + 3 = 6.
    if (attack == ClassState(SK_ATTACK, actor->obclass))
    {
        if ((actor->flags & FL_BURSTFIRE) && actor->temp3 == 0)
        {
            int32_t byte = GameRandomByte();
            actor->temp3 = byte % 5 + 3;
        }
        actor->target = pl;
    }
    return true;
}

// The target of a shot as an actor. A shooter without one (only a restored game gives it that)
// holds its fire and goes back to chasing.
actor_t *ShotTarget(actor_t *actor)
{
    actor_t *target = OccupantActor(actor->target);
    if (target == nullptr)
    {
        if (!shotwithouttargetsaid)
        {
            shotwithouttargetsaid = 1;
            printf("A %s at x=%" PRId32 " y=%" PRId32 " shoots with no target, as its saved "
                   "game left it: it gives chase instead\n",
                   ClassName(actor->obclass), actor->tilex, actor->tiley);
        }
        // T_Shoot has lit the actor by now and returns early when the target is null, so the flag
        // must be cleared here.
        actor->flags &= ~FL_BRIGHT;
        const state_t *chase = ClassState(SK_CHASE, actor->obclass);
        if (chase != nullptr)
        {
            SetActorState(actor, chase);
        }
    }
    return target;
}

bool CarriesMissileWeapon(const actor_t *actor)
{
    return actor->temp3 != 0 && actor->temp3 != ITEM_GASMASK && actor->temp3 != ITEM_BPV &&
           actor->temp3 != ITEM_AV;
}

// A blitzguard fires the missile weapon it carries.
void FireCarriedWeapon(actor_t *actor, actor_t *target)
{
    // `temp3` is the stolen item and `temp2` its remaining ammo. An item that maps to no
    // launchable weapon fires nothing but still uses up a round.
    const int32_t weapon = WeaponForItem(actor->temp3);
    const missileinfo_t *row =
        weapon >= 0 && weapon < NUMWEAPONS ? &weaponmissiles[weapon] : nullptr;
    if (row != nullptr && row->state != nullptr)
    {
        const int32_t angle = AngleToTarget(actor, target);
        // The five drunk missiles of one shot cost a single round of ammo.
        const int32_t launches = row->obclass == p_drunkmissile ? 5 : 1;
        for (int32_t i = 0; i < launches; i++)
        {
            LaunchProjectile(actor, row->obclass, row->speed, angle, row->state, row->offset);
        }
    }
    actor->target = nullptr;
    actor->temp2--;
    // Clearing the item at the last round makes the blitzguard shoot bullets again and lets
    // T_Pursue start another theft.
    if (actor->temp2 <= 0)
    {
        actor->temp3 = 0;
    }
}

int32_t PitchTo(const actor_t *actor, const actor_t *target)
{
    // Height is scaled by 1024 to the units of x and y before the angle is taken. Subtracting from
    // FINEANGLES reverses its sign, and the mask turns a level shot's FINEANGLES back into 0.
    const int32_t distance = ApproxDistance(target->x - actor->x, actor->y - target->y);
    int32_t pitch =
        (FINEANGLES - ApproxAngle(distance, (target->z - actor->z) * 1024)) & FINEANGLEMASK;
    // Never steeper than 170 fine angles either way.
    if (pitch > 170 && pitch < 1878)
    {
        pitch = 170;
    }
    return pitch;
}

// The rest of the group of a roboguard or wallop, of its class in its area and alive.
template <typename F> void ForGroup(actor_t *actor, F each)
{
    if (!IsValidArea(actor->areanumber))
    {
        return;
    }
    actor_t *next = nullptr;
    for (actor_t *other = areahead[actor->areanumber]; other != nullptr; other = next)
    {
        // Read before the callback, which may change the state of the actor it is given.
        next = other->areanext;
        if (other != actor && other->obclass == actor->obclass && !IsDying(other))
        {
            each(other);
        }
    }
}

// A patrol notices the player in sight within 4 tiles, or in sight anywhere while a weapon
// was heard.
bool PatrolNotices(actor_t *actor, actor_t *pl)
{
    if (!HasLineOfSight(actor, pl, 1))
    {
        return false;
    }
    return actorvars->weaponnoise || IsWithinTiles(actor, pl, 4);
}

void TurnToFire(actor_t *actor, actor_t *pl, int32_t volleys)
{
    // The eight-way direction is doubled because these actors turn in sixteenths: direction 3
    // becomes 6. The present heading is saved in `destx`, where T_TurnToPath finds it.
    actor->temp1 = 2 * DirTo(actor, pl);
    actor->destx = actor->movedir;
    actor->temp3 = actor->obclass == wallop ? volleys : actor->temp3;
    SetActorState(actor,
                  &states[actor->obclass == wallop ? S_WALLOP_TURNTOFIRE : S_ROBOGUARD_TURNTOFIRE]);
}

// Turning goes one way only and wraps from 15 to 0, so a heading one step behind takes 15 turns:
// from 5 to 4 by way of 15 and 0.
void TurnOneStep(actor_t *actor)
{
    actor->movedir = (actor->movedir + 1) & 15;
}

// What T_LaunchAttack fires for each shooter class. A class without a row launches nothing.
struct launchrow_t
{
    int32_t obclass;
    int32_t projectile;
    int16_t state;
    int16_t soundoffset; // added to the class's fire sound
    int32_t speed;
    int32_t offset;
    int32_t rise; // launched this much higher
};
constexpr launchrow_t launchrows[] = {
    {overpatrol, net, S_NET_FLIGHT, 1, 0x4000, 0x8000, 0},
    {vexilenforcer, grenade, S_GRENADE_FLIGHT, 1, 0x4000, 0x8000, 0},
    {dfiremonk, fireball, S_FIREBALL_FLIGHT, 0, 0x4000, 0x8000, 0},
    {roboguard, shuriken, S_SHURIKEN_FLIGHT, 0, 0x2000, 0x10000, 0},
    {b_corvel, missile, S_MISSILE, 0, 0x4000, 0x8000, 20},
    {wallop, missile, S_MISSILE, 0, 0x4000, 0x8000, 0},
};
constexpr int32_t GRENADEFUSE = 0x50000;

const launchrow_t *LaunchRow(int32_t obclass)
{
    for (const launchrow_t &row : launchrows)
    {
        if (row.obclass == obclass)
        {
            return &row;
        }
    }
    return nullptr;
}
} // namespace

// True beside a door when the actor is near the centre line that leads through it. In tile row 10
// the centre is 0xA8000, so with a door to the east or west `y` must lie within 0xA6000..0xAA000.
// T_Pursue then chooses its direction again at once instead of waiting out the counter.
bool AtDoorwayLine(const actor_t *actor)
{
    const int32_t tx = actor->tilex;
    const int32_t ty = actor->tiley;
    const int32_t centrex = (tx << 16) + 0x8000;
    const int32_t centrey = (ty << 16) + 0x8000;
    if ((IsDoorWord(tx + 1, ty) || IsDoorWord(tx - 1, ty)) &&
        std::abs(actor->y - centrey) <= DOORWAYLINE)
    {
        return true;
    }
    return (IsDoorWord(tx, ty - 1) || IsDoorWord(tx, ty + 1)) &&
           std::abs(actor->x - centrex) <= DOORWAYLINE;
}

void T_Stand(actor_t *actor)
{
    if (actor->ticcount == 0)
    {
        LookForPlayer(actor);
    }
}

void T_Path(actor_t *actor)
{
    const bool hazard = actor->obclass == firejet || actor->obclass == blade;
    if (hazard && actor->ticcount == 0)
    {
        HazardContact(actor);
    }
    // Placed after the hazard contact, so a blade or firejet that does not move still hurts. An
    // enemy with no direction returns here without looking for the player.
    if (actor->movedir == NODIR8)
    {
        return;
    }
    if (!hazard && actor->obclass != diskobj && actor->ticcount == 0 && LookForPlayer(actor))
    {
        return;
    }
    PathStep(actor);
    KeepWalking(actor);
}

void T_Pursue(actor_t *actor)
{
    actor_t *pl = ThePlayer();
    if (pl == nullptr)
    {
        return;
    }
    // Grabbing comes before the random attack decision, so a deathmonk in reach always drains. A
    // blitzguard steals only while it carries nothing and the player holds a weapon it wants;
    // otherwise it goes on to chase.
    if ((actor->obclass == deathmonk || actor->obclass == blitzguard) && WithinGrab(actor, pl))
    {
        if (actor->obclass == deathmonk)
        {
            SetActorState(actor, &states[S_DEATHMONK_DRAIN]);
            StopMomentum(actor);
            actor->counter = 0;
            return;
        }
        const int32_t weapon = PlayerStateOf(pl)->missileweapon;
        if (actor->temp3 == 0 && weapon >= FIRSTMISSILEWEAPON && weapon < STEALABLEWEAPONS)
        {
            SetActorState(actor, &states[S_BLITZGUARD_THEFT]);
            StopMomentum(actor);
            actor->counter = 0;
            return;
        }
    }
    actor->flags &= ~FL_INSTEP;
    if (actor->ticcount == 0 && DecideAttack(actor, pl))
    {
        return;
    }
    if (actor->counter != 0)
    {
        actor->counter--;
    }
    // A direction is kept for about one tile unless the actor is blocked or on a doorway line.
    if ((actor->flags & FL_BLOCKED) || actor->counter == 0 || AtDoorwayLine(actor))
    {
        // At speed 0x1000 the counter becomes 16. A speed of 0 leaves it at 0, which avoids the
        // division and means a new choice every tic.
        ChooseChaseDirection(actor);
        // The tics to cross one tile.
        actor->counter = static_cast<int16_t>(actor->speed > 0 ? 0x10000 / actor->speed : 0);
        return;
    }
    KeepWalking(actor);
    MoveActor(actor);
}

void T_Shoot(actor_t *actor)
{
    MoveActor(actor);
    // Lit on each tic of the firing state and dark again once the shot is due.
    actor->flags |= FL_BRIGHT;
    if (actor->ticcount != 0)
    {
        return;
    }
    if (actor->obclass == strikeguard)
    {
        actor->flags &= ~FL_KEEPMOMENTUM;
    }
    actor_t *target = ShotTarget(actor);
    if (target == nullptr)
    {
        return;
    }
    actor->flags &= ~FL_BRIGHT;
    // Above difficulty 1 the stolen weapon is used only beyond three quarters of a tile; closer
    // targets get an ordinary bullet.
    if (actor->obclass == blitzguard && CarriesMissileWeapon(actor) && gamestate.difficulty > 1 &&
        (std::abs(target->x - actor->x) > STOLENWEAPONRANGE ||
         std::abs(target->y - actor->y) > STOLENWEAPONRANGE))
    {
        FireCarriedWeapon(actor, target);
        return;
    }
    if (target->obclass == player && !AreaIsActive(actor->areanumber))
    {
        return;
    }
    // The bullet is traced along `angle` and `yzangle`, so the actor is aimed for the trace and
    // its facing is put back afterwards.
    const int16_t facing = actor->angle;
    actor->angle = static_cast<int16_t>(AngleToTarget(actor, target) & FINEANGLEMASK);
    actor->yzangle = static_cast<int16_t>(PitchTo(actor, target));
    int32_t byte = GameRandomByte();
    // Draws up to 128 all count as 128, so luck varies only over the upper half. Two classes above
    // lowguard at difficulty 2 the skill is 2 * 16 + 2 * 64 = 160; a draw of 200 gives 200 * 160
    // >> 8 = 125, and TraceBullet receives 255 - 125 = 130. The cap at 255 keeps that argument
    // from going negative.
    const int32_t a = byte > 128 ? byte : 128;
    const int32_t skill = (actor->obclass - lowguard) * 16 + gamestate.difficulty * 64;
    int32_t accuracy = (a * (skill > 0 ? skill : 0)) >> 8;
    accuracy = accuracy > 255 ? 255 : accuracy;
    TraceBullet(actor, 10, 255 - accuracy);
    actor->angle = facing;
    SD_PlayAtSpot(ClassSound(actor->obclass, CSND_FIRE), actor->x, actor->y);
    // PatrolNotices reads this: patrols that have the player in sight then react at any distance.
    actorvars->weaponnoise = 1;
    // A burst with rounds left keeps its target, since the next round's T_Shoot needs it.
    if (!((actor->flags & FL_BURSTFIRE) && actor->temp3 != 0))
    {
        actor->target = nullptr;
    }
}

void T_BurstRepeat(actor_t *actor)
{
    MoveActor(actor);
    if (actor->ticcount != 0)
    {
        return;
    }
    // Counts one round of the burst that DecideAttack drew. At 0 the actor chases again; until
    // then its state is left to run on.
    actor->temp3--;
    if (actor->temp3 <= 0)
    {
        actor->temp3 = 0;
        EnterState(actor, SK_CHASE);
    }
}

void T_LaunchAttack(actor_t *actor)
{
    const bool turret = actor->obclass == wallop || actor->obclass == roboguard;
    if (!turret)
    {
        MoveActor(actor);
    }
    if (actor->ticcount != 0)
    {
        return;
    }
    actor_t *pl = ThePlayer();
    // A wallop with no volleys left turns back to its path. Being ahead of the null test, this
    // works without a player too.
    if (actor->obclass == wallop && actor->temp3 == 0)
    {
        SetActorState(actor, &states[S_WALLOP_TURNTOPATH]);
        return;
    }
    if (pl == nullptr)
    {
        return;
    }
    if (actor->obclass == b_corvel && !HasLineOfSight(actor, pl, 0))
    {
        EnterState(actor, SK_CHASE);
        return;
    }
    const launchrow_t *row = LaunchRow(actor->obclass);
    if (row == nullptr)
    {
        return;
    }
    const int32_t angle = AngleToTarget(actor, pl) & FINEANGLEMASK;
    int32_t projectile = row->projectile;
    const state_t *state = &states[row->state];
    const int16_t pitch = actor->yzangle;
    // The wallop alternates by toggling `temp2`: missile on 0, big shuriken on 1, both with the
    // speed and offset of its one table row. Each launch uses up a volley.
    if (actor->obclass == wallop)
    {
        if (actor->temp2 != 0)
        {
            projectile = bigshuriken;
            state = &states[S_BIGSHURIKEN_FLIGHT];
        }
        actor->temp2 ^= 1;
        actor->temp3--;
        int32_t byte = GameRandomByte();
        // The pitch is that of a point 10 height units (10240 / 1024) off level, up or down at
        // even odds, so it flattens as the player gets farther away. It applies to this launch
        // only; the old pitch is restored below.
        const int32_t distance = ApproxDistance(pl->x - actor->x, actor->y - pl->y);
        actor->yzangle = static_cast<int16_t>(ApproxAngle(distance, byte < 128 ? 10240 : -10240) &
                                              FINEANGLEMASK);
    }
    actor_t *launched = LaunchProjectile(actor, projectile, row->speed, angle, state, row->offset);
    actor->yzangle = pitch;
    if (launched != nullptr)
    {
        // Smaller `z` is higher, hence the subtraction.
        launched->z -= row->rise;
        if (projectile == grenade)
        {
            launched->temp2 = GRENADEFUSE;
        }
    }
    SD_PlayAtSpot(ClassSound(actor->obclass, CSND_FIRE) + row->soundoffset, actor->x, actor->y);
    actorvars->weaponnoise = 1;
}

void T_MoveOnly(actor_t *actor)
{
    MoveActor(actor);
}

void T_StealWeapon(actor_t *actor)
{
    MoveActor(actor);
    actor_t *pl = ThePlayer();
    if (pl == nullptr)
    {
        return;
    }
    // Tested on every tic, so a player who steps out of reach before the theft is due loses
    // nothing.
    if (!WithinGrab(actor, pl))
    {
        EnterState(actor, SK_CHASE);
        return;
    }
    if (actor->ticcount != 0)
    {
        return;
    }
    SD_PlayAtSpot(SND_BLITZGUARDSTEAL, actor->x, actor->y);
    playerstate_t *ps = PlayerStateOf(pl);
    constexpr struct
    {
        uint32_t flag;
        int32_t item;
    } protections[] = {{FL_GASMASK, ITEM_GASMASK}, {FL_BPV, ITEM_BPV}, {FL_AV, ITEM_AV}};
    // One theft takes one thing: the first protection found in the order gas mask, BPV, AV, and
    // the missile weapon only when the player wears none of them.
    for (const auto &p : protections)
    {
        if (pl->flags & p.flag)
        {
            pl->flags &= ~p.flag;
            // T_Pursue starts no further theft while this is set, and CarriesMissileWeapon is
            // false for protections, so they are never fired.
            actor->temp3 = p.item;
            ps->protectiontime = 1;
            if (enemyviewcalls.protectiontimer != nullptr)
            {
                enemyviewcalls.protectiontimer(pl);
            }
            return;
        }
    }
    if (ps->missileweapon == WEAPON_NONE)
    {
        return;
    }
    // Takes the player out of any attack under way, so the stolen weapon cannot finish its shot,
    // and queues the bullet weapon in its place.
    SetActorState(pl, &states[S_PLAYER_STAND]);
    ps->attackframe = 0;
    ps->weaponframe = 0;
    ps->newweapon = ps->bulletweapon;
    actor->temp3 = ItemForWeapon(ps->missileweapon);
    actor->temp2 = ps->ammo;
    ps->ammo = 255;
    // Must be read before `missileweapon` is cleared, or the comparison would no longer tell
    // whether the stolen weapon was in hand.
    const bool inhand = ps->weapon == ps->missileweapon;
    ps->missileweapon = WEAPON_NONE;
    if (inhand)
    {
        // Lowering moves 8 units of height a tic: a weapon 80 high takes 10.
        ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
        if (enemyviewcalls.weapondisplay != nullptr)
        {
            enemyviewcalls.weapondisplay(pl);
        }
    }
}

void T_DrainLife(actor_t *actor)
{
    actor_t *pl = ThePlayer();
    if (pl == nullptr)
    {
        return;
    }
    if (!WithinGrab(actor, pl))
    {
        SetActorState(actor, &states[S_DEATHMONK_CHASE]);
        return;
    }
    if (actor->ticcount != 0)
    {
        return;
    }
    int32_t byte = GameRandomByte();
    // Between 0 and 31 points, taken from the player and given to the deathmonk.
    const int32_t drain = byte >> 3;
    ApplyDamage(pl, drain);
    const int32_t full = StartHitPoints(actor->obclass);
    const int32_t healed = actor->hitpoints + drain;
    // The sum is capped at the class's starting points: 90 + 20 with a start of 100 gives 100.
    actor->hitpoints = static_cast<int16_t>(healed < full ? healed : full);
    Collision(pl, actor, 0, 0);
    if (IsDying(pl))
    {
        // Records the deathmonk as the killer. The death shows in FL_DYING only once the damage
        // and the collision have been handled.
        pl->target = actor;
        ReportBattleEvent(BE_DIED, pl->counter);
    }
    SD_PlayAtSpot(SND_DEATHMONKDRAIN, actor->x, actor->y);
}

void T_RoboPatrol(actor_t *actor)
{
    actor_t *pl = ThePlayer();
    if (pl == nullptr || !PatrolNotices(actor, pl))
    {
        SD_PlayAtSpot(SND_ROBOGUARDPATROL, actor->x, actor->y);
        PathStep(actor);
        return;
    }
    int32_t volleys = 0;
    if (actor->obclass == wallop)
    {
        int32_t byte = GameRandomByte();
        // From 1 to 4 volleys, drawn once and shared by all wallops of the group that turn to
        // fire. Roboguards ignore the number.
        volleys = (byte & 3) + 1;
    }
    TurnToFire(actor, pl, volleys);
    ForGroup(actor,
             [&](actor_t *other)
             {
                 if (PatrolNotices(other, pl))
                 {
                     TurnToFire(other, pl, volleys);
                 }
                 else
                 {
                     // Members that do not notice the player stop and wait, until T_TurnToPath
                     // sends them back to their path.
                     SetActorState(
                         other,
                         &states[other->obclass == wallop ? S_WALLOP_WAIT : S_ROBOGUARD_WAIT]);
                 }
             });
}

void T_TurnToFire(actor_t *actor)
{
    // Compares with the doubled direction fixed in TurnToFire; a player who moves during the turn
    // does not change it.
    if (actor->movedir == actor->temp1)
    {
        EnterState(actor, SK_ATTACK);
        return;
    }
    TurnOneStep(actor);
}

void T_TurnToPath(actor_t *actor)
{
    if (actor->movedir != actor->destx)
    {
        TurnOneStep(actor);
        return;
    }
    // The first member back on its heading also releases those waiting, known by a state without a
    // think. Members still turning or firing have one and are left to finish.
    EnterState(actor, SK_PATH);
    ForGroup(actor,
             [](actor_t *other)
             {
                 if (other->state != nullptr && other->state->think == TH_NONE)
                 {
                     EnterState(other, SK_PATH);
                 }
             });
}
