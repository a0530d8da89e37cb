// The boss b_darkmonk: a body and two parts that turn one step at a time in 16 directions, a fan
// of detours round what blocks it, a ram, an aiming wiggle before a sequence of missiles, a
// spray of fireballs, and a death that throws the link part up to bounce and burst.
#include "actors/kv_darkmonk.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_actorindex.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_enemy.h"
#include "actors/kv_finalboss.h"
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
#include "play/kv_sound.h"
#include "world/kv_cache.h"
#include "world/kv_setup.h"

namespace
{
constexpr int32_t NUMDIRS16 = 16;

constexpr uint32_t BODYFLAGS = FL_SOLID | FL_KEEPMOMENTUM | FL_SHOOTABLE;
constexpr uint32_t PARTFLAGS = FL_BOSSPART | FL_KEEPMOMENTUM | FL_NOTINMAP | FL_SHOOTABLE;
constexpr int32_t BODYSPEED = 0x2A00;
// The ram: player 0 this near on both axes and in height.
constexpr int32_t RAMREACH = 0xFFFF;
constexpr int32_t RAMHEIGHT = 31;
constexpr int32_t RAMPUSH = 0x4000;
constexpr int32_t RAMDAMAGE = 20;
constexpr int16_t RAMBLOW = 30; // the frame's tic count when the blow lands
// No attack starts this near.
constexpr int32_t NEARTILES = 3;
// Fireballs, not missiles, only from a boss this weak, and then only on some bytes.
constexpr int32_t SPRAYHITPOINTS = 2000;
constexpr int32_t SPRAYCHANCE = 120;
constexpr int32_t SPRAYFIREBALLS = 20;
// The wanted direction heads for the player, not the last seen tile, this near that tile.
constexpr int32_t DESTREACH = 0x12000;
constexpr int32_t FANSIZE = 6;
constexpr int32_t AIMSTEPS = 12;
constexpr int32_t MISSILESPEED = 0x6000;
constexpr int32_t MISSILEOFFSET = 0x8000;
constexpr int32_t MISSILESIDESTEP = 0x8000;
constexpr int32_t MISSILE_WOBBLE = 1;
constexpr int32_t MISSILE_HOMING = 2;
constexpr int16_t VOLLEYWAIT = 20;
constexpr int32_t SAUCERSPEED = 0x1000;
constexpr int32_t SAUCEROFFSET = 0xC000;
constexpr int32_t FIREBALLSPEED = 0x6000;
constexpr int32_t FIREBALLOFFSET = 0x10000;
// The saucer turns at once to a target more than this many fine angles off its course, and
// speeds up while it stays on course.
constexpr int32_t SAUCERCOURSE = 27;
constexpr int32_t SAUCERSTARTSPEED = 4096;
constexpr int32_t SAUCERTOPSPEED = 0xFFFF;
constexpr int32_t SAUCERSPEEDUP = 512;
constexpr uint8_t SAUCERHUM = 0x10; // the frame that hums
// The death: the link part thrown up to this height at this tic count; the burst.
constexpr int16_t THROWTIC = 35;
constexpr int32_t THROWHEIGHT = 25;
constexpr int32_t DEATHPARTICLES = 200;
constexpr int32_t DEATHPARTICLESPEED = 0x4000;
// The thrown part lands this far below the floor (its picture stands on top of the body's) and
// bounces this much lower each time.
constexpr int32_t PARTLANDING = 45;
constexpr int32_t BOUNCESTEP = -30000;

actor_t *ThePlayer()
{
    return playerobjects[0];
}

// A part is another dark monk actor: a damaged save's word naming the player or anyone else
// is passed over, never turned, thrown or removed.
actor_t *PartOf(const actor_t *body, void *word)
{
    actor_t *part = OccupantActor(word);
    return part != nullptr && part != body && part->obclass == b_darkmonk ? part : nullptr;
}

actor_t *LinkPart(const actor_t *body)
{
    return PartOf(body, body->link);
}

actor_t *TargetPart(const actor_t *body)
{
    return PartOf(body, body->target);
}

int32_t Difficulty()
{
    const int32_t d = gamestate.difficulty;
    return d < 0 ? 0 : (d >= NUMDIFFICULTIES ? NUMDIFFICULTIES - 1 : d);
}

int32_t Dir16(int32_t dir)
{
    return dir & (NUMDIRS16 - 1);
}

int32_t Clockwise(int32_t dir)
{
    return nextdirs16[Dir16(dir)][0];
}

int32_t CounterClockwise(int32_t dir)
{
    return nextdirs16[Dir16(dir)][1];
}

// One step toward goal the shorter way; clockwise when both ways are as long.
int32_t TurnStep(int32_t dir, int32_t goal)
{
    const int32_t cw = Clockwise(dir);
    const int32_t ccw = CounterClockwise(dir);
    return dirdist16[ccw][Dir16(goal)] < dirdist16[cw][Dir16(goal)] ? ccw : cw;
}

int32_t Dir16OfVector(int32_t dx, int32_t dy)
{
    return 2 * angletodir8[ApproxAngle(dx, dy) & FINEANGLEMASK];
}

int32_t TileCentre(int32_t tile)
{
    const int32_t t = tile < 0 ? 0 : (tile >= MAPSIZE ? MAPSIZE - 1 : tile);
    return (t << 16) + 0x8000;
}

bool Sees(const actor_t *body, const actor_t *player)
{
    return player != nullptr && HasLineOfSight(body, player, SIGHT_MAP);
}

void Enter(actor_t *actor, int32_t slot)
{
    if (actor != nullptr)
    {
        SetActorState(actor, &states[slot]);
    }
}

void EnterLinkIdle(const actor_t *body)
{
    Enter(LinkPart(body), body->temp2 == 0 ? S_DARKMONK_LINKIDLE0 : S_DARKMONK_LINKIDLE1);
}

void EnterLinkFiring(const actor_t *body)
{
    Enter(LinkPart(body), body->temp2 == 0 ? S_DARKMONK_LINKFIRING0 : S_DARKMONK_LINKFIRING1);
}

// The body and both parts face one direction.
void FaceAll(actor_t *body, int32_t dir)
{
    body->movedir = Dir16(dir);
    actor_t *parts[2] = {LinkPart(body), TargetPart(body)};
    for (actor_t *part : parts)
    {
        if (part != nullptr)
        {
            part->movedir = body->movedir;
        }
    }
}

void TurnPart(actor_t *part, bool counterclockwise)
{
    if (part != nullptr)
    {
        part->movedir =
            counterclockwise ? CounterClockwise(part->movedir) : Clockwise(part->movedir);
    }
}

// The wait after the homing pair and after the saucer: shorter in every phase and difficulty.
int16_t SequenceWait(const actor_t *body)
{
    return static_cast<int16_t>(35 - (body->shapedelta >> 2) - 4 * Difficulty());
}

bool InAttackRange(const actor_t *body, const actor_t *player)
{
    static constexpr int32_t rangetiles[NUMDIFFICULTIES] = {6, 9, 12, -1};
    const int32_t tiles = rangetiles[Difficulty()];
    return tiles < 0 || IsWithinTiles(body, player, tiles);
}

// Where the chase heads: the last tile the player was seen on, or the player once the body is
// there (or never saw one).
int32_t WantedDirection(const actor_t *body)
{
    const actor_t *player = ThePlayer();
    const int32_t cx = TileCentre(body->destx);
    const int32_t cy = TileCentre(body->desty);
    const bool nodest = body->destx == 0 && body->desty == 0;
    const bool there = std::abs(body->x - cx) < DESTREACH && std::abs(body->y - cy) < DESTREACH;
    if ((nodest || there) && player != nullptr)
    {
        return Dir16OfVector(player->x - body->x, body->y - player->y);
    }
    return Dir16OfVector(cx - body->x, body->y - cy);
}

// Six detours fanning out from w, lowest first: w - 2, w + 2, w - 4, w + 4, w - 6, w + 6.
int32_t FanPlan(int32_t w)
{
    static constexpr int32_t offsets[FANSIZE] = {-2, 2, -4, 4, -6, 6};
    int32_t plan = 0;
    for (int32_t i = 0; i < FANSIZE; i++)
    {
        plan |= Dir16(w + offsets[i]) << (4 * i);
    }
    return plan;
}

// Half a tile to the right of the line of fire.
void StepAside(actor_t *missile, int32_t angle)
{
    const int32_t side = (angle - 512) & FINEANGLEMASK;
    missile->x += FixedMulRound(MISSILESIDESTEP, costable[side]);
    missile->y -= FixedMulRound(MISSILESIDESTEP, sintable[side]);
    missile->tilex = static_cast<uint8_t>(missile->x >> 16);
    missile->tiley = static_cast<uint8_t>(missile->y >> 16);
    missile->drawx = missile->x;
    missile->drawy = missile->y;
    ReindexActor(missile);
}

void LaunchMissile(actor_t *body, int32_t angle, int32_t mode)
{
    actor_t *m =
        LaunchProjectile(body, missile, MISSILESPEED, angle, &states[S_MISSILE], MISSILEOFFSET);
    m->temp1 = mode;
    StepAside(m, angle);
}

void EndMissiles(actor_t *body)
{
    Enter(body, S_DARKMONK_CHASE);
    EnterLinkIdle(body);
}

// The upward speed that carries a thrown part from its height up to THROWHEIGHT, as a spring
// throws. A part standing higher than that (the floor of a one-floor level is height 0) is
// thrown THROWHEIGHT up instead: the root of a negative drop would fling it off the map.
int32_t ThrowSpeed(int32_t z)
{
    const int64_t rise = z > THROWHEIGHT ? int64_t{z} - THROWHEIGHT : THROWHEIGHT;
    // 64 bits: a rise of 32768 or more passes 31 bits in 16.16.
    int64_t drop = rise * 0x10000;
    drop = drop > INT32_MAX ? INT32_MAX : drop;
    int64_t twice = 2 * int64_t{FixedMulRound(gravity, static_cast<int32_t>(drop))};
    if (twice <= 0)
    {
        return 0;
    }
    twice = twice > INT32_MAX ? INT32_MAX : twice;
    return -FixedSqrtPrecise(static_cast<int32_t>(twice));
}
} // namespace

