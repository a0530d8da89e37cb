// The player's height modes: the view offset's walk in each mode, falling into a hole and
// climbing out, landing, and the ceiling.
#include <cstdlib>

#include "actors/kv_actor.h"
#include "actors/kv_states.h"
#include "core/kv_config.h"
#include "core/kv_fx.h"
#include "core/kv_gamestate.h"
#include "kv_fakesound.h"
#include "play/kv_battle.h"
#include "play/kv_playr.h"
#include "play/kv_pmove.h"
#include "play/kv_sound.h"
#include "play_fixture.h"
#include "world/kv_setup.h"

namespace
{
// A closed room with one open area, so the tests meet no step or wall while they watch the height.
const std::vector<std::string> room = {
    "#####", "#...#", "#.P.#", "#...#", "#####",
};

// Each test gets a fresh player in the room and a running fake sound driver, whose recorded plays
// are what Landings counts. The tests then drive UpdatePlayerHeight directly, one call per tic,
// with the mode held in pl->temp2.
struct HeightTest : PlayTest
{
    actor_t *pl = nullptr;
    playerstate_t *ps = nullptr;
    void SetUp() override
    {
        PlayTest::SetUp();
        Room(room);
        pl = Spawn(3, 4);
        ps = &playerstates[0];
        // Full damage: the easy levels soften it.
        gamestate.difficulty = 2;
        // The fake driver and the sound mode are in place before SD_Startup, and a failed start
        // ends the test set-up, because Landings would otherwise count from an empty record.
        UseFakeSoundDriver();
        fxmode = 6;
        ASSERT_EQ(SD_Startup(0), 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the sound layer closes while its driver is still installed, and
        // the base fixture goes last.
        SD_Close();
        RemoveFakeSoundDriver();
        PlayTest::TearDown();
    }
    // Counts what has gathered in the record since it was last emptied, so a caller that wants a
    // count for one case must clear fakesound.plays first.
    static int32_t Landings()
    {
        int32_t n = 0;
        for (const fakeplay_t &play : fakesound.plays)
        {
            n += play.sound == SND_PLAYERLAND;
        }
        return n;
    }
};

// Each row sets the mode, flags and offsets by hand, runs the number of tics the mode should need,
// and checks that it ends on exactly that tic and not before.
TEST_F(HeightTest, EachModeWalksTheViewOffsetToItsEndAndThenRestsInNormal)
{
    // `offset` of -1000 stands for the mode's own end, which depends on the eye height.
    constexpr int32_t DOGEYE = -1000;
    // Stands for the god's own end in the same way. Both markers lie far outside the real offsets
    // in the table, so resolve cannot mistake one for the other.
    constexpr int32_t GODEYE = -2000;
    struct modecase_t
    {
        const char *name;
        int32_t mode;
        uint32_t flags;
        int32_t start, old; // heightoffset and oldheightoffset before the first tic
        // A value of -1 has the length worked out from the distance between start and end, at 1 a
        // tic.
        int32_t tics;       // tics until the mode ends (0: it never does)
        int32_t end;        // heightoffset at the end
        uint32_t clearedflags;
        int16_t poweruptime; // after the end (-1: untouched)
    };
    // The tic counts follow from the speeds. Stepping down from 10 goes 7, 4, 1 and stops at the
    // old offset after 3 tics; stepping up from -8 goes -5, -2 and then 0, the last step cut
    // short. Pressed goes 22, 26, 30 and then holds.
    const modecase_t cases[] = {
        {"normal drops a leftover offset", HM_NORMAL, 0, 7, 0, 1, 0, 0, -1},
        {"normal keeps a god's offset", HM_NORMAL, FL_GODMODE, -20, 0, 1, -20, 0, -1},
        {"normal keeps a flyer's offset", HM_NORMAL, FL_MERCURY, 3, 0, 1, 3, 0, -1},
        {"return comes down 1 a tic", HM_RETURN, 0, 5, 0, 5, 0, 0, -1},
        {"a dog returns to its own rest", HM_RETURN, FL_DOGMODE, DOGEYE, 0, 3, DOGEYE, 0, -1},
        {"pressed grows 4 a tic to 30", HM_PRESSED, 0, 18, 0, 0, 30, 0, -1},
        {"god start drops to eye 10", HM_GODSTART, FL_GODMODE, 0, 0, -1, GODEYE, 0, 2106},
        {"god end rises back to 0", HM_GODEND, FL_GODMODE, -6, 0, 6, 0, FL_GODMODE, -1},
        {"dog start rises to eye 46", HM_DOGSTART, FL_DOGMODE, 0, 0, -1, DOGEYE, 0, 2106},
        {"dog end comes down to 0", HM_DOGEND, FL_DOGMODE, 9, 0, 9, 0, FL_DOGMODE, -1},
        {"step down 3 a tic", HM_STEPDOWN, 0, 10, 1, 3, 1, 0, -1},
        {"step up 3 a tic", HM_STEPUP, 0, -8, 0, 3, 0, 0, -1},
    };
    for (const modecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        pl->z = groundz;
        pl->momz = 0;
        // Drops the timed modes left by the row before, so that only this row's flags steer the
        // update.
        pl->flags = (pl->flags & ~FL_TIMEDMODES) | c.flags;
        // The rest offset is the wanted eye height less the player's own height: were the height
        // 40, a dog would rest at 6 and a god at -30.
        const int32_t dogrest = 46 - ps->height;
        const int32_t godrest = 10 - ps->height;
        auto resolve = [&](int32_t v) { return v == DOGEYE ? dogrest : v == GODEYE ? godrest : v; };
        // A dog's return starts 3 above its rest, which gives the 3 tics in the table.
        const int32_t start = c.start == DOGEYE ? dogrest + 3 : c.start;
        const int32_t end = resolve(c.end);
        // The start and dog start walk the whole way from 0; their length follows the eye.
        const int32_t tics = c.tics >= 0 ? c.tics : std::abs(end - start);
        ps->heightoffset = static_cast<int16_t>(start);
        ps->oldheightoffset = c.old;
        // The marker -1 and the tilted horizon of 600 are there to show whether the mode writes
        // these two fields.
        ps->poweruptime = -1;
        ps->horizon = 600;
        pl->temp2 = c.mode;
        // An endless mode gets 8 tics: pressed needs 3 to reach 30, and the other 5 show that it
        // stays there.
        const int32_t run = tics == 0 ? 8 : tics;
        for (int32_t tic = 1; tic <= run; tic++)
        {
            UpdatePlayerHeight(pl, ps);
            // The last tic is left out because the mode has already given way to HM_NORMAL by
            // then; that is checked after the loop.
            if (tic < tics)
            {
                EXPECT_EQ(pl->temp2, c.mode) << "still in the mode at tic " << tic;
            }
            // The range test leans on the order of the HM_ values: a mode placed between
            // HM_PRESSED and HM_DOGEND falls under this check too.
            const bool follows =
                c.mode == HM_RETURN || (c.mode >= HM_PRESSED && c.mode <= HM_DOGEND);
            if (follows)
            {
                EXPECT_EQ(ps->oldheightoffset, ps->heightoffset) << "the old offset follows";
            }
        }
        EXPECT_EQ(ps->heightoffset, end);
        EXPECT_EQ(pl->temp2, tics == 0 ? c.mode : HM_NORMAL);
        EXPECT_EQ(pl->flags & c.clearedflags, 0u);
        // Flags the row doesn't expect to lose must still be set, so a start mode may not end the
        // power it belongs to.
        EXPECT_EQ(pl->flags & c.flags & ~c.clearedflags, c.flags & ~c.clearedflags);
        EXPECT_EQ(ps->poweruptime, c.poweruptime);
        if (c.clearedflags != 0)
        {
            EXPECT_EQ(ps->horizon, 512) << "the view is level again";
        }
        // The walk moves the view offset alone; the actor itself stays on the floor.
        EXPECT_EQ(pl->z, groundz);
    }
}

// Follows one fall through its stages: down to the bottom, one tic lying still, the switch to
// climbing once there is momentum, and the climb back to groundz.
TEST_F(HeightTest, AHoleFallHurtsAtTheBottomAndMovingClimbsBackToTheFloor)
{
    struct holecase_t
    {
        const char *name;
        int16_t health;
        int16_t offset; // heightoffset while in the hole
        bool dies;
        int32_t after; // the mode after the climb
    };
    const holecase_t cases[] = {
        {"hurt and climbs out", 100, 0, false, HM_NORMAL},
        {"an offset left returns after", 100, 6, false, HM_RETURN},
        {"a weak player dies at the bottom", 10, 0, true, HM_HOLEFALL},
    };
    for (const holecase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        pl = Spawn(3, 4);
        ps->health = c.health;
        ps->heightoffset = c.offset;
        pl->temp2 = HM_HOLEFALL;
        pl->z = groundz;
        pl->momz = 0;
        // Height values grow downwards, so the bottom is a larger z than the floor, 8 units short
        // of levelmaxz.
        const int32_t bottom = levelmaxz - 8;
        int32_t tics = 0;
        int32_t lastz = pl->z;
        // The limit of 200 tics ends the loop if the player never arrives, and the assertion after
        // it then reports the failure.
        while (pl->z < bottom && tics < 200)
        {
            UpdatePlayerHeight(pl, ps);
            EXPECT_GE(pl->z, lastz) << "falls, never rises";
            EXPECT_LE(pl->z, bottom) << "never below the level's bottom";
            lastz = pl->z;
            tics++;
        }
        ASSERT_EQ(pl->z, bottom);
        EXPECT_EQ(pl->momz, 0);
        EXPECT_EQ(ps->health, c.dies ? 0 : c.health - 10);
        EXPECT_EQ((pl->flags & FL_DYING) != 0, c.dies);
        // One more tic at the bottom without momentum: the 10 points of damage must not be taken
        // again.
        UpdatePlayerHeight(pl, ps);
        EXPECT_EQ(ps->health, c.dies ? 0 : c.health - 10) << "hurt once";
        EXPECT_EQ(pl->temp2, HM_HOLEFALL) << "stays below while not moving";
        if (c.dies)
        {
            continue;
        }
        pl->momx = 0x1000;
        UpdatePlayerHeight(pl, ps);
        EXPECT_EQ(pl->temp2, HM_HOLECLIMB);
        EXPECT_EQ(pl->momz, -2);
        // The climb gains 2 units a tic, rounded up for an odd depth: 57 units take 29 tics, and
        // the last step must stop at the floor.
        const int32_t climb = (bottom - groundz + 1) / 2;
        for (int32_t tic = 0; tic < climb; tic++)
        {
            UpdatePlayerHeight(pl, ps);
        }
        EXPECT_EQ(pl->z, groundz);
        EXPECT_EQ(pl->temp2, c.after);
    }
}

TEST_F(HeightTest, LandingSoundsOnlyAfterAFallAndNotForARider)
{
    struct landcase_t
    {
        const char *name;
        int32_t above; // units above the floor at the start
        uint32_t flags;
        int32_t landings;
    };
    const landcase_t cases[] = {
        {"standing makes no sound", 0, 0, 0},
        {"a fall lands with a thud", 40, 0, 1},
        {"a rider lands in silence", 40, FL_RIDING, 0},
    };
    for (const landcase_t &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Plays recorded for the row before would be counted again by Landings.
        fakesound.plays.clear();
        // The bounce flag is set even for the standing row, so its clearing on the floor is tested
        // with and without a fall.
        pl->flags = (pl->flags & ~FL_RIDING) | c.flags | FL_ELASTOAIR;
        pl->temp2 = HM_NORMAL;
        pl->z = groundz - c.above;
        pl->momz = 0;
        // Long enough to fall 40 units and then stand for a while, so a thud repeated on the floor
        // would push the count above 1.
        for (int32_t tic = 0; tic < 60; tic++)
        {
            UpdatePlayerHeight(pl, ps);
        }
        EXPECT_EQ(pl->z, groundz);
        EXPECT_EQ(pl->momz, 0);
        EXPECT_EQ(Landings(), c.landings);
        EXPECT_EQ(pl->flags & FL_ELASTOAIR, 0u) << "on the floor the bounce is over";
    }
}

TEST_F(HeightTest, TheCeilingStopsARiseAndAFlyerHoversOffTheFloor)
{
    // The player starts 4 units below the ceiling limit of 1 - height and rises 20 units a tic,
    // momz being 16.16 fixed point, so an unchecked move would overshoot by 16.
    pl->z = 5 - ps->height;
    pl->momz = -20 << 16;
    UpdatePlayerHeight(pl, ps);
    EXPECT_EQ(pl->z, 1 - ps->height);
    EXPECT_EQ(pl->momz, 0);

    // A flyer moves by its momentum alone, rounded, and keeps none of it.
    pl->flags |= FL_MERCURY;
    // Three units of downward momentum take the flyer from 10 above the floor to 7 above it;
    // gravity would show as a larger drop.
    pl->z = groundz - 10;
    pl->momz = 3 << 16;
    ps->heightoffset = 99;
    UpdatePlayerHeight(pl, ps);
    EXPECT_EQ(pl->z, groundz - 7);
    EXPECT_EQ(pl->momz, 0);
    EXPECT_NE(ps->heightoffset, 99) << "the hover sway sets the offset";
    EXPECT_LE(std::abs(ps->heightoffset), 4);
    // The offset of 2 lies within the sway's own range, but an unchanged value is what the floor
    // case requires.
    pl->z = groundz;
    ps->heightoffset = 2;
    UpdatePlayerHeight(pl, ps);
    EXPECT_EQ(ps->heightoffset, 2) << "no sway at floor level";
}
} // namespace
