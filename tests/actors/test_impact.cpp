// Projectile impacts and explosions: the damage of every class, the final boss absorbing what
// hits it, the splash of a blast by distance, the firebomb's cross and statics a blast
// destroys.
#include <cstdlib>
#include <set>

#include "actors/kv_actor.h"
#include "actors/kv_impact.h"
#include "actors/kv_missile.h"
#include "actors/kv_states.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_rand.h"
#include "kv_fakesound.h"
#include "play/kv_cheat.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
#include "world/kv_door.h"
#include "world/kv_elev.h"
#include "world/kv_mwall.h"
#include "world/kv_setup.h"
#include "world/kv_static.h"
#include "world_fixture.h"

namespace
{

// One room of area 1: interior tiles x 2..11, y 3..8, the player at (2, 3).
const char *const room = "############\n"
                         "#P.........#\n"
                         "#..........#\n"
                         "#..........#\n"
                         "#..........#\n"
                         "#..........#\n"
                         "#..........#\n"
                         "############\n";

// A corridor one tile wide: tiles x 3..13 at y 3, the player at its west end (x 2).
const char *const corridor = "##############\n"
                             "#P...........#\n"
                             "##############\n";

// The expected damages and heals of the first two tests rest on this byte. One eighth of it is the
// 25 named here, so another byte would mean working out both tables again.
constexpr int32_t R = 200; // the impact's random byte in the damage table: f = 25

// Passed to IndexBeforeByte, which yields the random index to set so that the next byte drawn is
// R.
bool IsR(int32_t byte)
{
    return byte == R;
}

struct ImpactTest : WorldTest
{
    // missilecam is a global that outlives the fixture, so it is cleared while the world still
    // stands. Otherwise it could carry a pointer to one test's actor into the next test.
    void TearDown() override
    {
        missilecam = nullptr;
        WorldTest::TearDown();
    }
    // Looked up on each call rather than kept, because the tests with case tables call Build again
    // for every case.
    static actor_t *Pl()
    {
        return playerobjects[0];
    }
    // Teleports an actor with no collision test and leaves z and the area number as they were.
    // Coordinates are 16.16 fixed point, so (12 << 16) + 0x8000 is the middle of tile 12 and the
    // shift by 16 gives the tile back.
    static void MoveTo(actor_t *actor, int32_t x, int32_t y)
    {
        // The slot is cleared only if it holds this very actor. A shot that starts on its
        // launcher's tile must not wipe the launcher from the lookup.
        if (actorat[actor->tilex][actor->tiley] == actor)
        {
            actorat[actor->tilex][actor->tiley] = nullptr;
        }
        actor->x = actor->drawx = x;
        actor->y = actor->drawy = y;
        actor->tilex = static_cast<uint8_t>(x >> 16);
        actor->tiley = static_cast<uint8_t>(y >> 16);
        // Only a player is entered at the new tile. Any other actor moved this way is gone from
        // actorat until something else puts it back.
        if (actor->obclass == player)
        {
            actorat[actor->tilex][actor->tiley] = actor;
        }
    }
    // An awake enemy that takes damage once over.
    actor_t *Target(int32_t obclass, int32_t tilex, int32_t tiley, int16_t hitpoints)
    {
        actor_t *a = Enemy(obclass, tilex, tiley);
        // The flag makes the guard awake. Hitpoints are written after the spawn, so the
        // expectations don't depend on what the class starts with.
        a->flags |= FL_ATTACKMODE;
        a->hitpoints = hitpoints;
        return a;
    }
    // A projectile of a class from the launcher, in the flight state given.
    static actor_t *Shot(actor_t *launcher, int32_t obclass, int32_t slot)
    {
        // Speed 0x4000 is a quarter of a tile a tic, and angle 0 points along increasing x.
        return LaunchProjectile(launcher, obclass, 0x4000, 0, &states[slot], 0);
    }
    // An explosion of the class at the point, on the tic its splash is dealt.
    static actor_t *Blast(int32_t obclass, int32_t x, int32_t y, int32_t z)
    {
        actor_t *e = LaunchProjectile(Pl(), obclass, 0, 0, &states[S_EXPLOSION], 0);
        // link holds the launcher. With it cleared the blast belongs to nobody, which matters
        // because the splash test measures the damage on the same player who launched it.
        e->link = nullptr;
        MoveTo(e, x, y);
        e->z = z;
        e->ticcount = 0;
        return e;
    }
    static void WorldTic()
    {
        TickActiveActors();
    }
};

// Calls ProjectileImpact directly, so neither flight nor collision has a say in the result. Each
// row gives the damage and what must become of the projectile, and the owner matters: a
// bigshuriken deals 22 from a roboguard but 6 from a wallop, a p_bazooka 210 from the player but
// 42 from a blitzguard.
TEST_F(ImpactTest, EveryClassDealsItsOwnDamageAndTakesItsOwnLook)
{
    enum look_t
    {
        BLAST,
        HIT,
        SPLASH,
        FLIES,
    };
    struct
    {
        int32_t obclass;
        int32_t owner;
        int32_t damage;
        look_t look;
    } const cases[] = {
        {shuriken, roboguard, 13, BLAST},
        {h_mine, b_dravos, 45, BLAST},
        {grenade, vexilenforcer, 45, BLAST},
        {dmfball, b_darkmonk, 45, BLAST},
        {fireball, dfiremonk, 35, BLAST},
        {bigshuriken, roboguard, 22, HIT},
        {bigshuriken, wallop, 6, HIT},
        {missile, b_corvel, 20, BLAST}, // 55 x 3 / 8 on anything but Dravos
        {missile, wallop, 2, BLAST},
        {ZEKsaucer, b_darkmonk, 110, BLAST},
        {dm_weapon, b_roboboss, 20, BLAST},
        {dm_heatseek, b_roboboss, 20, BLAST},
        {dm_spit, b_darksnake, 30, SPLASH},
        {p_bazooka, player, 210, BLAST},
        {p_bazooka, blitzguard, 42, BLAST},
        {p_firebomb, player, 230, BLAST},
        {p_heatseek, player, 150, BLAST},
        {p_splitmissile, player, 150, BLAST},
        {p_drunkmissile, player, 50, BLAST},
        {p_firewall, player, 150, BLAST},
        {p_kes, player, 330, FLIES},
        {p_godball, player, 500, FLIES},
    };
    const int32_t index = IndexBeforeByte(IsR);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(ClassName(c.obclass) + std::string(" of ") + ClassName(c.owner));
        Build("", room);
        gamestate.difficulty = 2;
        // An enemy owner stands at (3, 7), away from the row where shot and victim meet.
        actor_t *owner = c.owner == player ? Pl() : Enemy(c.owner, 3, 7);
        // With 2000 hitpoints the guard outlives the largest hit in the table, 500, so the loss
        // can be read off as the exact damage.
        actor_t *victim = Target(lowguard, 6, 5, 2000);
        actor_t *shot = Shot(owner, c.obclass, S_MISSILE);
        MoveTo(shot, victim->x - 0x4000, victim->y);
        // Set by hand so that the checks below have a known value to compare: zero after a blast,
        // 0x4000 kept by a projectile that flies on.
        shot->momx = 0x4000;
        // This has to come after the spawns and the launch, since random bytes drawn by them would
        // move the index away from R.
        SetGameRandomIndex(index);
        ProjectileImpact(shot, victim);
        EXPECT_EQ(victim->hitpoints, 2000 - c.damage);
        switch (c.look)
        {
        case BLAST:
            EXPECT_EQ(shot->state, &states[S_EXPLOSION]);
            EXPECT_EQ(shot->momx, 0);
            break;
        case HIT:
            EXPECT_EQ(shot->state, &states[S_BIGSHURIKEN_HIT]);
            break;
        case SPLASH:
            EXPECT_EQ(shot->state, &states[S_SNAKESPIT_SPLASH]);
            break;
        case FLIES:
            // Through the guard, and the guard is thrown along.
            EXPECT_EQ(shot->state, &states[S_MISSILE]);
            EXPECT_EQ(shot->momx, 0x4000);
            EXPECT_EQ(victim->momx, 0x4000);
            break;
        }
    }
}

