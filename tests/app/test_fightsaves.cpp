// The dark monk's fight, saved at every tic by the game's own writer and read back by its own
// reader: his fireballs and blasts throw the player harder than any move of his, and a disk
// runs under the boss. Every save loads in the run that wrote it; the hardest throw and the
// ride load in a fresh program from its main menu too.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/kv_actor.h"
#include "actors/kv_actsave.h"
#include "core/kv_gamestate.h"
#include "core/kv_sqrt.h"
#include "kv_gamerun.h"
#include "kv_steer.h"
#include "kv_testsupport.h"
#include "play/kv_playr.h"
#include "program_fixture.h"
#include "world/kv_setup.h"

namespace
{
constexpr int32_t SAVESLOT = 15;

// What the saves of a run hold, tic by tic.
struct fightsaves_t
{
    std::string directory;
    std::vector<std::string> files;
    // The player's momentum, and whether the boss's body stood above the floor (on a disk).
    std::vector<int32_t> thrown;
    std::vector<bool> lifted;
};
fightsaves_t fight;

void SaveEveryTic(int32_t tic)
{
    SteerPlayer(tic);
    const actor_t *pl = playerobjects[0];
    const actor_t *body = nullptr;
    for (const actor_t *a = actorlisthead; a != nullptr && body == nullptr; a = a->next)
    {
        body = a->obclass == b_darkmonk && a->link != nullptr ? a : nullptr;
    }
    if (pl == nullptr || RunState != RUN_PLAYING)
    {
        return;
    }
    SaveGameRun(SAVESLOT);
    fight.files.push_back(ReadTextFile(fight.directory + "/korvgamf.kor"));
    fight.thrown.push_back(ApproxDistance(pl->momx, pl->momy));
    fight.lifted.push_back(body != nullptr && body->z != groundz);
}

gamerun_t Fight(bool disks, int32_t tics)
{
    gamerun_t run;
    run.maptext = DarkmonkHallMapText(disks);
    run.tics = tics;
    run.woundless = true;
    run.randomindex = 0;
    return run;
}

// Saves the run at every tic; then reads each save back as the load menu does, and names the
// tics whose saves were refused.
std::vector<std::string> SaveAndLoadEveryTic(const gamerun_t &run)
{
    fight = {};
    fight.directory = GameRunDirectory(run);
    gamerun_t saving = run;
    saving.steer = SaveEveryTic;
    StartSteering();
    RunSampleGame(saving);
    std::vector<std::string> refused;
    for (size_t tic = 0; tic < fight.files.size(); tic++)
    {
        WriteTextFile(fight.directory + "/korvgam0.kor", fight.files[tic]);
        gamerun_t loading = run;
        loading.fromsave = true;
        loading.refusalok = true;
        loading.loadonly = true;
        RunSampleGame(loading);
        if (!gamerunrefusal.empty())
        {
            refused.push_back("tic " + std::to_string(tic) + ": " + gamerunrefusal);
        }
    }
    return refused;
}

// The save of a tic, restored from the main menu of a program started afresh over the hall's
// level file, plays on.
void LoadsInAFreshProgram(size_t tic)
{
    SCOPED_TRACE("the save of tic " + std::to_string(tic) + " in a fresh program");
    TempDir dir;
    LinkSampleData(dir.path);
    unlink(dir.File("ASHFALL.KVL").c_str());
    WriteTextFile(dir.File("ASHFALL.KVL"), ReadTextFile(fight.directory + "/ASHFALL.KVL"));
    WriteTextFile(dir.File("korvgam0.kor"), fight.files[tic]);
    programoptions_t options;
    options.clockspeed = 16;
    options.environment = {"KORV_RESTORE_TICS=100"};
    const programrun_t program = RunProgram(dir.path, {"NOWAIT"}, options);
    EXPECT_EQ(program.status, 0) << program.output << program.errors;
    EXPECT_NE(program.output.find("Restored level 0,"), std::string::npos) << program.output;
    EXPECT_NE(program.output.find("Played 100 tics"), std::string::npos) << program.output;
}

std::string Joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &line : lines)
    {
        all += line + "\n";
    }
    return all;
}

TEST(FightSaves, EverySaveOfTheDarkMonksFightLoadsThoughHisShotsThrowThePlayer)
{
    const std::vector<std::string> refused = SaveAndLoadEveryTic(Fight(false, 660));
    ASSERT_GE(fight.files.size(), 600u);
    EXPECT_TRUE(refused.empty()) << Joined(refused);
    size_t hardest = 0;
    for (size_t tic = 0; tic < fight.thrown.size(); tic++)
    {
        hardest = fight.thrown[tic] > fight.thrown[hardest] ? tic : hardest;
    }
    EXPECT_GT(fight.thrown[hardest], MAXACTORMOVE) << "nothing threw the player past a move";
    LoadsInAFreshProgram(hardest);
}

TEST(FightSaves, EverySaveLoadsWhileADiskRunsUnderTheDarkMonk)
{
    const std::vector<std::string> refused = SaveAndLoadEveryTic(Fight(true, 400));
    ASSERT_GE(fight.files.size(), 350u);
    EXPECT_TRUE(refused.empty()) << Joined(refused);
    size_t ride = 0;
    while (ride < fight.lifted.size() && !fight.lifted[ride])
    {
        ride++;
    }
    ASSERT_LT(ride, fight.lifted.size()) << "no disk ran under the boss";
    LoadsInAFreshProgram(ride);
}
} // namespace
