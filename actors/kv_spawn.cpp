// Enemy and disk placement: the common spawner core, the standard enemies and the moving disks.
#include "actors/kv_spawn.h"

#include <cinttypes>
#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_move.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_util.h"
#include "world/kv_cache.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Places enemies and moving disks on the map and runs the elevator disks. The enemy spawners pick
// a class and state, let SpawnActorAtTile create and register the actor, then call
// SetupStandardEnemy for the common values before adding their own exceptions. SpawnMovingDisk
// uses the same core, raising diskspawning around the call for a master disk. T_ElevatorDisk then
// moves a disk one step per call, and FollowerHolds keeps the other disks in step with their
// master.
uint8_t levelclasscount[10];
uint8_t diskspawning = 0;

const int32_t dirangle8[NODIR8 + 1] = {0, 256, 512, 768, 1024, 1280, 1536, 1792, 2048};

// Entry 2 * d equals dirangle8[d] for directions 0 to 7, which lets code switch to sixteenths by
// doubling.
const int32_t dirangle16[NODIR16 + 1] = {0,    128,  256,  384,  512,  640,  768,  896, 1024,
                                         1152, 1280, 1408, 1536, 1664, 1792, 1920, 4096};

namespace
{
// Level statistic 2 (offset 24 of the game state): the enemies placed on the level.
constexpr int32_t STAT_ENEMIESPLACED = 2;
// The whole info word is the mark, so a tile bearing it can't also carry a height, and its enemy
// takes the platform height.
constexpr uint16_t INFO_MUSTKILL = 0xDEAD;
// Moving disks: 4 height units a tic, and the top of an elevator disk without a height code.
constexpr int32_t DISKSPEED = 0x40000;
constexpr int32_t DISKDEFAULTTOP = 32;
constexpr int32_t DISKREST = 35;
// An elevator disk rises to its top and sinks this far below the ground.
constexpr int32_t DISKBOTTOM = 44;
constexpr int32_t ITEM_DISKSTATIC = 89;
constexpr int32_t ITEM_BAZOOKA = 27;

int32_t ClipTile(int32_t t)
{
    return t < 0 ? 0 : (t >= MAPSIZE ? MAPSIZE - 1 : t);
}

uint16_t InfoAt(int32_t tilex, int32_t tiley)
{
    return MapWord(PLANE_INFO, ClipTile(tilex), ClipTile(tiley));
}

bool IsHeightInfo(uint16_t info)
{
    // The high byte 0xB0 marks a height, so 0xB020 qualifies and 0xDEAD does not.
    return (info & 0xFF00) == 0xB000;
}

int32_t Difficulty()
{
    // Clamped because it indexes the hit point table.
    int32_t d = gamestate.difficulty;
    return d < 0 ? 0 : (d >= NUMDIFFICULTIES ? NUMDIFFICULTIES - 1 : d);
}

// A lowguard is placed as a blitzguard on half of the game's random bytes.
int32_t RollLowguard(int32_t obclass)
{
    if (obclass != lowguard)
    {
        return obclass;
    }
    int32_t byte = GameRandomByte();
    return byte < 128 ? blitzguard : lowguard;
}

// One blitzguard in about thirteen carries a missile weapon with three shots on the harder
// difficulties; the byte is drawn whatever the difficulty, so every game draws alike.
void RollArmedBlitzguard(actor_t *actor)
{
    int32_t byte = GameRandomByte();
    if (byte < 20 && gamestate.difficulty > 1)
    {
        actor->temp3 = ITEM_BAZOOKA;
        actor->temp2 = 3;
    }
}

void MarkMustKill(actor_t *actor, int32_t tilex, int32_t tiley)
{
    if (InfoAt(tilex, tiley) == INFO_MUSTKILL)
    {
        actor->flags |= FL_MUSTKILL;
        actorvars->mustkillcount++;
    }
}

int32_t DirAngle8(int32_t dir)
{
    return dirangle8[dir < 0 || dir > NODIR8 ? NODIR8 : dir];
}

int32_t DirAngle16(int32_t dir)
{
    return dirangle16[dir < 0 || dir > NODIR16 ? NODIR16 : dir];
}
} // namespace