const uint8_t dirdist16[16][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1},
    {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2},
    {2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3},
    {3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4},
    {4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5},
    {5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6},
    {6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7},
    {7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8},
    {8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7},
    {7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6},
    {6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5},
    {5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4},
    {4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3},
    {3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2},
    {2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1},
    {1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0},
};

void SpawnDarkmonkBoss(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction)
{
    CountEnemyPlaced();
    const int32_t dir = Dir16(direction * 4);
    const int32_t hitpoints = starthitpoints[Difficulty()][b_darkmonk];
    actor_t *body = SpawnActorAtTile(tilex, tiley, &states[S_DARKMONK_STAND], obclass);
    body->hitpoints = static_cast<int16_t>(hitpoints);
    body->movedir = dir;
    body->speed = BODYSPEED;
    body->waitdoor = -1;
    body->flags |= BODYFLAGS;
    body->temp1 = -1;
    const int32_t partstates[2] = {S_DARKMONK_LINKIDLE0, S_DARKMONK_TARGETIDLE};
    actor_t *parts[2] = {};
    for (int32_t i = 0; i < 2; i++)
    {
        actor_t *part = SpawnActorAtTile(tilex, tiley, &states[partstates[i]], obclass);
        part->hitpoints = body->hitpoints;
        part->movedir = dir;
        part->speed = BODYSPEED;
        part->waitdoor = -1;
        part->flags |= PARTFLAGS;
        parts[i] = part;
    }
    body->link = parts[0];
    body->target = parts[1];
    // The body enters its cell again at the end of its first tic; the parts never do.
    actorat[body->tilex][body->tiley] = nullptr;
    CacheActorClass(b_darkmonk, 0);
    newactor = body;
}

