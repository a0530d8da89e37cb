// Weapons and attacks: the weapon table, the attack steps of a player actor, switching,
// lowering and raising, the shots, the melee hits, the Tag and Hunter rules and the small
// effects bullets leave.
#include "play/kv_weapon.h"

#include <cinttypes>
#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_bullet.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_in.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "core/kv_util.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_contact.h"
#include "play/kv_control.h"
#include "play/kv_demo.h"
#include "play/kv_items.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Attacks run as step tables: StartPlayerAttack picks a state and loads step 0, then the state's
// think (T_Attack, T_BatBlast or T_KnifeAttack) counts each step down and acts when its tics are
// used up. Nearly all progress lives in playerstate_t, where attackframe indexes the table,
// attackcount is the wait left, and weapondowntics and weaponuptics carry a change of weapon. A
// change writes newweapon and starts lowering; weapon itself keeps its old value until
// FinishLowering copies it over and starts the raise. Shots, bites and swings end in ApplyDamage,
// Collision or LaunchProjectile, and the view is told through optional hooks that may be null.
weaponviewcalls_t weaponviewcalls;
// Set for a watched missile of whichever player fired last, while missilecam below takes only the
// missiles of this node's own player.
actor_t *lastplayermissile = nullptr;
actor_t *missilecam = nullptr;

namespace
{
// Packs one table row. The kinds are written as bare numbers in the tables, so they have to agree
// with the AT_ constants that T_Attack switches on; frame is what the view shows while tics count
// down, and the action comes after that wait.
constexpr attackstep_t S(int32_t kind, uint8_t tics, uint8_t frame)
{
    return {kind, tics, frame};
}

// The same four steps for the launchers: fire, a frame, the end, the reload.
constexpr weaponinfo_t Launcher(uint8_t endframe)
{
    return {80, {}, 4, {S(7, 2, 1), S(2, 2, 2), S(0, 2, endframe), S(1, 6, 0)}};
}
} // namespace

// Indexed by weapon number, as is weaponmissiles, so both tables must keep the same order. The
// first value is the screen height, from which LoweringTics derives the length of a change at 8
// units a tic: 100 gives 12 tics, 70 gives 8. The last row belongs to the dog.
constexpr weaponinfo_t weaponinfo[NUMWEAPONS] = {
    {100, {}, 3, {S(4, 4, 1), S(2, 4, 2), S(0, 4, 0)}},
    {100, {}, 6, {S(4, 2, 1), S(2, 2, 2), S(2, 2, 3), S(4, 2, 4), S(2, 2, 5), S(0, 2, 3)}},
    {70, {}, 2, {S(4, 2, 1), S(0, 1, 2)}},
    Launcher(3),
    Launcher(3),
    Launcher(3),
    Launcher(3),
    Launcher(2),
    {125,
     {},
     7,
     {S(2, 3, 1), S(2, 3, 2), S(2, 3, 3), S(2, 3, 4), S(7, 3, 5), S(2, 3, 6), S(0, 3, 7)}},
    Launcher(3),
    {80,
     {},
     9,
     {S(2, 5, 1), S(2, 5, 2), S(2, 5, 3), S(2, 5, 4), S(7, 10, 5), S(2, 5, 4), S(2, 5, 3),
      S(2, 5, 2), S(0, 5, 1)}},
    {200, {}, 6, {S(2, 1, 1), S(2, 1, 2), S(4, 1, 3), S(4, 1, 4), S(4, 1, 5), S(0, 1, 6)}},
    {128, {}, 3, {S(2, 2, 1), S(4, 2, 2), S(0, 2, 3)}},
};

// The knife is no entry of weaponinfo, since it is no weapon number: it is in use while netstate
// is nonzero, and ps->weapon keeps the weapon that returns afterwards.
constexpr weaponinfo_t knifeinfo = {84,
                                    {},
                                    9,
                                    {S(2, 2, 1), S(2, 2, 2), S(2, 2, 3), S(2, 2, 4), S(2, 2, 5),
                                     S(2, 2, 6), S(2, 2, 7), S(2, 2, 8), S(0, 2, 9)}};
constexpr weaponinfo_t dogscratchinfo = {
    128, {}, 4, {S(2, 2, 8), S(4, 2, 9), S(2, 2, 10), S(0, 2, 11)}};
constexpr weaponinfo_t doglickinfo = {128, {}, 4, {S(2, 2, 4), S(2, 2, 5), S(2, 2, 6), S(0, 2, 7)}};

// Every table ends in a step that ends or reloads, within its room.
static constexpr bool StepsInRange(const weaponinfo_t &info)
{
    if (info.numattacks <= 0 || info.numattacks > MAXATTACKSTEPS)
    {
        return false;
    }
    const int32_t last = info.attacks[info.numattacks - 1].kind;
    return last == AT_END || last == AT_RELOAD;
}
static constexpr bool TablesInRange()
{
    for (const weaponinfo_t &info : weaponinfo)
    {
        if (!StepsInRange(info))
        {
            return false;
        }
    }
    return StepsInRange(knifeinfo) && StepsInRange(dogscratchinfo) && StepsInRange(doglickinfo);
}
static_assert(TablesInRange());

// A row whose state is null marks a weapon that launches nothing, and FireMissileWeapon and
// LaunchAimedMissile both return on it. Each other row gives the state, the speed, the class, the
// launch offset and the flags; MI_WATCHED lets the missile become lastplayermissile.
const missileinfo_t weaponmissiles[NUMWEAPONS] = {
    {},
    {},
    {},
    {&states[S_PLAYERMISSILE], 0x6000, p_bazooka, 0x7000, MI_WATCHED},
    {&states[S_PLAYERMISSILE], 0x8000, p_heatseek, 0x7000, MI_WATCHED},
    {&states[S_PLAYERMISSILE], 0x6000, p_drunkmissile, 0x7000, 0},
    {&states[S_PLAYERMISSILE], 0x8000, p_firebomb, 0x7000, MI_WATCHED},
    {&states[S_FLAMEWALL_FLIGHT], 0x4000, p_firewall, 0x8000, 0},
    {&states[S_GODBALL], 0x3800, p_godball, 0x8000, 0},
    {&states[S_PLAYERMISSILE], 0x8000, p_splitmissile, 0x7000, MI_WATCHED},
    {&states[S_STAFFBOLT], 0xC000, p_kes, 0x5000, MI_WATCHED},
    {},
    {},
};

