// Projectile launch and flight: a shot climbing under a sky or a ceiling, the heat-seeker's
// search, the split missile, the mine's bounce and the flamewall spreading along a corridor.
#include <cstdlib>
#include <set>
#include <utility>

#include "actors/kv_actor.h"
#include "actors/kv_enemy.h"
#include "actors/kv_missile.h"
#include "actors/kv_states.h"
#include "core/kv_angle.h"
#include "core/kv_config.h"
#include "core/kv_rand.h"
#include "kv_fakesound.h"
#include "play/kv_battle.h"
#include "play/kv_cmd.h"
#include "play/kv_control.h"
#include "play/kv_playr.h"
#include "play/kv_sound.h"
#include "play/kv_weapon.h"
#include "world/kv_area.h"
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

// A corridor one tile wide: tiles x 2..13 at y 3, the player at its west end.
const char *const corridor = "###############\n"
                             "#P............#\n"
                             "###############\n";

// The tests advance time in two ways. ActorTick moves a single projectile and leaves the rest of
// the world still, while WorldTic runs the whole active list and is needed where a projectile
// spawns others that must act too.
struct FlightTest : WorldTest
{
    void TearDown() override
    {
        // The split missile test points this global at one of its projectiles, so it must be
        // cleared before the world goes.
        missilecam = nullptr;
        WorldTest::TearDown();
    }
    static actor_t *Pl()
    {
        return playerobjects[0];
    }
    // The player at the centre of a tile, facing angle with pitch.
    static void Stand(int32_t tilex, int32_t tiley, int32_t angle, int32_t pitch)
    {
        // Call it after Build. It moves everything that depends on the place: tile, coordinates,
        // floor height, area and the actorat slot. The old slot is emptied first and the new one
        // filled last, so standing on the same tile again also works.
        actor_t *pl = Pl();
        actorat[pl->tilex][pl->tiley] = nullptr;
        pl->tilex = static_cast<uint8_t>(tilex);
        pl->tiley = static_cast<uint8_t>(tiley);
        pl->x = pl->drawx = (tilex << 16) + 0x8000;
        pl->y = pl->drawy = (tiley << 16) + 0x8000;
        pl->z = groundz;
        pl->angle = static_cast<int16_t>(angle);
        pl->yzangle = static_cast<int16_t>(pitch);
        pl->areanumber = static_cast<uint8_t>(AreaAtTile(tilex, tiley));
        actorat[tilex][tiley] = pl;
    }
    static actor_t *Fire(int32_t obclass, int32_t speed, int32_t slot, int32_t angle)
    {
        // The player is the launcher, so link points to him, and the shot takes its climb from the
        // pitch given to Stand.
        return LaunchProjectile(Pl(), obclass, speed, angle, &states[slot], 0x7000);
    }
    static int32_t Count(int32_t obclass)
    {
        // Walks the active list, so an actor that has been taken off it is not counted.
        int32_t n = 0;
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            n += a->obclass == obclass ? 1 : 0;
        }
        return n;
    }
    static bool InList(const actor_t *actor)
    {
        // Compares addresses and reads nothing through the argument, so it can be asked about an
        // actor that has already been removed.
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a == actor)
            {
                return true;
            }
        }
        return false;
    }
    static void WorldTic()
    {
        TickActiveActors();
        // The clock is advanced by hand, since no main loop runs here to do it.
        oldpolltime++;
    }
};

