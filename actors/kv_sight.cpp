// Sight, first sighting and direction choice.
#include "actors/kv_sight.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_actorindex.h"
#include "actors/kv_move.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Decides when an enemy notices the player and how it then moves, dodges or rolls. LookForPlayer
// weighs noise, nearness and CanSeeTarget, which relies on the tile walk in HasLineOfSight, and a
// success goes to Notice, which changes the state and raises the attack flags. A chasing enemy
// runs ChooseChaseDirection, which tries directions until MoveActor leaves some momentum, while a
// path follower runs PathStep. Directions 0 to 7 are eighths of a turn, with 2 toward smaller y
// and 8 for none; two classes count in sixteenths instead.
const uint8_t dirdiff[8][8] = {
    {0, 1, 2, 3, 4, 3, 2, 1}, {1, 0, 1, 2, 3, 4, 3, 2}, {2, 1, 0, 1, 2, 3, 4, 3},
    {3, 2, 1, 0, 1, 2, 3, 4}, {4, 3, 2, 1, 0, 1, 2, 3}, {3, 4, 3, 2, 1, 0, 1, 2},
    {2, 3, 4, 3, 2, 1, 0, 1}, {1, 2, 3, 4, 3, 2, 1, 0},
};

// Row d holds its neighbours d - 1 and d + 1 modulo 8, so keeping to one column walks the ring one
// way: column 0 from 2 gives 1, 0, 7. Row 8 lets a walk start without a direction, entering at 0
// or 1.
const uint8_t nextdirs[9][2] = {
    {7, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 0}, {0, 1},
};

// Entry d is d + 4 modulo 8, so 6 gives 2, and no direction (8) stays 8.
const int32_t opposite[10] = {4, 5, 6, 7, 0, 1, 2, 3, 8, 0};

