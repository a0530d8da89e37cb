// Projectile impacts and explosions: the collision test of each step of flight, the impact
// with its damage by class, the hit actor's reactions, the splash of an explosion and the
// firebomb's cross of blasts.
#include "actors/kv_impact.h"

#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "actors/kv_damage.h"
#include "actors/kv_darkmonk.h"
#include "actors/kv_enemy.h"
#include "actors/kv_finalboss.h"
#include "actors/kv_hazard.h"
#include "actors/kv_missile.h"
#include "actors/kv_move.h"
#include "actors/kv_sight.h"
#include "actors/kv_spawn.h"
#include "actors/kv_states.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "core/kv_sqrt.h"
#include "play/kv_battle.h"
#include "play/kv_cheat.h"
#include "play/kv_msg.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"

namespace
{
// Half the width of the box in 16.16 tiles, where 0x10000 is one tile: a little under an eighth.
// Near a tile border the box reaches into the neighbour, so both tiles are searched.
constexpr int32_t PROJECTILEBOX = 0x1E00;
// The wall fire tests only its own tile, and only well inside it.
constexpr int32_t WALLFIREBOX = PROJECTILEBOX - 0x3000;
constexpr int32_t STRIKEREACH = 0x8000;
constexpr int32_t STRIKEHEIGHT = 32;
// Heights grow downwards, towards levelmaxz at the floor, so a z below this limit is high up, past
// the ceiling.
constexpr int32_t CEILINGLIMIT = -30;
// Classes below this pass a dark-staff bolt or god ball through.
constexpr int32_t PASSTHROUGHCLASSES = pillar;

constexpr int32_t SPLASHREACH = 0x20000;
constexpr int32_t SPLASHHEIGHT = 128;
// A plain integer multiplied by a 16.16 factor, so FixedMulRound gives plain damage again. The
// factor is at most SPLASHCAP, 1.125, which limits the damage to an actor to about 56.
constexpr int32_t SPLASHDAMAGE = 50;
constexpr int32_t SPLASHPUSH = 0x2600;
constexpr int32_t SPLASHCAP = 0x12000;
constexpr int32_t SPLASHCLOSE = 0x9000;
constexpr int32_t STAT_PORRIDGE = 14;

constexpr int32_t RINGSTEP = 0x10000;
constexpr int32_t RINGDAMAGE = 50;
constexpr int32_t RINGSHAKEREACH = 0x120000;
constexpr int32_t RINGSHAKETICS = 35;

bool IsDying(const actor_t *actor)
{
    return (actor->flags & FL_DYING) != 0;
}

bool IsPlayer(const actor_t *actor)
{
    return actor != nullptr && actor->obclass == player;
}

bool Unhurtable(const actor_t *pl)
{
    return (pl->flags & (FL_GODMODE | FL_DOGMODE)) || woundless;
}

// A player's life is held in the playerstate and another actor's in hitpoints, so testing one
// field for both would miss deaths.
bool Killed(const actor_t *actor)
{
    return actor->obclass == player ? PlayerStateOf(actor)->health <= 0 : actor->hitpoints <= 0;
}

int32_t StartHitPoints(int32_t obclass)
{
    int32_t d = gamestate.difficulty;
    d = d < 0 ? 0 : (d >= NUMDIFFICULTIES ? NUMDIFFICULTIES - 1 : d);
    return obclass >= 0 && obclass < HITPOINTCLASSES ? starthitpoints[d][obclass] : 0;
}

void Enter(actor_t *actor, int32_t slot)
{
    SetActorState(actor, &states[slot]);
}

void Explode(actor_t *actor)
{
    Enter(actor, S_EXPLOSION);
}

void ProtectionWorn(actor_t *pl)
{
    if (enemyviewcalls.protectiontimer != nullptr)
    {
        enemyviewcalls.protectiontimer(pl);
    }
}

// The flight is over: no sound, no camera, no dodging enemy watches it any more.
void EndFlight(actor_t *actor)
{
    StopProjectileSound(actor);
    if (missilecam == actor)
    {
        missilecam = nullptr;
    }
    if (lastplayermissile == actor)
    {
        lastplayermissile = nullptr;
    }
    // A net that never lands would keep every overpatrol from throwing again.
    if (actor->obclass == net)
    {
        actorvars->netthrown = 0;
    }
}

// Compares pointers along the free list, so it can be asked about a record that was just deleted
// without reading that record's fields.
bool IsFreeStatic(const static_t *stat)
{
    for (const static_t *free = freestatichead; free != nullptr; free = free->statnext)
    {
        if (free == stat)
        {
            return true;
        }
    }
    return false;
}

// Damage to a static; a static it deletes is let go by every actor that held it, since its
// record goes back to the free list and would soon name another static.
void DamageStaticOnce(static_t *stat, int32_t damage)
{
    ApplyDamage(stat, damage);
    if (!IsFreeStatic(stat))
    {
        return;
    }
    // The main list is walked, not the active one, so that inactive actors lose a stale pointer
    // too.
    for (actor_t *actor = actorlisthead; actor != nullptr; actor = actor->next)
    {
        if (actor->target == stat)
        {
            actor->target = nullptr;
        }
        if (actor->link == stat)
        {
            actor->link = nullptr;
        }
    }
}

// The inverse square of a distance in 16.16, capped before the divide: a blast at the very
// point has a square of 0, and a tiny square would wrap the quotient.
int32_t InverseSquare(int32_t distance)
{
    // The product is brought back to 16.16, so a distance as small as 0x80 already gives a square
    // of 0. Two tiles, 0x20000, give 0x40000 and a result of 0x4000, a quarter.
    const int32_t square = FixedMulRound(distance, distance);
    if (square <= 0)
    {
        return SPLASHCAP;
    }
    const int64_t k = (int64_t{0x10000} << 16) / square;
    return k > SPLASHCAP ? SPLASHCAP : static_cast<int32_t>(k);
}

// The actor struck at (x, y, z) by this projectile.
bool StrikesActor(const actor_t *p, const actor_t *other, int32_t x, int32_t y, int32_t z)
{
    // The link is the actor that launched the projectile, so nobody is struck by his own shot as
    // it leaves him. Anyone else must be within half a tile on both axes, solid and not dying.
    if (other == p || other == p->link || std::abs(other->x - x) > STRIKEREACH ||
        std::abs(other->y - y) > STRIKEREACH || (other->flags & FL_BOSSPART) ||
        !(other->flags & FL_SOLID) || IsDying(other))
    {
        return false;
    }
    if (other->obclass == player && (other->flags & FL_DOGMODE))
    {
        // In dog mode only heights from 20 to 40 below the player's z count, instead of 32 either
        // way.
        return std::abs(z - (other->z + 30)) <= 10;
    }
    const int32_t reach = other->obclass == diskobj ? 50 : STRIKEHEIGHT;
    return std::abs(other->z - z) <= reach;
}

// A floor flame meets an actor; false when the flame went out.
bool FlameMeetsActor(actor_t *p, actor_t *other)
{
    // Classes from roboguard on put the flame out instead of burning. ProjectileImpact is not used
    // here, so EndFlight has to be called directly.
    if (other->obclass >= roboguard)
    {
        Enter(p, S_REMOVE);
        EndFlight(p);
        p->target = nullptr;
        if (other->obclass == b_roboboss)
        {
            Enter(other, S_ROBOBOSS_FLAMEANSWER);
        }
        return false;
    }
    // Only an actor exactly on groundz burns; one at another height is passed and the flame goes
    // on.
    if (other->z != groundz)
    {
        return true;
    }
    actor_t *owner = OccupantActor(p->link);
    if (other->obclass == player)
    {
        if (Unhurtable(other))
        {
            return true;
        }
        if (other->flags & FL_AV)
        {
            PlayerStateOf(other)->protectiontime = 1;
            ProtectionWorn(other);
            return true;
        }
        playerstate_t *ps = PlayerStateOf(other);
        // The flame kills outright, with no damage computed. A player's health is kept apart from
        // hitpoints, so both are set to 0.
        ps->health = 0;
        ps->weapon = -1;
        if (IsPlayer(owner))
        {
            ScoreBattleKill(KILL_HIT, owner->counter, other->counter);
        }
    }
    other->flags |= FL_BURNING;
    other->hitpoints = 0;
    Collision(other, p->link, -other->momx, -other->momy);
    return true;
}

// The final boss takes the projectile in and heals by it.
void RobobossAbsorbs(actor_t *p, actor_t *boss)
{
    // With a random byte f runs from 0 to 31, so the gain is 100 to 162 by default, 280 to 342 for
    // p_kes and 140 to 202 for p_firebomb.
    const int32_t r = GameRandomByte();
    const int32_t f = r >> 3;
    int32_t heal = 2 * f + 100;
    EndFlight(p);
    p->momx = p->momy = p->momz = 0;
    if (p->obclass == p_kes)
    {
        heal = 2 * f + 280;
        Enter(p, S_REMOVE);
    }
    else
    {
        heal = p->obclass == p_firebomb ? 2 * f + 140 : heal;
        Explode(p);
    }
    // The gain stops at twice the class's starting hit points for the current difficulty. The sum
    // is made in 32 bits and capped before it is narrowed to 16.
    const int32_t most = 2 * StartHitPoints(b_roboboss);
    const int32_t healed = boss->hitpoints + heal;
    boss->hitpoints = static_cast<int16_t>(healed < most ? healed : most);
    boss->temp3 = p->obclass;
    boss->speed = 0x1E00;
    Enter(boss, S_ROBOBOSS_ABSORB);
    p->target = nullptr;
}

// The actors of one area list against this step; false when the projectile stopped.
bool ScanAreaActors(actor_t *p, int32_t area, int32_t x, int32_t y, int32_t z)
{
    actor_t *next = nullptr;
    for (actor_t *other = areahead[area]; other != nullptr; other = next)
    {
        // The successor is read first, so the walk does not depend on the links of an actor that
        // the impact may have changed.
        next = other->areanext;
        if (!StrikesActor(p, other, x, y, z))
        {
            continue;
        }
        if (p->flags & FL_FLOORFLAME)
        {
            if (!FlameMeetsActor(p, other))
            {
                return false;
            }
            // A flame that still burns goes on through the list, so one step can set several
            // actors alight.
            continue;
        }
        if (other->obclass == b_roboboss)
        {
            RobobossAbsorbs(p, other);
            return false;
        }
        ProjectileImpact(p, other);
        p->target = nullptr;
        if (other->obclass == wallfire)
        {
            // A wall fire that is struck goes out as well; the null hit ends it without direct
            // damage to anybody.
            ProjectileImpact(other, nullptr);
        }
        // Must agree with the p_kes and p_godball case of ImpactByClass: classes below the limit
        // leave the projectile flying, and it may strike more actors in the same step, while the
        // others made it explode there.
        if (!((p->obclass == p_kes || p->obclass == p_godball) &&
              other->obclass < PASSTHROUGHCLASSES))
        {
            return false;
        }
    }
    return true;
}

bool ScanActors(actor_t *p, int32_t x, int32_t y, int32_t z, int32_t half)
{
    // The box can cover several tiles of one area. Without this mark a projectile that passes
    // through its victims would strike the same actor again for each such tile.
    bool scanned[NUMAREAS] = {};
    if (IsValidArea(p->areanumber))
    {
        scanned[p->areanumber] = true;
        if (!ScanAreaActors(p, p->areanumber, x, y, z))
        {
            return false;
        }
    }
    for (int32_t ty = (y - half) >> 16; ty <= (y + half) >> 16; ty++)
    {
        for (int32_t tx = (x - half) >> 16; tx <= (x + half) >> 16; tx++)
        {
            if (!IsInsideMap(tx, ty))
            {
                continue;
            }
            // FIRSTAREACODE itself becomes area 1. The validity test has to come before
            // scanned[area] is read, since a word that is no area code may give an index outside
            // the array.
            const int32_t area = MapWord(PLANE_WALLS, tx, ty) - (FIRSTAREACODE - 1);
            if (!IsValidArea(area) || scanned[area])
            {
                continue;
            }
            scanned[area] = true;
            if (!ScanAreaActors(p, area, x, y, z))
            {
                return false;
            }
        }
    }
    return true;
}

bool IsWallOccupant(const void *cell)
{
    if (cell == nullptr)
    {
        return false;
    }
    const int32_t kind = OccupantKind(cell);
    return kind == WHICH_WALL || kind == WHICH_PUSHWALL;
}

// Only walls and push walls count, not doors, masked walls or tiles off the map. With x at 0x5F800
// and half 0x1E00 the columns run from 0x5DA00 >> 16 to 0x61600 >> 16, so 5 and 6.
bool BoxMeetsWall(int32_t x, int32_t y, int32_t half)
{
    for (int32_t ty = (y - half) >> 16; ty <= (y + half) >> 16; ty++)
    {
        for (int32_t tx = (x - half) >> 16; tx <= (x + half) >> 16; tx++)
        {
            if (IsInsideMap(tx, ty) && IsWallOccupant(actorat[tx][ty]))
            {
                return true;
            }
        }
    }
    return false;
}

// The mine turns back along the axis whose step met the wall: the step along the other axis
// alone stays clear.
void BounceMine(actor_t *mine, int32_t x, int32_t y, int32_t half)
{
    const bool xclear = !BoxMeetsWall(x, mine->y, half);
    const bool yclear = !BoxMeetsWall(mine->x, y, half);
    // If only the x step is blocked, yclear is true and momx alone flips; the mirror case flips
    // momy alone. When each step alone is clear, as at an outer corner, or when neither is, both
    // flip and the mine goes straight back.
    if (yclear || !xclear)
    {
        mine->momx = -mine->momx;
    }
    if (xclear || !yclear)
    {
        mine->momy = -mine->momy;
    }
}

// The tiles of the box: walls and push walls, then the statics; false when it stopped.
bool ScanTiles(actor_t *p, int32_t x, int32_t y, int32_t z, int32_t half)
{
    bool bounced = false;
    // With the wall fire's half of -0x1200 the lower bound lies past the centre and the upper one
    // before it. At 0x800 into tile n the range runs from n to n - 1 and is empty; at 0x8000 both
    // ends give n.
    for (int32_t ty = (y - half) >> 16; ty <= (y + half) >> 16; ty++)
    {
        for (int32_t tx = (x - half) >> 16; tx <= (x + half) >> 16; tx++)
        {
            if (!IsInsideMap(tx, ty))
            {
                continue;
            }
            void *cell = actorat[tx][ty];
            if (IsWallOccupant(cell))
            {
                if (p->obclass != h_mine)
                {
                    ProjectileImpact(p, cell);
                    return false;
                }
                // Once a step: a second wall tile of the same face would turn it back again.
                if (!bounced)
                {
                    BounceMine(p, x, y, half);
                    bounced = true;
                }
                // A wall does not stop the mine, so the scan goes on and a static can still set it
                // off.
                continue;
            }
            static_t *stat = staticat[tx][ty];
            if (stat == nullptr || !(stat->flags & (SF_SHOOTABLE | SF_SOLID)))
            {
                continue;
            }
            // Items 60 to 62 are met from 0xA000, five eighths of a tile, the others from half of
            // that. Statics are looked up by tile, so the box must touch the static's tile as
            // well.
            const int32_t reach =
                stat->itemnumber >= 60 && stat->itemnumber <= 62 ? 0xA000 : 0x5000;
            if (std::abs(stat->x - x) <= reach && std::abs(stat->y - y) <= reach &&
                std::abs(stat->z - z) <= 50)
            {
                ProjectileImpact(p, stat);
                return false;
            }
        }
    }
    return true;
}

// The masked wall or door of the projectile's own tile; false when it stopped.
bool PassesOwnTile(actor_t *p, int32_t z)
{
    if (!IsInsideMap(p->tilex, p->tiley))
    {
        return true;
    }
    const uint16_t word = tilegrid[p->tilex][p->tiley];
    // The door bit covers both kinds; TILE_MASKED beside it tells a masked wall from a door, and
    // so which table the index belongs to.
    if (!(word & TILE_DOOR))
    {
        return true;
    }
    const int32_t index = word & TILE_INDEXMASK;
    if (word & TILE_MASKED)
    {
        const maskedwall_t *wall = index < MAXMASKEDWALLS ? maskedwalls[index] : nullptr;
        if (wall == nullptr)
        {
            return true;
        }
        const uint16_t f = wall->flags;
        if (f & MW_BLOCKING)
        {
            // Low down, a shootable wall breaks and the shot flies on; higher up, or against a
            // wall that cannot be shot, the shot ends in an impact.
            if ((f & MW_SHOOTABLE) && p->z >= levelmaxz - 64)
            {
                BreakMaskedWall(index);
                return true;
            }
            ProjectileImpact(p, nullptr);
            return false;
        }
        // The height bands matter only with more than one floor, and each needs its own flag. They
        // overlap: z 30 lies in the upper band and, where groundz is greater than 62, in the
        // middle one too, so both flags must be set.
        if (levelfloors > 1 && ((z <= 32 && !(f & MW_ABOVEPASSABLE)) ||
                                (z > 25 && z < groundz - 32 && !(f & MW_MIDDLEPASSABLE)) ||
                                (z > levelmaxz - 74 && !(f & MW_BOTTOMPASSABLE))))
        {
            ProjectileImpact(p, nullptr);
            return false;
        }
        return true;
    }
    door_t *door = index < MAXDOORS ? doors[index] : nullptr;
    // The shot gets by only when the door's position has reached 0x8000 and the shot is in the
    // lowest 64 units; above that it strikes even at an open door.
    if (door == nullptr || (door->position >= 0x8000 && p->z > levelmaxz - 64))
    {
        return true;
    }
    ProjectileImpact(p, door);
    return false;
}

// The damage of an impact by the projectile's class, and its new state.
int32_t ImpactByClass(actor_t *p, int32_t hitkind, void *hit, const actor_t *owner, int32_t r)
{
    // r is a random byte, so f runs from 0 to 31: a shuriken does 7 to 15 and a fireball 10 to 41.
    const int32_t f = r >> 3;
    const bool wallopowner = owner != nullptr && owner->obclass == wallop;
    switch (p->obclass)
    {
    case shuriken:
        Explode(p);
        return (f + 30) >> 2;
    case wallfire:
    {
        const int32_t kind = hit != nullptr ? OccupantKind(hit) : WHICH_ACTOR;
        const bool onwall = kind == WHICH_WALL || kind == WHICH_DOOR || kind == WHICH_PUSHWALL ||
                            kind == WHICH_MASKEDWALL;
        Enter(p, onwall ? S_WALLFIRE_SPLASH : S_EXPLOSION);
        return HazardDamage(p);
    }
    case h_mine:
    case grenade:
    case dmfball:
        Explode(p);
        return f + 20;
    case fireball:
        Explode(p);
        return f + 10;
    case bigshuriken:
        Enter(p, S_BIGSHURIKEN_HIT);
        return wallopowner ? r >> 5 : (4 * f + 120) / 10;
    case missile:
    {
        Explode(p);
        const int32_t damage = wallopowner ? r >> 5 : f + 30;
        // Actors other than b_dravos, and statics, take three eighths: an f of 31 gives 61, which
        // is cut to 183 / 8 = 22.
        return hitkind == 0 || hitkind == b_dravos ? damage : damage * 3 / 8;
    }
    case ZEKsaucer:
        Explode(p);
        return 2 * f + 60;
    case dm_weapon:
    case dm_heatseek:
        Explode(p);
        return 20;
    case dm_spit:
        Enter(p, S_SNAKESPIT_SPLASH);
        return gamestate.difficulty == 3 ? 45 : 30;
    case p_bazooka:
        Explode(p);
        return owner != nullptr && owner->obclass == blitzguard ? (r >> 4) + 30 : 2 * f + 160;
    case p_firebomb:
    {
        Explode(p);
        const int32_t damage = 2 * f + 180;
        // temp3 has to be set before the ring is launched, because each piece takes the source's
        // value less one: the first four get 3.
        p->temp3 = 4;
        FirebombRing(p, damage, 4);
        return damage;
    }
    case p_heatseek:
    case p_splitmissile:
        Explode(p);
        return 2 * f + 100;
    case p_drunkmissile:
        Explode(p);
        return f + 25;
    case p_firewall:
        Explode(p);
        if (hitkind == player)
        {
            gamestate.groundzerohit = 1;
        }
        return 2 * f + 100;
    case p_kes:
    case p_godball:
    {
        // The cast holds only for a static, and the test for -1 before it makes sure that hit is
        // one.
        const bool hardstatic =
            hitkind == -1 && !(static_cast<const static_t *>(hit)->flags & SF_SHOOTABLE);
        // A class below the limit or a shootable static does not stop the projectile, so no new
        // state is entered and it stays in flight.
        if (hitkind >= PASSTHROUGHCLASSES || hitkind == 0 || hardstatic)
        {
            Explode(p);
        }
        if (p->obclass == p_godball)
        {
            p->target = nullptr;
            return 500;
        }
        return 2 * f + 280;
    }
    default:
        return 0;
    }
}

// The net catches only player 0, the one player of a game with enemies.
int32_t NetCatches(actor_t *victim, int32_t r)
{
    // The -1 tells ProjectileImpact that nothing was caught. The null test comes first, as the net
    // may have met a wall.
    if (victim == nullptr || victim != playerobjects[0] || Unhurtable(victim))
    {
        return -1;
    }
    playerstate_t *ps = PlayerStateOf(victim);
    ps->netstate = 255;
    ps->weapondowntics = static_cast<int16_t>(WeaponScreenHeight(ps->weapon) / 8);
    Enter(victim, S_PLAYER_STAND);
    // Frames and charge are cleared so that an attack under way when the net lands is not carried
    // on.
    ps->weaponframe = 0;
    ps->attackframe = 0;
    ps->chargecount = 0;
    if (!ps->hasknife)
    {
        AddMessage("Wiggle left and right to get out of net!", MSG_GAME);
    }
    return (r >> 4) + 5;
}

void BossDefeated(actor_t *boss)
{
    boss->momx = boss->momy = boss->momz = 0;
    // StrikesActor, SplashActors and ProjectileHitActor pass over a dying actor, so later shots
    // cannot defeat the boss a second time.
    boss->flags |= FL_DYING;
    const state_t *die = ClassState(SK_DIE, boss->obclass);
    if (die != nullptr)
    {
        SetActorState(boss, die);
    }
    const char *text = boss->obclass == b_corvel   ? "Corvel defeated!"
                       : boss->obclass == b_dravos ? "Sabrel defeated!"
                                                   : "ZEK defeated!";
    AddMessage(text, MSG_CHEAT);
    MU_StartSongOfType(SONG_BOSSDEFEATED);
}

// The damage comes first, then the sighting of a boss not yet attacking, then the test for death.
// A killing hit returns before the shake and the b_dravos reaction.
void BossHit(actor_t *boss, int32_t damage)
{
    ApplyDamage(boss, damage);
    if (!(boss->flags & FL_ATTACKMODE))
    {
        FirstSighting(boss);
    }
    if (boss->hitpoints <= 0)
    {
        BossDefeated(boss);
        return;
    }
    actorvars->shaketics = damage / 2;
    if (boss->obclass != b_dravos)
    {
        return;
    }
    Enter(boss, S_DRAVOS_HIT);
    const actor_t *pl = playerobjects[0];
    // The answer depends on distance: within 3 tiles the fire flag with counter 0; farther off, or
    // without a player, the mine flag with counter 5. Setting one clears the other, so both are
    // never left set here.
    if (pl != nullptr && IsWithinTiles(boss, pl, 3))
    {
        actorvars->dravosfire = 1;
        actorvars->dravosmine = 0;
        boss->counter = 0;
    }
    else
    {
        actorvars->dravosmine = 1;
        actorvars->dravosfire = 0;
        boss->counter = 5;
    }
    // The old course is dropped, and so is the target that ProjectileHitActor set just before this
    // call.
    boss->destx = boss->desty = 0;
    boss->target = nullptr;
}

// Score or report a player's death by a blast or missile.
void CountPlayerKill(const actor_t *owner, const actor_t *victim, bool airborne)
{
    if (IsPlayer(owner))
    {
        ScoreBattleKill(airborne ? KILL_HIT_AIRBORNE : KILL_HIT, owner->counter, victim->counter);
    }
    else
    {
        ReportBattleEvent(BE_DIED, victim->counter);
    }
}

void SplashActors(actor_t *e)
{
    actor_t *owner = OccupantActor(e->link);
    actor_t *next = nullptr;
    for (actor_t *victim = activehead; victim != nullptr; victim = next)
    {
        next = victim->activenext;
        const int32_t dx = victim->x - e->x;
        const int32_t dy = victim->y - e->y;
        const int32_t dz = victim->z - e->z;
        const int32_t obclass = victim->obclass;
        if (victim == e || std::abs(dx) > SPLASHREACH || std::abs(dy) > SPLASHREACH ||
            std::abs(dz) > SPLASHHEIGHT || (victim->flags & FL_BOSSPART) || IsDying(victim) ||
            !(victim->flags & FL_SHOOTABLE) ||
            !(obclass < roboguard || obclass == b_roboboss || obclass == ZEKsaucer) ||
            !HasLineOfSight(e, victim, SIGHT_MAP))
        {
            continue;
        }
        // The dark monk's death blows up round him after his defeat, while the level plays on:
        // the player who beat him is spared.
        if (obclass == player && DarkmonkDefeatPlaysOut())
        {
            continue;
        }
        if (obclass == ZEKsaucer)
        {
            Explode(victim);
            victim->flags &= ~FL_SHOOTABLE;
            return;
        }
        // Heights are scaled by 1024 so that 64 units equal one tile, 0x10000. On that scale
        // SPLASHHEIGHT, 128, matches the two tiles of SPLASHREACH.
        const int32_t k = InverseSquare(ApproxDistance3D(dx, dy, dz * 1024));
        // One tile away k is 1.0 and the damage 50; two tiles away k is a quarter and about 12 are
        // left.
        const int32_t damage = FixedMulRound(SPLASHDAMAGE, k);
        const int32_t push = FixedMulRound(SPLASHPUSH, k);
        if (obclass == player)
        {
            victim->target = e->link;
        }
        if (obclass == b_roboboss)
        {
            // This boss gains what others would lose. Unlike in RobobossAbsorbs, the only limit is
            // the range of the 16-bit field.
            const int32_t healed = victim->hitpoints + damage;
            victim->hitpoints = static_cast<int16_t>(healed > INT16_MAX ? INT16_MAX : healed);
            continue;
        }
        // Worn protection keeps the damage off but not the push, and its remaining time is not
        // reduced here.
        if (!(obclass == player && (victim->flags & FL_AV)))
        {
            ApplyDamage(victim, damage);
        }
        const bool killed = Killed(victim);
        // At violence 3 a firebomb's blast gibs at any distance within its reach; others do so
        // only within 0x9000 on both axes and at the same height.
        if (killed && gamestate.violence == 3 &&
            (e->obclass == p_firebomb ||
             (std::abs(dx) <= SPLASHCLOSE && std::abs(dy) <= SPLASHCLOSE && dz == 0)))
        {
            victim->flags |= FL_GIBDEATH;
        }
        int32_t pushx, pushy, pushz;
        ComputePushMomentum(victim, e, &pushx, &pushy, &pushz, push);
        Collision(victim, e->link, pushx, pushy);
        victim->momz = PiledPush(victim->momz, pushz * 64, MAXACTORRISE);
        if (obclass == player && killed)
        {
            CountPlayerKill(owner, victim, victim->z < groundz);
        }
    }
}

void SplashStatics(const actor_t *e)
{
    static_t *next = nullptr;
    for (static_t *stat = activestatichead; stat != nullptr; stat = next)
    {
        // DamageStaticOnce may free this static, so its successor is read beforehand.
        next = stat->nextactive;
        const int32_t dx = stat->x - e->x;
        const int32_t dy = stat->y - e->y;
        const int32_t dz = stat->z - e->z;
        const int32_t kind = stat->itemnumber;
        if (std::abs(dx) > SPLASHREACH || std::abs(dy) > SPLASHREACH ||
            std::abs(dz) >= SPLASHHEIGHT ||
            !((stat->flags & SF_SHOOTABLE) || kind == STAT_PORRIDGE) ||
            (kind >= STAT_FIRSTTREASURE && kind <= STAT_LASTTREASURE))
        {
            continue;
        }
        if (kind == STAT_PORRIDGE)
        {
            // The blast heats the bowl, once.
            if (!(stat->flags & SF_ANIMATED))
            {
                stat->flags |= SF_ANIMATED;
                SD_PlayAtSpot(SND_EXPLOSIVETRIGGER, stat->x, stat->y);
            }
            continue;
        }
        // The distance is kept at one tile or more, so a static never takes above 50, unlike an
        // actor close by. At 0x1F400 the sum is 0x20000 and the factor a quarter.
        int32_t d = ApproxDistance3D(dx, dy, dz * 1024) + 0xC00;
        d = d < 0x10000 ? 0x10000 : d;
        DamageStaticOnce(stat, FixedMulRound(SPLASHDAMAGE, InverseSquare(d)));
    }
}

void BreakNearbyMaskedWalls(const actor_t *e)
{
    // Only a blast within 32 units of groundz breaks walls; the search then covers its own tile
    // and the eight around it.
    if (std::abs(e->z - groundz) > 32)
    {
        return;
    }
    for (int32_t ty = e->tiley - 1; ty <= e->tiley + 1; ty++)
    {
        for (int32_t tx = e->tilex - 1; tx <= e->tilex + 1; tx++)
        {
            if (!IsInsideMap(tx, ty))
            {
                continue;
            }
            const uint16_t word = tilegrid[tx][ty];
            const int32_t index = word & TILE_INDEXMASK;
            // Both bits are needed, since the index in a plain door's word belongs to the table of
            // doors.
            if ((word & (TILE_DOOR | TILE_MASKED)) == (TILE_DOOR | TILE_MASKED) &&
                index < MAXMASKEDWALLS && maskedwalls[index] != nullptr &&
                (maskedwalls[index]->flags & MW_SHOOTABLE))
            {
                BreakMaskedWall(index);
            }
        }
    }
}

// A ring piece may not stand in a wall, a closed door or on the map's border.
bool RingPieceBlocked(const actor_t *piece)
{
    const int32_t tx = piece->x >> 16;
    const int32_t ty = piece->y >> 16;
    if (tx < 1 || ty < 1 || tx >= MAPSIZE || ty >= MAPSIZE)
    {
        return true;
    }
    const void *cell = actorat[tx][ty];
    if (cell == nullptr)
    {
        return false;
    }
    switch (OccupantKind(cell))
    {
    case WHICH_WALL:
    case WHICH_PUSHWALL:
    case WHICH_MASKEDWALL:
        return true;
    case WHICH_DOOR:
        return static_cast<const door_t *>(cell)->position < 0x8000;
    default:
        return false;
    }
}
} // namespace