void CountEnemyPlaced()
{
    if (!restoringgame)
    {
        gamestate.levelstats[STAT_ENEMIESPLACED]++;
    }
}

actor_t *SpawnActorAtTile(int32_t tilex, int32_t tiley, const state_t *state, int32_t obclass)
{
    // Clipped before use, since the tile indexes the actor grid and must fit in a byte.
    tilex = ClipTile(tilex);
    tiley = ClipTile(tiley);
    actor_t *actor = GetNewActor();
    actor->which = WHICH_ACTOR;
    actor->obclass = obclass;
    actor->tilex = static_cast<uint8_t>(tilex);
    actor->tiley = static_cast<uint8_t>(tiley);
    actor->x = (tilex << 16) + 0x8000;
    actor->y = (tiley << 16) + 0x8000;
    actor->drawx = actor->x;
    actor->drawy = actor->y;
    actor->movedir = NODIR8;
    if (IsExplosionState(state))
    {
        actor->flags |= FL_NOTINMAP | FL_KEEPMOMENTUM;
    }
    // Disks and inert actors stay out of the grid, so they don't replace an actor entered on the
    // same tile.
    if (obclass != inerttype && obclass != diskobj)
    {
        actorat[tilex][tiley] = actor;
    }
    // Wall words from 107 up number the areas, so 110 is area 3. For classes player to spring a
    // tile without a valid area is fatal; it has to be known before the actor joins an area list.
    int32_t area = MapWord(PLANE_WALLS, tilex, tiley) - 107;
    if (obclass >= player && obclass <= spring && !IsValidArea(area))
    {
        FatalError("illegal initial areanumber of %" PRId32 " for actor type %strying to spawn at "
                   "%" PRId32 ", %" PRId32,
                   area, ClassName(obclass), tilex, tiley);
    }
    actor->areanumber = static_cast<uint8_t>(area);
    if (obclass != inerttype && !diskspawning)
    {
        AddToAreaList(actor);
    }
    SetActorState(actor, state);
    actor->z = obclass == spring ? groundz + 2 : groundz;
    return actor;
}

void SetupStandardEnemy(actor_t *actor, int32_t dir)
{
    const int32_t obclass = actor->obclass;
    if (obclass == deathmonk || obclass == dfiremonk)
    {
        actor->temp2 = 70;
    }
    if (obclass == highguard || obclass == vexilenforcer)
    {
        actor->flags |= FL_BURSTFIRE;
    }
    if (obclass >= 0 && obclass < HITPOINTCLASSES)
    {
        actor->hitpoints = static_cast<int16_t>(starthitpoints[Difficulty()][obclass]);
    }
    // Quarter turns become eighths: direction 3 gives movedir 6, angle 1536.
    actor->movedir = dir * 2;
    actor->flags |= FL_SOLID | FL_SHOOTABLE;
    actor->speed = 0xC00;
    actor->counter = 0;
    actor->waitdoor = -1;
    const uint16_t info = InfoAt(actor->tilex, actor->tiley);
    if (IsHeightInfo(info))
    {
        HeightFromInfoValue(&actor->z, info, "standard enemy", actor->tilex, actor->tiley);
    }
    else
    {
        actor->z = PlatformHeight(actor->tilex, actor->tiley);
    }
}

