// Player movement and the player's thinks.
#include "play/kv_pmove.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_cmd.h"
#include "play/kv_contact.h"
#include "play/kv_control.h"
#include "play/kv_items.h"
#include "play/kv_playr.h"
#include "play/kv_ridicule.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_light.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"

namespace
{
void NoFocalWidthReset()
{
}

void NoPowerupBar(int32_t, int32_t)
{
}

// In 16.16, two wiggles add up to exactly the escape energy, 2 * 0x10600 = 0x20C00. The test asks
// for more than that, so each side needs at least three. One wiggle fades away in four idle tics,
// as 4 * 0x4180 = 0x10600.
constexpr int32_t NETWIGGLEENERGY = 0x10600;
constexpr int32_t NETWIGGLEDECAY = 0x4180;
constexpr int32_t NETESCAPEENERGY = 0x20C00;

// Compares before adding, so the sum can neither pass the cap nor overflow.
int32_t AddWiggle(int32_t energy)
{
    return energy < NETENERGYCAP - NETWIGGLEENERGY ? energy + NETWIGGLEENERGY : NETENERGYCAP;
}

// A netted player's tic: the command's turn only wiggles, and turns the view only when it
// changes side. Returns the turn this tic makes; frees the player once both sides have been
// wiggled enough after the delay.
int32_t NetWiggle(actor_t *actor, playerstate_t *ps)
{
    // The delay counts the netted tics down, not the command clock, whose tics a saved game
    // does not keep.
    if (!ps->netescapeset)
    {
        // The tic that sets the wait does not count it down. From 140 it takes 141 further netted
        // tics to reach -1, the value that permits an escape.
        ps->netescapewait = NETESCAPEDELAY;
        ps->netescapeset = 1;
    }
    else if (ps->netescapewait >= 0)
    {
        ps->netescapewait--;
    }
    // The command carries the turn's upper 16 bits, sign and all.
    const int32_t wiggle = static_cast<int16_t>(static_cast<uint32_t>(ps->da) >> 11) * 2048;
    // Stays 0 when the player keeps turning to the same side, so holding a turn builds energy but
    // leaves the view still.
    int32_t turn = 0;
    // The wiggle has lost the turn's low 11 bits. A turn of 1 to 2047 therefore counts as none and
    // lets the energies fade, while -1 becomes -2048 and counts as a wiggle to the right.
    if (wiggle > 0)
    {
        ps->netleftenergy = AddWiggle(ps->netleftenergy);
        // A last side of 0, as in a fresh record, also counts as a change, so the first wiggle
        // turns the view whichever way it goes.
        if (ps->netlastwiggle != 1)
        {
            turn = 2 * wiggle;
            ps->netlastwiggle = 1;
        }
    }
    else if (wiggle < 0)
    {
        ps->netrightenergy = AddWiggle(ps->netrightenergy);
        if (ps->netlastwiggle != -1)
        {
            turn = 2 * wiggle;
            ps->netlastwiggle = -1;
        }
    }
    else
    {
        // Both energies fade only on a tic without a wiggle. Turning to one side does not drain
        // the other.
        ps->netleftenergy =
            ps->netleftenergy > NETWIGGLEDECAY ? ps->netleftenergy - NETWIGGLEDECAY : 0;
        ps->netrightenergy =
            ps->netrightenergy > NETWIGGLEDECAY ? ps->netrightenergy - NETWIGGLEDECAY : 0;
    }
    if (ps->netescapewait < 0 && ps->netleftenergy > NETESCAPEENERGY &&
        ps->netrightenergy > NETESCAPEENERGY)
    {
        ps->netleftenergy = ps->netrightenergy = 0;
        // With the flag clear, the next net starts a full wait of its own.
        ps->netescapeset = 0;
        ps->netlastwiggle = -ps->netlastwiggle;
        ps->netstate = 0;
        if (actorvars != nullptr)
        {
            actorvars->netthrown = 0;
        }
        SetActorState(actor, &states[S_PLAYER_STAND]);
        // Dividing first keeps the height at a whole number of steps of 8. A screen height of 84
        // gives 10 tics and a height of 80.
        ps->weaponuptics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
        ps->weaponheight = static_cast<int16_t>(ps->weaponuptics * 8);
    }
    return turn;
}
} // namespace

// The calls start out as empty functions, so the code here can make them without a null test.
playerviewcalls_t playerviewcalls = {NoFocalWidthReset, NoPowerupBar};

// The dog's states carry this bit in their condition.
static constexpr uint8_t COND_DOG = 0x40;

// Goes by the running state, not by FL_DOGMODE, and an actor without a state is not in a dog
// state.
bool InDogState(const actor_t *actor)
{
    return actor->state != nullptr && (actor->state->condition & COND_DOG) != 0;
}