void SyncDarkmonkParts(actor_t *body)
{
    actor_t *link = LinkPart(body);
    actor_t *target = TargetPart(body);
    const actor_t *lead = link != nullptr ? link : target;
    const bool moved = lead != nullptr && lead->areanumber != body->areanumber;
    actor_t *parts[2] = {link, target};
    for (actor_t *part : parts)
    {
        if (part == nullptr)
        {
            continue;
        }
        part->x = body->x;
        part->y = body->y;
        part->tilex = body->tilex;
        part->tiley = body->tiley;
        part->drawx = body->drawx;
        part->drawy = body->drawy;
        if (moved)
        {
            RemoveFromAreaList(part);
            part->areanumber = body->areanumber;
            AddToAreaList(part);
        }
        ReindexActor(part);
    }
}

bool DarkmonkRamCheck(actor_t *body)
{
    const actor_t *player = ThePlayer();
    if (player == nullptr || std::abs(player->x - body->x) > RAMREACH ||
        std::abs(player->y - body->y) > RAMREACH || std::abs(player->z - body->z) > RAMHEIGHT)
    {
        return false;
    }
    Enter(body, S_DARKMONK_RAM);
    Enter(TargetPart(body), S_DARKMONK_TARGETRAM);
    EnterLinkIdle(body);
    body->counter = 1;
    return true;
}