// Goes through TryMoveProjectile, because the absorbing happens when a move meets the boss. The
// heal is not simply the damage of the table above: a p_bazooka gives back 150 where it takes 210
// from a guard, while p_kes has 330 in both.
TEST_F(ImpactTest, TheFinalBossAbsorbsAProjectileAndHealsUpToTwiceItsStart)
{
    struct
    {
        int32_t obclass;
        int16_t before;
        int32_t heal;
        int16_t projectile; // what becomes of the projectile
    } const cases[] = {
        {p_bazooka, 100, 150, S_EXPLOSION},
        {p_firebomb, 100, 190, S_EXPLOSION},
        {p_kes, 100, 330, S_REMOVE},
        {p_heatseek, -1, 0, S_EXPLOSION}, // -1: just below the cap
    };
    const int32_t index = IndexBeforeByte(IsR);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(ClassName(c.obclass));
        Build("", room);
        gamestate.difficulty = 2;
        // The cap is twice the starting hitpoints at difficulty 2, the same difficulty that was
        // set for the world.
        const int16_t most = static_cast<int16_t>(2 * starthitpoints[2][b_roboboss]);
        // A before of -1 starts the boss 10 below the cap, so a heal of more than 10 must be cut
        // to land exactly on it. The heal column is not used in that row.
        actor_t *boss = Target(b_roboboss, 6, 5, c.before < 0 ? most - 10 : c.before);
        actor_t *shot = Shot(Pl(), c.obclass, S_PLAYERMISSILE);
        SetGameRandomIndex(index);
        // False means that the projectile did not move on, although the boss took no damage from
        // it.
        EXPECT_FALSE(TryMoveProjectile(shot, boss->x - 0x4000, boss->y, boss->z));
        EXPECT_EQ(boss->hitpoints, c.before < 0 ? most : c.before + c.heal);
        EXPECT_EQ(boss->state, &states[S_ROBOBOSS_ABSORB]);
        // The boss remembers the class of what he absorbed in temp3.
        EXPECT_EQ(boss->temp3, c.obclass);
        EXPECT_EQ(shot->state, &states[c.projectile]);
    }
}