// Tests a step to (x, y, z) without storing the position. True lets the projectile fly on, and a
// bouncing mine also returns true with its momentum turned; false means it was removed, landed or
// struck something, so the step must not be taken. The map's bounds are tested first because the
// later tests look up tiles, then ceiling and floor, actors, tiles and the projectile's own tile;
// the first that stops it ends the step.
bool TryMoveProjectile(actor_t *p, int32_t x, int32_t y, int32_t z)
{
    const int32_t half = p->obclass == wallfire ? WALLFIREBOX : PROJECTILEBOX;
    const int32_t tx = x >> 16;
    const int32_t ty = y >> 16;
    // Off the map or on a see-through tile the projectile vanishes, with no explosion and no
    // impact sound.
    if (!IsInsideMap(tx, ty) || MapWord(PLANE_INFO, tx, ty) == INFO_SEETHROUGH)
    {
        EndFlight(p);
        Enter(p, S_REMOVE);
        return false;
    }
    // Where there is a sky other projectiles may rise past the limit; inerttype may not.
    if (z < CEILINGLIMIT && (skynum == 0 || p->obclass == inerttype))
    {
        ProjectileImpact(p, nullptr);
        return false;
    }
    if (z > levelmaxz - 10)
    {
        // A flying p_firewall is handed to FlamewallLand instead of exploding; the flag keeps one
        // that already runs along the floor from landing again.
        if (p->obclass == p_firewall && !(p->flags & FL_FLOORFLAME))
        {
            FlamewallLand(p, groundz);
        }
        else
        {
            ProjectileImpact(p, nullptr);
        }
        return false;
    }
    if (p->obclass != inerttype && !ScanActors(p, x, y, z, half))
    {
        return false;
    }
    if (!ScanTiles(p, x, y, z, half))
    {
        return false;
    }
    return PassesOwnTile(p, z);
}