namespace
{
constexpr uint8_t COND_WALKING = 0x08;

int32_t ClampHorizon(int32_t v)
{
    return v < HORIZONLOW ? HORIZONLOW : v > HORIZONHIGH ? HORIZONHIGH : v;
}

// The bounds test comes first so that the map is not read outside its edges.
bool IsPlatformTile(int32_t tx, int32_t ty)
{
    return IsInsideMap(tx, ty) && IsPlatformCode(MapWord(PLANE_INFO, tx, ty));
}

// Heights grow downwards, so a positive offset lowers the eye. A dog's eye settles at 46: with a
// height of 30 the target is 16. Everyone else returns to 0.
int32_t HeightTarget(const actor_t *actor, const playerstate_t *ps)
{
    return (actor->flags & FL_DOGMODE) ? 46 - ps->height : 0;
}

void SetHeightOffset(playerstate_t *ps, int32_t value)
{
    ps->heightoffset = static_cast<int16_t>(value);
}

// Modes 1 and 4 to 8 carry `oldheightoffset` along with the offset.
void StepHeightMode(actor_t *actor, playerstate_t *ps)
{
    // The cases below change `temp2`, and the test at the end needs the mode this tic began with.
    const int32_t mode = actor->temp2;
    switch (mode)
    {
    case HM_NORMAL:
        // Flying, god and dog players keep their offsets here, since this mode is also the one
        // they hold between their transitions.
        if (!(actor->flags & (FL_MERCURY | FL_GODMODE | FL_DOGMODE)))
        {
            SetHeightOffset(ps, 0);
        }
        break;
    case HM_RETURN:
    {
        const int32_t target = HeightTarget(actor, ps);
        SetHeightOffset(ps, ps->heightoffset - 1);
        if (ps->heightoffset <= target)
        {
            actor->temp2 = HM_NORMAL;
            SetHeightOffset(ps, target);
        }
        break;
    }
    case HM_PRESSED:
        // Sinks by 4 a tic to at most 30 and stays in this mode until other code changes `temp2`.
        SetHeightOffset(ps, ps->heightoffset + 4 > 30 ? 30 : ps->heightoffset + 4);
        break;
    case HM_GODSTART:
        SetHeightOffset(ps, ps->heightoffset - 1);
        if (ps->height + ps->heightoffset <= 10)
        {
            actor->temp2 = HM_NORMAL;
            // The time is loaded only when the rise is complete, so the change itself does not use
            // it up. UpdatePowerups runs later in the same tic and takes off the first of the
            // 2106.
            ps->poweruptime = 2106;
        }
        break;
    case HM_GODEND:
        SetHeightOffset(ps, ps->heightoffset + 1);
        ps->horizon = 512;
        if (ps->heightoffset >= 0)
        {
            actor->temp2 = HM_NORMAL;
            // The mode flag goes only once the eye is back at its normal height. Until then the
            // horizon is held level at 512.
            actor->flags &= ~FL_GODMODE;
            ResetPlayerHorizon(actor);
        }
        break;
    case HM_DOGSTART:
        SetHeightOffset(ps, ps->heightoffset + 1);
        if (ps->heightoffset >= 46 - ps->height)
        {
            actor->temp2 = HM_NORMAL;
            ps->poweruptime = 2106;
        }
        break;
    case HM_DOGEND:
        SetHeightOffset(ps, ps->heightoffset - 1);
        ps->horizon = 512;
        if (ps->heightoffset <= 0)
        {
            actor->temp2 = HM_NORMAL;
            actor->flags &= ~FL_DOGMODE;
            ResetPlayerHorizon(actor);
        }
        break;
    case HM_STEPDOWN:
    case HM_STEPUP:
    {
        // Here `oldheightoffset` is the goal and not a copy, so this case returns before the copy
        // below could overwrite it. From 0 to a goal of 8 the offset runs 3, 6, 8.
        const int32_t target = ps->oldheightoffset;
        const int32_t d = target - ps->heightoffset;
        if (std::abs(d) <= 3)
        {
            actor->temp2 = HM_NORMAL;
            SetHeightOffset(ps, target);
        }
        else
        {
            SetHeightOffset(ps, ps->heightoffset + (d > 0 ? 3 : -3));
        }
        return;
    }
    default:
        return;
    }
    if (mode == HM_RETURN || (mode >= HM_PRESSED && mode <= HM_DOGEND))
    {
        ps->oldheightoffset = ps->heightoffset;
    }
}

// Gives a random number whose range doubles with each 32 counts, so an event tested against a
// fixed limit grows likelier the longer it has waited.
int32_t RandomByteShifted(int32_t count)
{
    const int32_t r = GameRandomByte();
    const int32_t shift = count / 32;
    // A byte of 255 shifted by 23 still fits an int32, but by 24 it would not, so the largest
    // value stands in from there on.
    return shift >= 24 ? 0x7FFFFFFF : r << shift;
}

// Ends a player's life on a pit tile whatever protects him. Health is zeroed first, so Collision
// finds none left.
void KillByPit(actor_t *actor, playerstate_t *ps)
{
    ps->health = 0;
    ps->pitfall = 1;
    // In these modes the death is recorded and the falling state set directly, without going
    // through Collision.
    const bool unhurt = (actor->flags & (FL_GODMODE | FL_DOGMODE)) || woundless ||
                        (battleactive && gamestate.battlemode == BATTLE_ELUDER);
    if (unhurt)
    {
        RecordActorDeath(actor);
        SetActorState(actor, &states[S_PLAYER_DEATHFALL]);
    }
    else
    {
        Collision(actor, nullptr, 0, 0);
    }
    // Set on both paths, so that UpdatePlayerTurn does not kill and report the same player again
    // on the next tic.
    actor->flags |= FL_DYING;
    ReportBattleEvent(BE_DIED, actor->counter);
}
} // namespace