void DarkmonkSelectDir(actor_t *body)
{
    actor_t *target = TargetPart(body);
    // Without its link part the body leads its own turns.
    actor_t *lead = LinkPart(body) != nullptr ? LinkPart(body) : body;
    const int32_t bodydir = Dir16(body->movedir);
    const int32_t linkdir = Dir16(lead->movedir);
    int32_t w = 0;
    if (body->temp1 == -1)
    {
        w = WantedDirection(body);
    }
    else
    {
        w = body->temp1 & 15;
        if (linkdir == w && bodydir == w)
        {
            actorvars->darkmonkfanstep++;
            if (actorvars->darkmonkfanstep == actorvars->darkmonkfancount)
            {
                body->temp1 = -1;
                actorvars->darkmonkfanstep = 0;
                w = WantedDirection(body);
            }
        }
    }
    if (linkdir != w)
    {
        lead->movedir = TurnStep(linkdir, w);
        if (lead == body && target != nullptr)
        {
            target->movedir = body->movedir;
        }
        return;
    }
    if (bodydir != linkdir)
    {
        body->momx = body->momy = 0;
        Enter(target, S_DARKMONK_TARGETBUSY);
        body->movedir = TurnStep(bodydir, linkdir);
        if (target != nullptr)
        {
            target->movedir = body->movedir;
        }
        return;
    }
    body->momx = body->momy = 0;
    AddMomentumAtAngle(body, dirangle16[linkdir]);
    MoveActor(body);
    SyncDarkmonkParts(body);
    if (body->momx != 0 || body->momy != 0)
    {
        Enter(target, S_DARKMONK_TARGETIDLE);
        body->temp1 = -1;
    }
    else if (body->temp1 == -1)
    {
        body->temp1 = FanPlan(w);
        actorvars->darkmonkfanstep = 0;
        actorvars->darkmonkfancount = FANSIZE;
    }
    else
    {
        body->temp1 >>= 4;
    }
}

void T_DarkmonkChase(actor_t *body)
{
    actor_t *player = ThePlayer();
    const bool sees = Sees(body, player);
    if (sees)
    {
        body->destx = player->tilex;
        body->desty = player->tiley;
    }
    if (body->ticcount == 0)
    {
        if (DarkmonkRamCheck(body))
        {
            return;
        }
        if (sees && !IsWithinTiles(body, player, NEARTILES) && InAttackRange(body, player))
        {
            SD_PlayAtSpot(SND_DARKMONKATTACK, body->x, body->y);
            bool missiles = body->hitpoints >= SPRAYHITPOINTS;
            if (!missiles)
            {
                const int32_t chance = GameRandomByte();
                missiles = chance >= SPRAYCHANCE;
            }
            if (missiles)
            {
                Enter(body, S_DARKMONK_AIM);
                body->temp3 = 0;
            }
            else
            {
                // destx holds the direction the spray is fired in.
                body->destx = Dir16OfVector(player->x - body->x, body->y - player->y);
                const int32_t cw = Clockwise(body->movedir);
                const int32_t ccw = CounterClockwise(body->movedir);
                body->temp3 = dirdist16[cw][body->destx] < dirdist16[ccw][body->destx] ? 0 : 1;
                Enter(body, S_DARKMONK_FIREBALLS);
            }
            Enter(TargetPart(body), S_DARKMONK_TARGETBUSY);
            return;
        }
    }
    if (body->counter != 0)
    {
        body->counter--;
    }
    if ((body->flags & FL_BLOCKED) || body->counter == 0)
    {
        DarkmonkSelectDir(body);
        body->counter = 4;
        return;
    }
    MoveActor(body);
    SyncDarkmonkParts(body);
}