namespace
{
// SpawnHiddenLowguard writes the same -3 into temp3, so the two values must change together.
constexpr int32_t HIDDENLOWGUARD = -3;
constexpr int32_t ROLLSPEED = 0x920;
constexpr int32_t DODGESPEED = 0xB20;

struct point_t
{
    int32_t x, y, z;
};

// The position of an occupant record: a static or an actor.
point_t RecordPoint(const void *record)
{
    // The pointer carries no type, so the kind kept in the record has to pick the cast before a
    // coordinate is read.
    if (OccupantKind(record) == WHICH_STATIC)
    {
        const static_t *stat = static_cast<const static_t *>(record);
        return {stat->x, stat->y, stat->z};
    }
    const actor_t *actor = static_cast<const actor_t *>(record);
    return {actor->x, actor->y, actor->z};
}

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

// Difference of two fine angles, folded to 0..1024.
int32_t AngleGap(int32_t a, int32_t b)
{
    // The mask wraps a negative difference: 10 - 2040 = -2030 becomes 18. The opposite order gives
    // 2030, more than half a turn, and folds to 18 as well.
    int32_t d = (a - b) & FINEANGLEMASK;
    return d > FINEANGLES / 2 ? FINEANGLES - d : d;
}

bool AreaActive(int32_t area)
{
    // The range tests come first, so an area outside the table reads as inactive instead of being
    // used as an index.
    return area >= 0 && area < AREASLOTS && activeareas[area] != 0;
}

// Steps between two directions; an unknown one counts as the far side.
int32_t DirDiff(int32_t a, int32_t b)
{
    if (a < 0 || a > 7 || b < 0 || b > 7)
    {
        return 4;
    }
    return dirdiff[a][b];
}

bool HasMomentum(const actor_t *actor)
{
    return actor->momx != 0 || actor->momy != 0;
}

bool IsHiddenLowguard(const actor_t *actor)
{
    return actor->obclass == lowguard && actor->temp3 == HIDDENLOWGUARD;
}

// Momentum at a given speed, the actor's own speed kept.
void AddMomentumAtSpeed(actor_t *actor, int32_t speed, int32_t angle)
{
    // The speed field is borrowed for the call and put back, so a roll leaves the enemy's walking
    // speed as it was.
    const int32_t own = actor->speed;
    actor->speed = speed;
    AddMomentumAtAngle(actor, angle);
    actor->speed = own;
}

// Classes highguard to blitzguard take s or s + 1 on an even split. A lowguard takes s + 2 on
// bytes from 128, otherwise s or s + 1 by player 0's character, so byte 200 with the second sprite
// set gives s + 6. Other classes draw no random byte.
int32_t SightSound(const actor_t *actor)
{
    const int32_t s = ClassSound(actor->obclass, CSND_SIGHT);
    if (actor->obclass >= highguard && actor->obclass <= blitzguard)
    {
        const int32_t r = GameRandomByte();
        return r < 128 ? s + 1 : s;
    }
    if (actor->obclass != lowguard)
    {
        return s;
    }
    const int32_t r = GameRandomByte();
    int32_t sound = s;
    if (r >= 128)
    {
        sound = s + 2;
    }
    else if (playerobjects[0] != nullptr)
    {
        const int32_t character = PlayerStateOf(playerobjects[0])->character;
        sound = (character == 1 || character == 3) ? s + 1 : s;
    }
    // The second sprite set has its own voices.
    return actor->shapedelta != 0 ? sound + 4 : sound;
}

// First sight with its sounds and song, or the silent wake of a hit.
void Notice(actor_t *actor, bool loud)
{
    if (IsHiddenLowguard(actor))
    {
        SetActorState(actor, &states[S_LOWGUARD_RISE]);
        // Clearing the mark ends the hidden case, so IsHiddenLowguard is false for this actor from
        // here on.
        actor->temp3 = 0;
        if (loud)
        {
            SD_PlayAtSpot(SND_LOWGUARDRISE + (actor->shapedelta != 0), actor->x, actor->y);
        }
    }
    else if (const state_t *chase = ClassState(SK_CHASE, actor->obclass))
    {
        SetActorState(actor, chase);
        if (loud)
        {
            SD_PlayAtSpot(SightSound(actor), actor->x, actor->y);
            if (actor->obclass >= b_corvel && actor->obclass <= b_darksnake)
            {
                MU_StartSongOfType(SONG_FINALBOSS);
            }
        }
    }
    if (actor->obclass == b_dravos)
    {
        // Three and a half times the current speed, so 0xC00 becomes 0x2A00. The factor works on
        // whatever speed is there and would compound on a second call, unlike the fixed speed
        // below.
        actor->speed = actor->speed * 7 / 2;
    }
    else if (actor->obclass == b_corvel)
    {
        actor->speed = 0x1200;
    }
    // Reached for every class, including one without a chase state, which keeps its old state but
    // still counts as noticed.
    actor->waitdoor = -1;
    actor->counter = 0;
    actor->flags |= FL_ATTACKMODE | FL_NOTICED;
}

// The directions ChooseChaseDirection has tried this tic.
struct chase_t
{
    actor_t *actor;
    // One mark per direction, zeroed for each search, so the stages of a search may overlap
    // without repeating a move.
    uint8_t tried[8];
};

// One try: true when the move was accepted.
bool TryDirection(chase_t *chase, int32_t dir)
{
    if (dir < 0 || dir > 7 || chase->tried[dir])
    {
        return false;
    }
    // Marked before the move, so a refused direction is not tried again. A refusal leaves both
    // momentum parts at zero, ready for the next try, but movedir still holds the failed
    // direction.
    chase->tried[dir] = 1;
    actor_t *actor = chase->actor;
    actor->movedir = dir;
    AddMomentumAtAngle(actor, dirangle8[dir]);
    MoveActor(actor);
    return HasMomentum(actor);
}

// Turns from old toward goal one step at a time, trying each direction on the way.
bool TurnToward(chase_t *chase, int32_t old, int32_t goal)
{
    if (goal == old)
    {
        return false;
    }
    // Picks the side whose first step lands nearer the goal. From 0 to 3 the neighbours 7 and 1
    // lie 4 and 2 steps away, so sense is 1 and the tries are 1, 2, 3. A tie also takes sense 1.
    const int32_t sense = DirDiff(nextdirs[old][0], goal) < DirDiff(nextdirs[old][1], goal) ? 0 : 1;
    int32_t dir = old;
    for (int32_t i = 0; i < 8 && dir != goal; i++)
    {
        dir = nextdirs[dir][sense];
        if (TryDirection(chase, dir))
        {
            return true;
        }
    }
    return false;
}

bool TryNeighbours(chase_t *chase, int32_t dir)
{
    // One byte settles which neighbour goes first; the other is tried only if the first is
    // refused. Callers skip direction 8.
    const int32_t r = GameRandomByte();
    const int32_t first = r < 128 ? nextdirs[dir][0] : nextdirs[dir][1];
    const int32_t second = r < 128 ? nextdirs[dir][1] : nextdirs[dir][0];
    return TryDirection(chase, first) || TryDirection(chase, second);
}

bool ChooseByGoal(chase_t *chase, int32_t old, bool sees, int32_t d, int32_t dirx, int32_t diry)
{
    const int32_t axes[2] = {dirx, diry};
    // With the player in view and the goal at most two steps off the present heading, the enemy
    // bends gradually toward it. An old direction of 8 counts as 4 steps away, so TurnToward gets
    // a real starting direction.
    if (sees && DirDiff(old, d) < 3)
    {
        if (DirDiff(old, d) < 2 && TryDirection(chase, d))
        {
            return true;
        }
        for (int32_t dir : axes)
        {
            if (dir == 8)
            {
                continue;
            }
            if (DirDiff(old, dir) <= 1 && TryDirection(chase, dir))
            {
                return true;
            }
            if (TurnToward(chase, old, dir))
            {
                return true;
            }
        }
        return false;
    }
    // Otherwise the heading may jump: straight at the goal, then along each axis, and last to the
    // neighbours of each axis.
    if (TryDirection(chase, d))
    {
        return true;
    }
    if (dirx != 8 && TryDirection(chase, dirx))
    {
        return true;
    }
    if (diry != 8 && TryDirection(chase, diry))
    {
        return true;
    }
    for (int32_t dir : axes)
    {
        if (dir != 8 && TryNeighbours(chase, dir))
        {
            return true;
        }
    }
    return false;
}

// Once round from old; no direction is tried twice.
bool Sweep(chase_t *chase, int32_t old)
{
    const int32_t r = GameRandomByte();
    const int32_t sense = r >= 128 ? 0 : 1;
    int32_t dir = old;
    for (int32_t i = 0; i < 8; i++)
    {
        dir = nextdirs[dir][sense];
        // From a real direction this stops after the seven others, so old itself is not tried
        // here. From 8 the walk never returns to 8, and all eight directions get their turn.
        if (dir == old)
        {
            break;
        }
        if (TryDirection(chase, dir))
        {
            return true;
        }
    }
    return false;
}

bool UsesSixteenDirections(const actor_t *actor)
{
    return actor->obclass == wallop || actor->obclass == roboguard;
}

int32_t DirectionAngle(const actor_t *actor, int32_t dir)
{
    // The same number means different headings in the two tables: 4 is 1024 in eighths but 512 in
    // sixteenths. A number outside the table gives angle 0.
    if (UsesSixteenDirections(actor))
    {
        return dir >= 0 && dir <= NODIR16 ? dirangle16[dir] : 0;
    }
    return dir >= 0 && dir <= NODIR8 ? dirangle8[dir] : 0;
}

bool InRollChain(const actor_t *actor, int32_t first)
{
    // The slot is trusted only for a state inside the table. The chain is the six slots counting
    // down from first, so with first at 100 it covers 95 to 100.
    if (actor->state == nullptr || actor->state < states || actor->state >= states + NUMSTATES)
    {
        return false;
    }
    const int32_t slot = actor->state->slot;
    return slot <= first && slot > first - 6;
}
} // namespace