namespace
{
struct weaponitem_t
{
    int32_t item;
    int32_t weapon;
};
// Pairs of item and weapon, searched in both directions. Weapons 1 to 12 each appear once, so
// either search has one answer at most; weapon 0 has no item.
constexpr weaponitem_t weaponitems[] = {
    {23, 11}, {25, 1}, {26, 2}, {27, 3},  {28, 6}, {29, 4},
    {30, 5},  {31, 7}, {32, 9}, {33, 10}, {71, 8}, {72, 12},
};

// Map positions are 16.16 fixed point with one tile as the unit, so a position shifted right by 16
// is a tile number and 0xC000 is three quarters of a tile.
constexpr int32_t TILE = 0x10000;
constexpr uint8_t COND_DOG = 0x40;
constexpr int32_t DRUNKVOLLEY = 5;
constexpr int32_t LAUNCHPUSH = 0x5000;
constexpr int32_t GUIDETICS = 35;
constexpr int32_t TAGGEDWEAPONHEIGHT = 144;
constexpr int32_t TAGGEDRAISETICS = 13;

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

bool ValidWeapon(int32_t weapon)
{
    return weapon >= 0 && weapon < NUMWEAPONS;
}

// The facing a and the direction b differ by at most limit fine angles, either way round.
bool WithinAngle(int32_t a, int32_t b, int32_t limit)
{
    int32_t diff = (a - b) & FINEANGLEMASK;
    if (diff > FINEANGLES / 2)
    {
        diff = FINEANGLES - diff;
    }
    return diff <= limit;
}

// An actor alone in the list has neither neighbour, so the links cannot tell it from one outside
// the list; the comparison with the head settles that case.
bool InActiveList(const actor_t *actor)
{
    return activehead == actor || actor->activeprev != nullptr || actor->activenext != nullptr;
}

// A player the battle rules have not disarmed; every player outside battles.
bool PlayerArmed(const actor_t *actor)
{
    const int32_t n = actor->counter;
    return !battleactive || (n >= 0 && n < MAXPLAYERS && gamestate.armed[n] != 0);
}

bool InTagBattle()
{
    return battleactive && gamestate.battlemode == BATTLE_TAG;
}

// Presentation only: the view, the HUD and the devices follow the player on this node.
bool ShownPlayer(const actor_t *actor)
{
    return actor == localplayer;
}

void ShowWeaponChange(actor_t *actor)
{
    if (weaponviewcalls.weapondisplay != nullptr)
    {
        weaponviewcalls.weapondisplay(actor);
    }
}

void StartFeedback(const actor_t *actor)
{
    if (vrmode && ShownPlayer(actor))
    {
        StartVRFeedback();
    }
}

void StopFeedback(const actor_t *actor)
{
    if (vrmode && ShownPlayer(actor))
    {
        StopVRFeedback();
    }
}

// Players keep their health in the player state and other actors in hitpoints, so code that hits
// either kind has to ask through here.
bool IsDead(actor_t *actor)
{
    return actor->obclass == player ? PlayerStateOf(actor)->health <= 0 : actor->hitpoints <= 0;
}

// Tics of lowering the weapon in hand. With none in hand the change still needs the two tics
// the lowering check sees.
int16_t LoweringTics(int32_t weapon)
{
    // T_Attack looks for the value 1 after UpdateWeaponHeight has counted down. Starting at 2
    // gives 1 on the next tic and the change completes; starting at 1 would give 0 and the check
    // would miss it.
    if (!ValidWeapon(weapon))
    {
        return 2;
    }
    return static_cast<int16_t>(weaponinfo[weapon].screenheight / 8);
}

// Uses ps->weapon, the weapon still in hand, so the time fits the one going down. Callers write
// newweapon and leave weapon alone.
void StartLowering(playerstate_t *ps)
{
    ps->weapondowntics = LoweringTics(ps->weapon);
}

// The condition bit of the current state decides, not the player's flags, so the actor goes back
// to the standing state of the shape it is shown in. It has to be read before SetActorState
// replaces that state.
const state_t *ReadyState(const actor_t *actor)
{
    const bool dog = actor->state != nullptr && (actor->state->condition & COND_DOG) != 0;
    return &states[dog ? S_DOG_STAND : S_PLAYER_STAND];
}

// chargecount is cleared as well, so a charge kept through the attack for the AT_FIRE test in
// T_Attack cannot carry over into the next one.
void EndAttack(actor_t *actor, playerstate_t *ps)
{
    SetActorState(actor, ReadyState(actor));
    ps->weaponframe = 0;
    ps->attackframe = 0;
    ps->chargecount = 0;
}

// The missile weapon is used up: the bullet weapon comes back up.
void SpendMissileWeapon(actor_t *actor, playerstate_t *ps)
{
    SetActorState(actor, ReadyState(actor));
    ps->weaponframe = 0;
    ps->attackframe = 0;
    ps->newweapon = ps->bulletweapon;
    ps->chargecount = 0;
    ps->ammo = NOAMMO;
    ps->missileweapon = WEAPON_NONE;
    StartLowering(ps);
    ShowWeaponChange(actor);
}

void EnterFiringPose(actor_t *actor, const playerstate_t *ps)
{
    const bool bullets = ps->weapon >= 0 && ps->weapon < NUMBULLETWEAPONS;
    SetActorState(actor, &states[bullets ? S_PLAYER_BULLETFIRE : S_PLAYER_MISSILEFIRE]);
}

// Loads the wait and the picture of a step. A step outside the table is stored but leaves frame
// and count alone, so the bounds check of the next think has to catch it.
void TakeStep(playerstate_t *ps, const weaponinfo_t &info, int32_t step)
{
    ps->attackframe = step;
    if (step >= 0 && step < info.numattacks)
    {
        ps->weaponframe = info.attacks[step].frame;
        ps->attackcount = info.attacks[step].tics;
    }
}

// Lowering has finished: up comes the knife, the weapon after the knife, or the new weapon.
void FinishLowering(playerstate_t *ps)
{
    ps->weapondowntics = 0;
    if (ps->weapon == WEAPON_DARK_STAFF && ps->netstate == 0 && ps->newweapon == ps->weapon)
    {
        // The staff dips after each bolt and comes back up without a change.
        ps->weaponuptics = 4;
        return;
    }
    ps->attackframe = 0;
    ps->weaponframe = 0;
    if (ps->netstate == 255)
    {
        ps->weaponuptics = static_cast<int16_t>(knifeinfo.screenheight / 8);
        ps->netstate = 1;
    }
    else if (ps->netstate == 254)
    {
        ps->weaponuptics = LoweringTics(ps->weapon);
        ps->netstate = 0;
    }
    else
    {
        ps->weapon = ps->newweapon;
        ps->weaponuptics = LoweringTics(ps->weapon);
    }
    // The height is derived from the tics, not from the table, so that the raise ends exactly at
    // 0: a screen height of 100 gives 12 tics and a start of 96, and 12 steps of 8 use it up.
    ps->weaponheight = static_cast<int16_t>(ps->weaponuptics * 8);
}

// The thinks' common start: false when the tic ends here.
bool AttackPrelude(actor_t *actor)
{
    CheckPlayerContacts(actor);
    if (actor->flags & FL_DYING)
    {
        return false;
    }
    const state_t *before = actor->state;
    PlayerTicCommon(actor);
    return actor->state == before;
}

// A missile that the wall in front stops at once bursts just ahead of the shooter, who is
// thrown back.
void KeepLaunchClear(actor_t *actor, actor_t *missile)
{
    // Heights use a coarser unit than map positions: 1024 of the 16.16 scale make one height unit,
    // hence the shift by 10 for the vertical part of the test move.
    const int32_t dz = missile->momz >> 10;
    if (TryMoveProjectile(missile, missile->x + missile->momx, missile->y + missile->momy,
                          missile->z + dz))
    {
        return;
    }
    const int32_t angle = missile->angle & FINEANGLEMASK;
    // An eighth of a tile ahead along the missile's own angle, which can differ from the shooter's
    // facing after an aimed launch. The draw position is moved too, so the burst is not shown at
    // the old place.
    missile->x = actor->x + (costable[angle] >> 3);
    missile->y = actor->y - (sintable[angle] >> 3);
    missile->drawx = missile->x;
    missile->drawy = missile->y;
    const int32_t facing = actor->angle & FINEANGLEMASK;
    // The push replaces the shooter's momentum instead of adding to it, so a volley whose missiles
    // are all blocked throws him back no harder than a single one. Forward is plus cosine and
    // minus sine, hence the opposite signs here.
    actor->momx = -FixedMulRound(LAUNCHPUSH, costable[facing]);
    actor->momy = FixedMulRound(LAUNCHPUSH, sintable[facing]);
}

// Has to be called after the damage, since only a victim already dead by then is scored. Kills
// with a non-player on either side are left out.
void ScorePlayerKill(actor_t *killer, actor_t *victim)
{
    if (victim->obclass == player && killer->obclass == player && IsDead(victim))
    {
        ScoreBattleKill(KILL_HIT, killer->counter, victim->counter);
    }
}

// The old momentum is cleared before AddMomentumAtAngle, which adds to what is there; otherwise
// part of the incoming flight would remain and slow the return. The batter becomes the missile's
// link and its target is dropped.
void BatBack(actor_t *actor, actor_t *missile)
{
    missile->angle = static_cast<int16_t>((missile->angle + FINEANGLES / 2) & FINEANGLEMASK);
    missile->momx = 0;
    missile->momy = 0;
    AddMomentumAtAngle(missile, missile->angle);
    missile->link = actor;
    missile->target = nullptr;
}

void BatHit(actor_t *actor, actor_t *victim)
{
    // The push goes 128 fine angles to one side of the facing, so a struck body flies off at a
    // slant.
    const int32_t pushangle = (actor->angle + 128) & FINEANGLEMASK;
    const int32_t pushx = FixedMulRound(0x3000, costable[pushangle]);
    const int32_t pushy = -FixedMulRound(0x3000, sintable[pushangle]);
    if (levelfloors > 2)
    {
        // 64 bits: the product of gravity and a tall level's height is checked before the root.
        int64_t energy = int64_t{2} * gravity * (levelmaxz - 100);
        energy = energy < 0 ? 0 : (energy > INT32_MAX ? INT32_MAX : energy);
        victim->momz = -FixedSqrtPrecise(static_cast<int32_t>(energy));
        victim->flags |= FL_ELASTOAIR;
    }
    SD_PlayAtSpot(SND_EXCALIBATHIT, actor->x, actor->y);
    int32_t damage = 10;
    if (gamestate.violence == 3)
    {
        const int32_t r = GameRandomByte();
        if (r < 150)
        {
            // The flag goes on before the damage so that a death caused by this blow already sees
            // it. If the victim survives, it is taken off again below, or a later death from
            // another cause would use it.
            victim->flags |= FL_GIBDEATH;
            damage = 50;
        }
    }
    ApplyDamage(victim, damage);
    if (!IsDead(victim))
    {
        victim->flags &= ~FL_GIBDEATH;
    }
    Collision(victim, actor, pushx, pushy);
    // Killed where it lay playing dead: the sliding ground frame is skipped, and with it the
    // look that frame would give, so the body lies still at once.
    if (victim->obclass == blitzguard && victim->state == &states[S_BLITZGUARD_GROUNDDIE])
    {
        AddLowGore(victim);
        SetActorState(victim, &states[S_BLITZGUARD_GROUNDLIE]);
        victim->momx = 0;
        victim->momy = 0;
        victim->momz = 0;
    }
}

// The steps of the knife, the scratch and the lick: false when the tic ends before an action.
bool CountDownStep(playerstate_t *ps)
{
    if (ps->attackcount != 0)
    {
        ps->attackcount--;
        return false;
    }
    return true;
}

void CheckStepBounds(const playerstate_t *ps, const weaponinfo_t &info, const char *name)
{
    if (ps->attackframe < 0 || ps->attackframe >= info.numattacks)
    {
        FatalError("\n attackframe %" PRId32 " for %s gt numattacks %" PRId32, ps->attackframe,
                   name, info.numattacks);
    }
}

// The cycling key of the woundless cheat is a key of this machine: it works only where no
// other node or recording has to agree with what it does.
bool CheatCycleKeyHeld(const actor_t *actor)
{
    return woundless && actor == localplayer && !networkgame && numplayers == 1 && !demorecording &&
           !demoplayback && keystate[sc_Insert] != 0;
}

void CycleCheatWeapon(actor_t *actor, playerstate_t *ps)
{
    SD_PlayFlat(SND_WEAPONSELECT);
    // Goes up by one from the weapon last chosen and wraps to the pistol after the dog. The test
    // for a negative result covers a start from no weapon, so the index into hasbulletweapon below
    // stays valid.
    const int32_t next = ps->newweapon >= WEAPON_DOG ? WEAPON_PISTOL : ps->newweapon + 1;
    ps->newweapon = next < 0 ? WEAPON_PISTOL : next;
    if (ps->newweapon < NUMBULLETWEAPONS)
    {
        ps->bulletweapon = ps->newweapon;
        ps->hasbulletweapon[ps->newweapon] = 1;
    }
    else
    {
        ps->missileweapon = ps->newweapon;
    }
    const int32_t item = ItemForWeapon(ps->newweapon);
    const int32_t load = item >= 0 && item < NUMSTATICKINDS ? statictypes[item].ammo : 0;
    // ammo is a byte, so the load is held to 255, and a weapon without a load gets 5. The pistol
    // has no item, so its load is 0 and it ends up with 5; that is nonzero, which keeps the AT_END
    // step from treating it as spent.
    ps->ammo = static_cast<uint8_t>(load < 1 ? 5 : (load > 255 ? 255 : load));
    SD_PlayAtSpot(SND_WEAPONSELECT, actor->x, actor->y);
    StartLowering(ps);
    ShowWeaponChange(actor);
}

void ChooseWeapon(actor_t *actor, playerstate_t *ps, int32_t weapon)
{
    ps->newweapon = weapon;
    SD_PlayAtSpot(SND_WEAPONSELECT, actor->x, actor->y);
    StartLowering(ps);
    ShowWeaponChange(actor);
}

// True only on the first tic of a press. Tests on buttonstate alone stay true while the button is
// held.
bool PressedThisTic(const playerstate_t *ps, int32_t button)
{
    return ps->buttonstate[button] && !ps->buttonheld[button];
}

// Swap reacts to a held button, but CheckWeaponChange does not get here while a weapon is going
// down or coming up, so holding it swaps once per finished change.
void SwapOrDrop(actor_t *actor, playerstate_t *ps)
{
    if (ps->buttonstate[bt_swap])
    {
        const int32_t other = ps->weapon == ps->bulletweapon ? ps->missileweapon : ps->bulletweapon;
        // Nothing to swap to leaves the weapon in hand.
        if (other != WEAPON_NONE)
        {
            ChooseWeapon(actor, ps, other);
        }
    }
    if (ps->buttonstate[bt_drop] && gamestate.battleoptions[BO_WEAPONPERSISTENCE] == 0)
    {
        // staticat holds one static for each tile, so nothing can be dropped on an occupied tile.
        // The bullet weapon cannot be dropped either, and the refusal sounds once per press, for
        // this node's player only.
        const bool occupied = staticat[actor->tilex][actor->tiley] != nullptr;
        if (ps->weapon == ps->bulletweapon || occupied)
        {
            if (ShownPlayer(actor) && PressedThisTic(ps, bt_drop))
            {
                PlayNoWaySound();
            }
        }
        else
        {
            DropWeapon(actor);
        }
    }
}

void SelectWeapon(actor_t *actor, playerstate_t *ps)
{
    static const int32_t bulletbuttons[NUMBULLETWEAPONS] = {bt_selpistol, bt_seldualpistol,
                                                            bt_selmp40};
    for (int32_t w = 0; w < NUMBULLETWEAPONS; w++)
    {
        if (!ps->buttonstate[bulletbuttons[w]])
        {
            continue;
        }
        // A pressed button ends the search even when it is refused, so with two buttons down the
        // lower weapon number decides. The pistol needs no entry in hasbulletweapon; the other two
        // do.
        if (ps->weapon == w || (w > 0 && !ps->hasbulletweapon[w]))
        {
            return;
        }
        ps->bulletweapon = w;
        ChooseWeapon(actor, ps, w);
        return;
    }
    if (ps->buttonstate[bt_selmissile] && ps->missileweapon != WEAPON_NONE &&
        ps->weapon != ps->missileweapon)
    {
        ChooseWeapon(actor, ps, ps->missileweapon);
    }
}

// Returns the closest target within limit fine angles of the facing, or null. The sight line is
// tested last, and only for a candidate closer than the best so far, so a near actor behind a wall
// does not displace a visible one farther off.
actor_t *NearestInFront(actor_t *actor, int32_t limit)
{
    actor_t *best = nullptr;
    int32_t bestdistance = 0;
    for (actor_t *other = activehead; other != nullptr; other = other->activenext)
    {
        if (other == actor || !(other->flags & FL_SHOOTABLE) || (other->flags & FL_DYING))
        {
            continue;
        }
        if (!WithinAngle(actor->angle, AngleToTarget(actor, other), limit))
        {
            continue;
        }
        const int32_t distance = ApproxDistance(other->x - actor->x, actor->y - other->y);
        if (best != nullptr && distance >= bestdistance)
        {
            continue;
        }
        if (HasLineOfSight(actor, other, SIGHT_SHOT))
        {
            best = other;
            bestdistance = distance;
        }
    }
    return best;
}

// Both edges are excluded, so the point always falls in a tile from 0 to MAPSIZE - 1.
bool OnMapPoint(int32_t x, int32_t y)
{
    return x > 0 && y > 0 && x < (MAPSIZE << 16) && y < (MAPSIZE << 16);
}

// Effects are optional: when no actor can be spawned, the call simply leaves nothing behind.
void PlaceEffect(int32_t x, int32_t y, int32_t z, int32_t slot)
{
    actor_t *effect = SpawnInertAtPoint(x, y, z);
    if (effect != nullptr)
    {
        SetActorState(effect, &states[slot]);
    }
}

void PlayRicochet(int32_t angle, int32_t x, int32_t y)
{
    const int32_t sound = RicochetSound(angle);
    if (sound >= 0)
    {
        SD_PlayAtSpot(sound, x, y);
    }
}
} // namespace

