// The death sequence: which camera shows the death, where the turning camera stops, that the
// orbit always ends, and the life it takes.
#include <cstring>
#include <string>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_clock.h"
#include "core/kv_config.h"
#include "core/kv_gamestate.h"
#include "core/kv_pal.h"
#include "frontend/kv_death.h"
#include "kv_fakeclock.h"
#include "kv_testlevel.h"
#include "kv_testreset.h"
#include "kv_testsupport.h"
#include "kv_viewscene.h"
#include "play/kv_playr.h"
#include "world/kv_setup.h"

namespace
{
// Puts the level's player into a chosen death, then either asks HasDeathCamRoom whether an orbit
// fits or runs RunPlayerDeath to the end and checks angle, lives, weapon and elapsed tics. The
// tests share engine globals such as localplayer, localplayerstate and deathcalls, which the
// fixture sets up on a fake clock before each test. Whether the player is a corpse, and how near
// the walls are, decides between the orbit and the turning camera. Positions are 16.16 fixed point
// with tile centres at one half, so tile 2 gives 0x28000, or 2.5.
constexpr int32_t Centre(int32_t tile)
{
    return (tile << 16) + 0x8000;
}

// An open hall of 9 by 7 tiles; its top left floor tile is (2, 3), the player starts at (6, 6).
const std::string hall = "###########\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#....P....#\n"
                         "#.........#\n"
                         "#.........#\n"
                         "#.........#\n"
                         "###########\n";

struct DeathTest : ::testing::Test
{
    void SetUp() override
    {
        StartViewSceneData();
        StartFakeClock(1000);
        SetGameClock(0);
        DefaultMainSettings();
        ResetGameGlobals();
        std::string error;
        ASSERT_TRUE(LoadViewScene(MapText("", hall), &error)) << error;
        ASSERT_NE(localplayer, nullptr);
        localplayerstate = &playerstates[0];
        localplayerstate->lives = 2;
        // Cleared for each test because the hook is global: a RemoveBodies left installed would
        // also remove the body in the test that needs it to stay.
        deathcalls.worldtic = nullptr;
        // The global points into this fixture while a test runs, so the old pointer is kept and
        // must be put back before the fixture is destroyed.
        keptpalette = basepalette;
        basepalette = palette;
    }
    void TearDown() override
    {
        StopFakeClock();
        basepalette = keptpalette;
        localplayer = nullptr;
        tedlevelmode = 0;
        timelimitmode = 0;
    }
    uint8_t palette[PALETTEBYTES] = {};
    uint8_t *keptpalette = nullptr;
    // The player dead on the floor at a tile's centre.
    actor_t *Corpse(int32_t tilex, int32_t tiley)
    {
        // Moves the live player instead of spawning a body. Angle, target and flags stay as they
        // were, so callers that run the death set the target themselves.
        actor_t *self = localplayer;
        self->x = Centre(tilex);
        self->y = Centre(tiley);
        self->state = &states[S_PLAYER_DEADFALLEN];
        return self;
    }
};

TEST_F(DeathTest, OrbitNeedsTheBodyShownAndRoomAllRound)
{
    struct
    {
        const char *name;
        // The hall's west wall ends at x = 2.0 and the orbit needs 1.25 tiles. From 3.5 it reaches
        // 2.25, still floor; from 3.1875 (0x5000 less) it reaches 1.9375, inside the wall tile.
        int32_t x, y;
        bool corpse;
        uint32_t flags;
        int32_t violence;
        bool room;
    } const cases[] = {
        {"body in the middle", Centre(6), Centre(6), true, 0, 2, true},
        {"no body shown", Centre(6), Centre(6), false, 0, 2, false},
        {"blown apart", Centre(6), Centre(6), false, FL_GIBDEATH, 2, true},
        {"blown apart, low violence", Centre(6), Centre(6), false, FL_GIBDEATH, 1, false},
        {"a tile from the wall", Centre(2), Centre(6), true, 0, 2, false},
        {"1.25 tiles reach the wall", Centre(3) - 0x5000, Centre(6), true, 0, 2, false},
        {"just clear of the wall", Centre(3), Centre(6), true, 0, 2, true},
        {"a quarter tile from the wall", Centre(2) - 0x4000, Centre(6), true, 0, 2, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        actor_t *self = localplayer;
        self->x = c.x;
        self->y = c.y;
        self->state = c.corpse ? &states[S_PLAYER_DEADFALLEN] : &states[S_PLAYER_STAND];
        // Overwrites the whole flag word, so FL_GIBDEATH from one case cannot carry into the next.
        // With that flag a standing state still allows the orbit, but only at the higher violence
        // setting.
        self->flags = c.flags;
        gamestate.violence = c.violence;
        EXPECT_EQ(HasDeathCamRoom(), c.room);
    }
}

TEST_F(DeathTest, PointsOffTheMapAreWalls)
{
    // Removes the hall's walls, so only the map's edge can refuse the orbit. From tile 0 the reach
    // is 0.5 - 1.25 = -0.75, which is off the map.
    memset(tilegrid, 0, sizeof(tilegrid));
    struct
    {
        int32_t x, y;
    } const cases[] = {
        {Centre(0), Centre(64)},
        {Centre(64), Centre(0)},
        {Centre(MAPSIZE - 1), Centre(64)},
        {Centre(64), Centre(MAPSIZE - 1)},
    };
    for (const auto &c : cases)
    {
        Corpse(0, 0);
        localplayer->x = c.x;
        localplayer->y = c.y;
        EXPECT_FALSE(HasDeathCamRoom()) << c.x << "," << c.y;
    }
    // The counter-check: on the same emptied grid a point far from the edges has room, so the
    // refusals above come from the edge alone.
    Corpse(64, 64);
    EXPECT_TRUE(HasDeathCamRoom());
}

TEST_F(DeathTest, TurningCameraEndsFacingTheKiller)
{
    // Static storage keeps the player's target pointer valid after the test body returns.
    static actor_t killer;
    struct
    {
        int32_t start;
        int32_t kx, ky;
        // A full circle is 2048 units, with 0 east and 512 north, and y grows southwards. Results
        // must be wrapped: from 1900 the short way to north is 660 units, and 2560 has to come out
        // as 512.
        int32_t facing;
    } const cases[] = {
        {0, Centre(9), Centre(6), 0},      // already facing east
        {0, Centre(6), Centre(3), 512},    // north: a quarter turn left
        {512, Centre(6), Centre(9), 1536}, // south: half a turn
        {1900, Centre(6), Centre(3), 512}, // the short way through 0
        {100, Centre(3), Centre(6), 1024}, // west
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.facing);
        actor_t *self = localplayer;
        self->x = Centre(6);
        self->y = Centre(6);
        // A standing player without FL_GIBDEATH has no body to show, so HasDeathCamRoom is false
        // and the turning camera is used although the hall has room.
        self->state = &states[S_PLAYER_STAND];
        self->flags = 0;
        self->angle = static_cast<int16_t>(c.start);
        killer = {};
        killer.which = WHICH_ACTOR;
        killer.x = c.kx;
        killer.y = c.ky;
        self->target = &killer;
        // Refilled per case because each run takes a life; otherwise the later cases would run
        // into the game over path.
        localplayerstate->lives = 2;
        RunPlayerDeath();
        EXPECT_EQ(localplayer->angle, c.facing);
        EXPECT_EQ(localplayerstate->lives, 1);
    }
}

TEST_F(DeathTest, SelfKillKeepsTheView)
{
    actor_t *self = localplayer;
    self->state = &states[S_PLAYER_STAND];
    self->angle = 300;
    // With no killer there is nothing to turn towards, so the angle must come through unchanged.
    self->target = nullptr;
    RunPlayerDeath();
    EXPECT_EQ(localplayer->angle, 300);
}

TEST_F(DeathTest, EachDeathTakesOneLifeUnlessAModeKeepsThem)
{
    struct
    {
        uint8_t ted, timelimit;
        // Lives may drop below zero: 0 means the last life is being played, and -1 after the death
        // marks the game as over.
        int32_t lives, after;
    } const cases[] = {
        {0, 0, 3, 2},
        {0, 0, 0, -1}, // game over
        {1, 0, 3, 3},
        {0, 1, 3, 3},
    };
    for (const auto &c : cases)
    {
        tedlevelmode = c.ted;
        timelimitmode = c.timelimit;
        // State and target are set again for each case, as the previous run may have changed them.
        // Standing with no target also avoids both the orbit and the turn.
        localplayer->state = &states[S_PLAYER_STAND];
        localplayer->target = nullptr;
        localplayerstate->lives = c.lives;
        RunPlayerDeath();
        EXPECT_EQ(localplayerstate->lives, c.after);
        // The weapon shows which way the sequence ended: rearmed for a new life, or left at -1
        // when no life remains.
        if (c.after >= 0)
        {
            EXPECT_NE(localplayerstate->weapon, -1) << "a new life is armed again";
        }
        else
        {
            EXPECT_EQ(localplayerstate->weapon, -1) << "the game is over";
        }
    }
}

// Without a world tic the body never reaches a resting state: the orbit still ends.
TEST_F(DeathTest, OrbitEndsWithinItsCap)
{
    actor_t *self = Corpse(6, 6);
    // Guards the timing checks below: without room the turning camera would run and the orbit's
    // limits would prove nothing.
    ASSERT_TRUE(HasDeathCamRoom());
    self->target = nullptr;
    const int32_t before = ReadGameClock();
    RunPlayerDeath();
    const int32_t tics = ReadGameClock() - before;
    EXPECT_GE(tics, 128);
    // The upper limit is the 128 tics of turning, the settle allowance for a body that never comes
    // to rest, and 340 tics of margin for the rest of the sequence.
    EXPECT_LE(tics, 128 + DEATHCAMSETTLETICS + 4 * 35 + 200);
    EXPECT_EQ(localplayer, self) << "the camera is the player again";
    EXPECT_EQ(playerobjects[0], self);
    EXPECT_EQ(localplayerstate->lives, 1);
}

// A world tic that removes the body ends the orbit as soon as both turns are done.
void RemoveBodies()
{
    for (actor_t *a = actorlisthead; a != nullptr; a = a->next)
    {
        // During the orbit the body is a separate actor of the player's class, so it is found as
        // the one that is not localplayer. Once it is gone, later tics find no match and do
        // nothing.
        if (a != localplayer && a->obclass == localplayer->obclass)
        {
            a->state = &states[S_PLAYER_STAND];
            RemoveObj(a);
            // Leaves at once, since the loop would otherwise read the next link from an actor that
            // has just been removed.
            return;
        }
    }
}

TEST_F(DeathTest, OrbitEndsWhenTheBodyGoes)
{
    actor_t *self = Corpse(6, 6);
    self->target = nullptr;
    // Installed after SetUp, which clears the hook, and before RunPlayerDeath, which drives it.
    deathcalls.worldtic = RemoveBodies;
    const int32_t before = ReadGameClock();
    RunPlayerDeath();
    // The limit is 468 tics, the capped orbit's limit without DEATHCAMSETTLETICS, so waiting out
    // the full settle time for a missing body can fail here.
    EXPECT_LE(ReadGameClock() - before, 128 + 4 * 35 + 200);
}
} // namespace