void ProjectileImpact(actor_t *p, void *hit)
{
    // Runs before the early exits, so that sound, camera and the net's mark are released on each
    // of them.
    EndFlight(p);
    // Saved before the momentum is cleared, because the push on the victim comes from the speed at
    // impact.
    const int32_t pushx = p->momx;
    const int32_t pushy = p->momy;
    p->momz = 0;
    p->flags &= ~FL_SHOOTABLE;
    if (IsExplosionState(p->state))
    {
        return;
    }
    actor_t *victim = OccupantActor(hit);
    static_t *stat = hit != nullptr && OccupantKind(hit) == WHICH_STATIC
                         ? static_cast<static_t *>(hit)
                         : nullptr;
    // Holds an actor's class, -1 for a static, or 0 for a wall, a door or no hit at all. Damage
    // goes to an actor only when this is above 0.
    const int32_t hitkind = victim != nullptr ? victim->obclass : stat != nullptr ? -1 : 0;
    if (hitkind == 0 && p->z < CEILINGLIMIT)
    {
        Enter(p, S_REMOVE);
        return;
    }
    const bool passes = p->obclass == p_kes || p->obclass == p_godball;
    if (!(passes && (victim != nullptr || stat != nullptr)))
    {
        p->momx = p->momy = 0;
    }
    if (victim != nullptr && victim->obclass == b_corvel)
    {
        actorvars->corvelrising = 0;
    }
    // Drawn before the inerttype exit, so that class uses up a random byte as well; moving the
    // line would shift the later draws.
    const int32_t r = GameRandomByte();
    if (p->obclass == inerttype)
    {
        SetActorState(p, nullptr);
        return;
    }
    actor_t *owner = OccupantActor(p->link);
    int32_t damage = 0;
    bool hurts = true;
    if (p->obclass == net)
    {
        SetActorState(p, nullptr);
        damage = NetCatches(victim, r);
        hurts = damage >= 0 && victim != nullptr;
    }
    else
    {
        damage = ImpactByClass(p, hitkind, hit, owner, r);
    }
    const int32_t sound = ClassSound(p->obclass, CSND_PAIN);
    if (sound > 0)
    {
        SD_PlayAtSpot(sound, p->x, p->y);
    }
    if (IsExplosionState(p->state))
    {
        SD_PlayAtSpot(SND_EXPLOSION, p->x, p->y);
    }
    if (hitkind > 0 && hurts)
    {
        ProjectileHitActor(owner, p, victim, damage, pushx, pushy);
        if (p->obclass == p_kes && hitkind < roboguard)
        {
            // The victim is carried along: it gets the projectile's own momentum in place of
            // whatever the hit left it with.
            victim->momx = pushx;
            victim->momy = pushy;
        }
    }
    else if (hitkind == -1 && hurts)
    {
        const actor_t *before = newactor;
        DamageStaticOnce(stat, damage);
        // A changed newactor means that the damage spawned something. An explosion inherits the
        // link, so SplashActors credits its kills to whoever fired the shot.
        if (newactor != before && newactor != nullptr && IsExplosionState(newactor->state))
        {
            newactor->link = p->link;
        }
    }
}