// An item that is no weapon also gives 0, the number of the pistol, so callers cannot tell the two
// apart from the result. ItemForWeapon uses -1 for its miss.
int32_t WeaponForItem(int32_t item)
{
    for (const weaponitem_t &w : weaponitems)
    {
        if (w.item == item)
        {
            return w.weapon;
        }
    }
    return 0;
}

int32_t ItemForWeapon(int32_t weapon)
{
    for (const weaponitem_t &w : weaponitems)
    {
        if (w.weapon == weapon)
        {
            return w.item;
        }
    }
    return -1;
}

int32_t WeaponScreenHeight(int32_t weapon)
{
    return ValidWeapon(weapon) ? weaponinfo[weapon].screenheight : 0;
}

bool InFiringCone(const actor_t *shooter, const void *target, int32_t spread)
{
    int32_t tx;
    int32_t ty;
    // The target may be an actor or a static, so its kind has to be established before the cast
    // that reads its position.
    if (OccupantKind(target) == WHICH_STATIC)
    {
        const static_t *stat = static_cast<const static_t *>(target);
        tx = stat->x;
        ty = stat->y;
    }
    else
    {
        const actor_t *actor = static_cast<const actor_t *>(target);
        tx = actor->x;
        ty = actor->y;
    }
    int32_t diff = shooter->angle - ApproxAngle(tx - shooter->x, shooter->y - ty);
    if (diff < 0)
    {
        diff = -diff;
    }
    diff &= FINEANGLEMASK;
    if (diff > FINEANGLES / 2)
    {
        diff = FINEANGLES - diff;
    }
    // spread is 16.16 and narrows the cone. With 0, a target 74 fine angles off is inside and one
    // at 75 is not; with 10 << 16 the limit drops to 65. From 75 << 16 on nothing is inside.
    return diff < 75 - (spread >> 16);
}

