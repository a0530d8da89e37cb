// Hit-scan bullets: the trace through the tile grid, the hit and the impact decal.
#include "actors/kv_bullet.h"

#include "actors/kv_actor.h"
#include "actors/kv_damage.h"
#include "actors/kv_effect.h"
#include "actors/kv_sight.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "play/kv_weapon.h"
#include "world/kv_door.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

// Each hook is tested for null before its call, so bullets work the same with no view attached.
bulletviewcalls_t bulletviewcalls;

namespace
{
// Height grows downward: the ceiling is the small z and levelmaxz the floor, so a smaller z is
// higher up.
constexpr int32_t CEILINGZ = -32;
// A bullet hits what lies within this of its height.
constexpr int32_t BULLETREACH = 32;
// A wall hole this close to either end of the face would hang over the corner.
constexpr int32_t HOLEMARGIN = 1280;
// Hole code for a floor or ceiling. WallHole gives 1 to 4 for the wall faces and 0 for no hole.
constexpr int32_t HOLEPOINT = 5;

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// A player's muzzle follows the height in the player state. Any other shooter fires from 7 units
// above its z.
int32_t MuzzleHeight(const actor_t *shooter)
{
    if (shooter->obclass == player)
    {
        return shooter->z + PlayerStateOf(shooter)->height - 32;
    }
    return shooter->z - 7;
}

// The line of a bullet: horizontal distance s (16.16) from the muzzle along a unit heading,
// the height falling or rising with the pitch.
struct bulletline_t
{
    // x and y are 16.16 map coordinates, z is in whole height units.
    int32_t x, y, z;
    // Heading as 16.16 cosine and sine. Map y grows against the sine, hence the minus in LineY.
    int32_t cosa, sina;
    int32_t cosp, sinp; // cosp >= 0
};

int32_t LineX(const bulletline_t &line, int64_t s)
{
    // The 64-bit s keeps the product from overflowing. With s = 0x20000 (two tiles) and cosa =
    // 0x8000 the line moves 0x10000, one tile.
    return static_cast<int32_t>(line.x + s * line.cosa / 0x10000);
}

int32_t LineY(const bulletline_t &line, int64_t s)
{
    return static_cast<int32_t>(line.y - s * line.sina / 0x10000);
}

// A z unit is 1/64 of a tile, 1024 in 16.16.
int32_t LineZ(const bulletline_t &line, int64_t s)
{
    // A vertical line covers no horizontal distance, so its height has no slope to follow, and
    // dividing by cosp would fail.
    if (line.cosp == 0)
    {
        return line.z;
    }
    // Positive sinp aims up and lowers z. At 45 degrees sinp equals cosp, so one tile (0x10000)
    // gives 65536 / 1024 = 64 units of climb.
    const int64_t z = line.z - s * line.sinp / (int64_t{line.cosp} * 1024);
    // A nearly vertical pitch gives heights beyond 32 bits. They are clamped before the narrowing
    // cast, which could otherwise flip their sign.
    return static_cast<int32_t>(z < -0x40000000 ? -0x40000000 : (z > 0x40000000 ? 0x40000000 : z));
}

// Where the line leaves the room between ceiling and floor: the distance, or -1 never.
int64_t LimitDistance(const bulletline_t &line, int32_t *stop)
{
    // A muzzle already outside the room stops at distance 0. This also keeps the rise below from
    // being negative.
    if (line.z < CEILINGZ)
    {
        *stop = BULLET_CEILING;
        return 0;
    }
    if (line.z > levelmaxz)
    {
        *stop = BULLET_FLOOR;
        return 0;
    }
    // A level shot meets neither plane. *stop is left untouched, and WalkBullet ignores it for a
    // negative limit.
    if (line.sinp == 0)
    {
        return -1;
    }
    *stop = line.sinp > 0 ? BULLET_CEILING : BULLET_FLOOR;
    const int64_t rise = line.sinp > 0 ? line.z - CEILINGZ : levelmaxz - line.z;
    // The inverse of LineZ. From z 0 the ceiling is 32 units up, so at 45 degrees the limit is 32
    // * 1024 = 0x8000, half a tile. Straight up or down cosp is 0 and so is the limit.
    return rise * 1024 * line.cosp / Abs(line.sinp);
}

// Horizontal distance to where the walk crossed into its tile.
int64_t EntryDistance(const tilewalk_t &walk)
{
    // The starting tile was not entered through an edge, so its distance is 0.
    if (walk.crossed == 0)
    {
        return 0;
    }
    // The walk measures entry along the axis it crossed. Dividing by that axis's share of the
    // heading turns it into distance along the line: half a tile at a share of 0x8000 is one full
    // tile travelled.
    const int32_t along = walk.crossed == 1 ? walk.absdx : walk.absdy;
    return walk.entry * 0x10000 / along;
}

// Horizontal distance to the next tile edge the walk will cross.
int64_t ExitDistance(const tilewalk_t &walk)
{
    // Stays -1 if the walk steps on neither axis. An axis without a step is skipped because its
    // divisor would be zero.
    int64_t s = -1;
    if (walk.stepx != 0)
    {
        s = walk.edgex * 0x10000 / walk.absdx;
    }
    if (walk.stepy != 0)
    {
        const int64_t sy = walk.edgey * 0x10000 / walk.absdy;
        // The nearer of the two edges is the one crossed next.
        s = s < 0 || sy < s ? sy : s;
    }
    return s;
}

void StopAt(bullettrace_t *trace, int32_t stop, const tilewalk_t &walk)
{
    // The tile is kept for every kind of stop: TraceBullet uses it to find the glass and to read
    // the info plane.
    trace->stop = stop;
    trace->tilex = walk.tilex;
    trace->tiley = walk.tiley;
}

void SetPoint(bullettrace_t *trace, const bulletline_t &line, int64_t s)
{
    trace->x = LineX(line, s);
    trace->y = LineY(line, s);
    trace->z = LineZ(line, s);
}

// The hole on the face the line crossed into a wall tile.
int32_t WallHole(const tilewalk_t &walk, int32_t x, int32_t y)
{
    // A bullet that starts inside the wall tile crossed no face, so there is none to mark.
    if (walk.crossed == 0)
    {
        return 0;
    }
    const bool alongx = walk.crossed == 1;
    // On a face crossed along x the position is the fraction of y, and the other way round. A
    // fraction of 0x400 (1024) lies under the margin and gets no hole.
    const int32_t along = (alongx ? y : x) & 0xFFFF;
    if (along < HOLEMARGIN || along > 0x10000 - HOLEMARGIN)
    {
        return 0;
    }
    // Steps back to the tile the bullet came from. If a pushwall occupies that tile, the face gets
    // no hole.
    const int32_t fromx = alongx ? walk.tilex - walk.stepx : walk.tilex;
    const int32_t fromy = alongx ? walk.tiley : walk.tiley - walk.stepy;
    if (IsInsideMap(fromx, fromy) && actorat[fromx][fromy] != nullptr &&
        OccupantKind(actorat[fromx][fromy]) == WHICH_PUSHWALL)
    {
        return 0;
    }
    if (alongx)
    {
        // Faces are numbered by travel: 1 for growing x, 2 for falling x, 3 for growing y, 4 for
        // falling y.
        return walk.stepx > 0 ? 1 : 2;
    }
    return walk.stepy > 0 ? 3 : 4;
}

// The impact point on the centre plane of a door or masked wall, a little on the near side.
void SetPlanePoint(bullettrace_t *trace, const bulletline_t &line, const tilewalk_t &walk,
                   bool vertical, int64_t entry)
{
    const int32_t left = walk.tilex << 16;
    const int32_t top = walk.tiley << 16;
    int64_t s = entry;
    // Solves the line for the centre plane of the tile. A line parallel to the plane would divide
    // by zero and keeps the entry distance instead.
    if (vertical && line.cosa != 0)
    {
        s = (int64_t{left + 0x8000} - line.x) * 0x10000 / line.cosa;
    }
    else if (!vertical && line.sina != 0)
    {
        // The operands are swapped against the x case because y falls as s * sina grows.
        s = (int64_t{line.y} - (top + 0x8000)) * 0x10000 / line.sina;
    }
    // A shot from inside the tile may have the plane behind it. The point then stays at the entry.
    s = s < entry ? entry : s;
    SetPoint(trace, line, s);
    if (vertical)
    {
        // The centre is 0x8000. Travelling toward growing x the point sits at 0x5FFF, otherwise at
        // 0x9FFF, both short of the plane from the bullet's side.
        trace->x = left + (line.cosa >= 0 ? 0x5FFF : 0x9FFF);
        // A slanting line can leave through the side before it reaches the plane, so the point is
        // held inside the tile.
        trace->y = Clamp(trace->y, top, top + 0xFFFF);
    }
    else
    {
        trace->y = top + (line.sina <= 0 ? 0x5FFF : 0x9FFF);
        trace->x = Clamp(trace->x, left, left + 0xFFFF);
    }
}

bool WithinReach(int32_t z, int32_t bulletz)
{
    // The limit is exclusive: a difference of 31 hits, 32 misses.
    return Abs(z - bulletz) < BULLETREACH;
}

int32_t DistanceTo(const actor_t *shooter, int32_t x, int32_t y)
{
    return ApproxDistance(x - shooter->x, shooter->y - y);
}

// The tests of one tile; true when the bullet stops in it.
bool StopsInTile(const actor_t *shooter, const bulletline_t &line, const tilewalk_t &walk,
                 bullettrace_t *trace)
{
    const int32_t tx = walk.tilex;
    const int32_t ty = walk.tiley;
    const int64_t entry = EntryDistance(walk);
    // The height is sampled once, where the line enters the tile, and serves all the height tests
    // below.
    const int32_t z = LineZ(line, entry);
    const uint16_t word = tilegrid[tx][ty];
    const int32_t index = word & TILE_INDEXMASK;
    // A nonzero word without the door bit is solid at any height, so it is settled before the
    // occupants are looked at.
    if (word != 0 && !(word & TILE_DOOR))
    {
        StopAt(trace, BULLET_WALL, walk);
        SetPoint(trace, line, entry);
        trace->hole = WallHole(walk, trace->x, trace->y);
        trace->smoke = 1;
        return true;
    }
    // Both bits together mean a masked wall, the door bit alone a door. The index selects from a
    // different table in each case.
    if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED))
    {
        // An index out of range or an empty slot gives no flags, and the bullet passes on.
        maskedwall_t *wall = index < MAXMASKEDWALLS ? maskedwalls[index] : nullptr;
        const uint16_t f = wall != nullptr ? wall->flags : 0;
        // Only the lowest 64 units above the floor break. With levelmaxz 128, z 65 hits the glass
        // and z 64 does not. A higher bullet can still be stopped by the blocking flag below.
        if ((f & MW_SHOOTABLE) && z > levelmaxz - 64)
        {
            StopAt(trace, BULLET_GLASS, walk);
            trace->hit = wall;
            return true;
        }
        if (f & MW_WEAPONBLOCKING)
        {
            StopAt(trace, BULLET_DOORPLANE, walk);
            SetPlanePoint(trace, line, walk, wall->vertical != 0, entry);
            trace->smoke = 1;
            return true;
        }
    }
    else if (word & TILE_DOOR)
    {
        // A door stops the bullet when closed, when its position is no more than 0x8000, or when
        // the bullet is above the lowest 64 units. Otherwise the tile's occupants are still
        // tested.
        const door_t *door = index < MAXDOORS ? doors[index] : nullptr;
        if (door != nullptr &&
            (door->action == DOOR_CLOSED || z < levelmaxz - 64 || door->position <= 0x8000))
        {
            StopAt(trace, BULLET_DOORPLANE, walk);
            SetPlanePoint(trace, line, walk, door->vertical != 0, entry);
            trace->smoke = 1;
            return true;
        }
    }
    static_t *stat = staticat[tx][ty];
    // Solid statics stop a bullet even when it cannot hurt them; BulletHitStatic then only makes
    // sparks. One that is missed does not hide an actor in the same tile.
    if (stat != nullptr && (stat->flags & (SF_SOLID | SF_SHOOTABLE)) && WithinReach(stat->z, z) &&
        InFiringCone(shooter, stat, DistanceTo(shooter, stat->x, stat->y)))
    {
        StopAt(trace, BULLET_STATIC, walk);
        trace->hit = stat;
        return true;
    }
    void *cell = actorat[tx][ty];
    if (cell == nullptr)
    {
        return false;
    }
    actor_t *victim = OccupantActor(cell);
    // The walk begins in the shooter's own tile, so the shooter must be excluded or it would hit
    // itself.
    if (victim != nullptr && WithinReach(victim->z, z) && !(victim->flags & FL_DYING) &&
        (victim->flags & FL_SOLID) && victim != shooter && victim->obclass != diskobj &&
        InFiringCone(shooter, victim, DistanceTo(shooter, victim->x, victim->y)))
    {
        StopAt(trace, BULLET_ACTOR, walk);
        trace->hit = victim;
        return true;
    }
    if (OccupantKind(cell) == WHICH_PUSHWALL)
    {
        // No point or smoke is set. The trace was cleared at the start, so TraceBullet leaves no
        // mark on a pushwall.
        StopAt(trace, BULLET_PUSHWALL, walk);
        return true;
    }
    return false;
}
} // namespace