void ProjectileHitActor(actor_t *owner, actor_t *p, actor_t *victim, int32_t damage, int32_t pushx,
                        int32_t pushy)
{
    const int32_t obclass = victim->obclass;
    // Actors that shots cannot hurt leave here. A b_darksnake is open only during its fight and
    // while temp3 is not 0; the hit clears temp3 below, so it must be set again before another one
    // counts.
    if (IsDying(victim) || (victim->flags & FL_BOSSPART) || obclass == wallop ||
        obclass == b_roboboss || !(victim->flags & FL_SHOOTABLE) ||
        (obclass == b_darksnake && !(SnakeFights() && victim->temp3 != 0)))
    {
        return;
    }
    if (obclass == player || obclass == b_dravos)
    {
        victim->target = owner;
    }
    switch (obclass)
    {
    case ZEKsaucer:
        Explode(victim);
        victim->flags &= ~FL_SHOOTABLE;
        victim->temp2 = damage;
        return;
    case collectorobj:
        if (gamestate.eludermode)
        {
            return;
        }
        [[fallthrough]];
    case roboguard:
        ApplyDamage(victim, damage);
        Collision(victim, owner, 0, 0);
        return;
    case patrolgun:
        ApplyDamage(victim, damage);
        if (victim->hitpoints <= 0)
        {
            victim->momx = victim->momy = victim->momz = 0;
            victim->flags |= FL_DYING;
            Enter(victim, victim->temp1 == -1 ? S_FOURWAYGUN_DIE : S_GUN_DIE);
        }
        return;
    case b_corvel:
    case b_dravos:
    case b_darkmonk:
        BossHit(victim, damage);
        return;
    case b_darksnake:
        if (snaketail != nullptr)
        {
            // Whichever part is struck, the damage goes to the tail; only the reaction state
            // belongs to the part itself.
            ApplyDamage(snaketail, damage);
        }
        Enter(victim, victim->state != nullptr && victim->state->think == TH_SnakeHeadFight
                          ? S_SNAKEHEAD_HIT
                          : S_SNAKESEGMENT_HIT);
        victim->temp3 = 0;
        return;
    default:
        break;
    }
    if (obclass == player && (victim->flags & FL_AV) && p->obclass != p_godball)
    {
        playerstate_t *ps = PlayerStateOf(victim);
        // Each point of damage costs three units of time instead of health: 200 less 3 * 60 leaves
        // 20, while 3 * 70 would give -10, which is raised to 1.
        const int32_t left = ps->protectiontime - 3 * damage;
        ps->protectiontime = static_cast<int16_t>(left < 1 ? 1 : left);
        ProtectionWorn(victim);
        return;
    }
    ApplyDamage(victim, damage);
    const uint32_t deathflag = p->obclass == p_godball ? FL_BRIGHT | FL_DISINTEGRATE : FL_GIBDEATH;
    if (obclass < roboguard && victim->hitpoints <= 0)
    {
        victim->flags |= deathflag;
    }
    if (obclass == player && PlayerStateOf(victim)->health <= 0)
    {
        victim->flags |= deathflag;
        CountPlayerKill(owner, victim, victim->momz != 0);
    }
    if (IsPlayer(owner) && (victim->flags & FL_GIBDEATH))
    {
        // The mark is meant for this one Collision call; left set, it would still be there for
        // later ones.
        actorvars->explosionkill = 1;
        Collision(victim, owner, pushx, pushy);
        actorvars->explosionkill = 0;
    }
    else
    {
        Collision(victim, owner, pushx, pushy);
    }
    if (obclass == blitzguard && IsPlayer(owner))
    {
        victim->flags |= FL_EXPLOSIONHURT;
    }
}