// Both cases fire at a pitch of a quarter turn, straight up, and differ only in the map settings.
// Under a ceiling the shot must explode near it; under a sky it must still be flying after 20
// tics.
TEST_F(FlightTest, AShotStraightUpFliesOnUnderASkyAndExplodesAtTheCeiling)
{
    struct
    {
        const char *settings;
        bool explodes;
    } const cases[] = {
        {"", true},
        {"sky 1\nhorizon 1\n", false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.settings);
        Build("", room, c.settings);
        // Makes sure that the settings really gave the level a sky or none, otherwise the case
        // would test the wrong thing.
        ASSERT_EQ(skynum != 0, !c.explodes);
        Stand(6, 5, 0, FINEANGLES / 4);
        actor_t *shot = Fire(p_bazooka, 0x6000, S_PLAYERMISSILE, 0);
        // Up is negative z, so a climbing shot has a negative momz.
        EXPECT_LT(shot->momz, 0);
        int32_t highest = shot->z;
        // InList comes before the state is read, so the loop ends without touching a shot that has
        // been removed.
        for (int32_t tic = 0; tic < 20 && InList(shot) && !IsExplosionState(shot->state); tic++)
        {
            ActorTick(shot);
            // The highest point is the smallest z.
            highest = shot->z < highest ? shot->z : highest;
        }
        // A shot under the sky must not simply vanish, and the state below may be read only while
        // the actor exists.
        ASSERT_TRUE(InList(shot));
        EXPECT_EQ(IsExplosionState(shot->state), c.explodes);
        if (c.explodes)
        {
            EXPECT_GE(highest, -30) << "an explosion above the ceiling";
        }
        else
        {
            EXPECT_LT(highest, -200);
        }
    }
}

// Covers two ways to lose a target: the guard is removed altogether, or it still exists but has
// left the active list. In both the seeker must drop it and search within the same tic, not fly a
// tic towards nothing.
TEST_F(FlightTest, AHeatSeekerWhoseTargetIsGoneSearchesAgainAtOnce)
{
    struct
    {
        const char *what;
        bool removed; // else it only leaves the active list
        bool another;
    } const cases[] = {
        {"removed, another in range", true, true},
        {"left the active list, another in range", false, true},
        {"removed, nothing else in range", true, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("", room);
        Stand(2, 6, 0, 0);
        actor_t *near = Enemy(lowguard, 6, 6);
        actor_t *far = c.another ? Enemy(lowguard, 10, 6) : nullptr;
        actor_t *seeker = Fire(p_heatseek, 0x8000, S_PLAYERMISSILE, 0);
        // The first tic does the search. Both guards stand on the seeker's row, and the one at
        // tile 6 is taken before the one at tile 10.
        ActorTick(seeker);
        ASSERT_EQ(seeker->target, near);
        if (c.removed)
        {
            RemoveObj(near);
        }
        else
        {
            RemoveFromActiveList(near);
        }
        ActorTick(seeker);
        // far is null when there is no second guard, so this line also checks that the lost target
        // was cleared.
        EXPECT_EQ(seeker->target, far);
        if (c.another)
        {
            continue;
        }
        // Nothing found: five tics of waiting, then it looks again.
        EXPECT_EQ(seeker->counter, 5);
        // The new guard is there during the whole wait, so the five empty tics prove that the
        // counter holds the search back. The sixth tic finds it.
        actor_t *late = Enemy(lowguard, 10, 6);
        for (int32_t tic = 0; tic < 5; tic++)
        {
            ActorTick(seeker);
            EXPECT_EQ(seeker->target, nullptr);
        }
        ActorTick(seeker);
        EXPECT_EQ(seeker->target, late);
    }
}

// The missile reads its launcher's fire button during its own tick, so one ActorTick after the
// launch is enough to split it. The held case must leave it whole.
TEST_F(FlightTest, ASplitMissileSplitsWhenFireIsReleasedEvenOnItsLaunchTic)
{
    struct
    {
        bool held;
        bool camera;
    } const cases[] = {{true, false}, {false, false}, {false, true}};
    int32_t randomafter[2] = {};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.held * 2 + c.camera);
        Build("", room);
        Stand(2, 5, 0, 0);
        PlayerStateOf(Pl())->buttonstate[bt_fire] = c.held ? 1 : 0;
        actor_t *split = Fire(p_splitmissile, 0x8000, S_PLAYERMISSILE, 0);
        missilecam = c.camera ? split : nullptr;
        // The same starting index in each case makes the index after the split comparable between
        // them.
        SetGameRandomIndex(100);
        ActorTick(split);
        if (c.held)
        {
            EXPECT_TRUE(InList(split));
            EXPECT_EQ(Count(p_heatseek), 0);
            continue;
        }
        // Slot 0 takes the run without the camera and slot 1 the run with it. The held case has
        // already gone on to the next one.
        randomafter[c.camera] = GetGameRandomIndex();
        EXPECT_FALSE(InList(split));
        std::set<int32_t> angles;
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == p_heatseek)
            {
                angles.insert(a->angle);
                EXPECT_EQ(a->link, Pl());
                EXPECT_EQ(a->speed, 0x8000);
            }
        }
        // The two pieces leave 170 to either side of the launch angle 0, the negative one wrapped
        // to FINEANGLES - 170. Since a set drops duplicates, two pieces on the same side would
        // fail.
        EXPECT_EQ(angles, (std::set<int32_t>{170, FINEANGLES - 170}));
        if (c.camera)
        {
            // The split missile is gone, so the camera must have passed to one of its pieces
            // instead of keeping the old pointer.
            ASSERT_NE(missilecam, nullptr);
            EXPECT_EQ(missilecam->obclass, p_heatseek);
        }
    }
    // The camera is one node's view: it must not change what the world draws.
    EXPECT_EQ(randomafter[0], randomafter[1]);
}

