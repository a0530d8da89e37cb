// Projectile launch and flight: straight, falling, homing and drunk flight, the split missile,
// the mine's fuse, the grenade's fall, the fire trail and the flamewall that spreads along the
// floor.
#include "actors/kv_missile.h"

#include "actors/kv_actor.h"
#include "actors/kv_impact.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Launches projectiles and runs their flight. LaunchProjectile places a new actor ahead of its
// launcher, gives it momentum, sound and flags, and keeps the launcher in link; T_FlyProjectile
// then steers it by class through DrunkStep or HomingStep, and ProjectileMove tests a step before
// committing it. The spare fields change meaning by class: counter is a fuse, a search delay or a
// flame's wait, and temp1 a climb, a steering mode or a direction of spread. Map y and z grow
// downward, hence the negated sines. Flamewall pieces share a count in actorvars and a blocked
// count in their launcher's temp1.
uint8_t launchsounds = 1;

namespace
{
constexpr uint32_t PROJECTILEFLAGS = FL_BRIGHT | FL_ACTIVE | FL_KEEPMOMENTUM | FL_NOTINMAP;
constexpr uint32_t FLAMEFLAGS = FL_ACTIVE | FL_KEEPMOMENTUM | FL_NOTINMAP | FL_FLOORFLAME;

constexpr int32_t DRUNKTICS = 11;
constexpr int32_t DRUNKCHANGETICS = 6;
constexpr int32_t HOMINGRETRYTICS = 5;
// Angle units turned per step, with 2048 to the circle: 24 is about 4.2 degrees.
constexpr int32_t HOMINGTURN = 24;
// The search compares with a strict less-than, so the extra unit still admits a target at exactly
// 0x140000.
constexpr int32_t HOMINGREACH = 0x140001; // 20 tiles
constexpr int32_t HOMINGCONE = 256;       // 45 degrees either way
constexpr uint32_t SF_HOMINGTARGET = 0x400;
constexpr int32_t SPLITTURN = 170;
constexpr int32_t SPLITOFFSET = 0x4000;

constexpr int32_t FLAMESPEED = 0x8000;
constexpr int32_t FLAMESTEP = 0x6000;
constexpr int32_t FLAMEWAIT = 2;
// The landing makes 3 pieces and each of the two arms adds one at a time, so an unblocked spread
// counts 3, 5, 7, 9, 11, 13 and ends at 14, where the second arm is refused.
constexpr int32_t MAXFLAMES = 14;
constexpr int32_t MAXBLOCKEDFLAMES = 2;
constexpr int32_t FLAMEFRAMES = 15;

int32_t FineCos(int32_t angle)
{
    return costable[angle & FINEANGLEMASK];
}

int32_t FineSin(int32_t angle)
{
    return sintable[angle & FINEANGLEMASK];
}

// A sole member of the list has no neighbours, so the head is compared as well. The test relies on
// both links being null once an actor has left the list.
bool InActiveList(const actor_t *actor)
{
    return activehead == actor || actor->activeprev != nullptr || actor->activenext != nullptr;
}

bool InActiveStatics(const static_t *stat)
{
    return activestatichead == stat || stat->prevactive != nullptr || stat->nextactive != nullptr;
}

// Must follow a direct write of x and y. The tile is the whole part of a 16.16 coordinate: 0x58000
// lies in tile 5.
void SetTile(actor_t *actor)
{
    actor->tilex = static_cast<uint8_t>(actor->x >> 16);
    actor->tiley = static_cast<uint8_t>(actor->y >> 16);
    actor->drawx = actor->x;
    actor->drawy = actor->y;
}

// Replaces the horizontal momentum with speed along angle; momz is left alone, so the climb has to
// be set separately.
void SetHeading(actor_t *actor)
{
    actor->momx = FixedMulRound(actor->speed, FineCos(actor->angle));
    actor->momy = -FixedMulRound(actor->speed, FineSin(actor->angle));
    actor->movedir = angletodir8[actor->angle & FINEANGLEMASK];
}

// steps times, one unit toward the goal the short way round; half a turn away turns downward.
int32_t TurnAngleToward(int32_t steps, int32_t angle, int32_t goal)
{
    // With angle 10, goal 2040 and 24 steps, the goal is 2030 units ahead, more than half a turn,
    // so the angle counts down through 0 and stops at 2040 after 18 steps.
    angle &= FINEANGLEMASK;
    goal &= FINEANGLEMASK;
    for (int32_t i = 0; i < steps && angle != goal; i++)
    {
        const int32_t ahead = (goal - angle) & FINEANGLEMASK;
        angle = (angle + (ahead < FINEANGLES / 2 ? 1 : -1)) & FINEANGLEMASK;
    }
    return angle;
}

struct homingpoint_t
{
    int32_t x, y, z;
};

// The position of a homing target; false when it has left its active list.
bool HomingTargetPoint(const void *target, homingpoint_t *point)
{
    if (OccupantKind(target) == WHICH_STATIC)
    {
        const static_t *stat = static_cast<const static_t *>(target);
        *point = {stat->x, stat->y, stat->z};
        // The point is filled in before membership is known, so callers may use it only when the
        // result is true.
        return InActiveStatics(stat);
    }
    if (OccupantKind(target) != WHICH_ACTOR)
    {
        return false;
    }
    const actor_t *actor = static_cast<const actor_t *>(target);
    *point = {actor->x, actor->y, actor->z};
    return InActiveList(actor);
}

// Takes the candidate when it is nearer than the best so far and, except for the god ball,
// ahead of the projectile.
void ConsiderHomingTarget(actor_t *actor, void *candidate, int32_t x, int32_t y, int32_t *nearest)
{
    // The y difference is swapped because map y grows downward while angles turn the other way.
    const int32_t distance = ApproxDistance(x - actor->x, actor->y - y);
    if (distance >= *nearest)
    {
        return;
    }
    if (actor->obclass != p_godball)
    {
        // The difference is wrapped and then folded to at most half a turn. Facing 2000 with the
        // candidate at 100 gives 148, inside the cone, although the plain difference is 1900.
        int32_t off = (ApproxAngle(x - actor->x, actor->y - y) - actor->angle) & FINEANGLEMASK;
        off = off > FINEANGLES / 2 ? FINEANGLES - off : off;
        if (off > HOMINGCONE)
        {
            return;
        }
    }
    *nearest = distance;
    actor->target = candidate;
}

// Both passes share one nearest distance, so an actor and a static compete and the closest of
// either kind ends up in target. The launcher in link is skipped, which keeps a missile from
// turning on its owner.
void SeekHomingTarget(actor_t *actor)
{
    int32_t nearest = HOMINGREACH;
    for (actor_t *other = activehead; other != nullptr; other = other->activenext)
    {
        if (other == actor || other == actor->link || (other->flags & FL_BOSSPART) ||
            !(other->flags & FL_SHOOTABLE) || (other->flags & FL_DYING) ||
            other->obclass == blade || other->obclass == ZEKsaucer ||
            !HasLineOfSight(actor, other, SIGHT_MAP))
        {
            continue;
        }
        ConsiderHomingTarget(actor, other, other->x, other->y, &nearest);
    }
    if (actor->obclass != p_godball)
    {
        for (static_t *stat = activestatichead; stat != nullptr; stat = stat->nextactive)
        {
            if ((stat->flags & SF_HOMINGTARGET) && HasLineOfSight(actor, stat, SIGHT_SHOT))
            {
                ConsiderHomingTarget(actor, stat, stat->x, stat->y, &nearest);
            }
        }
    }
    if (actor->target == nullptr)
    {
        // HomingStep counts this down before it looks again, so five steps pass without the cost
        // of another search and its sight checks.
        actor->counter = HOMINGRETRYTICS;
    }
}

// Waits out the retry delay, drops a target that has left its list, then either searches or
// steers. A step that searches does not steer, so goal is read only after HomingTargetPoint has
// filled it.
void HomingStep(actor_t *actor)
{
    if (actor->counter != 0)
    {
        actor->counter--;
        return;
    }
    homingpoint_t goal;
    if (actor->target != nullptr && !HomingTargetPoint(actor->target, &goal))
    {
        actor->target = nullptr;
    }
    if (actor->target == nullptr)
    {
        SeekHomingTarget(actor);
        return;
    }
    // Half a turn of steps reaches any goal, so the god ball faces its target at once while the
    // others curve toward it.
    const int32_t turn = actor->obclass == p_godball ? FINEANGLES / 2 : HOMINGTURN;
    const int32_t dx = goal.x - actor->x;
    const int32_t dy = actor->y - goal.y;
    const int32_t distance = ApproxDistance(dx, dy);
    actor->angle = static_cast<int16_t>(TurnAngleToward(turn, actor->angle, ApproxAngle(dx, dy)));
    SetHeading(actor);
    // Heights count 64 to a tile and map units 65536, so the factor 1024 brings both legs of the
    // pitch to one scale.
    const int32_t pitch = ApproxAngle(distance, (actor->z - goal.z) * 1024);
    actor->yzangle = static_cast<int16_t>(TurnAngleToward(turn, actor->yzangle, pitch));
    actor->momz = -FixedMulRound(actor->speed, FineSin(actor->yzangle));
}

// The heading wanders by up to 31 units each step, while the climb changes only when counter runs
// out, to 4096 above or below the launch climb kept in temp1. That 4096 is 4 height units per
// step.
void DrunkStep(actor_t *actor)
{
    const int32_t wobble = GameRandomByte();
    if (actor->counter != 0)
    {
        actor->counter--;
    }
    else
    {
        const int32_t sign = RandomSign();
        actor->momz = sign * 4096 + actor->temp1;
        actor->counter = DRUNKCHANGETICS;
    }
    // Smaller z is higher. A step that would come within 12 units of levelmaxz reverses the climb;
    // under a ceiling, z is held at 5 or lower in the room.
    if (actor->z + (actor->momz >> 10) > levelmaxz - 12)
    {
        actor->momz = -actor->momz;
    }
    else if (actor->z < 5 && skynum == 0)
    {
        actor->z = 5;
    }
    const int32_t sign = RandomSign();
    actor->angle = static_cast<int16_t>((actor->angle + (wobble >> 3) * sign) & FINEANGLEMASK);
    SetHeading(actor);
}

// LaunchProjectile makes the splitting missile the child's launcher and gives it level flight, so
// the climb and the real launcher are copied over afterwards.
actor_t *LaunchSplitChild(actor_t *actor, int32_t angle)
{
    actor_t *child = LaunchProjectile(actor, p_heatseek, actor->speed, angle & FINEANGLEMASK,
                                      &states[S_PLAYERMISSILE], SPLITOFFSET);
    child->momz = actor->momz;
    child->link = actor->link;
    return child;
}

// The parent's state is ended last because both children take their position, speed, climb and
// owner from it. The caller must not go on flying the parent.
void SplitMissile(actor_t *actor)
{
    SD_PlayAtSpot(SND_SPLITMISSILESPLIT, actor->x, actor->y);
    StopProjectileSound(actor);
    actor_t *first = LaunchSplitChild(actor, actor->angle + SPLITTURN);
    actor_t *second = LaunchSplitChild(actor, actor->angle - SPLITTURN);
    // Drawn whether or not the camera follows: the camera is one node's view only.
    const int32_t pick = GameRandomByte();
    if (missilecam == actor)
    {
        missilecam = pick >= 128 ? first : second;
    }
    SetActorState(actor, nullptr);
}

// Valid only for a player's actor, since it reads the player state; T_FlyProjectile checks the
// class first.
bool FireHeld(const actor_t *launcher)
{
    return PlayerStateOf(launcher)->buttonstate[bt_fire] != 0;
}

void LeaveFireTrail(actor_t *actor)
{
    if (!IsInsideMap(actor->tilex, actor->tiley))
    {
        return;
    }
    // Area 0 too has no static area, and SpawnStatic refuses it.
    const int32_t area = MapWord(PLANE_WALLS, actor->tilex, actor->tiley) - (FIRSTAREACODE - 1);
    // Wall-plane codes from FIRSTAREACODE up map to areas from 1 up; other codes, such as walls
    // and doors, fall outside the range and get no fire.
    if (area < 1 || area >= NUMAREAS)
    {
        return;
    }
    static_t *fire = SpawnStatic(actor->tilex, actor->tiley, STAT_EFFECT, -1);
    if (fire == nullptr)
    {
        return;
    }
    fire->flags |= SF_ACTIVE;
    AddToActiveStatics(fire);
    // SpawnStatic takes only a tile, so the exact position is written afterwards.
    fire->x = actor->x;
    fire->y = actor->y;
    fire->tilex = actor->tilex;
    fire->tiley = actor->tiley;
    fire->z = actor->z + 3;
}

bool LeavesFireTrail(int32_t obclass)
{
    return (obclass == missile || (obclass >= p_bazooka && obclass <= p_godball)) &&
           obclass != p_firewall && obclass != p_kes && obclass != p_godball;
}

// Actors, statics and empty cells let a flame through; only the three wall kinds stop it.
bool BlocksFlame(int32_t tilex, int32_t tiley)
{
    // The map edge stops a flame as a wall does.
    if (!IsInsideMap(tilex, tiley))
    {
        return true;
    }
    const void *cell = actorat[tilex][tiley];
    if (cell == nullptr)
    {
        return false;
    }
    const int32_t kind = OccupantKind(cell);
    return kind == WHICH_WALL || kind == WHICH_PUSHWALL || kind == WHICH_MASKEDWALL;
}

// A count of 2 makes the landing's three pieces: a centre one already marked spent, then one a
// quarter turn to each side. A count of 0 makes one more piece along the source's own arm, whose
// direction travels in temp1. The limits are tested once on entry, not per piece. last is left
// untouched when nothing is made.
void SpawnFlamewallPieces(actor_t *source, int32_t count, int32_t z, actor_t **last)
{
    actor_t *launcher = OccupantActor(source->link);
    if ((launcher != nullptr && launcher->temp1 >= MAXBLOCKEDFLAMES) ||
        actorvars->flamewallcount >= MAXFLAMES)
    {
        return;
    }
    for (int32_t i = 0; i <= count; i++)
    {
        actor_t *piece = GetNewActor();
        actorvars->flamewallcount++;
        piece->which = WHICH_ACTOR;
        piece->obclass = p_firewall;
        piece->areanumber = source->areanumber;
        AddToAreaList(piece);
        piece->speed = FLAMESPEED;
        piece->angle = source->angle;
        AddMomentumAtAngle(piece, source->angle);
        piece->link = source->link;
        piece->counter = FLAMEWAIT;
        piece->flags |= FLAMEFLAGS;
        piece->z = z;
        int32_t side = 0;
        if (count == 0)
        {
            side = source->temp1;
        }
        else if (i == 0)
        {
            piece->flags |= FL_SPENT;
        }
        else
        {
            side = (source->angle + (i == 1 ? FINEANGLES / 4 : -FINEANGLES / 4)) & FINEANGLEMASK;
        }
        piece->temp1 = side;
        piece->x = source->x;
        piece->y = source->y;
        if (count == 0 || i != 0)
        {
            piece->x += FixedMulRound(FLAMESTEP, FineCos(side));
            piece->y -= FixedMulRound(FLAMESTEP, FineSin(side));
        }
        // A blocked piece still burns, at its source's position, but it raises the launcher's
        // count; at two blocked pieces the spreading ends on both arms.
        if (BlocksFlame(piece->x >> 16, piece->y >> 16))
        {
            piece->x = source->x;
            piece->y = source->y;
            if (launcher != nullptr)
            {
                launcher->temp1++;
            }
        }
        SetTile(piece);
        AddToActiveList(piece);
        const int32_t start = GameRandomByte();
        const state_t *frame = &states[S_FLAMEWALL_FLAME];
        // Starts neighbouring flames on different frames. The low four bits give 0 to 15, and 15
        // wraps to frame 0, so the walk stays within the 15 frames.
        for (int32_t step = (start & 15) % FLAMEFRAMES; step > 0; step--)
        {
            frame = NextState(frame);
        }
        SetActorState(piece, frame);
        *last = piece;
    }
}
} // namespace