// Tries the y part of the move alone, then the x part, and stops dead if neither fits. The part
// that was blocked is cleared, so the player slides along the wall.
void PlayerSlideMove(actor_t *actor)
{
    const int32_t newz = actor->z + (actor->momz >> 16);
    bool bump = false;
    if (TryMoveActor(actor, actor->x, actor->y + actor->momy, newz))
    {
        // The blocked speed has to be read before it is cleared. Only a hit faster than 0x2800
        // makes a sound.
        bump = std::abs(actor->momx) > 0x2800;
        actor->momx = 0;
    }
    else if (TryMoveActor(actor, actor->x + actor->momx, actor->y, newz))
    {
        bump = std::abs(actor->momy) > 0x2800;
        actor->momy = 0;
    }
    else
    {
        bump = ApproxDistance(actor->momx, actor->momy) > 0x3C00;
        actor->momx = 0;
        actor->momy = 0;
    }
    if (bump)
    {
        SD_PlayAtSpot(SND_PLAYERBUMP, actor->x, actor->y);
    }
}

// Height grows downwards, so a negative speed rises. With both buttons down the second assignment
// wins and the player sinks.
void ApplyFlyControls(actor_t *actor, playerstate_t *ps)
{
    if (ps->buttonstate[bt_lookup])
    {
        actor->momz = -350000;
    }
    if (ps->buttonstate[bt_lookdn])
    {
        actor->momz = 350000;
    }
}

// Moves the actor before turning it, so the move uses the old angle, and tests for a pit last, on
// the tile just reached.
void UpdatePlayerTurn(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (actor->flags & FL_MERCURY)
    {
        ApplyFlyControls(actor, ps);
    }
    MoveActor(actor);
    int32_t turn = ps->da;
    // Only a netted player without a knife has his turn replaced. With the knife he turns as
    // usual.
    if (ps->netstate == 1 && !ps->hasknife && !(actor->flags & FL_DYING))
    {
        turn = NetWiggle(actor, ps);
    }
    // The angle has 11 whole bits above 16 fraction bits, and the mask wraps it both ways: 0 less
    // 0x10000 gives 0x7FF0000, which is angle 2047.
    ps->anglefrac = (ps->anglefrac + turn) & 0x7FFFFFF;
    actor->angle = static_cast<int16_t>(ps->anglefrac >> 16);
    actor->movedir = angletodir8[actor->angle & (FINEANGLES - 1)];
    // The light belongs to the local view, so other players' areas must not change it.
    if (actor == localplayer)
    {
        AdjustLightForArea(actor->areanumber);
    }
    // Every node steps every player's pitch: the missiles a player launches leave along it.
    UpdatePlayerLook(actor);
    if (IsInsideMap(actor->tilex, actor->tiley) &&
        MapWord(PLANE_INFO, actor->tilex, actor->tiley) == 13 && !(actor->flags & FL_DYING))
    {
        KillByPit(actor, ps);
    }
}