// Does nothing while a weapon is moving, while a net is on and there is no knife, or without a
// valid weapon. A netstate other than 0 or 1 passes these tests but starts no attack, so a knife
// already cutting is not started again.
void StartPlayerAttack(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (ps->netstate != 0 && ps->hasknife == 0)
    {
        return;
    }
    if (ps->weapondowntics != 0 || ps->weaponuptics != 0)
    {
        return;
    }
    if (ps->netstate == 0 && !ValidWeapon(ps->weapon))
    {
        return;
    }
    ps->attackframe = 0;
    // Concerns the first player only, and only the two pistols, weapons 0 and 1.
    if (actor == playerobjects[0] && ps->weapon >= 0 && ps->weapon < 2 && ps->netstate == 0)
    {
        gamestate.pistolsunfired = 0;
    }
    if (ps->netstate == 0)
    {
        const int32_t w = ps->weapon;
        if (w < NUMBULLETWEAPONS)
        {
            SetActorState(actor, &states[S_PLAYER_BULLETFIRE]);
        }
        else if (w == WEAPON_EXCALIBAT && ps->chargecount >= FULLCHARGE)
        {
            // Set to zero before the blast because BatBlastLaunch then uses the same field to
            // count its launches and derive each angle.
            ps->chargecount = 0;
            SetActorState(actor, &states[S_PLAYER_BATBLAST]);
        }
        else if (w == WEAPON_DOG)
        {
            SetActorState(actor, &states[S_DOG_ATTACK]);
            // A dog already moving up or down keeps its vertical momentum, so attacking in the air
            // gives no second leap.
            if (actor->momz == 0)
            {
                actor->momz = -0x50000;
            }
        }
        else
        {
            SetActorState(actor, &states[S_PLAYER_MISSILEFIRE]);
        }
        TakeStep(ps, weaponinfo[w], 0);
    }
    else if (ps->netstate == 1)
    {
        SetActorState(actor, &states[S_PLAYER_KNIFE]);
        TakeStep(ps, knifeinfo, 0);
    }
}

// Lowering goes before raising, so weaponuptics does not move while weapondowntics is nonzero.
// Height 0 is fully raised and larger values are lower on the screen.
void UpdateWeaponHeight(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (InTagBattle())
    {
        if (ps->weapondowntics != 0)
        {
            ps->weaponheight = static_cast<int16_t>(ps->weaponheight + 8);
            ps->weapondowntics--;
            if (ps->weapondowntics == 0)
            {
                // In Tag the end of the lowering leaves the player with no weapon at all. The
                // saved ones are cleared too, so that none is left to be restored later.
                ps->weapon = ps->newweapon = ps->missileweapon = ps->bulletweapon = WEAPON_NONE;
                ps->savedweapon = ps->savedmissileweapon = WEAPON_NONE;
            }
        }
        else if (ps->weaponuptics != 0)
        {
            ps->weaponheight = static_cast<int16_t>(ps->weaponheight - 8);
            ps->weaponuptics--;
        }
        return;
    }
    const int32_t step = ps->weapon == WEAPON_DARK_STAFF && ps->attackframe != 0 ? 16 : 8;
    if (ps->weapondowntics != 0)
    {
        ps->weaponheight = static_cast<int16_t>(ps->weaponheight + step);
        ps->weapondowntics--;
    }
    else if (ps->weaponuptics != 0)
    {
        ps->weaponheight = static_cast<int16_t>(ps->weaponheight - step);
        ps->weaponuptics--;
    }
    else if (ps->weapon == ps->newweapon && ps->netstate == 0)
    {
        // Removes any remainder once both counters are 0. The staff's dip needs it: three steps of
        // 16 lower it by 48 before FinishLowering sets four steps back up, which reaches -16 for a
        // moment.
        ps->weaponheight = 0;
    }
}