void StartTileWalk(tilewalk_t *walk, int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    walk->tilex = x >> 16;
    walk->tiley = y >> 16;
    walk->stepx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    walk->stepy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    walk->absdx = Abs(dx);
    walk->absdy = Abs(dy);
    const int32_t fx = x & 0xFFFF;
    const int32_t fy = y & 0xFFFF;
    // Distance from the start to the first tile edge in the direction of travel. At x = 0x24000
    // the fraction is 0x4000, so the edge is 0xC000 away going up and 0x4000 going down.
    walk->edgex = dx > 0 ? 0x10000 - fx : fx;
    walk->edgey = dy > 0 ? 0x10000 - fy : fy;
    walk->crossed = 0;
    walk->entry = 0;
}

bool StepTileWalk(tilewalk_t *walk)
{
    // Without a direction there is no next tile. In every other case the walk goes on without end,
    // so the caller must stop it.
    if (walk->stepx == 0 && walk->stepy == 0)
    {
        return false;
    }
    // The next edge along x comes first when edgex / |dx| <= edgey / |dy|.
    const bool alongx = walk->stepy == 0 || (walk->stepx != 0 && walk->edgex * walk->absdy <=
                                                                     walk->edgey * walk->absdx);
    if (alongx)
    {
        // Taken before the edge moves on, so entry is the distance along the crossed axis from the
        // start to the tile just entered.
        walk->entry = walk->edgex;
        walk->edgex += 0x10000;
        walk->tilex += walk->stepx;
        walk->crossed = 1;
    }
    else
    {
        walk->entry = walk->edgey;
        walk->edgey += 0x10000;
        walk->tiley += walk->stepy;
        walk->crossed = 2;
    }
    return true;
}