// Moves the pitch towards `horizon`. Buttons, a guided target or a fall choose the horizon, then
// the view eases to it and is clamped. Expects `momz` to be this tic's value.
void UpdatePlayerLook(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    const bool flying = (actor->flags & FL_MERCURY) != 0;
    // Vertical speed that was there last tic and is gone now means a landing. In flight
    // UpdatePlayerHeight clears `momz` after each step, so a flyer must also be on the ground.
    if (actor->momz == 0 && ps->lastmomz != 0 && (!flying || actor->z == groundz))
    {
        ResetPlayerHorizon(actor);
    }
    ps->lastmomz = actor->momz;
    // The swaying view replaces all that follows, so during it neither the look buttons nor the
    // guided target's time limit are handled.
    if (actor->flags & FL_SHROOMS)
    {
        const int32_t s = sintable[(oldpolltime << 6) & (FINEANGLES - 1)];
        actor->yzangle = static_cast<int16_t>(((85 * s) >> 16) & (FINEANGLES - 1));
        return;
    }
    // Brings the stored angle, where 0 is level, to the horizon's scale, where 512 is level. The
    // mask undoes the wrap of angles below level.
    int32_t v = (actor->yzangle + 512) & (FINEANGLES - 1);
    int32_t step = 0;
    actor_t *target = ps->guidedtarget;
    if (target != nullptr)
    {
        const int32_t dist = ApproxDistance(target->x - actor->x, target->y - actor->y);
        const int32_t dz = actor->z == target->z ? 0 : (actor->z - target->z) << 10;
        ps->horizon = ClampHorizon(ApproxAngle(dist - 0x8000, dz) + 512);
        // The target's flag and the pointer to it are dropped together, so that no actor stays
        // marked without a player guiding it.
        if (oldpolltime > ps->guidedtime)
        {
            target->flags &= ~FL_GUIDEDTARGET;
            ps->guidedtarget = nullptr;
            ResetPlayerHorizon(actor);
        }
    }
    else
    {
        if (ps->buttonstate[bt_targetup])
        {
            // If the view is still away from the horizon, the first press fixes the horizon where
            // the view is now. After that it moves 4 a tic, and the easing below catches up at
            // once.
            ps->horizon = ClampHorizon(v != ps->horizon ? v : ps->horizon + 4);
        }
        else if (ps->buttonstate[bt_targetdn])
        {
            ps->horizon = ClampHorizon(v != ps->horizon ? v : ps->horizon - 4);
        }
        const bool up = ps->buttonstate[bt_lookup] != 0;
        const bool down = ps->buttonstate[bt_lookdn] != 0;
        if (up && !flying)
        {
            // Both buttons together cancel out. While flying neither is read here, because they
            // steer the height in ApplyFlyControls.
            step = down ? 0 : 20;
            ResetPlayerHorizon(actor);
        }
        else if (down && !flying)
        {
            step = -20;
            ResetPlayerHorizon(actor);
        }
        // Positive speed is downwards, so a real fall tips the view to 427, which is below level.
        if (!(actor->flags & (FL_GODMODE | FL_DOGMODE | FL_MERCURY | FL_RIDING)) &&
            actor->momz > 2 * gravity)
        {
            ps->horizon = 427;
        }
    }
    if (step == 0 && v != ps->horizon)
    {
        // Eases by 10 a tic and snaps when closer than that. From 512 to 427 takes eight steps to
        // 432 and a ninth to land exactly. A held look button skips this and moves the view
        // itself.
        const int32_t d = ps->horizon - v;
        v = std::abs(d) < 10 ? ps->horizon : v + (d > 0 ? 10 : -10);
    }
    v = ClampHorizon(v + step);
    actor->yzangle = static_cast<int16_t>((v - 512) & (FINEANGLES - 1));
}