// The weapon of a running attack whose step is due this tic; null when it is not due, or when
// the weapon was lost while the attack ran (a Hunter round, a Tag hand put away): that ends it.
static const weaponinfo_t *StepDue(actor_t *actor, playerstate_t *ps)
{
    if (!ValidWeapon(ps->weapon))
    {
        EndAttack(actor, ps);
        return nullptr;
    }
    const weaponinfo_t &info = weaponinfo[ps->weapon];
    if (ps->attackframe < 0 || ps->attackframe >= info.numattacks)
    {
        FatalError("\n attackframe %" PRId32 " for weapon %" PRId32 " gt numattacks %" PRId32,
                   ps->attackframe, ps->weapon, info.numattacks);
    }
    return CountDownStep(ps) ? &info : nullptr;
}

// One tic of an attack: contacts and movement, the weapon's height, a finished change of weapon,
// use, and then the step if it is due. Each case that returns has left the attack; each that
// breaks goes on to the next step at the bottom.
void T_Attack(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (!AttackPrelude(actor))
    {
        return;
    }
    if (actor->ticcount == 0)
    {
        actor->flags &= ~FL_HURT;
    }
    UpdateWeaponHeight(actor);
    // Comes after UpdateWeaponHeight, which has just counted down, so the change completes one tic
    // before the counter would reach 0.
    if (ps->weapondowntics == 1)
    {
        if (PlayerArmed(actor))
        {
            // Also replaces the weapon when a change ends in the middle of an attack, which is why
            // the step is looked up only afterwards, from the new ps->weapon.
            FinishLowering(ps);
        }
        else if (gamestate.battlemode == BATTLE_HUNTER)
        {
            ps->weapondowntics = 0;
            ps->chargecount = 0;
            ps->attackframe = 0;
            ps->weaponframe = 0;
            // A disarmed Hunter player takes newweapon, which UpdateRoundWeapons set to none, and
            // leaves the attack without any raise.
            ps->weapon = ps->newweapon;
            SetActorState(actor, ReadyState(actor));
            return;
        }
    }
    if (ps->buttonstate[bt_use] && ps->weapon != WEAPON_DOG)
    {
        PlayerUse(actor);
    }
    const weaponinfo_t *step = StepDue(actor, ps);
    if (step == nullptr)
    {
        return;
    }
    const weaponinfo_t &info = *step;
    const int32_t w = ps->weapon;
    const bool firing = ps->buttonstate[bt_fire] != 0;
    switch (info.attacks[ps->attackframe].kind)
    {
    case AT_END:
        StopFeedback(actor);
        actor->flags &= ~FL_BRIGHT;
        // Tested before the fire button, so a weapon that has fired its last round is put away
        // even while fire is held.
        if (ps->ammo == 0)
        {
            SpendMissileWeapon(actor, ps);
            return;
        }
        // In battles these two go on to their reload step even with fire released, so tapping the
        // button cannot skip the reload wait.
        if (battleactive && (w == WEAPON_FIREBOMB || w == WEAPON_FLAMEWALL))
        {
            break;
        }
        // Weapons numbered above WEAPON_FLAMEWALL stop here even with fire held, so every further
        // shot of theirs needs a new StartPlayerAttack.
        if (!firing || w > WEAPON_FLAMEWALL)
        {
            EndAttack(actor, ps);
            return;
        }
        if (w < NUMBULLETWEAPONS)
        {
            // Backs up so that the common advance below lands on step 0. For the pistol, with 3
            // steps and its end at index 2, 2 - 3 is -1, and the advance makes it 0.
            ps->attackframe -= info.numattacks;
            EnterFiringPose(actor, ps);
        }
        break;
    case AT_RELOAD:
        StopFeedback(actor);
        actor->flags &= ~FL_BRIGHT;
        if (!firing || ps->ammo == 0)
        {
            EndAttack(actor, ps);
            return;
        }
        // The same loop for the launchers: their reload is step 3, so 3 - 4 is -1 and the advance
        // returns to the firing step. The 4 is tied to the step count in Launcher.
        ps->attackframe -= 4;
        EnterFiringPose(actor, ps);
        break;
    case AT_FIRE:
        StartFeedback(actor);
        actor->flags |= FL_BRIGHT;
        // The charge is checked before the weapon, and it stays set until EndAttack clears it.
        if (ps->chargecount >= FULLCHARGE)
        {
            DogBlast(actor);
        }
        else if (w == WEAPON_DOG)
        {
            DogBite(actor);
        }
        else if (w == WEAPON_EXCALIBAT)
        {
            ExcalibatSwing(actor);
        }
        else
        {
            FireBulletWeapon(actor);
        }
        break;
    case AT_MISSILE:
        if (ps->ammo == 0)
        {
            // Nothing left to fire: the weapon is spent rather than held up in the pose.
            SpendMissileWeapon(actor, ps);
            return;
        }
        StartFeedback(actor);
        actor->flags |= FL_BRIGHT;
        if (weaponviewcalls.missileflash != nullptr)
        {
            weaponviewcalls.missileflash(actor);
        }
        // Fires by ps->missileweapon, not by the weapon in hand, so the two have to agree when
        // this step comes. The round is taken only afterwards, and god mode, the woundless cheat
        // and battle ammo option 2 spare it.
        FireMissileWeapon(actor);
        if (!(actor->flags & FL_GODMODE) && !woundless &&
            !(battleactive && gamestate.battleoptions[BO_AMMO] == 2))
        {
            ps->ammo--;
        }
        ShowWeaponChange(actor);
        if (w == WEAPON_DARK_STAFF)
        {
            // Starts the staff's dip. weapon and newweapon stay equal, by which FinishLowering
            // tells the dip from a real change.
            ps->weapondowntics = 4;
        }
        break;
    default:
        break;
    }
    TakeStep(ps, info, ps->attackframe + 1);
}

// Launches on every tic, waits included, and uses the bat's table only as a clock: steps other
// than the end just advance. Six steps of 1 tic last two calls each, so a full blast makes 12
// launches.
void T_BatBlast(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (!AttackPrelude(actor))
    {
        return;
    }
    BatBlastLaunch(actor);
    const weaponinfo_t *step = StepDue(actor, ps);
    if (step == nullptr)
    {
        return;
    }
    const weaponinfo_t &info = *step;
    if (info.attacks[ps->attackframe].kind != AT_END)
    {
        TakeStep(ps, info, ps->attackframe + 1);
        return;
    }
    if (!(actor->flags & FL_GODMODE) && !woundless && ps->ammo > 0)
    {
        ps->ammo--;
        ShowWeaponChange(actor);
    }
    if (ps->ammo == 0)
    {
        // The same handover as in SpendMissileWeapon, with NOAMMO for the same reason: the bullet
        // weapon must not look spent.
        ps->newweapon = ps->bulletweapon;
        ps->ammo = NOAMMO;
        ps->missileweapon = WEAPON_NONE;
        StartLowering(ps);
        ShowWeaponChange(actor);
    }
    SetActorState(actor, &states[S_PLAYER_STAND]);
    ps->weaponframe = 0;
    ps->attackframe = 0;
    ps->chargecount = 0;
}

void BatBlastLaunch(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    ps->chargecount++;
    // Each launch turns 1/48 of a circle further, starting from 256 fine angles to one side. The
    // first adds 1/48 and the twelfth 12/48, so the bolts fan out over about a quarter turn. The
    // count goes up first, so it starts at 1.
    const int32_t angle = (actor->angle + ps->chargecount * FINEANGLES / 48 - 256) & FINEANGLEMASK;
    LaunchProjectile(actor, p_bazooka, 0x6000, angle, &states[S_BATBLAST], 0xA000);
}