// Walks the tiles from the viewer toward the target and fails at the first one that blocks in this
// mode. The viewer's own tile is not examined, and the target's tile ends the walk before its
// contents are looked at.
bool HasLineOfSight(const actor_t *from, const void *to, int32_t mode)
{
    const point_t target = RecordPoint(to);
    const int32_t totx = target.x >> 16;
    const int32_t toty = target.y >> 16;
    if ((from->x >> 16) == totx && (from->y >> 16) == toty)
    {
        return true;
    }
    const int32_t dx = target.x - from->x;
    const int32_t dy = from->y - target.y;
    const int32_t dist = ApproxDistance(dx, dy);
    // The shift puts height on the scale of the map, 64 units to a tile. Angles 171 to 1877 fail,
    // which leaves about 30 degrees up or down, since 2048 - 170 = 1878.
    const int32_t pitch = ApproxAngle(dist, (from->z - target.z) << 10);
    if (pitch > 170 && pitch < 1878)
    {
        return false;
    }
    tilewalk_t walk;
    StartTileWalk(&walk, from->x, from->y, dx, -dy);
    while (StepTileWalk(&walk))
    {
        const int32_t tx = walk.tilex;
        const int32_t ty = walk.tiley;
        if (tx == totx && ty == toty)
        {
            return true;
        }
        // Maps without a border wall end at the edge of the grid.
        if (!IsInsideMap(tx, ty))
        {
            return false;
        }
        const uint16_t word = tilegrid[tx][ty];
        const int32_t index = word & TILE_INDEXMASK;
        if (word != 0 && !(word & TILE_DOOR))
        {
            return false;
        }
        // A masked wall carries the door bit too, so it must be told apart before the door case.
        // Its flags matter only for shots and the glass mode; in SIGHT_MAP the line passes
        // through.
        if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED))
        {
            const maskedwall_t *wall = index < MAXMASKEDWALLS ? maskedwalls[index] : nullptr;
            const uint16_t f = wall != nullptr ? wall->flags : 0;
            if (mode == SIGHT_SHOT && (f & (MW_SHOOTABLE | MW_WEAPONBLOCKING)))
            {
                return false;
            }
            if (mode == SIGHT_GLASS && (f & MW_BLOCKING))
            {
                return false;
            }
        }
        else if (word & TILE_DOOR)
        {
            const door_t *door = index < MAXDOORS ? doors[index] : nullptr;
            // A door open less than 0x8000 blocks only a line that reaches past its middle plane.
            // With a vertical door's centre 2 tiles away in x and dx of 1.9 tiles, the line merely
            // cuts through the tile and goes on.
            if (door != nullptr && door->position < 0x8000)
            {
                const int32_t cx = (tx << 16) + 0x8000;
                const int32_t cy = (ty << 16) + 0x8000;
                const bool crosses =
                    door->vertical ? Abs(dx) > Abs(cx - from->x) : Abs(dy) > Abs(from->y - cy);
                if (crosses)
                {
                    return false;
                }
            }
        }
        void *cell = actorat[tx][ty];
        if (mode == SIGHT_SHOT)
        {
            // For shots, a solid actor other than the two ends blocks the tile. A solid static
            // must also lie in the firing cone, and item 89, the disk static, is let through.
            const actor_t *other = cell != nullptr ? OccupantActor(cell) : nullptr;
            if (other != nullptr && (other->flags & FL_SOLID) && other != from && other != to)
            {
                return false;
            }
            const static_t *stat = staticat[tx][ty];
            if (stat != nullptr && (stat->flags & SF_SOLID) && stat != to &&
                stat->itemnumber != 89 &&
                InFiringCone(from, stat, ApproxDistance(stat->x - from->x, from->y - stat->y)))
            {
                return false;
            }
        }
        // A pushwall on the tile blocks in all modes.
        if (cell != nullptr && OccupantKind(cell) == WHICH_PUSHWALL)
        {
            return false;
        }
    }
    return false;
}