int32_t BulletDeviation(int32_t spread)
{
    const int32_t r = GameRandomByte();
    // A byte of 0 to 255 becomes -64 to 63 before scaling. Spread 255 therefore gives -64 to 62
    // fine angle steps, and spread 0 gives none but still uses up a draw.
    const int32_t d = (spread * ((r - 128) >> 1)) >> 8;
    return Clamp(d, -MAXBULLETDEVIATION, MAXBULLETDEVIATION);
}

int32_t BulletDamage(int32_t damage, int32_t spread, int32_t distance)
{
    // Spread also weakens the shot: base 20 gives 19 at spread 0 and 10 at spread 255.
    int32_t d = ((511 - spread) * damage) >> 9;
    if (distance > 0x3FFFFF)
    {
        d = 1;
    }
    else if (distance > 0x2FFFF)
    {
        // From three tiles on the damage falls with each whole tile: 19 at three tiles becomes 60
        // * 19 / 64 = 17. From 64 tiles on it is 1.
        d = ((63 - (distance >> 16)) * d) >> 6;
    }
    // At 63 tiles the factor is 0, so the lower bound is what keeps a hit at one point.
    return Clamp(d, 1, 64);
}

// Follows the line tile by tile and only fills in the trace. Damage and effects are left to the
// caller.
void WalkBullet(const actor_t *shooter, int32_t angle, int32_t pitch, bullettrace_t *trace)
{
    *trace = {};
    angle &= FINEANGLEMASK;
    pitch &= FINEANGLEMASK;
    // Past straight up or down, the same line runs the other way at the mirrored pitch.
    if (costable[pitch] < 0)
    {
        // A pitch of 100 degrees becomes 80 with the heading turned half round. This gives the
        // cosp >= 0 that the distance formulas need.
        angle = (angle + FINEANGLES / 2) & FINEANGLEMASK;
        pitch = (FINEANGLES / 2 - pitch) & FINEANGLEMASK;
    }
    bulletline_t line = {shooter->x,      shooter->y,      MuzzleHeight(shooter), costable[angle],
                         sintable[angle], costable[pitch], sintable[pitch]};
    int32_t limitstop = BULLET_FLOOR;
    const int64_t limit = LimitDistance(line, &limitstop);
    tilewalk_t walk;
    // The sine is negated to match LineY, or the walk and the computed points would part.
    StartTileWalk(&walk, line.x, line.y, line.cosa, -line.sina);
    for (;;)
    {
        // Maps without a border wall end at the edge of the grid.
        if (!IsInsideMap(walk.tilex, walk.tiley))
        {
            StopAt(trace, BULLET_LEFTMAP, walk);
            return;
        }
        // Tile contents come before the floor and ceiling, which matter only if nothing in the
        // tile stops the bullet.
        if (StopsInTile(shooter, line, walk, trace))
        {
            return;
        }
        const int64_t exit = ExitDistance(walk);
        // The plane is reached in this tile only if it comes before the next edge. Otherwise the
        // walk goes on and the same limit is compared again.
        if (limit >= 0 && (exit < 0 || limit < exit))
        {
            StopAt(trace, limitstop, walk);
            SetPoint(trace, line, limit);
            // The exact plane height replaces the rounded result of LineZ.
            trace->z = limitstop == BULLET_FLOOR ? levelmaxz : CEILINGZ;
            trace->hole = HOLEPOINT;
            // With a sky set, a shot at the ceiling leaves no smoke.
            trace->smoke = limitstop == BULLET_FLOOR || skynum == 0;
            return;
        }
        StepTileWalk(&walk);
    }
}