void SpawnStandingEnemy(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction,
                        int32_t ambush)
{
    // The roll may change the class, so it comes before the state lookup and everything else that
    // depends on the class. When no state is found the byte has been spent, but nothing is placed
    // or counted.
    obclass = RollLowguard(obclass);
    const state_t *stand = ClassState(SK_STAND, obclass);
    if (stand == nullptr)
    {
        return;
    }
    actor_t *actor = SpawnActorAtTile(tilex, tiley, stand, obclass);
    CountEnemyPlaced();
    if (ambush)
    {
        actor->flags |= FL_AMBUSH;
    }
    SetupStandardEnemy(actor, direction);
    // Comes after SetupStandardEnemy, which would otherwise reset this speed to 0xC00.
    if (obclass == b_roboboss)
    {
        actor->flags |= FL_KEEPMOMENTUM;
        actor->speed = 0x1800;
    }
    else if (obclass == blitzguard)
    {
        RollArmedBlitzguard(actor);
    }
    if (obclass >= lowguard && obclass <= dfiremonk)
    {
        levelclasscount[obclass]++;
    }
    MarkMustKill(actor, tilex, tiley);
    CacheActorClass(obclass, 0);
}

void SpawnPatrollingEnemy(int32_t obclass, int32_t tilex, int32_t tiley, int32_t direction)
{
    obclass = RollLowguard(obclass);
    const state_t *path = ClassState(SK_PATH, obclass);
    if (path == nullptr)
    {
        return;
    }
    actor_t *actor = SpawnActorAtTile(tilex, tiley, path, obclass);
    CountEnemyPlaced();
    SetupStandardEnemy(actor, direction);
    int32_t angle;
    if (obclass == wallop || obclass == roboguard)
    {
        actor->flags |= FL_KEEPMOMENTUM;
        // Doubled a second time for sixteenths: direction 1 became 2 and is now 4, angle 512. The
        // momentum is added only after this and after the speed is set.
        actor->movedir *= 2;
        angle = DirAngle16(actor->movedir);
    }
    else
    {
        angle = DirAngle8(actor->movedir);
    }
    AddMomentumAtAngle(actor, angle);
    if (obclass == blitzguard)
    {
        RollArmedBlitzguard(actor);
    }
    MarkMustKill(actor, tilex, tiley);
    CacheActorClass(obclass, 0);
}

void SpawnHiddenLowguard(int32_t tilex, int32_t tiley)
{
    actor_t *actor = SpawnActorAtTile(tilex, tiley, &states[S_LOWGUARD_HIDDEN], lowguard);
    // The mark that the sight code tests; it makes this lowguard wait until the player is within
    // two tiles.
    actor->temp3 = -3;
    CountEnemyPlaced();
    SetupStandardEnemy(actor, 1);
    CacheActorClass(lowguard, 0);
}

void SpawnMovingDisk(int32_t tilex, int32_t tiley, int32_t kind, int32_t master)
{
    if (master)
    {
        // Keeps the master out of the area lists, and so out of reach of FindDiskOnTile's list
        // search. It must be cleared right after the call, or later actors would be left out as
        // well.
        diskspawning = 1;
        actor_t *disk = SpawnActorAtTile(tilex, tiley, &states[S_MASTERDISK], diskobj);
        diskspawning = 0;
        disk->flags |= FL_MASTERDISK | FL_INSTEP | FL_NOTINMAP;
        disk->momz = -DISKSPEED;
        disk->temp1 = 1;
        return;
    }
    actor_t *disk;
    const uint16_t info = InfoAt(tilex, tiley);
    if (kind >= 1 && kind <= 4)
    {
        disk = SpawnActorAtTile(tilex, tiley, &states[S_PATHDISK], diskobj);
        if (IsHeightInfo(info))
        {
            HeightFromInfoValue(&disk->z, info, "path disk", disk->tilex, disk->tiley);
        }
        // Kinds 1 to 4 become directions 0, 2, 4 and 6.
        disk->movedir = 2 * kind - 2;
        disk->speed = 0x1000;
    }
    else if (kind == 0)
    {
        disk = SpawnActorAtTile(tilex, tiley, &states[S_ELEVATORDISK], diskobj);
        disk->momz = -DISKSPEED;
        // The default top, which a height code on the tile replaces.
        disk->temp2 = DISKDEFAULTTOP;
        if (IsHeightInfo(info))
        {
            HeightFromInfoValue(&disk->temp2, info, "elev disk", disk->tilex, disk->tiley);
        }
        disk->temp1 = 1;
    }
    else
    {
        return;
    }
    actorat[disk->tilex][disk->tiley] = nullptr;
    disk->flags |= FL_SOLID | FL_KEEPMOMENTUM | FL_NOTINMAP | FL_ARMED;
}