// A handle of -1 means no sound. Resetting it makes a second call harmless and stops the repanning
// in T_FlyProjectile.
void StopProjectileSound(actor_t *actor)
{
    if (actor->voicehandle != -1)
    {
        SD_HaltSound(actor->voicehandle);
        actor->voicehandle = -1;
    }
}

actor_t *LaunchProjectile(actor_t *launcher, int32_t obclass, int32_t speed, int32_t angle,
                          const state_t *state, int32_t offset)
{
    actor_t *actor = GetNewActor();
    AddToActiveList(actor);
    actor->which = WHICH_ACTOR;
    actor->obclass = obclass;
    actor->angle = static_cast<int16_t>(angle & FINEANGLEMASK);
    actor->speed = speed;
    if (launcher->obclass == player)
    {
        // The player's own momentum lengthens the offset, so a running player's shot starts that
        // much further ahead.
        offset += ApproxDistance(launcher->momx, launcher->momy);
    }
    actor->x = launcher->x + FixedMulRound(offset, FineCos(angle));
    actor->y = launcher->y - FixedMulRound(offset, FineSin(angle));
    SetTile(actor);
    actor->z = launcher->z;
    actor->areanumber = launcher->areanumber;
    actor->voicehandle = -1;
    if (obclass != inerttype)
    {
        AddToAreaList(actor);
        const int32_t sound = ClassSound(obclass, CSND_AMBIENT);
        if (launchsounds == 1 && sound > 0)
        {
            const int32_t handle = SD_PlayAtSpot(sound, actor->x, actor->y);
            actor->voicehandle = handle > 0 ? handle : -1;
        }
    }
    if (launcher->obclass == player || launcher->obclass == wallop ||
        launcher->obclass == b_darkmonk)
    {
        // These three launchers aim up and down, so their pitch splits the speed between climb and
        // level flight; shots of other launchers start level.
        SetMomentum3D(actor, speed, angle, launcher->yzangle);
        if (obclass == p_drunkmissile)
        {
            // DrunkStep swings the climb around this value, so a drunk missile keeps the
            // launcher's aim on average.
            actor->temp1 = actor->momz;
        }
        // Moves the start along the pitch too. The shift drops 16 fraction bits and 10 more for
        // height units: an offset of 0x10000 at a sine of 0x10000 gives 64.
        actor->z -= FixedProductShift(offset, FineSin(launcher->yzangle), 26);
        if (launcher->obclass == player && (launcher->flags & FL_GODMODE))
        {
            actor->z -= 10;
        }
    }
    else
    {
        AddMomentumAtAngle(actor, angle);
    }
    if (obclass == p_drunkmissile)
    {
        actor->temp3 = DRUNKTICS;
    }
    actor->flags |= PROJECTILEFLAGS;
    actor->link = launcher;
    SetActorState(actor, state);
    return actor;
}