void TraceBullet(actor_t *shooter, int32_t damage, int32_t spread)
{
    if (bulletviewcalls.muzzleflash != nullptr)
    {
        bulletviewcalls.muzzleflash(shooter);
    }
    // Turn and lift are drawn in separate statements, which fixes the order in which they take
    // random bytes.
    const int32_t turn = BulletDeviation(spread);
    const int32_t angle = (shooter->angle + turn) & FINEANGLEMASK;
    const int32_t lift = BulletDeviation(spread);
    const int32_t pitch = (shooter->yzangle + lift) & FINEANGLEMASK;
    bullettrace_t trace;
    WalkBullet(shooter, angle, pitch, &trace);
    switch (trace.stop)
    {
    case BULLET_ACTOR:
        // The deviated angle is passed on, so push and blood follow the line actually flown.
        BulletHitActor(shooter, static_cast<actor_t *>(trace.hit), damage, spread, angle);
        return;
    case BULLET_STATIC:
        BulletHitStatic(shooter, static_cast<static_t *>(trace.hit), damage, spread, angle);
        return;
    case BULLET_GLASS:
        BreakMaskedWall(tilegrid[trace.tilex][trace.tiley] & TILE_INDEXMASK);
        return;
    default:
        break;
    }
    // smoke is tested first: it is 0 for a bullet that left the map, whose tile must not be looked
    // up.
    if (trace.smoke && MapWord(PLANE_INFO, trace.tilex, trace.tiley) != INFO_SEETHROUGH)
    {
        SpawnGunSmoke(trace.x, trace.y, trace.z, angle, trace.hole);
    }
}