void T_KnifeAttack(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (actor->ticcount == 0)
    {
        CheckPlayerContacts(actor);
        if (actor->flags & FL_DYING)
        {
            return;
        }
    }
    PlayerTicCommon(actor);
    if (!CountDownStep(ps))
    {
        return;
    }
    // The cut ends when frame 8 has been shown, which is step 7, before the table's last step; the
    // second test guards the table's end.
    if (ps->weaponframe == 8 || ps->attackframe + 1 >= knifeinfo.numattacks)
    {
        // The net is cut: the knife is stowed and the weapon comes back up.
        ps->netstate = 254;
        actorvars->netthrown = 0;
        SetActorState(actor, &states[S_PLAYER_STAND]);
        // With netstate at 254 this lowering, 84 / 8 = 10 tics, ends in the branch of
        // FinishLowering that brings the old weapon back and sets netstate to 0.
        ps->weapondowntics = static_cast<int16_t>(knifeinfo.screenheight / 8);
        return;
    }
    if (ps->weaponframe >= 4 && ps->weaponframe <= 7)
    {
        // Records how far the cut has come: from 1 it reaches 2, 3, 4 and 5 as frames 4 to 7
        // finish. It also keeps StartPlayerAttack from restarting the knife.
        ps->netstate++;
    }
    TakeStep(ps, knifeinfo, ps->attackframe + 1);
}

void T_DogScratch(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (!AttackPrelude(actor))
    {
        return;
    }
    CheckStepBounds(ps, dogscratchinfo, "DOGSCRATCH");
    if (!CountDownStep(ps))
    {
        return;
    }
    switch (dogscratchinfo.attacks[ps->attackframe].kind)
    {
    case AT_FIRE:
        // Makes use look like a fresh press, by the rule of PressedThisTic, although the button
        // may have been down since the scratch began.
        ps->buttonheld[bt_use] = 0;
        PlayerUse(actor);
        break;
    case AT_END:
        SetActorState(actor, &states[S_DOG_REST]);
        ps->chargecount = 0;
        ps->weaponframe = 0;
        ps->attackframe = 0;
        return;
    default:
        break;
    }
    TakeStep(ps, dogscratchinfo, ps->attackframe + 1);
}

void T_DogLick(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (!AttackPrelude(actor))
    {
        return;
    }
    CheckStepBounds(ps, doglickinfo, "DOGLICK");
    if (!CountDownStep(ps))
    {
        return;
    }
    if (doglickinfo.attacks[ps->attackframe].kind == AT_END)
    {
        SetActorState(actor, &states[S_DOG_STAND]);
        ps->weaponframe = 0;
        ps->attackframe = 0;
        return;
    }
    TakeStep(ps, doglickinfo, ps->attackframe + 1);
}

void FireBulletWeapon(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    actorvars->weaponnoise = 1;
    // A weapon outside the bullet range falls back to 0, so the index stays usable. The sound is
    // SND_PISTOL plus that index, which needs the three weapon sounds to stay in the order of the
    // weapons.
    const int32_t w = ps->weapon >= 0 && ps->weapon < NUMBULLETWEAPONS ? ps->weapon : 0;
    SD_PlayAtSpot(SND_PISTOL + w, actor->x, actor->y);
    // Has to run before the trace: its return value is not used, and what it finds is left in
    // guidedtarget with a time limit.
    AutoAimTarget(actor);
    const int32_t character = ps->character < NUMCHARACTERS ? ps->character : 0;
    const int32_t spread = (characters[character].aimspread + gamestate.difficulty) * 8;
    TraceBullet(actor, w == WEAPON_MP40 ? 10 : 13, spread);
}

// Picks the nearest visible target less than 64 fine angles to either side. For a player it also
// marks the target and keeps it for GUIDETICS tics; when nothing is found, an earlier target and
// its time stay as they were.
actor_t *AutoAimTarget(actor_t *actor)
{
    actor_t *best = nullptr;
    int32_t bestdistance = 0;
    for (actor_t *other = activehead; other != nullptr; other = other->activenext)
    {
        if (other == actor || !(other->flags & FL_SHOOTABLE) || (other->flags & FL_DYING))
        {
            continue;
        }
        const int32_t dx = other->x - actor->x;
        const int32_t dy = actor->y - other->y;
        const int32_t distance = ApproxDistance(dx, dy);
        // 64 bits: a height unit is 1024 in 16.16, so steep shots need the wide product.
        if (int64_t{distance} < int64_t{Abs(actor->z - other->z)} * 1024)
        {
            continue;
        }
        const int32_t diff = (ApproxAngle(dx, dy) - actor->angle) & FINEANGLEMASK;
        if (diff >= 64 && diff <= FINEANGLES - 64)
        {
            continue;
        }
        if (best != nullptr && distance >= bestdistance)
        {
            continue;
        }
        if (HasLineOfSight(actor, other, SIGHT_SHOT))
        {
            best = other;
            bestdistance = distance;
        }
    }
    if (best != nullptr && actor->obclass == player)
    {
        playerstate_t *ps = PlayerStateOf(actor);
        ps->guidedtarget = best;
        best->flags |= FL_GUIDEDTARGET;
        ps->guidedtime = oldpolltime + GUIDETICS;
    }
    return best;
}

// Launches one missile, or five for the drunk missile. A volley gives its watch mark, counter and
// camera to the last missile only, and if that launch fails none is set.
void FireMissileWeapon(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    actorvars->weaponnoise = 1;
    const int32_t w = ps->missileweapon;
    if (!ValidWeapon(w) || weaponmissiles[w].state == nullptr)
    {
        return;
    }
    const missileinfo_t &row = weaponmissiles[w];
    actor_t *missile = nullptr;
    if (w == WEAPON_GOD_HAND || w == WEAPON_DARK_STAFF)
    {
        missile = LaunchAimedMissile(actor);
    }
    else
    {
        const int32_t count = w == WEAPON_DRUNK_MISSILE ? DRUNKVOLLEY : 1;
        for (int32_t i = 0; i < count; i++)
        {
            if (missile != nullptr)
            {
                // Tests the previous missile before the next one starts; the last is tested at the
                // end of the function, so each is tested once.
                KeepLaunchClear(actor, missile);
            }
            missile = LaunchProjectile(actor, row.obclass, row.speed, actor->angle, row.state,
                                       row.offset);
        }
    }
    SD_PlayAtSpot(ClassSound(row.obclass, CSND_FIRE), actor->x, actor->y);
    if (missile == nullptr)
    {
        return;
    }
    if (row.flags & MI_WATCHED)
    {
        lastplayermissile = missile;
    }
    missile->counter = 5;
    // The camera follows only what this node's own player fires.
    if (missilecamcheat == 1 && ShownPlayer(actor))
    {
        missilecam = missile;
    }
    KeepLaunchClear(actor, missile);
}

// Aims at the nearest target in front by giving the shooter its pitch for the launch alone.
// Without a target the facing is used, and in god mode the pitch is raised by 51 fine angles.
actor_t *LaunchAimedMissile(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    const int32_t w = ps->missileweapon;
    if (!ValidWeapon(w) || weaponmissiles[w].state == nullptr)
    {
        return nullptr;
    }
    const missileinfo_t &row = weaponmissiles[w];
    const int16_t savedpitch = actor->yzangle;
    int32_t angle = actor->angle & FINEANGLEMASK;
    actor_t *target = NearestInFront(actor, 256);
    if (target != nullptr)
    {
        const int32_t distance = ApproxDistance(target->x - actor->x, actor->y - target->y);
        actor->yzangle = static_cast<int16_t>(ApproxAngle(distance, (actor->z - target->z) * 1024));
        angle = AngleToTarget(actor, target);
    }
    else if (actor->flags & FL_GODMODE)
    {
        actor->yzangle = static_cast<int16_t>((actor->yzangle + 51) & FINEANGLEMASK);
    }
    actor_t *missile =
        LaunchProjectile(actor, row.obclass, row.speed, angle, row.state, row.offset);
    // The pitch was only lent to LaunchProjectile, which gets no pitch argument; without this line
    // the player's view would stay tilted towards the target.
    actor->yzangle = savedpitch;
    return missile;
}