// Twice the distance leaves about a quarter of the damage: 50 at one tile, 13 at two. The reach is
// not a limit on that distance, since an offset of 0x20000 by 0x5555 still hurts while 0x20001 by
// 0, which is nearer in a straight line, does nothing.
TEST_F(ImpactTest, ABlastHurtsByTheInverseSquareOfItsDistance)
{
    struct
    {
        int32_t dx, dy;
        uint32_t flags;
        int32_t damage;
    } const cases[] = {
        {0x10000, 0x2AAA, 0, 50}, // one tile by the approximate distance
        {0x20000, 0x5555, 0, 13}, // two tiles
        {0, 0, 0, 56},            // at the very point: the cap, and no division by zero
        {0xCC, 0, 0, 56},         // a rounded square of 1 would wrap the quotient
        {0x20001, 0, 0, 0},       // out of reach
        {0x10000, 0x2AAA, FL_AV, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.dx + c.dy);
        Build("", room);
        gamestate.difficulty = 2;
        actor_t *pl = Pl();
        // The tile's centre in the middle of the room leaves space for a blast two tiles to the
        // west.
        MoveTo(pl, (6 << 16) + 0x8000, (5 << 16) + 0x8000);
        pl->flags |= c.flags;
        playerstate_t *ps = PlayerStateOf(pl);
        // Enough health to survive the cap of 56, so the whole damage shows in the difference.
        ps->health = 100;
        ps->protectiontime = 100;
        // dx and dy point from the blast to the player, hence the subtraction.
        actor_t *e = Blast(p_bazooka, pl->x - c.dx, pl->y - c.dy, pl->z);
        T_Explosion(e);
        EXPECT_EQ(ps->health, 100 - c.damage);
    }
}