// Steps the vertical motion and then the eye offset. The two hole modes come first and return,
// because a player in a hole is below `groundz` and the ground clamp would lift him straight out.
void UpdatePlayerHeight(actor_t *actor, playerstate_t *ps)
{
    const int32_t bottom = levelmaxz - 8;
    if (actor->temp2 == HM_HOLEFALL)
    {
        if (actor->z < bottom)
        {
            actor->z += actor->momz >> 16;
            actor->momz += gravity;
            if (actor->z >= bottom)
            {
                actor->z = bottom;
                actor->momz = 0;
                if (!(actor->flags & FL_DYING))
                {
                    // This runs once per fall, as the next tic finds the player already at the
                    // bottom. Death is reported only if this damage caused it.
                    ApplyDamage(actor, 10);
                    Collision(actor, nullptr, 0, 0);
                    if (actor->flags & FL_DYING)
                    {
                        ReportBattleEvent(BE_DIED, actor->counter);
                    }
                }
            }
        }
        else if (actor->momx != 0 || actor->momy != 0)
        {
            actor->temp2 = HM_HOLECLIMB;
            // The climb adds `momz` unshifted, so this is 2 whole units a tic, not a 16.16 speed.
            actor->momz = -2;
        }
        return;
    }
    if (actor->temp2 == HM_HOLECLIMB)
    {
        actor->z += actor->momz;
        if (actor->z <= groundz)
        {
            actor->z = groundz;
            // An offset left over from before the fall is worked off through HM_RETURN instead of
            // jumping to 0.
            actor->temp2 = ps->heightoffset != 0 ? HM_RETURN : HM_NORMAL;
        }
        return;
    }
    // Kept to tell a landing from standing, so the landing sound plays only on the tic that
    // reaches the ground.
    const int32_t oldz = actor->z;
    if (actor->flags & FL_MERCURY)
    {
        // A flyer bobs only in open air, not while standing on the ground or while on a platform
        // or disk tile.
        if (actor->z != groundz && !IsPlatformTile(actor->tilex, actor->tiley) &&
            FindDiskOnTile(actor->tilex, actor->tiley) == nullptr)
        {
            const int32_t s = sintable[(oldpolltime << 6) & (FINEANGLES - 1)];
            SetHeightOffset(ps, (0x4000 * s) >> 28);
        }
        // Adding half a unit makes both directions equal: 350000 gives 5 and -350000 gives -5,
        // where a plain shift would give 5 and -6. The speed is then cleared, so flight stops when
        // the button is let go.
        actor->z += (actor->momz + 0x8000) >> 16;
        actor->momz = 0;
    }
    else
    {
        actor->z += actor->momz >> 16;
        actor->momz += gravity;
    }
    if (actor->z >= groundz)
    {
        actor->z = groundz;
        actor->momz = 0;
        if (oldz < groundz && !(actor->flags & FL_RIDING))
        {
            SD_PlayAtSpot(SND_PLAYERLAND, actor->x, actor->y);
        }
        if (!(actor->flags & FL_ELASTO))
        {
            actor->flags &= ~FL_ELASTOAIR;
        }
    }
    else if (ps->height + actor->z < 1)
    {
        // Holds the player under the top of the level. With a height of 30, `z` cannot go below
        // -29.
        actor->momz = 0;
        actor->z = 1 - ps->height;
    }
    StepHeightMode(actor, ps);
}

// Plays at most one kind of idle sound, chosen in the order god or dog, gas mask, gas. All of them
// share `idlesoundcount`. The heartbeat has its own counter and is for the local player outside
// battle.
void PlayerIdleSounds(actor_t *actor, playerstate_t *ps)
{
    if (!battleactive && actor == localplayer)
    {
        // One variable is enough because only the local player reaches it. Each beat is quieter,
        // 255, 215, 175, 135, 95, then 55 from there on, and recovering health brings it back to
        // 255.
        static int32_t heartbeatvolume = 255;
        if (ps->health < MaxHitPoints(ps) / 5)
        {
            ps->heartbeatcount++;
            if (ps->heartbeatcount > 70)
            {
                ps->heartbeatcount = 0;
                SD_PlayAtVolumePitch(SND_HEARTBEAT, heartbeatvolume, 0);
                if (heartbeatvolume > 80)
                {
                    heartbeatvolume -= 40;
                }
            }
        }
        else
        {
            heartbeatvolume = 255;
        }
    }
    const bool weaponmoving = ps->weapondowntics != 0 || ps->weaponuptics != 0;
    if ((actor->flags & (FL_GODMODE | FL_DOGMODE)) && !weaponmoving)
    {
        ps->idlesoundcount++;
        // With bytes up to 255 the limit cannot be passed before count 128, where the shift is 4
        // and a byte of 219 gives 3504.
        if (ps->idlesoundcount > 70 && RandomByteShifted(ps->idlesoundcount) > 3500)
        {
            ps->idlesoundcount = 0;
            if (actor->flags & FL_GODMODE)
            {
                int32_t sound = SND_GODIDLE1;
                const int32_t r = GameRandomByte();
                // The two tests add up: below 80 gives the third sound, 80 to 159 the second, the
                // rest the first. The three sound numbers must therefore be consecutive.
                if (r < 160)
                {
                    sound++;
                }
                if (r < 80)
                {
                    sound++;
                }
                SD_PlayAtSpot(sound, actor->x, actor->y);
            }
            else if (ps->chargecount == 0 && actor->momz == 0 && actor->state != nullptr &&
                     actor->state->slot >= S_DOG_STAND - 3 && actor->state->slot <= S_DOG_STAND)
            {
                // Reached only by a dog that is standing, not charging and not rising or falling,
                // because the lick takes over the actor's state.
                const int32_t r = GameRandomByte();
                SD_PlayAtSpot(r < 128 ? SND_DOGBARK : SND_DOGLICK, actor->x, actor->y);
                SetActorState(actor, &states[S_DOG_LICK]);
                ps->chargecount = 0;
                ps->weaponframe = 0;
                ps->attackframe = 0;
            }
        }
    }
    else if (actor->flags & FL_GASMASK)
    {
        ps->idlesoundcount++;
        // The count is not reset here; the remainder alone spaces the breaths 106 tics apart.
        if (ps->idlesoundcount % 106 == 0)
        {
            SD_PlayAtSpot(SND_GASMASKBREATH, actor->x, actor->y);
        }
    }
    else if (actorvars != nullptr && actorvars->gasactive)
    {
        ps->idlesoundcount++;
        // The lower limit lets a cough come as early as count 96, where the shift is 3 and a byte
        // of 251 gives 2008.
        if (ps->idlesoundcount > 70 && RandomByteShifted(ps->idlesoundcount) > 2000)
        {
            ps->idlesoundcount = 0;
            const bool high = ps->character == 1 || ps->character == 3;
            SD_PlayAtSpot(high ? SND_PLAYERCOUGHHIGH : SND_PLAYERCOUGH, actor->x, actor->y);
        }
    }
}