bool IsWithinTiles(const actor_t *actor, const actor_t *other, int32_t n)
{
    return ApproxDistance(other->x - actor->x, other->y - actor->y) <= n << 16;
}

bool CanSeeTarget(const actor_t *actor, const actor_t *target)
{
    if (!AreaActive(actor->areanumber))
    {
        return false;
    }
    const int32_t dx = target->x - actor->x;
    const int32_t dy = target->y - actor->y;
    // Within one and a half tiles on both axes the target is seen whatever the heading, and
    // without a look at walls or doors.
    if (Abs(dx) < 0x18000 && Abs(dy) < 0x18000)
    {
        return true;
    }
    // Drops a target behind the heading before the costlier tile walk. Here dy is target minus
    // actor, so for direction 2 a positive dy is behind; headings without a case go straight to
    // the walk.
    switch (actor->movedir)
    {
    case 0:
        if (dx < 0)
        {
            return false;
        }
        break;
    case 2:
        if (dy > 0)
        {
            return false;
        }
        break;
    case 4:
        if (dx > 0)
        {
            return false;
        }
        break;
    case 6:
        if (dy < 0)
        {
            return false;
        }
        break;
    default:
        break;
    }
    return HasLineOfSight(actor, target, SIGHT_MAP);
}

bool LookForPlayer(actor_t *actor)
{
    // Enemies live only outside battles, where player 0 is the one player on every node.
    const actor_t *player = playerobjects[0];
    if (player == nullptr || !AreaActive(actor->areanumber))
    {
        return false;
    }
    // The order of cases matters. An ambusher reacts to sight alone, deaf to noise and nearness,
    // and loses the flag once it notices; a hidden lowguard goes by distance alone, two tiles; the
    // rest also hear weapon noise or sense the player within four.
    bool noticed = false;
    if (actor->obclass == b_darkmonk)
    {
        noticed = CanSeeTarget(actor, player) || IsWithinTiles(actor, player, 6);
    }
    else if (actor->flags & FL_AMBUSH)
    {
        noticed = CanSeeTarget(actor, player);
        if (noticed)
        {
            actor->flags &= ~FL_AMBUSH;
        }
    }
    else if (IsHiddenLowguard(actor))
    {
        noticed = IsWithinTiles(actor, player, 2);
    }
    else
    {
        noticed = actorvars->weaponnoise != 0 || CanSeeTarget(actor, player) ||
                  IsWithinTiles(actor, player, 4);
    }
    if (noticed)
    {
        FirstSighting(actor);
    }
    return noticed;
}