void T_DarkmonkAim(actor_t *body)
{
    if (body->counter != 0)
    {
        body->counter--;
        return;
    }
    const int32_t step = actorvars->darkmonkaimstep;
    if (step < 0 || step >= AIMSTEPS)
    {
        actorvars->darkmonkaimstep = 0;
        Enter(body, S_DARKMONK_MISSILES);
        body->counter = 0;
        EnterLinkFiring(body);
        Enter(TargetPart(body), S_DARKMONK_TARGETIDLE);
        return;
    }
    // The link looks left and back, then the body follows the same wiggle.
    const bool counterclockwise = step % 6 < 3;
    if (step < 6)
    {
        TurnPart(LinkPart(body), counterclockwise);
    }
    else
    {
        TurnPart(body, counterclockwise);
        TurnPart(TargetPart(body), counterclockwise);
    }
    actorvars->darkmonkaimstep = step + 1;
}

void T_DarkmonkMissiles(actor_t *body)
{
    if (DarkmonkRamCheck(body))
    {
        return;
    }
    if (body->counter != 0)
    {
        body->counter--;
        return;
    }
    actor_t *player = ThePlayer();
    if (!Sees(body, player))
    {
        Enter(body, S_DARKMONK_CHASE);
        Enter(TargetPart(body), S_DARKMONK_TARGETIDLE);
        EnterLinkIdle(body);
        return;
    }
    int32_t angle = AngleToTarget(body, player);
    switch (body->temp3)
    {
    case 0:
    case 1:
        SD_PlayAtSpot(SND_DARKMONKFIRE3, body->x, body->y);
        angle = AngleToTarget(body, player);
        LaunchMissile(body, angle, MISSILE_HOMING);
        if (body->temp3 == 0)
        {
            body->counter = VOLLEYWAIT;
        }
        else
        {
            body->counter = SequenceWait(body);
            EnterLinkIdle(body);
        }
        body->temp3++;
        return;
    case 2:
    {
        actor_t *saucer = LaunchProjectile(body, ZEKsaucer, SAUCERSPEED, angle,
                                           &states[S_DARKMONK_SAUCER], SAUCEROFFSET);
        saucer->flags |= FL_SHOOTABLE;
        body->temp3++;
        body->counter = SequenceWait(body);
        EnterLinkFiring(body);
        return;
    }
    case 3:
    case 4:
        SD_PlayAtSpot(SND_DARKMONKFIRE3, body->x, body->y);
        for (int32_t i = 0; i < Difficulty() + 2; i++)
        {
            LaunchMissile(body, angle, MISSILE_WOBBLE);
        }
        if (body->temp3 == 3)
        {
            body->counter = VOLLEYWAIT;
            body->temp3++;
        }
        else
        {
            EndMissiles(body);
        }
        return;
    default:
        EndMissiles(body);
        return;
    }
}

void T_DarkmonkFireballs(actor_t *body)
{
    if (Dir16(body->movedir) != Dir16(body->destx))
    {
        FaceAll(body,
                body->temp3 == 0 ? Clockwise(body->movedir) : CounterClockwise(body->movedir));
        return;
    }
    if (body->counter != 0)
    {
        body->counter--;
        return;
    }
    if (body->temp3 >= SPRAYFIREBALLS)
    {
        body->temp3 = 0;
        Enter(body, S_DARKMONK_CHASE);
        Enter(TargetPart(body), S_DARKMONK_TARGETIDLE);
        EnterLinkIdle(body);
        return;
    }
    const actor_t *player = ThePlayer();
    if (player == nullptr)
    {
        return;
    }
    const int32_t signbyte = GameRandomByte();
    const int32_t spreadbyte = GameRandomByte();
    const int32_t pitchbyte = GameRandomByte();
    const int32_t spread = signbyte >= 128 ? -(spreadbyte >> 4) : spreadbyte >> 4;
    const int32_t rise = pitchbyte < 128 ? 5 : -5;
    const int32_t dx = player->x - body->x;
    const int32_t dy = body->y - player->y;
    const int32_t angle = (ApproxAngle(dx, dy) + spread) & FINEANGLEMASK;
    const int16_t yzangle = body->yzangle;
    body->yzangle = static_cast<int16_t>(ApproxAngle(ApproxDistance(dx, dy), rise * 1024));
    SD_PlayAtSpot(SND_DARKMONKFIRE2, body->x, body->y);
    LaunchProjectile(body, fireball, FIREBALLSPEED, angle, &states[S_DARKMONK_FIREBALL],
                     FIREBALLOFFSET);
    body->yzangle = yzangle;
    body->counter = 1;
    body->temp3++;
}