// Searches the actors of the tile's area first, then the active statics. The result may be either
// type, so the caller has to check its kind before casting.
void *FindDiskOnTile(int32_t tilex, int32_t tiley)
{
    tilex = ClipTile(tilex);
    tiley = ClipTile(tiley);
    const int32_t area = MapWord(PLANE_WALLS, tilex, tiley) - 107;
    if (IsValidArea(area))
    {
        for (actor_t *a = areahead[area]; a != nullptr; a = a->areanext)
        {
            if (a->obclass == diskobj && a->tilex == tilex && a->tiley == tiley)
            {
                return a;
            }
        }
    }
    for (static_t *s = activestatichead; s != nullptr; s = s->nextactive)
    {
        if (s->itemnumber == ITEM_DISKSTATIC && s->tilex == tilex && s->tiley == tiley)
        {
            return s;
        }
    }
    return nullptr;
}

namespace
{
// A follower stops rather than crush what stands under it; it falls back into step once the
// master passes within a few units of its own height.
bool FollowerHolds(actor_t *disk)
{
    actor_t *master = static_cast<actor_t *>(disk->target);
    if (master == nullptr)
    {
        FatalError("disk without master !");
    }
    // Height grows downward, so a larger z is lower. A living actor within 0x7000 on both axes and
    // up to 68 units below makes the disk drop out of step and wait.
    actor_t *under = OccupantActor(actorat[disk->tilex][disk->tiley]);
    if (under != nullptr && under != disk && !(under->flags & FL_DYING) &&
        std::abs(under->x - disk->x) <= 0x7000 && std::abs(under->y - disk->y) <= 0x7000 &&
        under->z > disk->z && under->z - disk->z <= 68)
    {
        disk->flags &= ~FL_INSTEP;
        return true;
    }
    if (disk->flags & FL_INSTEP)
    {
        return false;
    }
    // Rejoins when the master is 1 to 7 units away, taking over its height, direction and rest
    // counter so that both turn together. The result is still true, so the disk moves again only
    // from the next call.
    const int32_t apart = std::abs(disk->z - master->z);
    if (apart >= 1 && apart <= 7)
    {
        disk->z = master->z;
        disk->momz = master->momz;
        disk->temp1 = master->temp1;
        disk->temp3 = master->temp3;
        disk->counter = master->counter;
        disk->flags |= FL_INSTEP;
    }
    return true;
}
} // namespace

void T_ElevatorDisk(actor_t *disk)
{
    // The master skips the follower test, which would end in a fatal error for a disk without a
    // target. A held follower returns before its rest counter is touched.
    if (!(disk->flags & FL_MASTERDISK) && FollowerHolds(disk))
    {
        return;
    }
    if (disk->counter != 0)
    {
        disk->counter--;
        return;
    }
    // Starts a new run after a rest; temp3 remembers the way, 1 for down and 0 for up.
    if (disk->temp1 == 0)
    {
        disk->momz = disk->temp3 ? DISKSPEED : -DISKSPEED;
        disk->temp1 = 1;
    }
    const int32_t step = disk->momz >> 16;
    disk->z += step;
    const bool down = step > 0;
    // The step is made first and taken back if it passes the limit. With the top at 32, a rise
    // from 36 reaches 32 and is kept; the next step to 28 is undone, so the disk rests at 32.
    if (down ? disk->z < groundz + DISKBOTTOM : disk->z >= disk->temp2)
    {
        return;
    }
    disk->z -= step;
    disk->momz = 0;
    disk->temp1 = 0;
    // Turns the disk round for the next run. The rest uses up 35 calls, and the one after them
    // moves it again.
    disk->temp3 = down ? 0 : 1;
    disk->counter = DISKREST;
}
