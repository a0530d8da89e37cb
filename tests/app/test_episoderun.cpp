// The sample episode played as a player plays it, through the real game-state and frame loops
// on the fake clock: the steered player (kv_steer.h) walks to the keys, opens the doors, rides
// the lift, shoots the enemies in its way and leaves each level by its exit. The guards shoot
// back; the player takes no harm (the woundless cheat), since these runs are about the way
// through, not about surviving the fights.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/kv_gamestate.h"
#include "kv_gamerun.h"
#include "kv_steer.h"
#include "lib/mk_data.h"

namespace
{
constexpr int32_t FIRSTLEVEL = 0;
constexpr int32_t SECONDLEVEL = 1;
constexpr int32_t TICSONSECONDLEVEL = 140;
// Far more than any level needs: a run that gets stuck ends here.
constexpr int32_t TICSPERLEVEL = 4000;

// The index of the first digest taken on the level, -1 when none.
int32_t FirstTicOn(const std::vector<int32_t> &levels, int32_t level)
{
    auto at = std::find(levels.begin(), levels.end(), level);
    return at == levels.end() ? -1 : static_cast<int32_t>(at - levels.begin());
}

int32_t FirstDifference(const std::vector<uint64_t> &a, const std::vector<uint64_t> &b,
                        size_t count)
{
    for (size_t i = 0; i < count; i++)
    {
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

gamerun_t SteeredRun(gamerunmode_t mode, int32_t levels)
{
    gamerun_t run;
    run.level = FIRSTLEVEL;
    run.levels = levels;
    run.mode = mode;
    run.tics = TICSPERLEVEL * levels;
    run.steer = SteerPlayer;
    run.woundless = true;
    return run;
}

TEST(EpisodeRun, TheFirstLevelIsPlayedToItsExitAndTheSecondBegins)
{
    gamerun_t run = SteeredRun(GAMERUN_RECORD, 2);
    run.lastleveltics = TICSONSECONDLEVEL;
    StartSteering();
    const std::vector<uint64_t> recorded = RunSampleGame(run);
    const std::vector<int32_t> levels = gamerunlevels;
    const std::vector<int32_t> states = gamerunstates;
    const steerstats_t steered = steerstats;

    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), FIRSTLEVEL);
    const int32_t exit = FirstTicOn(levels, SECONDLEVEL);
    ASSERT_GT(exit, 0) << "the exit was not reached in " << recorded.size() << " tics";
    EXPECT_EQ(states[exit - 1], RUN_LEVEL_COMPLETED)
        << "the last tic of the level reached its exit";
    EXPECT_EQ(std::count(levels.begin(), levels.end(), SECONDLEVEL), TICSONSECONDLEVEL)
        << "the second level was built and played";
    EXPECT_EQ(steered.lostframes, 0) << "the player always knew its way";
    EXPECT_GT(steered.doorsused, 0);
    EXPECT_GT(steered.shootingframes, 0) << "the guards of the first room were fought";

    // The demo plays the first level's records: the same world after every tic, to within a
    // second of the exit, where its last record is; it ends there and builds no next level.
    run.mode = GAMERUN_REPLAY;
    StartSteering();
    const std::vector<uint64_t> replayed = RunSampleGame(run);
    const int32_t parted = FirstDifference(recorded, replayed, exit);
    EXPECT_TRUE(parted == -1 || parted >= exit - 35) << "parted at tic " << parted;
    EXPECT_EQ(FirstTicOn(gamerunlevels, SECONDLEVEL), -1);
}

// The steered player walks and shoots its way through every level up to the first boss that
// bars the exit until he dies (the engine cloister); the boss fights themselves, and the final
// boss ending the game, are proved by the boss tests.
TEST(EpisodeRun, EveryLevelUpToTheBossesIsPlayedInTurn)
{
    std::vector<MkMap> maps;
    std::string error;
    ASSERT_TRUE(
        CompileMapDirectory(std::string(KORV_SOURCE_DIR) + "/data/maps/episode", &maps, &error))
        << error;
    ASSERT_FALSE(maps.empty());
    constexpr int32_t BOSSBARSTHEWAY = 8;
    int32_t walked = 0;
    for (const MkMap &map : maps)
    {
        walked += map.slot < BOSSBARSTHEWAY ? 1 : 0;
    }
    // The level after them begins and is played a little.
    gamerun_t run = SteeredRun(GAMERUN_PLAY, walked + 1);
    run.lastleveltics = TICSONSECONDLEVEL;
    // Every level starts from the same game random numbers, so the run is the same every time.
    run.randomindex = 0;
    StartSteering();
    RunSampleGame(run);
    int32_t last = -1;
    for (const MkMap &map : maps)
    {
        if (map.slot > BOSSBARSTHEWAY)
        {
            continue;
        }
        const int32_t first = FirstTicOn(gamerunlevels, map.slot);
        EXPECT_GT(first, last) << "level " << map.slot + 1 << " \"" << map.name
                               << "\" was not played after the one before";
        last = first;
    }
    ASSERT_FALSE(gamerunlevels.empty());
    EXPECT_EQ(gamerunlevels.back(), BOSSBARSTHEWAY);
    RunState = RUN_TITLES;
}
} // namespace