// Counts down two separate clocks, one for the timed modes and one for the protections, and ends
// whatever is active when its clock reaches 0.
void UpdatePowerups(actor_t *actor, playerstate_t *ps)
{
    const bool high = ps->character == 1 || ps->character == 3;
    if (ps->poweruptime > 0)
    {
        ps->poweruptime--;
        if (actor == localplayer)
        {
            playerviewcalls.powerupbar(ps->poweruptime, 1);
        }
        if (ps->poweruptime == 0)
        {
            if (actor->flags & FL_ELASTO)
            {
                actor->flags &= ~FL_ELASTOAIR;
                SD_PlayAtSpot(SND_POWERUPEND, actor->x, actor->y);
            }
            else if (actor->flags & FL_GODMODE)
            {
                // Only starts the way back. StepHeightMode carries it out over the following tics.
                actor->temp2 = HM_GODEND;
                SD_PlayAtSpot(high ? SND_GODENDHIGH : SND_GODEND, actor->x, actor->y);
                RestoreNormalWeapons(actor);
            }
            else if (actor->flags & FL_DOGMODE)
            {
                const uint16_t word = tilegrid[actor->tilex][actor->tiley];
                // A dog in a dog-only passage stays a dog until it leaves the tile.
                const int32_t index = word & TILE_INDEXMASK;
                if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED) &&
                    index < MAXMASKEDWALLS && maskedwalls[index] != nullptr &&
                    (maskedwalls[index]->flags & 0x20))
                {
                    // Leaves one tic on the clock, so the same test is made again next tic.
                    ps->poweruptime = 1;
                    return;
                }
                actor->temp2 = HM_DOGEND;
                SD_PlayAtSpot(high ? SND_DOGENDHIGH : SND_DOGEND, actor->x, actor->y);
                RestoreNormalWeapons(actor);
                // A player left in a dog state would keep dog animation, so he is put back on his
                // feet and the dog's attack and charge counters are cleared.
                if (InDogState(actor))
                {
                    SetActorState(actor, &states[S_PLAYER_STAND]);
                    ps->chargecount = 0;
                    ps->weaponframe = 0;
                    ps->attackframe = 0;
                }
            }
            else if (actor->flags & FL_SHROOMS)
            {
                playerviewcalls.resetfocalwidth();
                SD_PlayAtSpot(SND_POWERUPEND, actor->x, actor->y);
            }
            else if (actor->flags & FL_MERCURY)
            {
                SD_PlayAtSpot(SND_POWERUPEND, actor->x, actor->y);
            }
            // The chain above picks the ending by the mode flags, so they may be cleared only
            // after it.
            actor->flags &= ~FL_TIMEDMODES;
        }
    }
    if (ps->protectiontime > 0)
    {
        ps->protectiontime--;
        if (ps->protectiontime <= 0)
        {
            ps->protectiontime = 0;
            SD_PlayAtSpot(SND_POWERUPEND, actor->x, actor->y);
        }
        if (actor == localplayer)
        {
            playerviewcalls.powerupbar(ps->protectiontime, 0);
        }
        if (ps->protectiontime == 0)
        {
            actor->flags &= ~FL_PROTECTIONS;
        }
    }
}

// The height step comes first because a fall into a hole can kill, and the dying flag is read only
// after it. The dying still fall, but get no idle sounds or power-up time.
void PlayerTicCommon(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    CheckLiveRidiculeButton(actor, ps);
    UpdatePlayerHeight(actor, ps);
    if (!(actor->flags & FL_DYING))
    {
        PlayerIdleSounds(actor, ps);
        UpdatePowerups(actor, ps);
    }
}