// Three separate sweeps: actors of the shooter's own area, active statics, and masked walls in the
// 3 by 3 tiles around. Only the first two look at the facing.
void ExcalibatSwing(actor_t *actor)
{
    SD_PlayAtSpot(SND_EXCALIBATSWING, actor->x, actor->y);
    if (IsValidArea(actor->areanumber))
    {
        actor_t *next = nullptr;
        for (actor_t *other = areahead[actor->areanumber]; other != nullptr; other = next)
        {
            // Read before the blow, because damage can take the actor out of the area list.
            next = other->areanext;
            if (other == actor || (other->flags & FL_DYING))
            {
                continue;
            }
            // Range tests on the class depend on the order of the class enumeration: missiles lie
            // between grenade and p_godball, and bodies that can be struck lie before roboguard.
            const bool missile = other->obclass >= grenade && other->obclass <= p_godball;
            const bool body = (other->flags & FL_SHOOTABLE) && other->obclass < roboguard;
            if (!missile && !body)
            {
                continue;
            }
            if (Abs(other->x - actor->x) > TILE || Abs(other->y - actor->y) > TILE ||
                Abs(other->z - actor->z) > 20 ||
                !WithinAngle(actor->angle, AngleToTarget(actor, other), 256))
            {
                continue;
            }
            if (missile)
            {
                BatBack(actor, other);
                continue;
            }
            BatHit(actor, other);
            // One body per swing. Missiles found earlier in the list are all turned back, while
            // those after the struck body are not reached.
            break;
        }
    }
    static_t *nextstat = nullptr;
    for (static_t *stat = activestatichead; stat != nullptr; stat = nextstat)
    {
        nextstat = stat->nextactive;
        if (!(stat->flags & SF_SHOOTABLE) || Abs(stat->x - actor->x) > 0xC000 ||
            Abs(stat->y - actor->y) > 0xC000 || Abs(stat->z - actor->z) > 20)
        {
            continue;
        }
        const int32_t direction = ApproxAngle(stat->x - actor->x, actor->y - stat->y);
        if (WithinAngle(actor->angle, direction, 256))
        {
            ApplyDamage(stat, 50);
        }
    }
    for (int32_t x = actor->tilex - 1; x <= actor->tilex + 1; x++)
    {
        for (int32_t y = actor->tiley - 1; y <= actor->tiley + 1; y++)
        {
            if (!IsInsideMap(x, y))
            {
                continue;
            }
            const uint16_t word = tilegrid[x][y];
            const int32_t index = word & TILE_INDEXMASK;
            // Both bits together mark a masked wall, and only then is the low part of the word an
            // index into maskedwalls. The range and null tests come before the flags are read.
            if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED) &&
                index < MAXMASKEDWALLS && maskedwalls[index] != nullptr &&
                (maskedwalls[index]->flags & MW_SHOOTABLE))
            {
                BreakMaskedWall(index);
            }
        }
    }
}

// Bites the first fitting actor in the list of the area, which need not be the nearest, and does
// not ask for the facing. Returning straight after the bite means the list is not followed past an
// actor that damage may have removed.
void DogBite(actor_t *actor)
{
    const int32_t r = LocalRandomByte();
    // r >> 7 is 0 or 1 and picks one of two neighbouring sounds. It comes from LocalRandomByte,
    // not from the GameRandomByte that decides the damage in BatHit.
    SD_PlayAtSpot(SND_DOGBITE + (r >> 7), actor->x, actor->y);
    if (!IsValidArea(actor->areanumber))
    {
        return;
    }
    for (actor_t *other = areahead[actor->areanumber]; other != nullptr; other = other->areanext)
    {
        if (other->obclass > b_dravos || other == actor || other->obclass == roboguard ||
            !(other->flags & FL_SHOOTABLE) || (other->flags & FL_DYING))
        {
            continue;
        }
        if (Abs(other->x - actor->x) > 0xC000 || Abs(other->y - actor->y) > 0xC000 ||
            Abs(other->z - actor->z) > 48)
        {
            continue;
        }
        ApplyDamage(other, 30);
        if (gamestate.violence == 3)
        {
            ScatterParticles(other, PARTICLE_GIBS, 15);
        }
        // Passes the victim's own momentum with its signs turned, where BatHit passes a push away
        // from the attacker.
        Collision(other, actor, -other->momx, -other->momy);
        ScorePlayerKill(actor, other);
        return;
    }
}

void DogBlast(actor_t *actor)
{
    const int32_t reach = 7 * TILE;
    // The blast covers a square of 7 tiles each way, held to tiles 1 to 127 so the tile arrays are
    // not left. From tile 3 the low edge would be -4 and becomes 1. Walls give no cover, as no
    // sight line is tested.
    const int32_t x0 = (actor->x - reach) >> 16 < 1 ? 1 : (actor->x - reach) >> 16;
    const int32_t x1 = (actor->x + reach) >> 16 > 127 ? 127 : (actor->x + reach) >> 16;
    const int32_t y0 = (actor->y - reach) >> 16 < 1 ? 1 : (actor->y - reach) >> 16;
    const int32_t y1 = (actor->y + reach) >> 16 > 127 ? 127 : (actor->y + reach) >> 16;
    for (int32_t x = x0; x <= x1; x++)
    {
        for (int32_t y = y0; y <= y1; y++)
        {
            actor_t *other = OccupantActor(actorat[x][y]);
            // The tile array and the active list are separate records, so an actor found in a tile
            // is hit only if it is also active.
            if (other != nullptr && (other->flags & FL_SHOOTABLE) && other != actor &&
                other->obclass < roboguard && InActiveList(other))
            {
                ApplyDamage(other, 100);
                if (IsDead(other))
                {
                    other->flags |= FL_GIBDEATH;
                }
                // Raised just for the Collision call and lowered at once, so that later collisions
                // are not taken for explosion kills.
                actorvars->explosionkill = 1;
                Collision(other, actor, 0, 0);
                actorvars->explosionkill = 0;
                ScorePlayerKill(actor, other);
            }
            const uint16_t word = tilegrid[x][y];
            const int32_t index = word & TILE_INDEXMASK;
            if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED) &&
                index < MAXMASKEDWALLS && maskedwalls[index] != nullptr &&
                (maskedwalls[index]->flags & (MW_SHOOTABLE | MW_ACTIVE)) ==
                    (MW_SHOOTABLE | MW_ACTIVE))
            {
                BreakMaskedWall(index);
            }
            static_t *stat = staticat[x][y];
            if (stat != nullptr && (stat->flags & SF_ACTIVE) && (stat->flags & SF_SHOOTABLE))
            {
                ApplyDamage(stat, 50);
            }
        }
    }
}

// Starts at most one change at a time: nothing happens while a weapon moves, for a disarmed
// player, or in dog or god mode. A swap that has started lowering skips the selection buttons,
// which would otherwise overwrite its newweapon.
void CheckWeaponChange(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (ps->weapondowntics != 0 || ps->weaponuptics != 0 || !PlayerArmed(actor) ||
        (actor->flags & (FL_DOGMODE | FL_GODMODE)))
    {
        return;
    }
    if (CheatCycleKeyHeld(actor))
    {
        CycleCheatWeapon(actor, ps);
    }
    else
    {
        SwapOrDrop(actor, ps);
        if (ps->weapondowntics != 0)
        {
            return;
        }
    }
    SelectWeapon(actor, ps);
}

void PlayNoWaySound()
{
    if (localplayer != nullptr && (localplayer->flags & FL_DOGMODE))
    {
        SD_PlayFlat(SND_DOGBARK);
        return;
    }
    const int32_t character = localplayerstate != nullptr ? localplayerstate->character : 0;
    SD_PlayFlat(character == 1 || character == 3 ? SND_PLAYERNOWAYHIGH : SND_PLAYERNOWAY);
}