TEST_F(ImpactTest, AShotStopsAtAClosedDoorAndPassesAnOpenOneOrAPaneItBreaks)
{
    struct
    {
        const char *what;
        const char *legend;
        int32_t doorposition; // -1: a pane
        bool passes;
    } const cases[] = {
        {"closed door", "D  wall 90\n", 0, false},
        {"open door", "D  wall 90\n", 0x10000, true},
        {"pane that stops blocking when broken", "D  wall 168\n", -1, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // The door or pane at tile 6 of the row, area 2 beyond it.
        Build(std::string(",  wall 109\n") + c.legend, "###########\n"
                                                       "#P...D,,,,#\n"
                                                       "###########\n");
        // Door and pane share this flag, and the low bits index either doors or maskedwalls. The
        // word is read before the shot, because the pane check at the end still needs the index.
        const uint16_t word = tilegrid[6][3];
        ASSERT_NE(word & TILE_DOOR, 0);
        if (c.doorposition >= 0)
        {
            door_t *door = doors[word & TILE_INDEXMASK];
            // Position and action are set together so that the door is in a consistent state
            // without running its opening movement.
            door->position = c.doorposition;
            door->action = c.doorposition != 0 ? DOOR_OPEN : DOOR_CLOSED;
        }
        actor_t *shot = Shot(Pl(), p_bazooka, S_PLAYERMISSILE);
        int32_t farthest = 0;
        for (int32_t tic = 0; tic < 40 && !IsExplosionState(shot->state); tic++)
        {
            ActorTick(shot);
            // Keeps the largest tile reached, so a shot that blows up on the door's own tile 6
            // does not count as having passed.
            farthest = shot->tilex > farthest ? shot->tilex : farthest;
        }
        EXPECT_EQ(farthest > 6, c.passes);
        // Required in every case. Without it, a shot merely hanging in front of the closed door
        // would look like one that was stopped.
        EXPECT_TRUE(IsExplosionState(shot->state)) << "it never met the far wall";
        if (c.doorposition < 0)
        {
            // Breaking the pane takes away its shootable flag, which shows that the shot did not
            // slip through an intact one.
            EXPECT_EQ(maskedwalls[word & TILE_INDEXMASK]->flags & MW_SHOOTABLE, 0);
        }
    }
}

// Follows the cross by where its pieces turn up. The corridor has walls to the north and south, so
// those two arms must leave nothing outside row 3.
TEST_F(ImpactTest, TheFirebombCrossStopsEachArmAtTheFirstWall)
{
    Build("", corridor);
    woundless = 1;
    actor_t *bomb = Shot(Pl(), p_firebomb, S_PLAYERMISSILE);
    // Two tiles short of the east wall: the arms reach one tile east and four west.
    MoveTo(bomb, (12 << 16) + 0x8000, (3 << 16) + 0x8000);
    ProjectileImpact(bomb, nullptr);
    // A launch made while launchsounds is 0 starts no flight loop, so the switch must be back on
    // once the cross is done.
    EXPECT_EQ(launchsounds, 1);
    std::set<int32_t> tiles;
    for (int32_t tic = 0; tic < 80; tic++)
    {
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            // The pieces have the same class as the bomb, so its own tile 12 is collected too.
            // Looking before each tic also catches the pieces present right after the impact.
            if (a->obclass == p_firebomb)
            {
                EXPECT_EQ(a->y >> 16, 3);
                tiles.insert(a->x >> 16);
            }
        }
        WorldTic();
    }
    EXPECT_EQ(tiles, (std::set<int32_t>{8, 9, 10, 11, 12, 13}));
}