// A projectile's momz is in map units, hence the shift by 10, unlike the 16 used in MoveActor.
// CommitActorMove adds only momx and momy, so z is advanced here, and only after the step was
// allowed.
bool ProjectileMove(actor_t *actor)
{
    const int32_t rise = actor->momz >> 10;
    if (!TryMoveProjectile(actor, actor->x + actor->momx, actor->y + actor->momy, actor->z + rise))
    {
        return false;
    }
    actor->z += rise;
    CommitActorMove(actor);
    return true;
}

// One step of flight: sound, fuse, state changes, steering, trail, then the move. Each branch that
// ends the projectile returns at once, because the later steps would act on one that has already
// exploded or split.
void T_FlyProjectile(actor_t *actor)
{
    if ((oldpolltime & 7) == 0 && actor->voicehandle != -1)
    {
        SD_RepanAtSpot(actor->voicehandle, actor->x, actor->y);
    }
    const int32_t obclass = actor->obclass;
    if (obclass == h_mine)
    {
        if (actor->counter != 0)
        {
            actor->counter--;
        }
        if (actor->counter == 0)
        {
            StopProjectileSound(actor);
            SetActorState(actor, &states[S_MINEEXPLOSION]);
            SD_PlayAtSpot(SND_DRAVOSMINEBLOW, actor->x, actor->y);
            return;
        }
        if (actor->state == &states[S_MINE] && actor->ticcount == 0)
        {
            SD_PlayAtSpot(ClassSound(h_mine, CSND_AMBIENT), actor->x, actor->y);
        }
    }
    // Acts only as a state's tics run out: the falling flamewall gains speed then, and the grenade
    // explodes at the end of its last falling state.
    if (actor->ticcount == 0)
    {
        if (actor->state == &states[S_FLAMEWALL_FLIGHT])
        {
            actor->momz += gravity >> 6;
        }
        else if (actor->state == &states[S_GRENADE_LASTFALL])
        {
            StopProjectileSound(actor);
            SetActorState(actor, &states[S_EXPLOSION]);
            return;
        }
    }
    // Tested before the temp1 modes, because here temp1 holds a climb that could happen to equal 1
    // or 2. After the first 11 steps it wobbles and searches together until a target is found;
    // both count the same counter down.
    if (obclass == p_drunkmissile)
    {
        if (actor->temp3 > 0)
        {
            actor->temp3--;
            DrunkStep(actor);
        }
        else
        {
            if (actor->target == nullptr)
            {
                DrunkStep(actor);
            }
            HomingStep(actor);
        }
    }
    else if (actor->temp1 == 1)
    {
        DrunkStep(actor);
    }
    else if (obclass == p_heatseek || obclass == dm_heatseek || actor->temp1 == 2 ||
             obclass == p_godball)
    {
        HomingStep(actor);
    }
    else if (obclass == p_splitmissile)
    {
        const actor_t *launcher = OccupantActor(actor->link);
        // The missile flies on whole while the player holds fire; the release splits it.
        if (launcher != nullptr && launcher->obclass == player && !FireHeld(launcher))
        {
            SplitMissile(actor);
            return;
        }
    }
    if (!battleactive && (actor->ticcount & 7) == 0 && LeavesFireTrail(obclass))
    {
        LeaveFireTrail(actor);
    }
    if (!ProjectileMove(actor))
    {
        return;
    }
    if (obclass == grenade && !(actor->flags & FL_SPENT))
    {
        // temp2 is the range left: 0x10000 at speed 0x2000 is used up after eight moves. FL_SPENT
        // then keeps the fall from being started again.
        if (actor->temp2 > 0)
        {
            actor->temp2 -= actor->speed;
        }
        if (actor->temp2 <= 0)
        {
            actor->flags |= FL_SPENT;
            SetActorState(actor, &states[S_GRENADE_FALL]);
        }
    }
}

// Both counts are cleared before spawning; leftovers from an earlier flamewall could make
// SpawnFlamewallPieces refuse, and the camera would be handed a null piece.
void FlamewallLand(actor_t *actor, int32_t z)
{
    actorvars->flamewallcount = 0;
    actor_t *launcher = OccupantActor(actor->link);
    if (launcher != nullptr)
    {
        launcher->temp1 = 0;
    }
    actor_t *last = nullptr;
    SpawnFlamewallPieces(actor, 2, z, &last);
    if (missilecam == actor)
    {
        missilecam = last;
    }
    StopProjectileSound(actor);
    SetActorState(actor, &states[S_REMOVE]);
}

// With counter starting at 2, a piece waits two steps and spreads on its third. FL_SPENT limits it
// to one child, while it keeps moving forward the whole time.
void T_FlamewallPiece(actor_t *actor)
{
    if (actor->counter != 0)
    {
        actor->counter--;
    }
    else if (!(actor->flags & FL_SPENT))
    {
        actor->flags |= FL_SPENT;
        actor_t *last = nullptr;
        SpawnFlamewallPieces(actor, 0, actor->z, &last);
    }
    ProjectileMove(actor);
}