// Either player may be the one tagged, so both orders are tried. The else matters: once a has
// tagged b, b carries the mark and could, with use held, pass it straight back in the same touch.
void TouchPlayerInTag(actor_t *a, actor_t *b)
{
    if (!InTagBattle())
    {
        return;
    }
    SD_PlayAtSpot(SND_TREASURE, a->x, a->y);
    if ((a->flags & FL_TAGGED) && PlayerStateOf(a)->buttonstate[bt_use])
    {
        TagPlayer(a, b);
    }
    else if ((b->flags & FL_TAGGED) && PlayerStateOf(b)->buttonstate[bt_use])
    {
        TagPlayer(b, a);
    }
}

// Moves the mark from tagger to victim. The victim gets the hand in every weapon field, the tagger
// only a request to lower his.
void TagPlayer(actor_t *tagger, actor_t *victim)
{
    playerstate_t *ps = PlayerStateOf(victim);
    ps->weapon = ps->missileweapon = ps->newweapon = WEAPON_GOD_HAND;
    ps->savedweapon = ps->savedmissileweapon = WEAPON_GOD_HAND;
    ps->weaponheight = TAGGEDWEAPONHEIGHT;
    // 13 tics of 8 units bring the height from 144 to 40, where the Tag branch of
    // UpdateWeaponHeight leaves it.
    ps->weaponuptics = TAGGEDRAISETICS;
    // A lowering still running has to be cancelled, since UpdateWeaponHeight handles it first and
    // would clear the new hand at its end.
    ps->weapondowntics = 0;
    tagger->flags |= FL_LOWERWEAPON;
    tagger->flags &= ~FL_TAGGED;
    victim->flags |= FL_TAGGED;
    battlehudchanged = 1;
    ScoreBattleKill(KILL_TAG, tagger->counter, victim->counter);
}

// Brings every player's weapon into line with the armed table. A disarmed player loses dog or god
// mode or starts lowering, again on each call; an armed player is touched only when his hand is
// empty.
void UpdateRoundWeapons()
{
    for (int32_t p = 0; p < numplayers && p < MAXPLAYERS; p++)
    {
        actor_t *actor = playerobjects[p];
        if (actor == nullptr)
        {
            continue;
        }
        playerstate_t *ps = &playerstates[p];
        if (!PlayerArmed(actor))
        {
            if (actor->flags & FL_DOGMODE)
            {
                // The end mark and the empty saved weapon are written before RestoreNormalWeapons,
                // so they are in place when it runs.
                actor->temp2 = HM_DOGEND;
                ps->savedweapon = WEAPON_NONE;
                RestoreNormalWeapons(actor);
                if (actor->state != nullptr && (actor->state->condition & COND_DOG))
                {
                    SetActorState(actor, &states[S_PLAYER_STAND]);
                }
            }
            else if (actor->flags & FL_GODMODE)
            {
                actor->temp2 = HM_GODEND;
                ps->savedweapon = WEAPON_NONE;
                RestoreNormalWeapons(actor);
            }
            else
            {
                ps->newweapon = WEAPON_NONE;
                SD_PlayAtSpot(SND_WEAPONSELECT, actor->x, actor->y);
                StartLowering(ps);
            }
            ps->chargecount = 0;
            ps->weaponframe = 0;
            ps->attackframe = 0;
        }
        else if (ps->weapon == WEAPON_NONE)
        {
            int32_t w = ps->missileweapon;
            // A missile weapon returns only with rounds left; otherwise the bullet weapon comes
            // up, or a pistol if there is none. NOAMMO is stored for it so that its first shot
            // does not count as spent.
            if (w == WEAPON_NONE || ps->ammo == 0)
            {
                if (ps->bulletweapon == WEAPON_NONE)
                {
                    ps->bulletweapon = WEAPON_PISTOL;
                    ps->hasbulletweapon[WEAPON_PISTOL] = 1;
                }
                w = ps->bulletweapon;
                ps->ammo = NOAMMO;
            }
            ps->weapon = ps->newweapon = w;
            ps->weapondowntics = 0;
            ps->weaponuptics = LoweringTics(w);
            ps->weaponheight = static_cast<int16_t>(ps->weaponuptics * 8);
            ps->chargecount = 0;
            ps->weaponframe = 0;
            ps->attackframe = 0;
            ShowWeaponChange(actor);
        }
    }
}

// Only the remainder of the angle by 512 counts. Near a multiple of 512 a sound comes in 20 of 256
// cases, in the middle in 128: angle 0x300 leaves 0x100 and gets the higher chance. The result is
// -1 for silence.
int32_t RicochetSound(int32_t angle)
{
    const int32_t into = angle & 0x1FF;
    const int32_t chance = into > 0x80 && into < 0x180 ? 128 : 20;
    const int32_t r = LocalRandomByte();
    if (r >= chance)
    {
        return -1;
    }
    const int32_t pick = LocalRandomByte();
    return pick < 80 ? SND_RICOCHET1 : (pick < 160 ? SND_RICOCHET2 : SND_RICOCHET3);
}

void SpawnGunSmoke(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t bullethole)
{
    if (x <= 0 || y <= 0)
    {
        return;
    }
    // The hole depends on the height, the smoke does not: a hit outside this range still puffs.
    // Sides 1 to 4 shift the hole by 0x700 along one axis, 5 leaves it in place and 0 means no
    // hole.
    if (bullethole != 0 && z >= -32 && z <= levelmaxz)
    {
        switch (bullethole)
        {
        case 1:
            AddBulletHole(x - 0x700, y, z);
            break;
        case 2:
            AddBulletHole(x + 0x700, y, z);
            break;
        case 3:
            AddBulletHole(x, y - 0x700, z);
            break;
        case 4:
            AddBulletHole(x, y + 0x700, z);
            break;
        case 5:
            AddBulletHole(x, y, z);
            break;
        default:
            FatalError("Invalid bullethole value\n");
        }
    }
    PlaceEffect(x, y, z, S_GUNSMOKE);
    PlayRicochet(angle, x, y);
}

void SpawnBlood(const actor_t *object, int32_t angle)
{
    const int32_t a = angle & FINEANGLEMASK;
    // Steps back against the direction of the shot, so the puff sits 1/32 of a tile in front of
    // the body, not inside it.
    const int32_t x = object->x - (costable[a] >> 5);
    const int32_t y = object->y + (sintable[a] >> 5);
    // A point off the map has no tile for the puff; it is left out.
    if (!OnMapPoint(x, y))
    {
        return;
    }
    PlaceEffect(x, y, object->z, S_BLOODPUFF);
}

void SpawnMetalSparks(const void *object, int32_t angle)
{
    int32_t x;
    int32_t y;
    int32_t z;
    if (OccupantKind(object) == WHICH_STATIC)
    {
        const static_t *stat = static_cast<const static_t *>(object);
        x = stat->x;
        y = stat->y;
        z = stat->z;
    }
    else
    {
        const actor_t *actor = static_cast<const actor_t *>(object);
        // A moving actor's momentum is added so the sparks appear where it will be after its move.
        // Statics have none.
        x = actor->x + actor->momx;
        y = actor->y + actor->momy;
        z = actor->z;
    }
    const int32_t a = angle & FINEANGLEMASK;
    x -= costable[a] >> 3;
    y += sintable[a] >> 3;
    if (!OnMapPoint(x, y))
    {
        return;
    }
    // Drawn only after the map test, so a point off the map takes no number from GameRandomByte.
    const int32_t r = GameRandomByte();
    PlaceEffect(x, y, z, r < 128 ? S_SPARKS1 : S_SPARKS2);
    PlayRicochet(angle, x, y);
}