// Launches pieces one tile away from the source. A generations above 0 gives that many, so 4
// covers directions 0, 2, 4 and 6; 0 gives a single piece that carries on in the source's own
// direction.
void FirebombRing(actor_t *source, int32_t damage, int32_t generations)
{
    int32_t first = 0;
    int32_t count = generations;
    if (generations > 0)
    {
        // The shake is the view's, so it is the local player's and on no other node.
        const actor_t *pl = localplayer;
        if (pl != nullptr &&
            ApproxDistance(pl->x - source->x, pl->y - source->y) < RINGSHAKEREACH &&
            pl->z == groundz)
        {
            shaketime = RINGSHAKETICS;
        }
    }
    else
    {
        // Halving turns a direction back into the loop's index: movedir 6 becomes 3, and 2 * 3 is
        // 6 again.
        first = (source->movedir >> 1) & 3;
        count = 1;
    }
    for (int32_t i = first; i < first + count; i++)
    {
        const int32_t dir = (2 * i) & 7;
        launchsounds = 0;
        actor_t *piece = LaunchProjectile(source, p_firebomb, 0, dirangle8[dir],
                                          &states[S_MINEEXPLOSION], RINGSTEP);
        // Every later launch must be heard again.
        launchsounds = 1;
        piece->z = source->z;
        piece->movedir = dir;
        SD_PlayAtSpot(SND_MINEEXPLOSION, source->x, source->y);
        // 0xB504 is about 0.7071 in 16.16, so a damage of 50 becomes 35.
        piece->temp2 = FixedMulRound(damage, 0xB504);
        if (RingPieceBlocked(piece))
        {
            // A blocked piece is not dropped but moved back to the source's spot. Tile and drawn
            // position are set too, so that they agree with x and y.
            piece->x = source->x;
            piece->y = source->y;
            piece->tilex = source->tilex;
            piece->tiley = source->tiley;
            piece->drawx = piece->x;
            piece->drawy = piece->y;
        }
        // The link names the thrower, to whom SplashActors credits a kill by any piece.
        piece->link = source->link;
        // Counts an arm of the cross down: from 4 the pieces get 3, then 2, 1 and 0, and
        // T_Explosion launches nothing further from a piece at 0.
        piece->temp3 = source->temp3 - 1;
    }
}

void T_Explosion(actor_t *actor)
{
    // The blast acts only when ticcount is 0; without this test it would deal its damage on every
    // call.
    if (actor->ticcount != 0)
    {
        return;
    }
    if (actor->obclass == p_firebomb && actor->temp3 != 0)
    {
        // The next piece is launched before temp3 is cleared, because it takes its own count from
        // that value. Once cleared, this explosion cannot launch another.
        FirebombRing(actor, RINGDAMAGE, 0);
        actor->temp3 = 0;
    }
    SplashActors(actor);
    SplashStatics(actor);
    BreakNearbyMaskedWalls(actor);
}