TEST_F(FlightTest, AMissileLeavesAFireTrailOutsideBattles)
{
    for (uint8_t battle : {0, 1})
    {
        SCOPED_TRACE(battle);
        Build("", room);
        Stand(2, 5, 0, 0);
        actor_t *shot = Fire(p_bazooka, 0x6000, S_PLAYERMISSILE, 0);
        // Set after the world is built and the shot launched, so that only the flight differs
        // between the two runs.
        battleactive = battle;
        // Twelve tics at 0x6000 cover 4.5 tiles, which from tile 2 ends well before the east wall
        // at tile 12.
        for (int32_t tic = 0; tic < 12; tic++)
        {
            ActorTick(shot);
        }
        // Cleared before the checks, because the flag is global and the next Build should not see
        // a battle.
        battleactive = 0;
        int32_t fires = 0;
        for (const static_t *stat = activestatichead; stat != nullptr; stat = stat->nextactive)
        {
            if (stat->itemnumber == STAT_EFFECT)
            {
                fires++;
                EXPECT_EQ(stat->tiley, 5);
                // The shot flies level, so its present z holds for the fires it left earlier too.
                // Three more in z is slightly below it.
                EXPECT_EQ(stat->z, shot->z + 3);
            }
        }
        EXPECT_EQ(fires > 0, battle == 0);
    }
}

// A bounce must reverse only the component that ran into the wall. The third angle is five eighths
// of a turn, a diagonal on which both components get their turn.
TEST_F(FlightTest, AMineBouncesOffWallsAlongTheAxisThatMetThem)
{
    struct
    {
        int32_t angle;
        bool xflips, yflips;
    } const cases[] = {
        {0, true, false},
        {FINEANGLES / 4, false, true},
        {FINEANGLES / 2 + FINEANGLES / 8, true, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.angle);
        Build("", room);
        Stand(6, 6, c.angle, 0);
        actor_t *mine = Fire(h_mine, 0x2000, S_MINE, c.angle);
        // A fuse far longer than the 200 tics, so the mine cannot blow up before the bounces are
        // seen.
        mine->counter = 1000;
        const int32_t momx = mine->momx;
        const int32_t momy = mine->momy;
        bool xflipped = false;
        bool yflipped = false;
        // At 0x2000 a tic this is 25 tiles of travel, enough to cross a room ten tiles wide more
        // than once.
        for (int32_t tic = 0; tic < 200; tic++)
        {
            ActorTick(mine);
            ASSERT_TRUE(InList(mine));
            ASSERT_EQ(mine->state->think, TH_FlyProjectile) << "exploded at tic " << tic;
            ASSERT_GE(mine->tilex, 2);
            ASSERT_LE(mine->tilex, 11);
            ASSERT_GE(mine->tiley, 3);
            ASSERT_LE(mine->tiley, 8);
            // A flip is remembered once seen, because a second bounce turns the sign back. The
            // test against zero is needed since 0 equals -0 and would count as a flip on an axis
            // without movement.
            xflipped = xflipped || (momx != 0 && mine->momx == -momx);
            yflipped = yflipped || (momy != 0 && mine->momy == -momy);
        }
        EXPECT_EQ(xflipped, c.xflips);
        EXPECT_EQ(yflipped, c.yflips);
        // Only the sign may change; the mine loses no speed to the walls.
        EXPECT_EQ(std::abs(mine->momx), std::abs(momx));
        EXPECT_EQ(std::abs(mine->momy), std::abs(momy));
    }
}