void T_DarkmonkRam(actor_t *body)
{
    actor_t *player = ThePlayer();
    if (body->ticcount == RAMBLOW && player != nullptr)
    {
        int32_t pushx = 0, pushy = 0, pushz = 0;
        ComputePushMomentum(player, body, &pushx, &pushy, &pushz, RAMPUSH);
        ApplyDamage(player, RAMDAMAGE);
        Collision(player, body, pushx, pushy);
        if (player->flags & FL_DYING)
        {
            ReportBattleEvent(BE_DIED, player->counter);
        }
    }
    if (body->counter != 0)
    {
        body->counter--;
        return;
    }
    FaceAll(body, CounterClockwise(CounterClockwise(body->movedir)));
    body->counter = 1;
}

void T_ZEKsaucerFly(actor_t *saucer)
{
    const actor_t *player = ThePlayer();
    if (saucer->ticcount == 0 && player != nullptr)
    {
        if (saucer->state->condition & SAUCERHUM)
        {
            SD_PlayAtSpot(SND_DARKMONKATTACK, saucer->x, saucer->y);
        }
        const int32_t goal = AngleToTarget(saucer, player);
        const int32_t off = saucer->angle - goal;
        bool steer = false;
        if (off < -SAUCERCOURSE || off > SAUCERCOURSE)
        {
            saucer->speed = SAUCERSTARTSPEED;
            saucer->angle = static_cast<int16_t>(goal);
            steer = true;
        }
        else if (saucer->speed <= SAUCERTOPSPEED)
        {
            saucer->speed += SAUCERSPEEDUP;
            steer = true;
        }
        if (steer)
        {
            saucer->momx = saucer->momy = saucer->momz = 0;
            AddMomentumAtAngle(saucer, saucer->angle);
        }
    }
    ProjectileMove(saucer);
}

void T_DarkmonkDeath(actor_t *body)
{
    if (body->ticcount == THROWTIC)
    {
        actor_t *link = LinkPart(body);
        if (link != nullptr)
        {
            link->momz = ThrowSpeed(link->z);
            const int32_t xbyte = GameRandomByte();
            link->momx = xbyte << 2;
            const int32_t ybyte = GameRandomByte();
            link->momy = ybyte << 2;
            link->hitpoints = 0;
            link->flags |= FL_DYING;
            Enter(link, S_DARKMONK_LINKTHROWN);
        }
    }
    if (body->ticcount != 0)
    {
        return;
    }
    // The link part, still bouncing, ends the level when it bursts; without one the body does.
    if (LinkPart(body) == nullptr)
    {
        T_BossDefeated(body);
    }
    body->shapedelta = 0;
    Enter(body, S_EXPLOSION);
    SetParticleSpeed(DEATHPARTICLESPEED);
    ScatterParticles(body, PARTICLE_DEBRIS, DEATHPARTICLES);
    ResetParticleSpeed();
    actor_t *target = TargetPart(body);
    if (target != nullptr)
    {
        RemoveObj(target);
    }
}

void T_DarkmonkPartBounce(actor_t *part)
{
    part->z += part->momz >> 16;
    part->momz += gravity;
    if (part->z >= groundz + PARTLANDING)
    {
        part->z = groundz + PARTLANDING;
        if (part->temp2 <= 0)
        {
            part->momx = part->momy = part->momz = 0;
            part->shapedelta = 0;
            Enter(part, S_DARKMONK_LINKBURST);
        }
        else
        {
            part->momz = part->temp2 * BOUNCESTEP;
            part->temp2--;
        }
    }
    MoveActor(part);
}

bool DarkmonkDefeatPlaysOut()
{
    for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        if (a->obclass == b_darkmonk && (a->flags & FL_DYING))
        {
            return true;
        }
    }
    return false;
}