// One tic of a player: contacts, height and power-ups, then the animation state, the weapon's rise
// and fall, use, and last the fire button. Later steps are skipped as soon as an earlier one rules
// them out, so their order decides what a moving weapon or a lack of arms prevents.
void T_Player(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (actor->flags & FL_DYING)
    {
        PlayerTicCommon(actor);
        UpdatePlayerTurn(actor);
        // A death is over when the body has stopped moving and its state has no time limit left to
        // run. A pit death does not wait for that.
        const bool still = actor->momx == 0 && actor->momy == 0 && actor->momz == 0 &&
                           actor->state != nullptr && actor->state->tictime == 0;
        if (ps->pitfall || still)
        {
            RecordActorDeath(actor);
            // The shape must be read before SetActorState replaces the state.
            const bool dyinglast = actor->state != nullptr && actor->state->shapenum == 541;
            SetActorState(actor, &states[dyinglast ? S_PLAYER_DEADGIBBED : S_PLAYER_DEADFALLEN]);
        }
        return;
    }
    CheckPlayerContacts(actor);
    // A contact may have killed the player, and nothing a living player does may follow.
    if (actor->flags & FL_DYING)
    {
        return;
    }
    const state_t *before = actor->state;
    PlayerTicCommon(actor);
    // If this tic brought a death state, leave now, before the code below replaces it with
    // standing or walking.
    if (actor->state != before && (actor->flags & FL_DYING))
    {
        return;
    }
    const bool moving = actor->momx != 0 || actor->momy != 0;
    if (actor->flags & FL_ATTACKING)
    {
        // An attack keeps its state until its tics have run out. A dog's state is left alone, and
        // only the flag is cleared.
        if (actor->ticcount == 0)
        {
            if (!InDogState(actor))
            {
                SetActorState(actor, &states[S_PLAYER_STAND]);
            }
            actor->flags &= ~FL_ATTACKING;
        }
    }
    else if (InDogState(actor))
    {
        if (!moving && actor->state->slot != S_DOG_REST)
        {
            SetActorState(actor, actor->state);
        }
    }
    else if (moving)
    {
        // Enters the walk only from a state that is not part of it; otherwise the cycle would
        // start again on each tic.
        if (!(actor->state->condition & COND_WALKING))
        {
            SetActorState(actor, &states[S_PLAYER_WALK]);
        }
    }
    else if (actor->state != &states[S_PLAYER_STAND])
    {
        SetActorState(actor, &states[S_PLAYER_STAND]);
    }
    if (actor->flags & FL_LOWERWEAPON)
    {
        // The flag is a single request: it is cleared as it starts the 13-tic lowering.
        actor->flags &= ~FL_LOWERWEAPON;
        ps->weapondowntics = 13;
    }
    UpdateWeaponHeight(actor);
    const int32_t playernum = actor->counter;
    // The range test guards the index into `armed`. Outside battle everyone is armed.
    const bool armed =
        !battleactive || (playernum >= 0 && playernum < MAXPLAYERS && gamestate.armed[playernum]);
    if (armed)
    {
        // At a count of 1 the weapon is down, and this is the moment to swap what it shows before
        // it rises again.
        if (ps->weapondowntics == 1)
        {
            ps->weapondowntics = 0;
            ps->attackframe = 0;
            ps->weaponframe = 0;
            // From 255 the player becomes netted, from 254 he becomes free and his old weapon
            // returns. Any other state takes the newly chosen weapon.
            if (ps->netstate == 255)
            {
                ps->weaponuptics = static_cast<int16_t>(84 / 8);
                ps->netstate = 1;
            }
            else if (ps->netstate == 254)
            {
                ps->weaponuptics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
                ps->netstate = 0;
            }
            else
            {
                ps->weapon = ps->newweapon;
                ps->weaponuptics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
            }
            ps->weaponheight = static_cast<int16_t>(ps->weaponuptics * 8);
        }
        else
        {
            CheckWeaponChange(actor);
        }
    }
    else if (gamestate.battlemode == BATTLE_HUNTER && ps->weapondowntics == 1)
    {
        // An unarmed player in this mode still gets the new weapon, but no rise is started.
        ps->weapondowntics = 0;
        ps->chargecount = 0;
        ps->attackframe = 0;
        ps->weaponframe = 0;
        ps->weapon = ps->newweapon;
    }
    // Comes before the returns below, so a player can use things while his weapon moves or while
    // unarmed.
    if (ps->buttonstate[bt_use])
    {
        PlayerUse(actor);
    }
    if (ps->weapondowntics != 0 || ps->weaponuptics != 0)
    {
        return;
    }
    if (!armed && ps->weapon != 12)
    {
        return;
    }
    // These two weapons charge while fire is held. In Eluder weapon 12 does not charge and attacks
    // at once.
    const bool charged = ps->weapon == 11 || ps->weapon == 12;
    const bool eluderdog =
        battleactive && gamestate.battlemode == BATTLE_ELUDER && ps->weapon == 12;
    if (ps->buttonstate[bt_fire])
    {
        if (!eluderdog && charged)
        {
            ps->chargecount++;
            if (ps->weapon == 11 && ps->chargecount == 20)
            {
                SD_PlayAtSpot(SND_EXCALIBATCHARGE, actor->x, actor->y);
            }
            // True when the count reaches a multiple of 16. The pitch climbs with it, from -712 at
            // 16 to -72 at 96.
            if (ps->weapon == 12 && (ps->chargecount / 16) != ((ps->chargecount - 1) / 16))
            {
                const int32_t handle = SD_PlayAtSpot(SND_DOGCHARGE, actor->x, actor->y);
                SD_ChangePitch(handle, ps->chargecount * 8 - 840);
            }
            // A full charge at 105 attacks without waiting for release and leaves the count as it
            // is, so StartPlayerAttack can tell it from an early release, which clears the count
            // first.
            if (ps->chargecount < 105)
            {
                return;
            }
            SD_PlayAtSpot(ps->weapon == 11 ? SND_EXCALIBATBLAST : SND_DOGBLAST, actor->x, actor->y);
        }
        // Weapon 9 needs a fresh press for each attack.
        if (ps->weapon == 9 && ps->buttonheld[bt_fire])
        {
            return;
        }
        if (ps->weapon == 10)
        {
            SD_PlayAtSpot(SND_DARKSTAFF, actor->x, actor->y);
        }
        StartPlayerAttack(actor);
    }
    else if (charged && !eluderdog && ps->buttonheld[bt_fire])
    {
        // Fire was let go before the charge was full. The charging sound has to be cut off and the
        // attack made with a count of 0.
        if (ps->weapon == 11)
        {
            SD_StopSound(SND_EXCALIBATCHARGE);
        }
        ps->chargecount = 0;
        StartPlayerAttack(actor);
    }
}