// The launcher keeps the count of blocked pieces in temp1, and the spreading ends when it reaches
// two. In a corridor one tile wide both sides are blocked at once.
TEST_F(FlightTest, AFlamewallInACorridorStopsSpreadingAfterTwoBlockedPieces)
{
    Build("", corridor);
    Stand(2, 3, 0, 0);
    Fire(p_firewall, 0x4000, S_FLAMEWALL_FLIGHT, 0);
    int32_t flames = 0;
    for (int32_t tic = 0; tic < 60; tic++)
    {
        WorldTic();
        for (const actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            // The flag tells a flame on the floor from the projectile still in flight, which has
            // the same class.
            if (a->obclass == p_firewall && (a->flags & FL_FLOORFLAME))
            {
                EXPECT_EQ(a->y >> 16, 3) << "a flame in the wall";
                // Counts sightings, not flames: one that burns for ten tics adds ten. It serves
                // only to show that the row check above ran at all.
                flames++;
            }
        }
    }
    EXPECT_GT(flames, 0);
    // Three where it landed, and one more on each side, each put back from the wall.
    EXPECT_EQ(actorvars->flamewallcount, 5);
    EXPECT_EQ(Pl()->temp1, 2);
}

TEST_F(FlightTest, AFlamewallAtTheMapEdgeStopsThere)
{
    // Without a border ring the open row runs out of the map at its west end.
    Build("",
          "###\n"
          "..P\n"
          "###\n",
          "border 0\n");
    Stand(3, 3, 0, 0);
    // A floor flame on the edge tile that spreads west next.
    actor_t *flame = Fire(p_firewall, 0, S_FLAMEWALL_FLAME, 0);
    flame->flags |= FL_FLOORFLAME;
    // A quarter of the way into tile 0, so a further step west would give a negative coordinate.
    flame->x = 0x4000;
    // temp1 of a flame is the direction it spreads in; half a turn is west.
    flame->temp1 = FINEANGLES / 2;
    ActorTick(flame);
    ASSERT_EQ(actorlisttail->obclass, p_firewall);
    // A new actor goes to the end of the list, so if the tail were still the old flame, nothing
    // would have been spawned.
    ASSERT_NE(actorlisttail, flame);
    // The new flame is put back to where its parent burns, as happens at a wall.
    EXPECT_EQ(actorlisttail->x, flame->x) << "the new flame lies off the map";
    // The edge of the map counts as a block like any other.
    EXPECT_EQ(Pl()->temp1, 1);
}