void FirstSighting(actor_t *actor)
{
    Notice(actor, true);
}

void WakeSilently(actor_t *actor)
{
    // Set before the early return because a roboguard skips Notice and so keeps its present state.
    actor->flags |= FL_ATTACKMODE | FL_NOTICED;
    if (actor->obclass == roboguard)
    {
        return;
    }
    Notice(actor, false);
}

void ChooseChaseDirection(actor_t *actor)
{
    const actor_t *player = playerobjects[0];
    if (player == nullptr)
    {
        return;
    }
    const int32_t old = actor->movedir >= 0 && actor->movedir <= NODIR8 ? actor->movedir : NODIR8;
    const bool sees = HasLineOfSight(actor, player, SIGHT_MAP);
    int32_t goalx = player->x;
    int32_t goaly = player->y;
    bool toplayer = true;
    // A destination of 0, 0 means none. One within 0x2000 on both axes counts as reached, and the
    // player becomes the goal again.
    if ((actor->destx != 0 || actor->desty != 0) &&
        !(Abs(actor->x - actor->destx) < 0x2000 && Abs(actor->y - actor->desty) < 0x2000))
    {
        goalx = actor->destx;
        goaly = actor->desty;
        toplayer = false;
    }
    // Close to the player the enemy stops and keeps its heading. A destination is exempt, so that
    // it can be walked up to.
    if (toplayer && Abs(goalx - actor->x) < 0xB000 && Abs(goaly - actor->y) < 0xB000)
    {
        actor->momx = actor->momy = 0;
        return;
    }
    const int32_t dx = goalx - actor->x;
    // Taken the other way round from dx, because direction 2 points toward smaller y.
    const int32_t dy = actor->y - goaly;
    const int32_t d = angletodir8[ApproxAngle(dx, dy) & FINEANGLEMASK];
    actor->momx = actor->momy = 0;

    // An axis less than about a third of a tile off gives 8, no direction. The longer axis goes
    // first, but bytes under 80, 80 in 256, reverse the order. A goal 3 tiles up in x and 1 up in
    // y gives 0 then 6, or 6 then 0 after a swap.
    int32_t dirx = dx > 0x5800 ? 0 : (dx < -0x5800 ? 4 : 8);
    int32_t diry = dy > 0x5800 ? 2 : (dy < -0x5800 ? 6 : 8);
    if (Abs(dx) < Abs(dy))
    {
        const int32_t t = dirx;
        dirx = diry;
        diry = t;
    }
    const int32_t r = GameRandomByte();
    if (r < 80)
    {
        const int32_t t = dirx;
        dirx = diry;
        diry = t;
    }

    chase_t chase = {actor, {}};
    if (ChooseByGoal(&chase, old, sees, d, dirx, diry))
    {
        return;
    }
    // With both axes at 8 the goal is nearly reached, so no round of all directions is made.
    if ((dirx != 8 || diry != 8) && Sweep(&chase, old))
    {
        return;
    }
    // The refused tries overwrote movedir, so the old heading is put back for the next search.
    actor->movedir = old;
}

void PathStep(actor_t *actor)
{
    if (actor->obclass == blade && !(actor->flags & FL_ARMED))
    {
        return;
    }
    const int32_t tx = actor->tilex;
    const int32_t ty = actor->tiley;
    if (IsInsideMap(tx, ty) && !IsHeaderWord(tx, ty, HEADERSPRITEWORDS))
    {
        // Arrows 72 to 79 are directions 0 to 7, doubled for the sixteen-direction classes. Arrow
        // 74 gives 2, or 4 for a roboguard, and both mean angle 512.
        const int32_t arrow = MapWord(PLANE_SPRITES, tx, ty);
        int32_t dir = arrow - 72;
        if (UsesSixteenDirections(actor))
        {
            dir *= 2;
        }
        const int32_t cx = (tx << 16) + 0x8000;
        const int32_t cy = (ty << 16) + 0x8000;
        // The turn waits until the actor is within a quarter tile of the centre, then snaps it
        // there so that it leaves along the middle of the tiles. An arrow matching the present
        // heading is ignored, which keeps the snap from repeating.
        if (arrow >= 72 && arrow <= 79 && dir != actor->movedir && Abs(actor->x - cx) < 0x4000 &&
            Abs(actor->y - cy) < 0x4000)
        {
            actor->momx = actor->momy = 0;
            actor->movedir = dir;
            AddMomentumAtAngle(actor, DirectionAngle(actor, dir));
            actor->x = actor->drawx = cx;
            actor->y = actor->drawy = cy;
            ReindexActor(actor);
        }
    }
    // An actor that lost its momentum sets off again along the heading it kept.
    if (!HasMomentum(actor))
    {
        AddMomentumAtAngle(actor, DirectionAngle(actor, actor->movedir));
    }
    MoveActor(actor);
}