TEST_F(ImpactTest, LaunchesAfterTheFirebombCrossAreHeardAgain)
{
    Build("", room);
    // The fake driver goes in before SD_Startup and comes out after SD_Close, so no real device is
    // opened. fxmode is a global and has to be restored as well.
    UseFakeSoundDriver();
    const int32_t oldfxmode = fxmode;
    fxmode = 6;
    ASSERT_EQ(SD_Startup(0), 0);
    actor_t *bomb = Shot(Pl(), p_firebomb, S_PLAYERMISSILE);
    MoveTo(bomb, (6 << 16) + 0x8000, (5 << 16) + 0x8000);
    // Counted after the bomb's launch, so that its own flight sound is not taken for one from the
    // cross.
    const size_t before = fakesound.plays.size();
    FirebombRing(bomb, 200, 4);
    EXPECT_EQ(launchsounds, 1);
    // The pieces' blasts are heard, but not one flight sound loops.
    ASSERT_GT(fakesound.plays.size(), before);
    for (size_t i = before; i < fakesound.plays.size(); i++)
    {
        EXPECT_EQ(fakesound.plays[i].sound, SND_MINEEXPLOSION);
    }
    actor_t *shot = Shot(Pl(), p_bazooka, S_PLAYERMISSILE);
    // -1 means no voice, so any other handle proves that an ordinary launch is audible again.
    EXPECT_NE(shot->voicehandle, -1);
    StopProjectileSound(shot);
    SD_Close();
    fxmode = oldfxmode;
    RemoveFakeSoundDriver();
}

// The cross's shake is the view's: it follows whoever this node's player is, and stays off on a
// node whose player is far away even when player 0 stands in the blast.
TEST_F(ImpactTest, TheFirebombCrossShakesTheLocalPlayersView)
{
    struct shakecase_t
    {
        const char *name;
        bool localfar;
        bool localairborne;
        int32_t shake;
    };
    const shakecase_t cases[] = {
        {"local player in the blast", false, false, 35},
        {"local player far away, player 0 in the blast", true, false, SHAKE_NONE},
        {"local player in the blast but in the air", false, true, SHAKE_NONE},
    };
    for (const shakecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", room);
        shaketime = SHAKE_NONE;
        actor_t *bomb = Shot(Pl(), p_firebomb, S_PLAYERMISSILE);
        // The bomb lies on player 0 in every case; only the local player's place changes.
        MoveTo(bomb, Pl()->x, Pl()->y);
        actor_t *local = Pl();
        if (c.localfar)
        {
            // A guard plays the other node's player. Tile 40 lies far outside the room, which does
            // no harm because MoveTo checks no walls.
            local = Target(lowguard, 6, 5, 100);
            MoveTo(local, 40 << 16, Pl()->y);
        }
        if (c.localairborne)
        {
            // z grows downwards, so subtracting 20 lifts the player off the ground.
            local->z = groundz - 20;
        }
        actor_t *const kept = localplayer;
        localplayer = local;
        FirebombRing(bomb, 200, 4);
        // Put back before the check and the next Build, which would otherwise find a guard as the
        // local player.
        localplayer = kept;
        EXPECT_EQ(shaketime, c.shake);
        shaketime = SHAKE_NONE;
    }
}

// A projectile's target may be a static as well as an actor. When the static is destroyed the
// pointer must be dropped, or the seeker would steer by an object that no longer exists.
TEST_F(ImpactTest, AStaticABlastDestroysIsLetGoByTheMissileHomingOnIt)
{
    Build("", room);
    static_t *body = SpawnStatic(6, 5, 84, -1);
    ASSERT_NE(body, nullptr);
    // The flag and the list entry go together; setting one without the other would leave the
    // static half active.
    body->flags |= SF_ACTIVE;
    AddToActiveStatics(body);
    // One hitpoint is enough for the blast at its very point to destroy it.
    body->hitpoints = 1;
    actor_t *seeker = Shot(Pl(), p_heatseek, S_PLAYERMISSILE);
    seeker->target = body;
    T_Explosion(Blast(p_bazooka, body->x, body->y, body->z));
    EXPECT_EQ(staticat[6][5], nullptr);
    EXPECT_EQ(seeker->target, nullptr);
}
} // namespace