TEST_F(FlightTest, ALaunchStartsTheLoopingSoundOnlyWhileLaunchSoundsIsOn)
{
    Build("", room);
    Stand(2, 5, 0, 0);
    // The driver is replaced before SD_Startup, so that the plays are recorded instead of sounded.
    UseFakeSoundDriver();
    const int32_t oldfxmode = fxmode;
    fxmode = 6;
    ASSERT_EQ(SD_Startup(0), 0);
    struct
    {
        uint8_t launchsounds;
        bool plays;
    } const cases[] = {{0, false}, {1, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.launchsounds);
        launchsounds = c.launchsounds;
        const size_t before = fakesound.plays.size();
        actor_t *shot = Fire(p_bazooka, 0x6000, S_PLAYERMISSILE, 0);
        // Exactly one play is expected with the switch on, so a loop started twice would fail too.
        EXPECT_EQ(fakesound.plays.size(), before + (c.plays ? 1 : 0));
        EXPECT_EQ(shot->voicehandle != -1, c.plays);
        // Runs in both cases: stopping a shot that has no voice must leave the handle at -1 as
        // well.
        StopProjectileSound(shot);
        EXPECT_EQ(shot->voicehandle, -1);
    }
    // The last case already leaves the switch on, but the tests after this one rely on it,
    // whatever rows the table has.
    launchsounds = 1;
    SD_Close();
    fxmode = oldfxmode;
    RemoveFakeSoundDriver();
}
// A hall 26 tiles long: interior x 2..27 at y 3..5, the player at its west end.
const char *const hall = "#############################\n"
                         "#P..........................#\n"
                         "#...........................#\n"
                         "#...........................#\n"
                         "#############################\n";

// Counts the tics until an actor leaves its flight think, at most `limit`.
struct flightlog_t
{
    int32_t falltic = -1;    // the grenade entered its fall
    int32_t explodetic = -1; // the explosion state began
    int32_t falls = 0;       // times the fall began
    bool backwards = false;  // the fall went back to an earlier frame
};

// In the open the grenade covers five tiles, 20 moves of a quarter tile, and then drops. With the
// player at tile 24 and the thrower at 27 only about three tiles lie between them, so the hit
// comes before the fuse ends and the fall must not happen at all.
TEST_F(FlightTest, AGrenadeSpendsItsFuseInFlightThenFallsOnceAndExplodes)
{
    struct grenadecase_t
    {
        const char *name;
        int32_t playertilex; // where the thrower's target stands
        int32_t falltic;     // -1: struck before the fuse was spent
    };
    // 0x50000 of fuse at 0x4000 a tic: twenty moves.
    const grenadecase_t cases[] = {
        {"the whole fuse in the open", 2, 20},
        {"a player in the way stops it first", 24, -1},
    };
    for (const grenadecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", hall);
        Stand(c.playertilex, 4, 0, 0);
        actor_t *thrower = Enemy(vexilenforcer, 27, 4);
        // Follows the throw animation to the frame that launches, rather than naming its slot. The
        // chain must contain such a frame, or the loop would not end.
        const state_t *throwframe = &states[S_VEXIL_GRENADE];
        while (throwframe->think != TH_LaunchAttack)
        {
            throwframe = NextState(throwframe);
        }
        SetActorState(thrower, throwframe);
        // The thrower is put on the last tic of that frame and its think called directly, so the
        // rest of the animation need not be played.
        thrower->ticcount = 0;
        T_LaunchAttack(thrower);
        // newactor is the actor created last, so it has to be read before anything else is
        // spawned.
        actor_t *g = newactor;
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->obclass, grenade);
        flightlog_t log;
        const state_t *last = g->state;
        // Counting starts at 1, so the number of a tic is also the number of moves made.
        for (int32_t tic = 1; tic <= 120 && log.explodetic < 0; tic++)
        {
            ActorTick(g);
            ASSERT_TRUE(InList(g));
            // Comparing with the previous state counts entries into the frame, not the tics spent
            // in it.
            if (g->state == &states[S_GRENADE_FALL] && last != g->state)
            {
                log.falls++;
                log.falltic = log.falltic < 0 ? tic : log.falltic;
            }
            // The slots of the fall run downwards, from S_GRENADE_FALL to S_GRENADE_LASTFALL,
            // which is why the range looks reversed.
            const bool falling =
                g->state->slot >= S_GRENADE_LASTFALL && g->state->slot <= S_GRENADE_FALL;
            const bool wasfalling =
                last->slot >= S_GRENADE_LASTFALL && last->slot <= S_GRENADE_FALL;
            // A larger slot than a tic ago is therefore an earlier frame, the sign of a fall that
            // started over.
            if (falling && wasfalling && g->state->slot > last->slot)
            {
                log.backwards = true;
            }
            if (IsExplosionState(g->state))
            {
                log.explodetic = tic;
            }
            // Must stay at the end of the loop, as both comparisons above need the state from
            // before this tic.
            last = g->state;
        }
        EXPECT_EQ(log.falltic, c.falltic);
        EXPECT_EQ(log.falls, c.falltic < 0 ? 0 : 1) << "the fall begins once";
        EXPECT_FALSE(log.backwards);
        ASSERT_GT(log.explodetic, 0) << "it never blew up";
        EXPECT_EQ(g->state, &states[S_EXPLOSION]);
        if (c.falltic > 0)
        {
            EXPECT_TRUE(g->flags & FL_SPENT);
            // Twelve frames of two tics; the first began on the fuse's last tic.
            EXPECT_EQ(log.explodetic - log.falltic, 12 * 2 - 1);
        }
        EXPECT_EQ(g->voicehandle, -1);
    }
}