// Runs for a dead player until he is revived or the game moves on. The first part applies to all
// players, and what follows the local test only to this machine's own player.
void T_DeadWait(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    if (battleactive && gamestate.battlemode == BATTLE_CAPTURE_THE_VEXIL &&
        (actor->flags & FL_TAGGED))
    {
        ReturnVexil(actor, ps);
    }
    // Sinks the eye one unit a tic to 36, with the kept offset following so that the two agree.
    if (ps->heightoffset < 36)
    {
        SetHeightOffset(ps, ps->heightoffset + 1);
        ps->oldheightoffset = ps->heightoffset;
    }
    if (actor != localplayer)
    {
        return;
    }
    AdjustLightForArea(actor->areanumber);
    // Waits for the fall to end, except in a pit. Then battle only permits a respawn, while a
    // single game ends the run.
    if (ps->pitfall || actor->momz == 0)
    {
        if (battleactive)
        {
            respawnready = 1;
        }
        else
        {
            RunState = RUN_DIED;
        }
    }
}

void T_Tag(actor_t *actor)
{
    playerstate_t *ps = PlayerStateOf(actor);
    PlayerTicCommon(actor);
    CheckPlayerContacts(actor);
    // The hand moves by -8 while more than 4 tics remain and by 8 after that, so it goes out and
    // comes back within the one state.
    ps->weaponheight = static_cast<int16_t>(ps->weaponheight + (actor->ticcount > 4 ? -8 : 8));
    // A touch counts only while 2 to 7 tics remain.
    if (actor->ticcount < 2 || actor->ticcount > 7 || (actor->flags & FL_LOWERWEAPON))
    {
        return;
    }
    for (int32_t p = 0; p < numplayers && p < MAXPLAYERS; p++)
    {
        actor_t *other = playerobjects[p];
        // A cheap box test of 0.75 in 16.16 on each axis drops distant players before the angle is
        // worked out.
        if (other == nullptr || other == actor || std::abs(other->x - actor->x) > 0xC000 ||
            std::abs(other->y - actor->y) > 0xC000)
        {
            continue;
        }
        int32_t diff = (AngleToTarget(actor, other) - actor->angle) & (FINEANGLES - 1);
        // Folds the difference to the shorter way round: with 2048 angles, 2000 becomes 48. Up to
        // 256 to either side counts as in front.
        diff = diff > FINEANGLES / 2 ? FINEANGLES - diff : diff;
        if (diff <= 256)
        {
            // The first match by player number is touched, not the nearest, and the search ends
            // there.
            TouchPlayerInTag(actor, other);
            return;
        }
    }
}