void BulletHitActor(actor_t *shooter, actor_t *victim, int32_t damage, int32_t spread,
                    int32_t angle)
{
    if (victim->flags & FL_DYING)
    {
        return;
    }
    angle &= FINEANGLEMASK;
    switch (victim->obclass)
    {
    case player:
    {
        victim->target = shooter;
        playerstate_t *ps = PlayerStateOf(victim);
        if (victim->flags & FL_BPV)
        {
            // Protection pays twice the base damage, regardless of spread and distance, and health
            // is untouched. 100 left and damage 20 leaves 60; damage 60 would give -20 and leaves
            // 1, so a bullet never brings it to zero.
            const int32_t left = ps->protectiontime - 2 * damage;
            ps->protectiontime = static_cast<int16_t>(left < 1 ? 1 : left);
            if (bulletviewcalls.protectionworn != nullptr)
            {
                bulletviewcalls.protectionworn(victim);
            }
            return;
        }
        // The shooter is already recorded as target, but there is no damage, push or blood.
        if ((victim->flags & (FL_GODMODE | FL_DOGMODE)) || woundless)
        {
            return;
        }
        break;
    }
    case strikeguard:
    case b_dravos:
        victim->target = shooter;
        break;
    case b_corvel:
        actorvars->corvelrising = 0;
        break;
    case ZEKsaucer:
        // One hit destroys it whatever the damage, so the damage code below is skipped.
        victim->momx = victim->momy = victim->momz = 0;
        SetActorState(victim, &states[S_EXPLOSION]);
        victim->flags &= ~FL_SHOOTABLE;
        return;
    default:
        break;
    }
    const bool metal =
        victim->obclass == roboguard || victim->obclass == patrolgun || victim->obclass == wallop;
    // Players are exempt from the shootable test; any other actor without the flag only gives
    // sparks.
    if (metal || (victim->obclass != player && !(victim->flags & FL_SHOOTABLE)))
    {
        SpawnMetalSparks(victim, angle);
        return;
    }
    // Bullets do nothing to this range of classes. It relies on the order of the class
    // enumeration, so a class inserted between the two ends becomes immune too.
    if (victim->obclass >= b_corvel && victim->obclass <= b_darksnake)
    {
        return;
    }
    const int32_t d = BulletDamage(damage, spread,
                                   ApproxDistance(victim->x - shooter->x, victim->y - shooter->y));
    ApplyDamage(victim, d);
    // In this mode a hit gives no push and no blood, and the event is reported only for a player's
    // shot that leaves no hit points.
    if (victim->obclass == collectorobj && gamestate.deludermode)
    {
        Collision(victim, shooter, 0, 0);
        if (victim->hitpoints <= 0 && shooter->obclass == player)
        {
            ReportBattleEvent(BE_DELUDER_SHOT, shooter->counter);
        }
        return;
    }
    // The push grows with the damage dealt: 10 points give 1280 along the bullet's heading.
    const int32_t pushx = FixedMulRound(d << 7, costable[angle]);
    const int32_t pushy = -FixedMulRound(d << 7, sintable[angle]);
    // Collision is given the difference between the push and the present momentum, not the push
    // itself.
    Collision(victim, shooter, pushx - victim->momx, pushy - victim->momy);
    if (victim->obclass == player && shooter->obclass == player &&
        PlayerStateOf(victim)->health <= 0)
    {
        ScoreBattleKill(victim->momz != 0 ? KILL_SHOT_AIRBORNE : KILL_SHOT, shooter->counter,
                        victim->counter);
    }
    bool gibs = false;
    if (gamestate.violence == 3)
    {
        const int32_t r = GameRandomByte();
        // Only violence 3 draws a byte here, and 64 of 256 values, a quarter, scatter particles.
        // Other hits bleed, except at violence 0.
        gibs = r < 64;
    }
    if (gibs)
    {
        // The spray follows the source's temp1.
        const int32_t saved = victim->temp1;
        victim->temp1 = angle;
        // The last argument is an eighth of the damage: 64 gives 8, anything under 8 gives 0.
        ScatterParticles(victim, 15, d >> 3);
        victim->temp1 = saved;
    }
    else if (gamestate.violence > 0)
    {
        SpawnBlood(victim, angle);
    }
}

void BulletHitStatic(actor_t *shooter, static_t *stat, int32_t damage, int32_t spread,
                     int32_t angle)
{
    angle &= FINEANGLEMASK;
    if (!(stat->flags & SF_SHOOTABLE))
    {
        SpawnMetalSparks(stat, angle);
        return;
    }
    // Remembered so that an actor spawned by the damage can be told from one that was already the
    // newest.
    const actor_t *before = newactor;
    ApplyDamage(stat, BulletDamage(damage, spread, DistanceTo(shooter, stat->x, stat->y)));
    // An explosion the shot set off counts as the shooter's.
    if (newactor != before && newactor != nullptr && IsExplosionState(newactor->state))
    {
        newactor->link = shooter;
    }
    SpawnStaticDamage(stat, angle);
}