// counter is the fuse and goes down by one each tic. A fuse of 0 must explode on the first tic
// like a fuse of 1, not run on below zero.
TEST_F(FlightTest, AMineBlinksThroughItsFuseAndBlowsUpWhenItRunsOut)
{
    struct minecase_t
    {
        const char *name;
        int16_t fuse;
        int32_t explodetic;
    };
    const minecase_t cases[] = {
        {"the boss's fuse", 140, 140},
        {"one tic", 1, 1},
        {"no fuse blows at once", 0, 1},
    };
    for (const minecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", room);
        Stand(2, 3, 0, 0);
        UseFakeSoundDriver();
        const int32_t oldfxmode = fxmode;
        fxmode = 6;
        ASSERT_EQ(SD_Startup(0), 0);
        actor_t *layer = Enemy(b_dravos, 8, 6);
        actor_t *mine =
            LaunchProjectile(layer, h_mine, 0x2000, FINEANGLES / 2, &states[S_MINE], 0xA000);
        mine->counter = c.fuse;
        // Drops what the launch itself played, so that only sounds of the flight are counted.
        fakesound.plays.clear();
        int32_t explodetic = -1;
        int32_t blinks = 0;
        int32_t blows = 0;
        for (int32_t tic = 1; tic <= 200 && explodetic < 0; tic++)
        {
            ActorTick(mine);
            for (const fakeplay_t &play : fakesound.plays)
            {
                // A comparison adds 1 or 0, so each total is the number of matching plays.
                blows += play.sound == SND_DRAVOSMINEBLOW;
                blinks += play.sound == ClassSound(h_mine, CSND_AMBIENT);
            }
            // Emptied every tic, otherwise the same play would be counted again on the next one.
            fakesound.plays.clear();
            // Each blink has ended before the next.
            for (fakevoice_t &voice : fakesound.voices)
            {
                // The voices are ended by hand here; one still in use could keep the next blink
                // from being played.
                voice.inuse = false;
            }
            if (IsExplosionState(mine->state))
            {
                explodetic = tic;
                // A spent fuse leads to a different explosion from the one the impact test expects
                // when a mine strikes somebody.
                EXPECT_EQ(mine->state, &states[S_MINEEXPLOSION]);
            }
            else
            {
                EXPECT_EQ(mine->counter, c.fuse - tic) << "one tic of fuse a tic";
            }
        }
        EXPECT_EQ(explodetic, c.explodetic);
        EXPECT_EQ(blows, 1);
        EXPECT_EQ(mine->voicehandle, -1);
        // The blinking loop is four frames of three tics; the first frame's last tic blinks.
        EXPECT_EQ(blinks, c.explodetic > 3 ? (c.explodetic - 4) / 12 + 1 : 0) << "one a loop";
        SD_Close();
        fxmode = oldfxmode;
        RemoveFakeSoundDriver();
    }
}