void DodgeMissile(actor_t *actor)
{
    const actor_t *missile = lastplayermissile;
    if (missile == nullptr)
    {
        return;
    }
    // Drawn as soon as a missile exists, before the state and range tests. Bytes 0 to 160 go on,
    // 161 in 256.
    const int32_t r = GameRandomByte();
    if (r > 160 || actor->momz != 0)
    {
        return;
    }
    if (actor->state != nullptr &&
        (actor->state->think == TH_MoveOnly || actor->state->think == TH_RollEnd))
    {
        return;
    }
    if (Abs(missile->x - actor->x) >= 0x50000 || Abs(missile->y - actor->y) >= 0x50000 ||
        Abs(missile->z - actor->z) >= 32)
    {
        return;
    }
    const int32_t toactor = AngleToTarget(missile, actor);
    // Only a missile heading within about 7 degrees of the actor is worth a dodge.
    if (AngleGap(missile->angle, toactor) > 42)
    {
        return;
    }
    const int32_t a1 = (toactor + 512) & FINEANGLEMASK;
    const int32_t a2 = (toactor - 512) & FINEANGLEMASK;
    // Rolls to the side the actor already stands on. With the missile at angle 0 and the actor at
    // 20, a1 is 532 and a2 is 1556, gaps of 532 and 492, so a1 wins; a dead-on missile gives equal
    // gaps and picks a2.
    const bool first = AngleGap(a1, missile->angle) > AngleGap(a2, missile->angle);
    SetActorState(actor, &states[first ? S_STRIKEGUARD_ROLLRIGHT : S_STRIKEGUARD_ROLLLEFT]);
    actor->momx = actor->momy = 0;
    AddMomentumAtSpeed(actor, DODGESPEED, first ? a1 : a2);
    actor->flags |= FL_KEEPMOMENTUM;
    actor->target = playerobjects[0];
}

void DodgeRoll(actor_t *actor)
{
    const actor_t *player = playerobjects[0];
    if (player == nullptr)
    {
        actor->counter = 0;
        return;
    }
    // The side comes from the roll state already running, so the movement agrees with the
    // animation.
    const int32_t turn = InRollChain(actor, S_STRIKEGUARD_ROLLLEFT) ? 512 : -512;
    const int32_t a = (AngleToTarget(actor, player) + turn) & FINEANGLEMASK;
    // Looks two tiles ahead along the roll. If that spot is taken, the counter is cleared and no
    // new momentum is given.
    const int32_t x = actor->x + FixedMulRound(0x20000, costable[a]);
    const int32_t y = actor->y - FixedMulRound(0x20000, sintable[a]);
    if (!IsPositionClear(actor, x, y))
    {
        actor->counter = 0;
        return;
    }
    actor->momx = actor->momy = 0;
    AddMomentumAtSpeed(actor, ROLLSPEED, a);
    actor->counter = 5;
    actor->flags |= FL_KEEPMOMENTUM;
}

void T_RollEnd(actor_t *actor)
{
    MoveActor(actor);
    // Only the last tic of the state ends the roll; until then the actor just keeps moving.
    if (actor->ticcount == 0)
    {
        actor->counter = 0;
        actor->momx = actor->momy = 0;
        actor->flags &= ~FL_KEEPMOMENTUM;
    }
}