// Ticks each missile of the volley separately and checks how far it turns, when it first has a
// target and how high it flies. The stagger is over after tic 11, and only then may a target
// appear.
TEST_F(FlightTest, ADrunkVolleyStaggersForElevenTicsThenHomesOnWhatItFinds)
{
    struct drunkcase_t
    {
        const char *name;
        bool target; // a guard stands ahead
    };
    const drunkcase_t cases[] = {{"a guard ahead", true}, {"nothing to find", false}};
    for (const drunkcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        Build("", room);
        Stand(2, 6, 0, 0);
        actor_t *guard = c.target ? Enemy(lowguard, 11, 6) : nullptr;
        // Noted before the volley, so any hit shows as a loss at the end.
        const int32_t guardhp = guard != nullptr ? guard->hitpoints : 0;
        playerstate_t &ps = playerstates[0];
        ps.missileweapon = WEAPON_DRUNK_MISSILE;
        ps.ammo = 5;
        FireMissileWeapon(Pl());
        // The missiles are collected before the first tic, because afterwards they could leave the
        // list one by one.
        std::vector<actor_t *> volley;
        for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
        {
            if (a->obclass == p_drunkmissile)
            {
                volley.push_back(a);
            }
        }
        ASSERT_EQ(volley.size(), 5u);
        std::vector<bool> done(volley.size(), false);
        std::vector<int32_t> found(volley.size(), -1); // the tic each first had a target
        for (int32_t tic = 1; tic <= 80; tic++)
        {
            for (size_t i = 0; i < volley.size(); i++)
            {
                actor_t *m = volley[i];
                if (done[i])
                {
                    continue;
                }
                // Angle and target are taken before the tick, since the limit for the turn depends
                // on whether the missile was already homing when the tic began.
                const int32_t angle = m->angle;
                const bool homing = m->target != nullptr;
                ActorTick(m);
                oldpolltime++;
                // A missile that has left its flight is marked and its pointer not used again, as
                // the actor may be removed later.
                if (m->state == nullptr || IsExplosionState(m->state) ||
                    m->state->think != TH_FlyProjectile)
                {
                    done[i] = true;
                    continue;
                }
                // Gives the turn the short way round the circle. From 2040 to 10 the sum is 1042,
                // less 1024 makes 18; the opposite turn gives -18, and abs makes both 18.
                const int32_t turn = std::abs(((m->angle - angle + 3072) & FINEANGLEMASK) - 1024);
                // A homing missile turns by up to 24 a tic, a staggering one by up to 31.
                EXPECT_LE(turn, homing ? 24 : 31) << "missile " << i << " tic " << tic;
                if (tic <= 11)
                {
                    EXPECT_EQ(m->target, nullptr) << "no search while it staggers";
                    // Level until its first change, then climbing or diving by the stagger.
                    EXPECT_TRUE(m->momz == m->temp1 || std::abs(m->momz - m->temp1) == 4096)
                        << m->momz;
                }
                EXPECT_LE(m->z, levelmaxz - 12 + 4) << "never into the floor";
                EXPECT_GE(m->z, -30) << "never into the ceiling";
                // Only the first tic with a target is kept, because a later search must not
                // overwrite it.
                if (m->target != nullptr && found[i] < 0)
                {
                    found[i] = tic;
                }
            }
        }
        for (size_t i = 0; i < volley.size(); i++)
        {
            SCOPED_TRACE(i);
            // Shows that 80 tics were enough; a missile circling without end would fail here.
            EXPECT_TRUE(done[i]) << "every missile met something";
            if (c.target)
            {
                EXPECT_GT(found[i], 11) << "it took the guard as its target";
            }
            else
            {
                // Without a guard no target may appear, so the missiles must not pick the player
                // who fired them either.
                EXPECT_EQ(found[i], -1);
            }
        }
        if (guard != nullptr)
        {
            // Having a target is not enough: at least one missile must really have hurt the guard.
            EXPECT_LT(guard->hitpoints, guardhp) << "the volley hit the guard";
        }
    }
}

} // namespace
